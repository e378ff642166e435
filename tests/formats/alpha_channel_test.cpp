// A mask's channel as an image's alpha: the automatic choice and the face's own alpha
// combined with the mask's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foot/formats.h"

namespace foot {
namespace {

// Pixels of blue, green, red, alpha.
using Pixels = std::vector<uint8_t>;

Pixels AlphaOf(Pixels face, const Pixels& mask, Channel channel,
               FaceAlpha face_alpha = FaceAlpha::Replace) {
  AlphaFromChannel(face.data(), mask.data(), static_cast<int32_t>(mask.size() / 4), channel,
                   face_alpha);
  Pixels alpha;
  for (std::size_t i = 3; i < face.size(); i += 4)
    alpha.push_back(face[i]);
  return alpha;
}

TEST(AlphaChannel, AutoTakesTheMasksAlphaWhereItHoldsAShape) {
  // The colour under the transparent pixel is noise that the average would show.
  const Pixels shaped = {200, 10, 90, 0, 30, 60, 90, 255, 0, 0, 0, 128};
  const Pixels opaque = {200, 10, 90, 255, 30, 60, 90, 255, 0, 0, 0, 255};
  const Pixels one_pixel = {30, 60, 90, 0};
  const struct {
    const Pixels& mask;
    Channel chosen;
  } cases[] = {{shaped, Channel::Alpha}, {opaque, Channel::Average}, {one_pixel, Channel::Average}};
  for (const auto& c : cases) {
    const int32_t count = static_cast<int32_t>(c.mask.size() / 4);
    EXPECT_EQ(ChosenChannel(c.mask.data(), count, Channel::Auto), c.chosen);
    const Pixels face(c.mask.size(), 7);
    EXPECT_EQ(AlphaOf(face, c.mask, Channel::Auto), AlphaOf(face, c.mask, c.chosen));
  }
  EXPECT_EQ(AlphaOf(Pixels(12, 7), shaped, Channel::Auto), (Pixels{0, 255, 128}));
  // A named channel is taken as it is, whatever the alpha holds.
  EXPECT_EQ(ChosenChannel(shaped.data(), 3, Channel::Red), Channel::Red);
  EXPECT_STREQ(ChannelName(Channel::Auto), "auto");
}

TEST(AlphaChannel, MultiplyCombinesTheFacesAlphaWithTheMasks) {
  // Every face alpha against every mask value, rounded to the nearest.
  Pixels face, mask;
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned m = 0; m < 256; ++m) {
      face.insert(face.end(), {1, 2, 3, static_cast<uint8_t>(a)});
      mask.insert(mask.end(), {0, 0, static_cast<uint8_t>(m), 99});
    }
  }
  const Pixels alpha = AlphaOf(face, mask, Channel::Red, FaceAlpha::Multiply);
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned m = 0; m < 256; ++m) {
      ASSERT_EQ(alpha[a * 256 + m], (a * m + 127) / 255) << a << " " << m;
    }
  }
  // Replace keeps nothing of the face's alpha; the colours stay in both.
  EXPECT_EQ(AlphaOf(face, mask, Channel::Alpha), Pixels(256 * 256, 99));
  Pixels multiplied = face;
  AlphaFromChannel(multiplied.data(), mask.data(), 256 * 256, Channel::Red, FaceAlpha::Multiply);
  for (std::size_t i = 0; i < face.size(); i += 4) {
    ASSERT_EQ(multiplied[i], 1);
    ASSERT_EQ(multiplied[i + 2], 3);
  }
  EXPECT_STREQ(FaceAlphaName(FaceAlpha::Multiply), "multiply");
  EXPECT_STREQ(FaceAlphaName(FaceAlpha::Replace), "replace");
}

}  // namespace
}  // namespace foot
