// Embedded ICC colour profiles: read from PNG, JPEG (over several APP2 segments too), WebP
// and BMP, converted to sRGB within a level of Little CMS's own conversion, sRGB-tagged
// files left byte for byte as untagged ones, profiles that cannot be used warned about
// with the pixels as stored, kept as stored on request and written into PNG and WebP.
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/support/exception.h"
#include "icc_profiles.h"
#include "jpeg_builder.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDir;
using test::TestProfile;

// What DecodeImage gave: its description and pixels (blue, green, red, alpha).
struct Read {
  DecodedImage decoded;
  Bytes pixels;
};

Read ReadFile(const std::string& file, bool keep_profile = false) {
  Read read;
  ReadOptions options;
  options.keep_profile = keep_profile;
  try {
    read.decoded = DecodeImage(
        file,
        [&](int32_t w, int32_t h) {
          read.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0xA5);
          return read.pixels.data();
        },
        options);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message;
  }
  return read;
}

// A picture of Width x Height pixels (blue, green, red, alpha) that spans the cube: a grid
// of colours, greys, and saturated colours where the wide gamuts leave sRGB's.
Bytes Colours(int32_t width, int32_t height, bool alpha = false) {
  Bytes pixels(static_cast<std::size_t>(width) * height * 4);
  std::mt19937 random(7);
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    uint8_t* p = &pixels[i * 4];
    const std::size_t k = i % 1024;
    if (k < 512) {  // an 8 x 8 x 8 grid
      p[0] = static_cast<uint8_t>((k & 7) * 255 / 7);
      p[1] = static_cast<uint8_t>(((k >> 3) & 7) * 255 / 7);
      p[2] = static_cast<uint8_t>(((k >> 6) & 7) * 255 / 7);
    } else if (k < 768) {  // greys
      p[0] = p[1] = p[2] = static_cast<uint8_t>(k - 512);
    } else {
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<uint8_t>(random());
    }
    p[3] = alpha ? static_cast<uint8_t>(i * 37) : 255;
  }
  return pixels;
}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};

// Pixels converted from the profile to sRGB by Little CMS itself, as Pillow's
// profileToProfile converts them (relative colorimetric, 8 bits a channel, alpha kept).
Bytes LittleCmsSrgb(const Bytes& profile, Bytes pixels) {
  const std::unique_ptr<void, ProfileCloser> source(
      cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  const std::unique_ptr<void, ProfileCloser> srgb(cmsCreate_sRGBProfile());
  cmsHTRANSFORM transform = cmsCreateTransform(source.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
  EXPECT_NE(transform, nullptr);
  if (transform == nullptr) return {};
  cmsDoTransform(transform, pixels.data(), pixels.data(),
                 static_cast<cmsUInt32Number>(pixels.size() / 4));
  cmsDeleteTransform(transform);
  return pixels;
}

// Fails at the first byte of Got more than Tolerance from Expected.
void ExpectClose(const Bytes& got, const Bytes& expected, int tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::abs(int{got[i]} - int{expected[i]}) > tolerance) {
      FAIL() << "pixel " << i / 4 << " byte " << i % 4 << " (blue, green, red, alpha) is "
             << int{got[i]} << ", expected " << int{expected[i]};
    }
  }
}

// A JPEG of the pixels (alpha dropped; or a grey or CMYK picture of as many samples), with
// the profile in APP2 segments written by libjpeg, at quality 100 without subsampling.
struct JpegRecipe {
  J_COLOR_SPACE space = JCS_RGB;
  Bytes profile;
  // Segments written as given after the header (marker APP0 + 2), instead of the profile.
  std::vector<Bytes> app2;
};

Bytes EncodeJpeg(const Bytes& bgra, int32_t width, int32_t height, const JpegRecipe& recipe) {
  test::EncodeOptions options;
  options.input = recipe.space;
  options.stored = recipe.space == JCS_RGB ? JCS_YCbCr : recipe.space;
  options.icc_profile = recipe.profile;
  for (const Bytes& segment : recipe.app2)
    options.markers.emplace_back(JPEG_APP0 + 2, segment);
  const int components = recipe.space == JCS_GRAYSCALE ? 1 : recipe.space == JCS_CMYK ? 4 : 3;
  Bytes samples;
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    if (components == 1) {
      samples.push_back(bgra[i + 1]);
    } else if (components == 3) {
      samples.insert(samples.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    } else {
      samples.insert(samples.end(), bgra.begin() + static_cast<std::ptrdiff_t>(i),
                     bgra.begin() + static_cast<std::ptrdiff_t>(i) + 4);
    }
  }
  return test::Encode(samples, width, height, options);
}

// A BMP with a 124-byte header, 32-bit pixels with an alpha mask, and the profile after
// the pixels (colour space 'MBED').
Bytes BmpWithProfile(const Bytes& bgra, int32_t width, int32_t height, const Bytes& profile) {
  test::BmpRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.top_down = true;
  recipe.bits = 32;
  recipe.pixels = bgra;
  recipe.info_size = 124;
  recipe.compression = test::BiBitFields;
  recipe.masks = {test::RedMask, test::GreenMask, test::BlueMask, test::AlphaMask};
  Bytes file = test::BuildBmp(recipe);
  test::PatchLE32(file, 14 + 56, 0x4D424544);  // bV5CSType: PROFILE_EMBEDDED
  test::PatchLE32(file, 14 + 112, static_cast<uint32_t>(file.size() - 14));
  test::PatchLE32(file, 14 + 116, static_cast<uint32_t>(profile.size()));
  file.insert(file.end(), profile.begin(), profile.end());
  test::PatchLE32(file, 2, static_cast<uint32_t>(file.size()));
  return file;
}

// Zlib's stream of the bytes.
Bytes Deflated(const Bytes& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
  out.resize(size);
  return out;
}

// An 8-bit greyscale PNG of a ramp with the profile in an iCCP chunk.
Bytes GreyPng(uint32_t width, uint32_t height, const Bytes& profile) {
  Bytes rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    for (uint32_t x = 0; x < width; ++x)
      rows.push_back(static_cast<uint8_t>((x * 10 + y * 7) & 0xFF));
  }
  return test::BuildPng({{"IHDR", test::IhdrData(width, height, 8, 0)},
                         {"iCCP", test::IccpData(profile)},
                         {"IDAT", Deflated(rows)},
                         {"IEND", {}}});
}

// An RGBA PNG of the pixels (blue, green, red, alpha) with any profile in its iCCP chunk,
// which the library's writer would leave out for other than an RGB profile.
Bytes PngWithIccp(const Bytes& bgra, uint32_t width, uint32_t height, const Bytes& profile) {
  Bytes rgba = bgra;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    std::swap(rgba[i], rgba[i + 2]);
  std::vector<test::PngChunk> chunks = test::RgbaPngChunks(rgba, width, height);
  chunks.insert(chunks.begin() + 1, {"iCCP", test::IccpData(profile)});
  return test::BuildPng(chunks);
}

bool IsRgbProfile(const Bytes& profile) {
  return profile.size() >= 128 && std::memcmp(profile.data() + 16, "RGB ", 4) == 0;
}

enum class Format { Png, WebP, Jpeg, Bmp };

const char* Extension(Format format) {
  switch (format) {
    case Format::Png:
      return ".png";
    case Format::WebP:
      return ".webp";
    case Format::Jpeg:
      return ".jpg";
    case Format::Bmp:
      return ".bmp";
  }
  return "";
}

// The pixels written as a file of the format carrying the profile (none when empty): PNG
// and WebP (lossless) by the library's writers, JPEG by libjpeg, BMP by the builder.
std::string WriteWithProfile(const TempDir& dir, const std::string& stem, Format format,
                             const Bytes& pixels, int32_t width, int32_t height,
                             const Bytes& profile) {
  const std::string file = dir.File(stem + Extension(format));
  switch (format) {
    case Format::Png:
      if (!profile.empty() && !IsRgbProfile(profile)) {
        test::WriteFile(file, PngWithIccp(pixels, width, height, profile));
        break;
      }
      [[fallthrough]];
    case Format::WebP: {
      WriteOptions options;
      options.icc_profile = profile;
      WriteImage(*test::MakeImage(width, height, pixels), file, options);
      break;
    }
    case Format::Jpeg:
      test::WriteFile(file, EncodeJpeg(pixels, width, height, {JCS_RGB, profile, {}}));
      break;
    case Format::Bmp:
      test::WriteFile(file, BmpWithProfile(pixels, width, height, profile));
      break;
  }
  return file;
}

struct ConversionCase {
  Format format;
  TestProfile profile;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Converted within a level of Little CMS's own conversion of the colours as stored; the
// profile and its description kept; no warning.
TEST_P(Conversion, AgreesWithLittleCms) {
  const ConversionCase& c = GetParam();
  TempDir dir;
  const Bytes profile = test::MakeTestProfile(c.profile);
  const bool alpha = c.format != Format::Jpeg;
  const std::string file =
      WriteWithProfile(dir, "picture", c.format, Colours(64, 48, alpha), 64, 48, profile);
  const Read stored = ReadFile(file, true);
  const Read converted = ReadFile(file);
  EXPECT_EQ(converted.decoded.icc_profile, profile);
  EXPECT_EQ(converted.decoded.profile, test::TestProfileDescription(c.profile));
  EXPECT_EQ(stored.decoded.profile, test::TestProfileDescription(c.profile));
  EXPECT_TRUE(converted.decoded.warnings.empty());
  EXPECT_NE(converted.pixels, stored.pixels);
  ExpectClose(converted.pixels, LittleCmsSrgb(profile, stored.pixels), 1);
}

std::vector<ConversionCase> ConversionCases() {
  std::vector<ConversionCase> cases;
  for (const Format format : {Format::Png, Format::WebP, Format::Jpeg, Format::Bmp}) {
    for (const TestProfile profile :
         {TestProfile::AdobeRgb, TestProfile::DisplayP3, TestProfile::ProPhoto, TestProfile::LutRgb,
          TestProfile::AdobeNamedSrgb}) {
      cases.push_back({format, profile});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Profiles, Conversion, ::testing::ValuesIn(ConversionCases()),
                         [](const ::testing::TestParamInfo<ConversionCase>& param) {
                           return std::string(Extension(param.param.format) + 1) + "_" +
                                  test::TestProfileName(param.param.profile);
                         });

// A washed-out red no more: sRGB's (224, 48, 48) stored as Adobe RGB's (192, 51, 51).
TEST(ColourProfile, AdobeRgbRedComesBack) {
  TempDir dir;
  const Bytes red = {51, 51, 192, 255};
  const std::string file = WriteWithProfile(dir, "red", Format::Png, red, 1, 1,
                                            test::MakeTestProfile(TestProfile::AdobeRgb));
  ExpectClose(ReadFile(file).pixels, {48, 48, 224, 255}, 1);
  EXPECT_EQ(ReadFile(file, true).pixels, red);
}

// A picture larger than a thread's share, converted on several threads, by the tables
// (a matrix-shaper profile) and by Little CMS's transform (a table-based one).
TEST(ColourProfile, LargePictureConvertedWhole) {
  TempDir dir;
  const Bytes pixels = Colours(1100, 700, true);
  for (const TestProfile which : {TestProfile::DisplayP3, TestProfile::LutRgb}) {
    SCOPED_TRACE(test::TestProfileName(which));
    const Bytes profile = test::MakeTestProfile(which);
    const std::string file = WriteWithProfile(dir, test::TestProfileName(which), Format::Png,
                                              pixels, 1100, 700, profile);
    ExpectClose(ReadFile(file).pixels, LittleCmsSrgb(profile, pixels), 1);
  }
}

// sRGB profiles, Little CMS's own and one with tabulated curves described as something
// else, leave the pixels as an untagged file gives them, byte for byte.
TEST(ColourProfile, SrgbTaggedFilesAreUntouched) {
  TempDir dir;
  const Bytes pixels = Colours(40, 30, true);
  for (const Format format : {Format::Png, Format::WebP, Format::Jpeg}) {
    const Read untagged = ReadFile(WriteWithProfile(dir, "untagged", format, pixels, 40, 30, {}));
    EXPECT_TRUE(untagged.decoded.icc_profile.empty());
    EXPECT_EQ(untagged.decoded.profile, "");
    for (const TestProfile which :
         {TestProfile::Srgb, TestProfile::SrgbTabulated, TestProfile::SrgbNamedOther}) {
      SCOPED_TRACE(std::string(Extension(format)) + " " + test::TestProfileName(which));
      const Bytes profile = test::MakeTestProfile(which);
      const Read tagged = ReadFile(
          WriteWithProfile(dir, test::TestProfileName(which), format, pixels, 40, 30, profile));
      EXPECT_EQ(tagged.pixels, untagged.pixels);
      EXPECT_EQ(tagged.decoded.icc_profile, profile);
      EXPECT_EQ(tagged.decoded.profile, test::TestProfileDescription(which));
      EXPECT_TRUE(tagged.decoded.warnings.empty());
    }
  }
  // A greyscale JPEG that carries sRGB: nothing to do, nothing to warn about.
  const Read grey_untagged = ReadFile([&] {
    const std::string file = dir.File("grey_untagged.jpg");
    test::WriteFile(file, EncodeJpeg(pixels, 40, 30, {JCS_GRAYSCALE, {}, {}}));
    return file;
  }());
  const std::string grey_srgb = dir.File("grey_srgb.jpg");
  test::WriteFile(
      grey_srgb,
      EncodeJpeg(pixels, 40, 30, {JCS_GRAYSCALE, test::MakeTestProfile(TestProfile::Srgb), {}}));
  const Read grey_tagged = ReadFile(grey_srgb);
  EXPECT_EQ(grey_tagged.pixels, grey_untagged.pixels);
  EXPECT_TRUE(grey_tagged.decoded.warnings.empty());
}

// A profile that cannot be used: a warning naming the file and why, the pixels as the file
// stores them (as with keep_profile), and the file read all the same.
TEST(ColourProfile, UnusableProfilesAreWarnedAbout) {
  TempDir dir;
  const Bytes pixels = Colours(24, 16);
  const Bytes adobe = test::MakeTestProfile(TestProfile::AdobeRgb);
  const Bytes grey = test::MakeTestProfile(TestProfile::Grey);
  Bytes truncated(adobe.begin(), adobe.begin() + 200);
  Bytes bad_tags = adobe;  // the tag table's offsets point past the profile
  for (std::size_t at = 132; at + 12 <= 132 + 12 * std::size_t{adobe[131]}; at += 12)
    bad_tags[at + 4] = 0xF0;
  struct Case {
    const char* name;
    Format format;
    J_COLOR_SPACE space;
    Bytes profile;
    // The reason, whole; or its start, what Little CMS said following it.
    std::string reason;
    bool reason_begins = false;
  };
  const std::vector<Case> cases = {
      {"zeros", Format::Png, JCS_RGB, Bytes(40, 0), "corrupt: ", true},
      {"truncated", Format::WebP, JCS_RGB, truncated, "corrupt: ", true},
      {"bad_tags", Format::Png, JCS_RGB, bad_tags, "Little CMS cannot convert from it: ", true},
      {"grey_profile", Format::Png, JCS_RGB, grey, "a grey profile, not an RGB one"},
      {"grey_profile_jpeg", Format::Jpeg, JCS_RGB, grey, "a grey profile, not an RGB one"},
      {"grey_jpeg", Format::Jpeg, JCS_GRAYSCALE, grey, "a grey profile, not an RGB one"},
      {"rgb_on_grey", Format::Jpeg, JCS_GRAYSCALE, adobe, "an RGB profile on a greyscale picture"},
      {"rgb_on_cmyk", Format::Jpeg, JCS_CMYK, adobe, "an RGB profile on a CMYK picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    if (c.format == Format::Jpeg) {
      file = dir.File(std::string(c.name) + ".jpg");
      test::WriteFile(file, EncodeJpeg(pixels, 24, 16, {c.space, c.profile, {}}));
    } else {
      file = WriteWithProfile(dir, c.name, c.format, pixels, 24, 16, c.profile);
    }
    const Read read = ReadFile(file);
    EXPECT_EQ(read.pixels, ReadFile(file, true).pixels);
    EXPECT_EQ(read.decoded.icc_profile, c.profile);
    ASSERT_EQ(read.decoded.warnings.size(), 1u);
    const std::string& warning = read.decoded.warnings[0];
    const std::string head = "\"" + file + "\": its colour profile cannot be used (";
    const std::string tail = "); colours taken as stored";
    if (!c.reason_begins) {
      EXPECT_EQ(warning, head + c.reason + tail);
    } else {
      const std::string begins = head + c.reason;
      EXPECT_EQ(warning.substr(0, begins.size()), begins) << warning;
      EXPECT_GT(warning.size(), begins.size() + tail.size()) << warning;
      EXPECT_EQ(warning.substr(warning.size() - tail.size()), tail) << warning;
    }
  }
  // Greyscale PNGs: an RGB profile does not fit them, and a grey one is no RGB one.
  for (const bool rgb_profile : {true, false}) {
    SCOPED_TRACE(rgb_profile ? "RGB profile on a grey PNG" : "grey profile on a grey PNG");
    const std::string file = dir.File(rgb_profile ? "grey_rgb.png" : "grey_grey.png");
    test::WriteFile(file, GreyPng(24, 16, rgb_profile ? adobe : grey));
    const Read read = ReadFile(file);
    EXPECT_EQ(read.pixels, ReadFile(file, true).pixels);
    EXPECT_EQ(read.decoded.warnings,
              std::vector<std::string>{"\"" + file + "\": its colour profile cannot be used (" +
                                       (rgb_profile ? "an RGB profile on a greyscale picture"
                                                    : "a grey profile, not an RGB one") +
                                       "); colours taken as stored"});
  }
}

// keep_profile: the pixels as stored, the profile and its description given, no warning
// for a profile that could not have been used.
TEST(ColourProfile, KeptProfileLeavesPixelsAsStored) {
  TempDir dir;
  const Bytes pixels = Colours(20, 10, true);
  for (const TestProfile which : {TestProfile::AdobeRgb, TestProfile::Grey}) {
    SCOPED_TRACE(test::TestProfileName(which));
    const Bytes profile = test::MakeTestProfile(which);
    const std::string file =
        WriteWithProfile(dir, test::TestProfileName(which), Format::Png, pixels, 20, 10, profile);
    const Read read = ReadFile(file, true);
    EXPECT_EQ(read.pixels, pixels);
    EXPECT_EQ(read.decoded.icc_profile, profile);
    EXPECT_EQ(read.decoded.profile, test::TestProfileDescription(which));
    EXPECT_TRUE(read.decoded.warnings.empty());
  }
}

// The writers embed the profile: PNG (iCCP) and WebP (ICCP, lossless and lossy), read back
// whole; the other formats have no place for one and are written as before.
TEST(ColourProfile, WritersEmbedTheProfile) {
  TempDir dir;
  const Bytes pixels = Colours(16, 16, true);
  const Bytes profile = test::MakeTestProfile(TestProfile::ProPhoto);
  for (const bool lossless : {true, false}) {
    for (const char* name : {"out.png", "out.webp"}) {
      SCOPED_TRACE(std::string(name) + (lossless ? " lossless" : " lossy"));
      WriteOptions options;
      options.icc_profile = profile;
      options.webp_lossless = lossless;
      WriteImage(*test::MakeImage(16, 16, pixels), dir.File(name), options);
      const Read read = ReadFile(dir.File(name), true);
      EXPECT_EQ(read.decoded.icc_profile, profile);
      if (lossless) {
        EXPECT_EQ(read.pixels, pixels);
      }
      // Alpha survives the extended file's header.
      EXPECT_TRUE(read.decoded.has_alpha || std::string(name) == "out.png" ||
                  read.pixels[3] != 255);
    }
  }
  const Bytes plain_png = [&] {
    WriteImage(*test::MakeImage(16, 16, pixels), dir.File("plain.png"));
    return test::ReadFile(dir.File("plain.png"));
  }();
  WriteOptions options;
  options.icc_profile = profile;
  WriteImage(*test::MakeImage(16, 16, pixels), dir.File("with.bmp"), options);
  WriteImage(*test::MakeImage(16, 16, pixels), dir.File("plain.bmp"));
  EXPECT_EQ(test::ReadFile(dir.File("with.bmp")), test::ReadFile(dir.File("plain.bmp")));
  EXPECT_GT(test::ReadFile(dir.File("out.png")).size(), plain_png.size());
  // A grey profile describes no RGBA file: it is left out.
  options.icc_profile = test::MakeTestProfile(TestProfile::Grey);
  for (const char* name : {"grey.png", "grey.webp"}) {
    WriteImage(*test::MakeImage(16, 16, pixels), dir.File(name), options);
    EXPECT_TRUE(ReadFile(dir.File(name), true).decoded.icc_profile.empty()) << name;
  }
  EXPECT_EQ(test::ReadFile(dir.File("grey.png")), plain_png);
}

// A profile larger than one APP2 segment holds (64 KiB) is joined from its segments in
// their order, even when the file gives them out of order.
TEST(ColourProfile, JpegProfileAcrossSegments) {
  TempDir dir;
  const Bytes pixels = Colours(32, 16);
  const Bytes profile = test::MakeTestProfile(TestProfile::AdobeRgbLarge);
  ASSERT_GT(profile.size(), 2u * 65519);
  const std::string file = dir.File("large.jpg");
  test::WriteFile(file, EncodeJpeg(pixels, 32, 16, {JCS_RGB, profile, {}}));
  const Read read = ReadFile(file);
  EXPECT_EQ(read.decoded.icc_profile, profile);
  EXPECT_TRUE(read.decoded.warnings.empty());
  ExpectClose(read.pixels, LittleCmsSrgb(profile, ReadFile(file, true).pixels), 1);

  // The segments by hand, the second before the first.
  const Bytes small = test::MakeTestProfile(TestProfile::DisplayP3);
  auto segment = [&](uint8_t number, uint8_t count, std::size_t from, std::size_t to) {
    Bytes s = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, number, count};
    s.insert(s.end(), small.begin() + static_cast<long>(from),
             small.begin() + static_cast<long>(to));
    return s;
  };
  const std::size_t half = small.size() / 2;
  const std::string swapped = dir.File("swapped.jpg");
  test::WriteFile(
      swapped,
      EncodeJpeg(pixels, 32, 16,
                 {JCS_RGB, {}, {segment(2, 2, half, small.size()), segment(1, 2, 0, half)}}));
  EXPECT_EQ(ReadFile(swapped).decoded.icc_profile, small);

  // Segments that do not hold together: read past with a warning, the file read.
  const std::string broken = dir.File("broken.jpg");
  test::WriteFile(
      broken,
      EncodeJpeg(pixels, 32, 16,
                 {JCS_RGB, {}, {segment(1, 3, 0, half), segment(2, 3, half, small.size())}}));
  const Read read_broken = ReadFile(broken);
  EXPECT_TRUE(read_broken.decoded.icc_profile.empty());
  EXPECT_EQ(read_broken.decoded.warnings,
            std::vector<std::string>{"\"" + broken +
                                     "\": its colour profile cannot be used (its APP2 segments "
                                     "do not hold together); colours taken as stored"});
  EXPECT_EQ(read_broken.pixels, ReadFile(swapped, true).pixels);
}

// A BMP's embedded profile that lies outside the file: a warning, the pixels read.
TEST(ColourProfile, BmpProfileOutsideTheFile) {
  TempDir dir;
  const Bytes pixels = Colours(8, 4, true);
  Bytes file = BmpWithProfile(pixels, 8, 4, test::MakeTestProfile(TestProfile::AdobeRgb));
  const std::size_t size = file.size();
  test::PatchLE32(file, 14 + 112, static_cast<uint32_t>(size));  // from the header's start
  const std::string name = dir.File("outside.bmp");
  test::WriteFile(name, file);
  const Read read = ReadFile(name);
  EXPECT_EQ(read.pixels, pixels);
  EXPECT_TRUE(read.decoded.icc_profile.empty());
  ASSERT_EQ(read.decoded.warnings.size(), 1u);
  EXPECT_EQ(read.decoded.warnings[0],
            "\"" + name + "\": its colour profile cannot be used (it lies outside the file (" +
                std::to_string(test::MakeTestProfile(TestProfile::AdobeRgb).size()) + " bytes at " +
                std::to_string(size + 14) + " of " + std::to_string(size) +
                ")); colours taken as stored");
}

// Many threads reading pictures of more profiles than the cache keeps, at once: each
// picture converted as alone.
TEST(ColourProfile, ThreadsShareTheCache) {
  TempDir dir;
  const Bytes pixels = Colours(64, 64, true);
  std::vector<std::string> files;
  std::vector<Bytes> expected;
  int n = 0;
  for (const TestProfile which :
       {TestProfile::AdobeRgb, TestProfile::DisplayP3, TestProfile::ProPhoto, TestProfile::LutRgb,
        TestProfile::AdobeNamedSrgb, TestProfile::SrgbTabulated, TestProfile::Grey}) {
    for (const Format format : {Format::Png, Format::Bmp}) {
      const std::string stem = "p" + std::to_string(n++);
      files.push_back(
          WriteWithProfile(dir, stem, format, pixels, 64, 64, test::MakeTestProfile(which)));
      expected.push_back(ReadFile(files.back()).pixels);
    }
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 6; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
          const std::size_t k = (i + static_cast<std::size_t>(t)) % files.size();
          if (ReadFile(files[k]).pixels != expected[k]) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace foot::formats
