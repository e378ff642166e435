// One pixel as the suites handle it: its four bytes, its text in failure messages, and a
// reference kernel run on it alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foot/image/blend/blend_kernels.h"

namespace foot::test {

using Px = std::array<uint8_t, 4>;  // blue, green, red, alpha

// "(b, g, r, a)" of the four bytes at p.
inline std::string PixelText(const uint8_t* p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
         ", " + std::to_string(p[3]) + ")";
}
inline std::string PixelText(const Px& p) {
  return PixelText(p.data());
}

// d after the reference kernel id drew s onto it at opacity op, as a 1 x 1 block.
inline Px RunReferenceOnPixel(BlendKernelId id, const Px& s, Px d, uint8_t op) {
  TBlendContext c;
  c.Width = 1;
  c.Height = 1;
  c.Src = s.data();
  c.Dst = d.data();
  KernelInfo(id).Reference(c, op);
  return d;
}

}  // namespace foot::test
