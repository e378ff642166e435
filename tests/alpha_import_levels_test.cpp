// The mask import at every level the library can be switched to: each import runs its rows
// through the code of the chosen level (the portable loop below AVX2 and while the
// portable code is forced) and every level gives the same alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/image/blend/kernel_dispatch.h"
#include "foot/image/codec/alpha_import.h"
#include "foot/image/codec/alpha_import_p.h"
#include "foot/image/foot_object.h"
#include "foot/platform/cpu/cpu_features_p.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

constexpr SimdLevel AllLevels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2,
                                   SimdLevel::Avx512};

class AlphaImportLevels : public test::ImageFileTest {
 protected:
  // The level switches below hold for the whole library: the environment's come back.
  void TearDown() override {
    InstallFastKernels();
    ImageFileTest::TearDown();
  }
};

TEST_F(AlphaImportLevels, EachLevelRunsItsOwnRowsAndGivesTheSameAlpha) {
  // Widths around the vector blocks' sizes, with a part block at the end of each row.
  constexpr int32_t Width = 77;
  constexpr int32_t Height = 5;
  const SimdLevel processor = platform::ProcessorSimdLevel();
  for (const uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
    const std::size_t stride = bits / 8;
    const std::vector<uint8_t> mask = test::CountingBytes(Width * Height * stride, 7);
    const std::string file = dir_.File("mask" + std::to_string(bits) + ".bmp");
    test::WriteFile(file, test::BuildBmp({Width, Height, false, bits, mask}));
    for (int32_t channel = asBlue; channel <= asAverage; ++channel) {
      std::vector<uint8_t> expected;
      for (std::size_t i = 0; i < mask.size(); i += stride) {
        const unsigned sum = mask[i] + mask[i + 1] + mask[i + 2];
        expected.push_back(
            static_cast<uint8_t>(channel == asAverage ? sum / 3 : mask[i + channel]));
      }
      for (const bool forced : {false, true}) {
        for (const SimdLevel cap : AllLevels) {
          SetSimdLevelCap(cap);
          UseReferenceKernels(forced);
          const bool vector = !forced && std::min(cap, processor) >= SimdLevel::Avx2;
          const SimdLevel path = vector ? SimdLevel::Avx2 : SimdLevel::Scalar;
          const SimdLevel other = vector ? SimdLevel::Scalar : SimdLevel::Avx2;
          const uint64_t runs = AlphaImportRuns(path);
          const uint64_t other_runs = AlphaImportRuns(other);
          auto image = test::MakeImage(Width, Height, test::CountingBytes(Width * Height * 4, 1));
          ASSERT_TRUE(image->ImportAlpha(file, channel, false));
          const std::string what = std::to_string(bits) + " bits, channel " +
                                   std::to_string(channel) + ", cap " + SimdLevelName(cap) +
                                   (forced ? ", portable code forced" : "");
          EXPECT_EQ(AlphaImportRuns(path), runs + 1) << what;
          EXPECT_EQ(AlphaImportRuns(other), other_runs) << what;
          std::vector<uint8_t> alpha;
          const std::vector<uint8_t> pixels = test::PixelsOf(*image);
          for (std::size_t i = 3; i < pixels.size(); i += 4)
            alpha.push_back(pixels[i]);
          EXPECT_EQ(alpha, expected) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace foot
