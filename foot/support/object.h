// The root of the library's classes: a virtual destructor and the class's declared name,
// which error entries and the failure report print for the object that raised.
#pragma once

namespace foot {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
};

}  // namespace foot
