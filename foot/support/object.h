// The root of the library's classes: a virtual destructor and the class's declared name,
// which error entries and the failure report print for the object that raised.
//
// Thread safety: TObject holds no state; its members may be called on any thread.
#pragma once

namespace foot {

// The base of every library class whose objects can raise the library's Exception.
class TObject {
 public:
  TObject() = default;
  // Copies nothing: the object has no state.
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
  // The class's name as declared ("TAList"), for the log and the failure report.
  virtual const char* ClassName() const { return "TObject"; }
};

}  // namespace foot
