// The vector kernels against the reference kernels, bit for bit, at every instruction
// set this machine runs: exhaustive sweeps of each kernel's inputs (the weight input,
// dA and every |s - d| in both directions), the divider over all its inputs, seeded
// random areas of widths 1 to 67 with odd gaps, and images drawn onto themselves (areas
// that overlap). On a difference a test names the kernel, the level, the seed or sweep,
// the pixel and its inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw_support.h"
#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/image/blend/kernel_dispatch.h"
#include "foot/image/blend/kernel_paths_p.h"
#include "test_support.h"

namespace foot {
namespace {

using Id = BlendKernelId;

// The levels above scalar that this machine runs.
std::vector<SimdLevel> FastLevels() {
  std::vector<SimdLevel> levels;
  for (const SimdLevel l : {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (l <= SupportedSimdLevel()) levels.push_back(l);
  }
  return levels;
}

const FastKernelSet* SetOf(SimdLevel level) {
  switch (level) {
    case SimdLevel::Sse2:
      return Sse2KernelSet();
    case SimdLevel::Avx2:
      return Avx2KernelSet();
    case SimdLevel::Avx512:
      return Avx512KernelSet();
    case SimdLevel::Scalar:
      break;
  }
  return nullptr;
}

std::string Pixel(const uint8_t* p) {
  std::ostringstream out;
  out << "(" << int{p[0]} << "," << int{p[1]} << "," << int{p[2]} << "," << int{p[3]} << ")";
  return out.str();
}

// An area of Width x Height pixels inside source and destination buffers whose rows
// are LineSize bytes apart, starting at byte Offset of each.
struct Area {
  int32_t width = 0;
  int32_t height = 0;
  std::size_t src_line = 0;
  std::size_t dst_line = 0;
  std::size_t src_offset = 0;
  std::size_t dst_offset = 0;
};

TBlendContext ContextOf(const Area& a, const std::vector<uint8_t>& src, std::vector<uint8_t>& dst) {
  TBlendContext c;
  c.Width = a.width;
  c.Height = a.height;
  c.SrcGap = static_cast<int32_t>(a.src_line) - 4 * a.width;
  c.DstGap = static_cast<int32_t>(a.dst_line) - 4 * a.width;
  c.Src = src.data() + a.src_offset;
  c.Dst = dst.data() + a.dst_offset;
  return c;
}

// Runs kernel Id of the reference and of each fast level (as installed in BlendKernels)
// on the same buffers and compares the whole destination buffers. Returns false after
// reporting the first differing byte.
// Puts back the kernels the environment asks for when a test has switched levels.
struct RestoreKernels {
  RestoreKernels() = default;
  RestoreKernels(const RestoreKernels&) = delete;
  RestoreKernels& operator=(const RestoreKernels&) = delete;
  ~RestoreKernels() { InstallFastKernels(); }
};

class Comparer {
 public:
  bool Check(Id id, uint8_t op, const Area& a, const std::vector<uint8_t>& src,
             const std::vector<uint8_t>& dst, const std::string& what) {
    const auto i = static_cast<std::size_t>(id);
    expected_ = dst;
    KernelInfo(id).Reference(ContextOf(a, src, expected_), op);
    for (const SimdLevel level : FastLevels()) {
      SetSimdLevelCap(level);
      if (ActiveSimdLevel() != level) {
        ADD_FAILURE() << "level " << SimdLevelName(level) << " not installed";
        return false;
      }
      got_ = dst;
      BlendKernels[i](ContextOf(a, src, got_), op);
      if (got_ != expected_) {
        Report(id, level, op, a, src, dst, what);
        return false;
      }
    }
    return true;
  }

 private:
  void Report(Id id, SimdLevel level, uint8_t op, const Area& a, const std::vector<uint8_t>& src,
              const std::vector<uint8_t>& dst, const std::string& what) const {
    std::size_t at = 0;
    while (got_[at] == expected_[at])
      ++at;
    const std::size_t pixel = at / 4 * 4;
    std::ostringstream out;
    out << KernelInfo(id).Name << " at " << SimdLevelName(level) << ", " << what << ", op "
        << int{op} << ": byte " << at;
    if (pixel >= a.dst_offset) {
      const std::size_t rel = pixel - a.dst_offset;
      const std::size_t y = rel / a.dst_line;
      const std::size_t x = rel % a.dst_line / 4;
      out << " = pixel (" << x << ", " << y << ")";
      if (x < static_cast<std::size_t>(a.width) && y < static_cast<std::size_t>(a.height)) {
        const std::size_t s = a.src_offset + y * a.src_line + 4 * x;
        out << ", source " << Pixel(&src[s]);
      } else {
        out << " (outside the area)";
      }
    }
    out << ", destination " << Pixel(&dst[pixel]) << ", reference " << Pixel(&expected_[pixel])
        << ", got " << Pixel(&got_[pixel]);
    ADD_FAILURE() << out.str();
  }

  RestoreKernels restore_;
  std::vector<uint8_t> expected_, got_;
};

// Pixels 0..170 of a sweep row carry every |s - d| from 0 to 255 both ways, three per
// pixel (one per colour channel), on bases that move with the row.
constexpr int32_t DeltaPixels = 171;

void DeltaPixel(uint8_t* s, uint8_t* d, int32_t j, uint32_t salt) {
  for (int32_t c = 0; c < 3; ++c) {
    const uint32_t k = static_cast<uint32_t>(3 * j + c) % 512;
    const uint32_t delta = k >> 1;
    const uint32_t base = (k * 37 + salt) % (256 - delta);
    s[c] = static_cast<uint8_t>((k & 1) != 0 ? base + delta : base);
    d[c] = static_cast<uint8_t>((k & 1) != 0 ? base : base + delta);
  }
}

bool WritesColor(const BlendKernelInfo& k) {
  return k.Family != KernelFamily::Alpha;
}

bool OpacityWeighted(const BlendKernelInfo& k) {
  return k.Mode == dmFade || k.Mode == dmKeyedFade || k.Mode == dmBlendFade;
}

// One area per outer value (sA, or op for the opacity-weighted modes) and part. Rows are
// dA values: all 256 where dA takes part in the result, a few for the opaque variants.
// The main part's pixels cover every delta; for a blend-fade its sA is 255, so that op
// runs e through 0..253, and a second part carries every sA (every e from op and sA).
// The area is filled once per part; only the outer value changes between calls.
struct SweepPart {
  std::vector<uint32_t> dest_alphas;
  int32_t width;
  bool every_source_alpha;
};

void SweepPartOf(Comparer& cmp, Id id, const SweepPart& part) {
  const BlendKernelInfo& k = KernelInfo(id);
  Area a;
  a.width = part.width;
  a.height = static_cast<int32_t>(part.dest_alphas.size());
  a.src_line = a.dst_line = static_cast<std::size_t>(a.width) * 4;
  std::vector<uint8_t> src(a.src_line * part.dest_alphas.size());
  std::vector<uint8_t> dst(src.size());
  const bool source_alpha_outer = !OpacityWeighted(k);
  for (std::size_t y = 0; y < part.dest_alphas.size(); ++y) {
    const uint32_t dA = part.dest_alphas[y];
    for (int32_t x = 0; x < a.width; ++x) {
      uint8_t* s = &src[y * a.src_line + 4 * static_cast<std::size_t>(x)];
      uint8_t* d = &dst[y * a.dst_line + 4 * static_cast<std::size_t>(x)];
      DeltaPixel(s, d, x % DeltaPixels, dA * 7);
      if (part.every_source_alpha) {
        s[3] = static_cast<uint8_t>(x);
      } else if (k.Mode == dmBlendFade) {
        s[3] = 255;
      } else {
        // keyed fades: sA = 0 on some pixels of every row
        s[3] = (x * 29 + static_cast<int32_t>(dA)) % 7 == 0 ? 0 : 200;
      }
      d[3] = static_cast<uint8_t>(dA);
    }
  }
  const uint32_t first = OpacityWeighted(k) ? 1 : 0;
  const uint32_t last = OpacityWeighted(k) ? 254 : 255;
  for (uint32_t outer = first; outer <= last; ++outer) {
    if (source_alpha_outer) {
      for (std::size_t i = 3; i < src.size(); i += 4)
        src[i] = static_cast<uint8_t>(outer);
    }
    const uint8_t op = OpacityWeighted(k) ? static_cast<uint8_t>(outer) : 255;
    const std::string what =
        std::string("sweep of ") + (OpacityWeighted(k) ? "op " : "sA ") + std::to_string(outer);
    if (!cmp.Check(id, op, a, src, dst, what)) return;
  }
}

void Sweep(Comparer& cmp, Id id) {
  const BlendKernelInfo& k = KernelInfo(id);
  SweepPart main{{}, 16, false};
  if (k.Variant == KernelVariant::OpaqueDest) {
    main.dest_alphas = {0, 1, 127, 128, 254, 255};
  } else {
    for (uint32_t a = 0; a < 256; ++a)
      main.dest_alphas.push_back(a);
  }
  if (WritesColor(k) && k.Mode != dmCopy && k.Mode != dmKeyed) main.width = DeltaPixels;
  SweepPartOf(cmp, id, main);
  if (k.Mode == dmBlendFade) SweepPartOf(cmp, id, SweepPart{{0, 1, 2, 128, 254, 255}, 256, true});
}

// The vector kernels' suites switch levels themselves, also in a run whose environment
// forces the reference kernels (FOOT_REFERENCE_KERNELS=1); the environment's choice comes
// back afterwards.
template <typename Base>
class VectorLevels : public Base {
 protected:
  void SetUp() override {
    if (FastLevels().empty()) GTEST_SKIP() << "no vector kernels on this machine";
    UseReferenceKernels(false);
  }
  void TearDown() override { InstallFastKernels(); }
};

using FastKernels = VectorLevels<::testing::Test>;
using FastKernelSweep = VectorLevels<::testing::TestWithParam<Id>>;

TEST_P(FastKernelSweep, MatchesTheReferenceOverTheWholeSweep) {
  Comparer cmp;
  Sweep(cmp, GetParam());
}

std::vector<Id> AllKernels() {
  std::vector<Id> ids;
  for (const BlendKernelInfo& k : BlendKernelInfos)
    ids.push_back(k.Id);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, FastKernelSweep, ::testing::ValuesIn(AllKernels()),
                         [](const ::testing::TestParamInfo<Id>& p) {
                           return std::string(KernelInfo(p.param).Name);
                         });

// The divider's whole domain: every divisor A, every weight w up to A and every delta.
TEST_F(FastKernels, DividerIsExactForEveryDeltaWeightAndDivisor) {
  std::vector<uint8_t> delta(256);
  std::vector<uint8_t> q(delta.size());
  for (std::size_t i = 0; i < delta.size(); ++i)
    delta[i] = static_cast<uint8_t>(i);
  for (const SimdLevel level : FastLevels()) {
    const FastKernelSet* set = SetOf(level);
    ASSERT_NE(set, nullptr);
    for (uint32_t a = 1; a < 256; ++a) {
      for (uint32_t w = 0; w <= a; ++w) {
        set->ScaleBytes(delta.data(), static_cast<uint8_t>(w), static_cast<uint8_t>(a), q.data(),
                        delta.size());
        for (uint32_t d = 0; d < 256; ++d) {
          if (q[d] != w * d / a) {
            FAIL() << SimdLevelName(level) << ": (" << w << " * " << d << ") div " << a << " gave "
                   << int{q[d]};
          }
        }
      }
    }
  }
}

// Source alpha in runs, as in sprites, mixed with single random values.
void FillRandom(std::vector<uint8_t>& b, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 5);
  int run = 0;
  uint8_t alpha = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c)
      b[i + c] = static_cast<uint8_t>(byte(random));
    if (run == 0) {
      const int k = kind(random);
      run = k < 4 ? byte(random) % 20 + 1 : 1;
      alpha = k < 2 ? 0 : k < 4 ? 255 : static_cast<uint8_t>(byte(random));
    }
    --run;
    b[i + 3] = alpha;
  }
}

TEST_F(FastKernels, RandomAreasOfEveryWidthTouchOnlyTheArea) {
  Comparer cmp;
  for (int32_t width = 1; width <= 67; ++width) {
    const auto seed = static_cast<uint32_t>(1000 + width);
    std::mt19937 random(seed);
    Area a;
    a.width = width;
    a.height = 3;
    // Odd gaps of pixels on both sides, one row above and below the area.
    const std::size_t src_gap = 2 * static_cast<std::size_t>(width % 5) + 1;
    const std::size_t dst_gap = 2 * static_cast<std::size_t>(width % 3) + 3;
    a.src_line = (static_cast<std::size_t>(width) + src_gap) * 4;
    a.dst_line = (static_cast<std::size_t>(width) + dst_gap) * 4;
    a.src_offset = a.src_line + 4;
    a.dst_offset = a.dst_line + 4;
    std::vector<uint8_t> src(a.src_line * 5);
    std::vector<uint8_t> dst(a.dst_line * 5);
    for (const BlendKernelInfo& k : BlendKernelInfos) {
      for (const uint8_t op : {1, 77, 128, 254, 255}) {
        if (OpacityWeighted(k) == (op == 255)) continue;
        FillRandom(src, random);
        FillRandom(dst, random);
        if (!cmp.Check(k.Id, op, a, src, dst, "seed " + std::to_string(seed))) return;
      }
    }
  }
}

// Rows long enough that the kernels store their whole blocks aligned on the destination
// (64 blocks of the widest level and more), with the destination at every 4-byte offset
// within 64 bytes and at a 2-byte offset (which is never aligned).
TEST_F(FastKernels, LongRowsAtEveryDestinationOffset) {
  Comparer cmp;
  std::mt19937 random(99);
  Area a;
  a.width = 64 * 16 + 37;
  a.height = 2;
  a.src_line = static_cast<std::size_t>(a.width) * 4 + 20;
  a.dst_line = static_cast<std::size_t>(a.width) * 4 + 68;
  a.src_offset = 4;
  std::vector<uint8_t> src(a.src_line * 2 + 64);
  std::vector<uint8_t> dst(a.dst_line * 2 + 64);
  std::vector<std::size_t> offsets = {2};
  for (std::size_t k = 0; k < 16; ++k)
    offsets.push_back(4 * k);
  for (const std::size_t offset : offsets) {
    a.dst_offset = offset;
    for (const BlendKernelInfo& k : BlendKernelInfos) {
      const uint8_t op = OpacityWeighted(k) ? 77 : 255;
      FillRandom(src, random);
      FillRandom(dst, random);
      if (!cmp.Check(k.Id, op, a, src, dst, "destination offset " + std::to_string(offset))) {
        return;
      }
    }
  }
}

// The kernels whose whole blocks of source alpha 0 or 255 take a short way, so that on
// sprites the widest level runs their rows in narrower blocks: keyed fades and blends of
// every family, blend-fades but that of the alpha byte alone.
bool TakesTheShortWayOnSourceRuns(const BlendKernelInfo& k) {
  if (k.Mode == dmKeyedFade || k.Mode == dmBlend) return true;
  return k.Mode == dmBlendFade && k.Family != KernelFamily::Alpha;
}

// Rows of sprite-like source alpha (long runs of 0 and 255, short edges between) and
// rows of random alpha, in an order that switches every way between them: where a level
// runs a row in narrower blocks after a sprite-like one, and back in wide blocks after a
// random one, every row still gets the reference's bytes. The rows are long enough for
// the wide blocks' aligned stores, and the area, twice the smallest that may run
// narrower rows, makes the widest level run some of them narrower.
TEST_F(FastKernels, RowsSwitchingBetweenSpriteAndRandomAlpha) {
  Comparer cmp;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  const bool sprite_rows[] = {true, true, false, true, false, false, true, true};
  Area a;
  a.width = 64 * 16 + 77;
  a.height = 480;  // 528480 pixels
  a.src_line = static_cast<std::size_t>(a.width) * 4 + 12;
  a.dst_line = static_cast<std::size_t>(a.width) * 4 + 4;
  a.dst_offset = 8;
  const auto rows = static_cast<std::size_t>(a.height);
  std::vector<uint8_t> src(a.src_line * rows);
  std::vector<uint8_t> dst(a.dst_line * rows + 8);
  for (std::size_t y = 0; y < rows; ++y) {
    uint8_t* row = src.data() + y * a.src_line;
    const bool sprite = sprite_rows[y / 5 % std::size(sprite_rows)];  // runs of five rows
    int run = 0;
    uint8_t alpha = 0;
    for (int32_t x = 0; x < a.width; ++x) {
      for (int c = 0; c < 3; ++c)
        row[4 * x + c] = static_cast<uint8_t>(byte(random));
      if (!sprite) {
        row[4 * x + 3] = static_cast<uint8_t>(byte(random));
        continue;
      }
      if (run == 0) {
        run = 40 + byte(random) % 160;
        alpha = alpha == 0 ? 255 : 0;
      }
      --run;
      row[4 * x + 3] = run < 3 ? static_cast<uint8_t>(1 + byte(random) % 254) : alpha;
    }
  }
  FillRandom(dst, random);
  const std::vector<SimdLevel> levels = FastLevels();
  const bool has_narrower =
      std::find(levels.begin(), levels.end(), SimdLevel::Avx512) != levels.end();
  for (const BlendKernelInfo& k : BlendKernelInfos) {
    const uint8_t op = OpacityWeighted(k) ? 77 : 255;
    const auto i = static_cast<std::size_t>(k.Id);
    const uint64_t bands_before = NarrowBandsRun[i].load();
    if (!cmp.Check(k.Id, op, a, src, dst, "rows switching")) return;
    const uint64_t bands = NarrowBandsRun[i].load() - bands_before;
    if (has_narrower) {
      EXPECT_EQ(bands != 0, TakesTheShortWayOnSourceRuns(k))
          << k.Name << ": " << bands << " narrower bands";
    } else {
      EXPECT_EQ(bands, 0u) << k.Name;
    }
  }
}

// An image drawn onto itself: areas that share bytes at an offset, ahead and behind, and
// the same area; whole rows as CopyAll moves them in one block. The draw gives what the
// reference kernel gives on the same areas of one buffer.
TEST_F(FastKernels, OverlappingAreasGiveTheReferenceResult) {
  RestoreKernels restore;
  constexpr int32_t Width = 40;
  constexpr int32_t Height = 12;
  const std::size_t line = Width * 4;
  std::mt19937 random(7);
  std::vector<uint8_t> pixels(line * Height);
  struct Case {
    const char* what;
    int32_t dx, dy;  // where the image lands on itself
  };
  const Case cases[] = {
      {"destination one pixel ahead", 1, 0},
      {"destination one row ahead", 0, 1},
      {"destination one pixel behind", -1, 0},
      {"destination two rows behind", 0, -2},
      {"the same area", 0, 0},
  };
  for (const Case& c : cases) {
    // The area the draw clips to, in bytes of the one buffer.
    Area a;
    a.width = Width - std::abs(c.dx);
    a.height = Height - std::abs(c.dy);
    a.src_line = a.dst_line = line;
    a.src_offset = static_cast<std::size_t>(std::max(-c.dx, 0) * 4) +
                   static_cast<std::size_t>(std::max(-c.dy, 0)) * line;
    a.dst_offset = static_cast<std::size_t>(std::max(c.dx, 0) * 4) +
                   static_cast<std::size_t>(std::max(c.dy, 0)) * line;
    for (const BlendKernelInfo& k : BlendKernelInfos) {
      FillRandom(pixels, random);
      const uint8_t op = OpacityWeighted(k) ? 100 : 255;
      std::vector<uint8_t> expected = pixels;
      KernelInfo(k.Id).Reference(ContextOf(a, expected, expected), op);
      for (const SimdLevel level : FastLevels()) {
        SetSimdLevelCap(level);
        const auto image = test::MakeImage(Width, Height, [&](int32_t x, int32_t y) {
          test::Px p{};
          std::memcpy(p.data(), &pixels[static_cast<std::size_t>(y) * line + 4 * x], 4);
          return p;
        });
        image->DrawAt(image.get(), MakePoint(c.dx, c.dy), op, test::ModeWordOf(k), false);
        const std::vector<uint8_t> got(image->Data->Bits, image->Data->Bits + pixels.size());
        EXPECT_EQ(got, expected) << k.Name << " at " << SimdLevelName(level) << ", " << c.what;
      }
    }
  }
}

TEST(KernelDispatch, LevelsSwitchTheTableAndBack) {
  RestoreKernels restore;
  UseReferenceKernels(false);
  SetSimdLevelCap(SimdLevel::Scalar);
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::Scalar);
  for (std::size_t i = 0; i < BlendKernelCount; ++i)
    EXPECT_EQ(BlendKernels[i], BlendKernelInfos[i].Reference) << BlendKernelInfos[i].Name;
  SetSimdLevelCap(SimdLevel::Avx2);
  EXPECT_EQ(ActiveSimdLevel(), std::min(SimdLevel::Avx2, SupportedSimdLevel()));
  SetSimdLevelCap(SimdLevel::Avx512);
  EXPECT_EQ(ActiveSimdLevel(), SupportedSimdLevel());
  UseReferenceKernels(true);
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::Scalar);
  for (std::size_t i = 0; i < BlendKernelCount; ++i)
    EXPECT_EQ(BlendKernels[i], BlendKernelInfos[i].Reference) << BlendKernelInfos[i].Name;
  UseReferenceKernels(false);
  EXPECT_EQ(ActiveSimdLevel(), SupportedSimdLevel());
  if (SupportedSimdLevel() != SimdLevel::Scalar) {
    EXPECT_NE(BlendKernels[static_cast<std::size_t>(Id::BlendAllOpaque)],
              KernelInfo(Id::BlendAllOpaque).Reference);
  }
}

using foot::test::ScopedEnv;

TEST(KernelDispatch, StartFollowsTheEnvironment) {
  RestoreKernels restore;
  const SimdLevel best = SupportedSimdLevel();
  struct Case {
    const char* level;      // FOOT_SIMD_LEVEL
    const char* reference;  // FOOT_REFERENCE_KERNELS
    SimdLevel expected;
  };
  const Case cases[] = {
      {"scalar", "0", SimdLevel::Scalar},
      {"sse2", "0", std::min(SimdLevel::Sse2, best)},
      {"avx2", "0", std::min(SimdLevel::Avx2, best)},
      {"avx512", "0", best},
      {"unknown", "0", best},
      {"avx2", "1", SimdLevel::Scalar},
      {"avx512", "1", SimdLevel::Scalar},
  };
  for (const Case& c : cases) {
    ScopedEnv level("FOOT_SIMD_LEVEL", c.level);
    ScopedEnv reference("FOOT_REFERENCE_KERNELS", c.reference);
    InstallFastKernels();
    EXPECT_EQ(ActiveSimdLevel(), c.expected) << c.level << ", reference " << c.reference;
  }
}

TEST(KernelDispatch, LevelNames) {
  struct Case {
    const char* text;
    bool known;
    SimdLevel level;
  };
  const Case cases[] = {{"scalar", true, SimdLevel::Scalar},  {"sse2", true, SimdLevel::Sse2},
                        {"avx2", true, SimdLevel::Avx2},      {"avx512", true, SimdLevel::Avx512},
                        {"AVX512", false, SimdLevel::Scalar}, {"AVX2", false, SimdLevel::Scalar},
                        {"", false, SimdLevel::Scalar}};
  for (const Case& c : cases) {
    SimdLevel level = SimdLevel::Scalar;
    EXPECT_EQ(ParseSimdLevel(c.text, level), c.known) << c.text;
    EXPECT_EQ(level, c.level) << c.text;
    if (c.known) {
      EXPECT_STREQ(SimdLevelName(c.level), c.text);
    }
  }
}

}  // namespace
}  // namespace foot
