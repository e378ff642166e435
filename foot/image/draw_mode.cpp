/*
 * Picks the blend kernel for a draw mode word and rewrites the word to its resolved form.
 */
#include "foot/image/draw_mode.h"

#include "foot/image/blend_kernels.h"
#include "foot/image/foot_object.h"

namespace foot {

bool TFoot::SelectKernel(TBlendKernel& kernel, uint8_t opacity, uint32_t& mode) const {
  uint32_t m = mode & DrawModeMask;
  // Mode 0 is replaced before simplification, so the default mode is also simplified for the
  // opacity.
  if (m == dmDefault) m = static_cast<uint32_t>(DefaultDrawMode);
  m = SimplifyDrawMode(m, opacity);
  const bool result = opacity != 0;
  mode = ResolvedDrawMode(mode, m);
  BlendKernelId id{};
  if (!LookupKernel(m, mode, id)) return false;
  kernel = BlendKernels[static_cast<std::size_t>(id)];
  return result;
}

}  // namespace foot
