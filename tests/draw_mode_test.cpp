// Kernel selection: the mode word resolved in place and the kernel picked for it.
#include <gtest/gtest.h>

#include <cstdint>

#include "draw_support.h"
#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/draw_mode.h"

namespace foot {
namespace {

using test::ProbeFoot;
using Id = BlendKernelId;

// A kernel that draws nothing; each test starts with Kernel pointing here, so finding the same
// address after SelectKernel proves the call left Kernel as it was.
void Untouched(const TBlendContext&, uint8_t) {}

// Marks a row whose kernel must stay Untouched; every other row's value is cast to an index into
// BlendKernels.
constexpr int None = -1;

// Each row gives the mode word, the opacity and the source's DefaultDrawMode, then the expected
// result, the kernel left in Kernel and the word as SelectKernel rewrites it in place. A false
// result does not by itself mean Kernel is untouched: dmBlend at opacity 0 returns false yet still
// picks BlendAllOver, while the None rows leave it as it was. The 0xFFFFFF47 row resolves to 0x47,
// so bits above the low byte are dropped.
TEST(DrawMode, SelectKernel) {
  const struct {
    uint32_t mode;
    uint8_t opacity;
    int32_t default_mode;
    bool result;
    int kernel;  // a BlendKernelId, or None when Kernel is left as it was
    // The mode word after the call, checked even on rows where the call returns false.
    uint32_t resolved;
  } cases[] = {
      {0x47, 255, 1, true, int(Id::BlendAllOpaque), 0x47},
      {dmBlend, 255, 1, true, int(Id::BlendAllOver), 7},
      {dmFade, 255, 1, true, int(Id::CopyAll), 1},
      {dmKeyedFade | dcColor, 255, 1, true, int(Id::KeyedColor), 0x23},
      {dmBlendFade, 255, 1, true, int(Id::BlendAllOver), 7},
      {dmFade, 254, 1, true, int(Id::FadeAllOver), 9},
      {dmFade | dfOpaqueDest, 100, 1, true, int(Id::FadeAllOpaque), 0x49},
      {dmBlendFade | dcColor | dfOpaqueDest, 128, 1, true, int(Id::BlendFadeColorOpaque), 0x6F},
      {dmKeyedFade | dcAlpha | dfOpaqueDest, 9, 1, true, int(Id::KeyedFadeAlpha), 0x5B},
      {dmBlend | dcAlpha | dfOpaqueDest, 255, 1, true, int(Id::BlendAlpha), 0x57},
      {dmCopy | dcColor | dfTile, 255, 1, true, int(Id::CopyColor), 0xA1},
      {dmDefault, 255, 1, true, int(Id::CopyAll), 1},
      {dmDefault | dfTile, 100, 7, true, int(Id::BlendAllOver), 0x87},
      {dmDefault | dcColor, 255, 9, true, int(Id::CopyColor), 0x21},
      {0xFFFFFF47u, 255, 1, true, int(Id::BlendAllOpaque), 0x47},
      {dmBlend, 0, 1, false, int(Id::BlendAllOver), 7},
      {dmOpacity, 255, 1, false, None, 0},
      {dmOpacity, 100, 1, false, None, 8},
      {13, 255, 1, false, None, 5},
      {2, 100, 1, false, None, 2},
      {dmCopy | 0x30, 255, 1, false, None, 0x31},
      {dmBlend | 0x30 | dfOpaqueDest, 255, 1, false, None, 0x77},
  };
  // Fresh images for each row, so one row's DefaultDrawMode cannot carry into the next.
  for (const auto& c : cases) {
    ProbeFoot source;
    ProbeFoot dest;
    source.DefaultDrawMode = c.default_mode;
    TBlendKernel kernel = &Untouched;
    uint32_t mode = c.mode;
    // Mode goes in by reference; the call may rewrite it, and that rewritten value is what the
    // resolved column checks.
    const bool result = source.SelectKernel(kernel, dest, c.opacity, mode);
    // A valid kernel id picks the installed entry of BlendKernels, not its reference kernel.
    const TBlendKernel want =
        c.kernel == None ? &Untouched : BlendKernels[static_cast<std::size_t>(c.kernel)];
    EXPECT_EQ(result, c.result) << std::hex << c.mode << " op " << std::dec << int{c.opacity};
    EXPECT_EQ(kernel, want) << std::hex << c.mode << " op " << std::dec << int{c.opacity};
    EXPECT_EQ(mode, c.resolved) << std::hex << c.mode << " op " << std::dec << int{c.opacity};
  }
}

// Sweeps all 256 opacities over the 16 low mode values with channel bits 0x30, and over dmOpacity
// alone; each call must return false and leave Kernel untouched, so no opacity makes these words
// drawable.
TEST(DrawMode, RefusedAtEveryOpacity) {
  ProbeFoot source;
  ProbeFoot dest;
  for (int op = 0; op <= 255; ++op) {
    for (uint32_t m = 0; m <= 15; ++m) {
      TBlendKernel kernel = &Untouched;
      uint32_t mode = m | 0x30;
      EXPECT_FALSE(source.SelectKernel(kernel, dest, static_cast<uint8_t>(op), mode))
          << m << " " << op;
      EXPECT_EQ(kernel, &Untouched) << "channels $30, mode " << m << " op " << op;
    }
    TBlendKernel kernel = &Untouched;
    uint32_t mode = dmOpacity;
    EXPECT_FALSE(source.SelectKernel(kernel, dest, static_cast<uint8_t>(op), mode)) << op;
    EXPECT_EQ(kernel, &Untouched) << "mode 8 op " << op;
  }
}

// The installed kernels assume areas that share no bytes: a draw of an image onto itself
// takes the reference kernel, a draw onto another image the installed one.
TEST(DrawMode, AnImageDrawnOntoItselfTakesTheReferenceKernel) {
  const auto pixel = [](int32_t x, int32_t y) {
    return test::Px{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7,
                    static_cast<uint8_t>(x * y)};
  };
  const auto image = test::MakeImage(5, 3, pixel);
  const auto other = test::MakeImage(5, 3, pixel);
  // One pass per entry of BlendKernelInfos: each kernel is selected once with the image as its own
  // destination and once with another image of the same size.
  for (const BlendKernelInfo& k : BlendKernelInfos) {
    // Kernels with dmOpacity bits in their mode get opacity 100, because at 255 a fade word picks
    // another kernel (dmFade at 255 gives CopyAll, at 254 FadeAllOver).
    const uint8_t op = (k.Mode & dmOpacity) != 0 ? 100 : 255;
    TBlendKernel kernel = &Untouched;
    uint32_t mode = test::ModeWordOf(k);
    // Source and destination are the same object here, so the areas overlap and selection must
    // give the entry's Reference kernel.
    EXPECT_TRUE(image->SelectKernel(kernel, *image, op, mode)) << k.Name;
    EXPECT_EQ(kernel, k.Reference) << k.Name << " onto itself";
    // The previous call rewrote mode in place, so it is rebuilt before the second selection.
    mode = test::ModeWordOf(k);
    EXPECT_TRUE(image->SelectKernel(kernel, *other, op, mode)) << k.Name;
    EXPECT_EQ(kernel, BlendKernels[static_cast<std::size_t>(k.Id)]) << k.Name << " onto another";
  }
}

}  // namespace
}  // namespace foot
