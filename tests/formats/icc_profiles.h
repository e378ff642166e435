// ICC profiles for the colour profile tests, made by Little CMS from published primaries,
// white points and tone curves (Pillow cannot make any but sRGB): the GoogleTest suite
// uses them directly, the Pillow agreement test through make_icc_profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace foot::test {

enum class TestProfile {
  AdobeRgb,        // Adobe RGB (1998): its primaries, D65, gamma 563/256; ICC v2
  DisplayP3,       // P3 primaries, D65, the sRGB curve
  ProPhoto,        // ROMM RGB: its primaries, D50, gamma 1.8
  AdobeRgbLarge,   // Adobe RGB with curves of 30000 entries: about 180 KB
  LutRgb,          // Adobe RGB as a 17-point table to Lab, no matrix or curves
  Srgb,            // Little CMS's own sRGB
  SrgbTabulated,   // sRGB as other programs write it: curves of 1024 entries, ICC v2
  SrgbNamedOther,  // SrgbTabulated described as "Camera RGB"
  AdobeNamedSrgb,  // Adobe RGB described as "sRGB IEC61966-2.1"
  Grey,            // a grey profile, gamma 2.2
};

// Every profile above, for the tool's list.
std::vector<TestProfile> AllTestProfiles();

// "adobe_rgb", "display_p3", "prophoto", ...: the tool's names.
std::string TestProfileName(TestProfile profile);

// The profile's description, as Little CMS reads it back.
std::string TestProfileDescription(TestProfile profile);

// The profile's bytes, the same on every call.
std::vector<uint8_t> MakeTestProfile(TestProfile profile);

}  // namespace foot::test
