// The reference blend kernels: worked numbers, the integer pieces checked over their
// whole domain, and every kernel against a plain-arithmetic model of its rule over all
// byte values, with the properties each family must keep.
#include "foot/image/blend/blend_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foot/image/blend/blend_kernels_p.h"
#include "foot/image/blend/draw_mode.h"
#include "pixel_support.h"

namespace foot {
namespace {

using Id = BlendKernelId;
using test::PixelText;
using test::Px;
using test::RunReferenceOnPixel;

// The rules of each kernel in plain integer arithmetic, no table: C++ division truncates
// toward zero, as the weighted step does.
Px Model(Id id, const Px& s, const Px& d, int op) {
  // Each branch below returns, so the first branch whose family, variant and mode conditions hold
  // decides the pixel; modes are compared by their numbers as they stand.
  const BlendKernelInfo& k = KernelInfo(id);
  const int mode = static_cast<int>(k.Mode);
  const int sA = s[3];
  const int dA = d[3];
  // The opacity scaled by the source alpha and truncated: op 128 with sA 9 gives 1152 / 256 = 4.
  const int e = op * sA / 256;
  // The colour weight is the source alpha for mode 7, the scaled e for mode 15, and the opacity
  // itself for every other mode.
  const int w = mode == 7 ? sA : mode == 15 ? e : op;
  // These are the two alpha rules for a non-empty destination. a1 adds op's share of the room left
  // above dA, and a2 adds the weight's share. KeyedFadeAlpha's worked row gives 100 + 156 * 100 /
  // 256 = 100 + 60 = 160.
  auto a1 = [&] { return op + (256 - op) * dA / 256; };
  auto a2 = [&](int weight) { return dA + weight * (256 - dA) / 256; };
  // Starting from the destination means every channel a rule does not set keeps its destination
  // byte.
  Px r = d;
  auto copy_colour = [&] {
    for (int c = 0; c < 3; ++c)
      r[c] = s[c];
  };
  // Moves each colour byte the fraction w / n of the way from d to s, truncated toward zero. With
  // w 128 and n 256, FadeAllOpaque's red 255 toward 0 becomes 255 - 127 = 128, while its green 0
  // toward 255 becomes 127, so the two directions end one apart.
  auto step_colour = [&](int n) {
    for (int c = 0; c < 3; ++c)
      r[c] = static_cast<uint8_t>(d[c] + (s[c] - d[c]) * w / n);
  };
  const bool all = k.Family == KernelFamily::All;
  // Modes 1 and 3 copy whichever parts the family covers, and mode 3 leaves a pixel of source
  // alpha 0 untouched.
  if (mode == 1 || mode == 3) {
    if (mode == 3 && sA == 0) return d;
    if (k.Family != KernelFamily::Alpha) copy_colour();
    if (k.Family != KernelFamily::Color) r[3] = s[3];
    return r;
  }
  // Alpha kernels only rewrite r[3]. A destination alpha of 0 takes op or e directly instead of
  // going through a1 or a2.
  if (k.Family == KernelFamily::Alpha) {
    switch (mode) {
      case 9:
        r[3] = static_cast<uint8_t>(dA == 0 ? op : a1());
        break;
      case 11:
        if (sA != 0) r[3] = static_cast<uint8_t>(dA == 0 ? op : a1());
        break;
      case 7:
        if (dA == 0) {
          r[3] = s[3];
        } else if (sA != 0) {
          r[3] = static_cast<uint8_t>(a2(sA));
        }
        break;
      default:  // 15
        if (e != 0) r[3] = static_cast<uint8_t>(dA == 0 ? e : a2(e));
        break;
    }
    return r;
  }
  // Against an opaque destination the step divides by 256 and the All family forces alpha 255. A
  // full source alpha under mode 7 copies the colour outright instead of stepping.
  if (k.Variant == KernelVariant::OpaqueDest) {
    if (((mode == 11 || mode == 7) && sA == 0) || (mode == 15 && e == 0)) return d;
    if (mode == 7 && sA == 255) {
      copy_colour();
    } else {
      step_colour(256);
    }
    if (all) r[3] = 255;
    return r;
  }
  // Mode 11 skips a zero-alpha source before the empty-destination case, but modes 7 and 15 skip
  // only after it. For those two modes an empty destination therefore still takes the source
  // colour, and the weight as its alpha.
  if (mode == 11 && sA == 0) return d;
  if (dA == 0) {
    copy_colour();
    if (all) r[3] = static_cast<uint8_t>(w);
    return r;
  }
  if ((mode == 7 && sA == 0) || (mode == 15 && e == 0)) return d;
  // The divisor is the new alpha, so colour moves by w / a. dA is not 0 here, so a2 is at least 1.
  // BlendAllOver's worked row gives a = 128 + 128 * 128 / 256 = 192 and red 100 + 100 * 128 / 192
  // = 166.
  const int a = mode == 9 || mode == 11 ? a1() : a2(w);
  step_colour(a);
  if (all) r[3] = static_cast<uint8_t>(a);
  return r;
}

// The "pixels left alone" column of the kernel table.
bool LeftAlone(Id id, const Px& s, const Px& d, int op) {
  // The over variant still writes pixels whose destination alpha is 0, because those take the
  // source colour, so only the other variants leave every zero-weight pixel as it was.
  const BlendKernelInfo& k = KernelInfo(id);
  const bool over = k.Variant == KernelVariant::Over;
  const int sA = s[3];
  const int e = op * sA / 256;
  switch (k.Mode) {
    case dmKeyed:
    case dmKeyedFade:
      return sA == 0;
    case dmBlend:
      return sA == 0 && (!over || d[3] != 0);
    case dmBlendFade:
      return e == 0 && (!over || d[3] != 0);
    default:
      return false;
  }
}

// True when v lies between a and b in either order, ends included.
bool Between(int v, int a, int b) {
  return (a <= v && v <= b) || (b <= v && v <= a);
}

// The opacity bytes a kernel is called with: 1 to 254 for the modes weighted by it,
// anything for the others (they do not look at it). few gives a shorter list.
std::vector<int> OpacitiesFor(Id id, bool few = false) {
  // The modes weighted by the opacity get values spread over 1 to 254. The rest also get 77, so a
  // kernel that wrongly read the opacity would stray from the model.
  const uint32_t mode = KernelInfo(id).Mode;
  if (mode == dmFade || mode == dmKeyedFade || mode == dmBlendFade) {
    if (few) return {1, 128, 254};
    return {1, 64, 127, 200, 254};
  }
  if (few) return {255};
  return {255, 77};
}

// The rows with sA 0 or dA 0 cover the pixels left alone and the over variant's copy into an empty
// destination.
TEST(BlendKernels, WorkedNumbers) {
  const struct {
    Id id;
    Px s, d;
    uint8_t op;
    Px want;
  } cases[] = {
      {Id::BlendAllOpaque, {200, 10, 90, 128}, {100, 10, 90, 40}, 255, {150, 10, 90, 255}},
      {Id::BlendAllOpaque, {1, 2, 3, 255}, {200, 200, 200, 9}, 255, {1, 2, 3, 255}},
      {Id::BlendAllOpaque, {1, 2, 3, 0}, {200, 150, 100, 9}, 255, {200, 150, 100, 9}},
      {Id::BlendAllOver, {200, 50, 50, 128}, {100, 50, 50, 128}, 255, {166, 50, 50, 192}},
      {Id::BlendAllOver, {1, 2, 3, 255}, {200, 150, 100, 77}, 255, {1, 2, 3, 255}},
      {Id::BlendAllOver, {1, 2, 3, 0}, {200, 150, 100, 0}, 255, {1, 2, 3, 0}},
      {Id::FadeAllOver, {0, 7, 7, 31}, {200, 7, 7, 255}, 64, {150, 7, 7, 255}},
      {Id::FadeAllOpaque, {0, 255, 0, 9}, {255, 0, 255, 3}, 128, {128, 127, 128, 255}},
      {Id::BlendFadeAllOver, {255, 0, 9, 255}, {0, 255, 9, 255}, 128, {127, 128, 9, 255}},
      {Id::BlendFadeAllOpaque, {255, 0, 9, 255}, {0, 255, 9, 255}, 128, {126, 129, 9, 255}},
      {Id::FadeAlpha, {1, 2, 3, 4}, {9, 8, 7, 0}, 77, {9, 8, 7, 77}},
      {Id::BlendAlpha, {1, 2, 3, 128}, {9, 8, 7, 128}, 255, {9, 8, 7, 192}},
      {Id::KeyedFadeAlpha, {1, 2, 3, 1}, {9, 8, 7, 100}, 100, {9, 8, 7, 160}},
      {Id::KeyedAll, {1, 2, 3, 0}, {9, 8, 7, 6}, 255, {9, 8, 7, 6}},
      {Id::KeyedAll, {1, 2, 3, 1}, {9, 8, 7, 6}, 255, {1, 2, 3, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunReferenceOnPixel(c.id, c.s, c.d, c.op), c.want)
        << KernelInfo(c.id).Name << " s" << PixelText(c.s) << " d" << PixelText(c.d) << " op "
        << int{c.op};
  }
  // FadeAlpha on an opaque destination must stay at 255 for every opacity. At op 1, a1 = 1 + 255 *
  // 255 / 256 = 1 + 254 = 255.
  for (int op = 1; op <= 254; ++op) {
    const Px got =
        RunReferenceOnPixel(Id::FadeAlpha, {1, 2, 3, 4}, {9, 8, 7, 255}, static_cast<uint8_t>(op));
    EXPECT_EQ(got[3], 255) << "FadeAlpha over dA 255, op " << op;
  }
}

// d + (s - d) * w / n truncated toward zero, for n = 256 and for every A from w to 255.
TEST(BlendKernels, WeightedStepOverItsWholeDomain) {
  // At most five failures are reported, and the outer loop stops once five are counted.
  int bad = 0;
  for (int w = 0; w <= 255 && bad < 5; ++w) {
    for (int s = 0; s <= 255; ++s) {
      for (int d = 0; d <= 255; ++d) {
        const int want = d + (s - d) * w / 256;
        const int got = blend::WeightedStep(s, d, w, 256);
        if (got != want && bad++ < 5) ADD_FAILURE() << "s " << s << " d " << d << " w " << w;
      }
    }
    // This is the general form, with divisors from w (at least 1) up to 255, checked from both
    // ends: rising from 0 by delta and falling from 255 by delta. Truncation toward zero gives
    // delta * w / n either way.
    for (int n = w < 1 ? 1 : w; n <= 255; ++n) {
      for (int delta = 0; delta <= 255; ++delta) {
        const int up = blend::WeightedStep(delta, 0, w, n);
        const int down = blend::WeightedStep(255 - delta, 255, w, n);
        if ((up != delta * w / n || down != 255 - delta * w / n) && bad++ < 5) {
          ADD_FAILURE() << "delta " << delta << " w " << w << " n " << n;
        }
      }
    }
  }
}

TEST(BlendKernels, AlphaRulesStayInRangeAndNeverBelowTheWeight) {
  for (uint32_t dA = 1; dA <= 255; ++dA) {
    for (uint32_t op = 1; op <= 255; ++op) {
      // For every non-zero destination alpha, each rule must stay within a byte and never fall
      // below the weight it adds.
      const uint32_t a1 = blend::OpacityAlpha(op, dA);
      ASSERT_TRUE(a1 >= op && a1 <= 255) << "A1 op " << op << " dA " << dA;
    }
    for (uint32_t w = 0; w <= 255; ++w) {
      const uint32_t a2 = blend::SourceAlpha(w, dA);
      ASSERT_TRUE(a2 >= 1 && a2 >= w && a2 <= 255) << "A2 w " << w << " dA " << dA;
    }
    EXPECT_EQ(blend::SourceAlpha(255, dA), 255u) << dA;
  }
  // The bound of 253 is the model's largest e at op 254 and sA 255: 64770 / 256 = 253.
  for (uint32_t op = 1; op <= 254; ++op) {
    EXPECT_EQ(blend::OpacityAlpha(op, 255), 255u) << op;
    for (uint32_t sA = 0; sA <= 255; ++sA)
      ASSERT_LE(blend::EffectiveAlpha(op, sA), 253u);
  }
}

// 256 x 256 layouts: every (sA, dA) pair with mixed colours; and every pair of colour
// bytes (blue s, d; green d, s; red s, s + d) under a few alpha pairs.
struct Sweep {
  std::vector<Px> src, dst;
  bool few_opacities = false;
};

// The first sweep puts sA = x and dA = y, so all 65536 alpha pairs meet once. The colour sweeps
// put s = x, d = y in blue; s = y, d = x in green; and s = x, d = x + y (wrapping) in red, each
// under one fixed alpha pair.
std::vector<Sweep> MakeSweeps() {
  std::vector<Sweep> sweeps;
  Sweep alphas;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      alphas.src.push_back({static_cast<uint8_t>(x * 7 + y * 13), static_cast<uint8_t>(x + 50),
                            static_cast<uint8_t>(255 - y), static_cast<uint8_t>(x)});
      alphas.dst.push_back({static_cast<uint8_t>(x * 11 + y * 3), static_cast<uint8_t>(y + 90),
                            static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(y)});
    }
  }
  sweeps.push_back(alphas);
  const std::array<std::array<int, 2>, 4> alpha_pairs = {{{200, 77}, {255, 255}, {128, 0}, {1, 1}}};
  for (const auto& [sA, dA] : alpha_pairs) {
    Sweep colours;
    // Marks the colour sweeps for the shorter opacity list, since their alphas are already fixed.
    colours.few_opacities = true;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        colours.src.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                               static_cast<uint8_t>(x), static_cast<uint8_t>(sA)});
        colours.dst.push_back({static_cast<uint8_t>(y), static_cast<uint8_t>(x),
                               static_cast<uint8_t>(x + y), static_cast<uint8_t>(dA)});
      }
    }
    sweeps.push_back(colours);
  }
  return sweeps;
}

// The first pixel where a kernel breaks its model or a property, or "".
std::string CheckKernel(Id id, const std::vector<Sweep>& sweeps) {
  const BlendKernelInfo& k = KernelInfo(id);
  // The copy and keyed modes take the source colour whole, so only the other modes get the
  // between-s-and-d check.
  const bool weighted = k.Mode != dmCopy && k.Mode != dmKeyed;
  for (const Sweep& sweep : sweeps) {
    for (const int op : OpacitiesFor(id, sweep.few_opacities)) {
      // The kernel runs on a copy of the destination as one 256 x 256 block with no gaps set, and
      // the result is then compared pixel by pixel.
      std::vector<Px> out = sweep.dst;
      TBlendContext c;
      c.Width = 256;
      c.Height = 256;
      c.Src = sweep.src[0].data();
      c.Dst = out[0].data();
      k.Reference(c, static_cast<uint8_t>(op));
      for (std::size_t i = 0; i < out.size(); ++i) {
        const Px& s = sweep.src[i];
        const Px& d = sweep.dst[i];
        const Px& r = out[i];
        // Later checks overwrite fault, so the message names the last check this pixel fails; only
        // the first failing pixel is reported.
        std::string fault;
        if (r != Model(id, s, d, op))
          fault = "differs from the model " + PixelText(Model(id, s, d, op));
        if (k.Family == KernelFamily::Color && r[3] != d[3]) fault = "changed alpha";
        if (k.Family == KernelFamily::Alpha && (r[0] != d[0] || r[1] != d[1] || r[2] != d[2])) {
          fault = "changed colour";
        }
        if (weighted && k.Family != KernelFamily::Alpha) {
          for (int ch = 0; ch < 3; ++ch) {
            if (!Between(r[ch], s[ch], d[ch])) fault = "left the range between s and d";
          }
        }
        if (LeftAlone(id, s, d, op) && r != d) fault = "changed a pixel it leaves alone";
        if (!fault.empty()) {
          return std::string(k.Name) + " " + fault + ": s" + PixelText(s) + " d" + PixelText(d) +
                 " op " + std::to_string(op) + " gave " + PixelText(r);
        }
      }
    }
  }
  return "";
}

TEST(BlendKernels, EveryKernelFollowsItsRuleOverAllByteValues) {
  const std::vector<Sweep> sweeps = MakeSweeps();
  for (const BlendKernelInfo& k : BlendKernelInfos)
    EXPECT_EQ(CheckKernel(k.Id, sweeps), "");
}

// Areas of widths 1 to 7 inside a larger buffer: every byte outside the area stays, every
// pixel inside follows the model, so row gaps and loop ends are right.
TEST(BlendKernels, AreasInsideLargerBuffersTouchOnlyTheArea) {
  // The area is 3 rows starting at source (1, 1) and destination (2, 1), so destination index i
  // reads source index i - 1. Each gap skips the 9 - width pixels left in a row, at 4 bytes each.
  constexpr int Stride = 9;
  constexpr int Rows = 5;
  std::vector<Px> src(Stride * Rows), dst0(Stride * Rows);
  // Every third source pixel has alpha 0 and every fourth destination pixel has alpha 0, so the
  // area meets both the left-alone and the empty-destination cases.
  for (int i = 0; i < Stride * Rows; ++i) {
    src[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11), static_cast<uint8_t>(i),
              static_cast<uint8_t>(i % 3 == 0 ? 0 : i * 29)};
    dst0[i] = {static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i),
               static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i % 4 == 0 ? 0 : i * 17)};
  }
  for (const BlendKernelInfo& k : BlendKernelInfos) {
    for (int width = 1; width <= 7; ++width) {
      std::vector<Px> dst = dst0;
      TBlendContext c;
      c.Width = width;
      c.Height = 3;
      c.SrcGap = (Stride - width) * 4;
      c.DstGap = (Stride - width) * 4;
      c.Src = src[Stride + 1].data();  // from (1, 1)
      c.Dst = dst[Stride + 2].data();  // to (2, 1)
      // Index 3 wraps in the list: the five-entry list gives 200, and the two-entry list gives 3 %
      // 2 = 1, which is 77.
      const int op = OpacitiesFor(k.Id)[3 % OpacitiesFor(k.Id).size()];
      k.Reference(c, static_cast<uint8_t>(op));
      for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < Stride; ++x) {
          const int i = y * Stride + x;
          const bool inside = y >= 1 && y < 4 && x >= 2 && x < 2 + width;
          const Px want = inside ? Model(k.Id, src[i - 1], dst0[i], op) : dst0[i];
          ASSERT_EQ(dst[i], want) << k.Name << " width " << width << " at (" << x << "," << y
                                  << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace foot
