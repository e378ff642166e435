// Class references of the image classes: the virtual constructor of TFoot. Calling a
// class reference creates a new, registered image of the class it stands for, so code
// that is handed a class makes descendants such as frame images without naming them.
#pragma once

#include <concepts>

#include "foot/image/foot_object.h"

namespace foot {

using TFootClass = TFoot* (*)();

// The constructor behind the class reference of T.
template <std::derived_from<TFoot> T>
TFoot* CreateFootOf() {
  return new T();
}

// The class reference of plain images.
inline constexpr TFootClass FootClass = &CreateFootOf<TFoot>;

}  // namespace foot
