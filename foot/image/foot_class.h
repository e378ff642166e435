// Class references of the image classes: the virtual constructor of TFoot. Calling a
// class reference creates a new, registered image of the class it stands for, so code
// that is handed a class makes descendants such as frame images without naming them.
//
// Thread safety: the pixel store (FootManager) has no lock of its own. Making, freeing,
// loading, saving, resizing and drawing images all touch it: do them on one thread at a
// time, or under one lock of the program's own (the foot command holds one for them).
#pragma once

#include <concepts>

#include "foot/image/foot_object.h"

namespace foot {

// A class reference: calling it makes a new image of its class, which the caller frees.
using TFootClass = TFoot* (*)();

// The constructor behind the class reference of T.
template <std::derived_from<TFoot> T>
TFoot* CreateFootOf() {
  return new T();
}

// The class reference of plain images.
inline constexpr TFootClass FootClass = &CreateFootOf<TFoot>;

}  // namespace foot
