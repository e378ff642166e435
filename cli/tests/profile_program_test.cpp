// Colour profiles through the built program: faces and inputs converted to sRGB by default,
// kept as stored with --keep-profile (and their profile put in PNG and WebP outputs), a
// mask's values never converted, and a profile that cannot be used warned about on
// standard error and in the report, the work done all the same.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "foot/formats.h"
#include "icc_profiles.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using Bytes = std::vector<uint8_t>;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::TestProfile;
using test::RunFoot;
using test::RunResult;

struct Read {
  DecodedImage decoded;
  Bytes pixels;
};

Read ReadPicture(const std::string& file, bool keep_profile) {
  Read read;
  ReadOptions options;
  options.keep_profile = keep_profile;
  read.decoded = DecodeImage(
      file,
      [&](int32_t w, int32_t h) {
        read.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
        return read.pixels.data();
      },
      options);
  return read;
}

// 8 x 8 pixels of strong colours, the alpha given.
Bytes Colours(uint8_t alpha) {
  Bytes pixels;
  for (int i = 0; i < 64; ++i) {
    pixels.insert(pixels.end(), {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(200 - i * 3),
                                 static_cast<uint8_t>(30 + i * 3), alpha});
  }
  return pixels;
}

class ProfileProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTagged("face.png", Colours(255), TestProfile::AdobeRgb);
    WriteTagged("grey_face.png", Colours(255), TestProfile::Grey);
    // A mask whose red channel is the wanted alpha, tagged as a wide gamut: converting it
    // would change the alpha.
    WriteTagged("mask.png", Colours(255), TestProfile::ProPhoto);
  }
  // An RGBA PNG of the pixels (blue, green, red, alpha) with the profile in iCCP, chunk by
  // chunk (foot's writer would leave a grey one out).
  void WriteTagged(const std::string& name, const Bytes& pixels, TestProfile profile) {
    Bytes rgba = pixels;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
      std::swap(rgba[i], rgba[i + 2]);
    std::vector<foot::test::PngChunk> chunks = foot::test::RgbaPngChunks(rgba, 8, 8);
    chunks.insert(chunks.begin() + 1,
                  {"iCCP", foot::test::IccpData(foot::test::MakeTestProfile(profile))});
    foot::test::WriteFile(work_.File(name), foot::test::BuildPng(chunks));
  }
  RunResult Run(const std::vector<std::string>& args) { return RunFoot(args, work_.Path()); }
  std::string File(const std::string& name) const { return work_.File(name); }
  TempDir work_;
};

// The face's colours as DecodeImage gives them (converted, or kept), with the mask's red
// as stored for alpha.
Bytes Expected(const std::string& face, const std::string& mask, bool keep) {
  Bytes pixels = ReadPicture(face, keep).pixels;
  const Bytes mask_pixels = ReadPicture(mask, true).pixels;
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    pixels[i + 3] = mask_pixels[i + 2];
  return pixels;
}

TEST_F(ProfileProgram, ComposeConvertsTheFaceNotTheMask) {
  for (const bool keep : {false, true}) {
    for (const char* output : {"out.png", "out.webp", "out.bmp"}) {
      SCOPED_TRACE(std::string(output) + (keep ? " --keep-profile" : ""));
      std::vector<std::string> args = {"compose", "face.png", "mask.png", "-c",
                                       "red",     "-o",       output};
      if (keep) args.push_back("--keep-profile");
      const RunResult run = Run(args);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      const Read written = ReadPicture(File(output), true);
      EXPECT_EQ(written.pixels, Expected(File("face.png"), File("mask.png"), keep));
      const bool holds_profile = keep && std::string(output) != "out.bmp";
      EXPECT_EQ(written.decoded.icc_profile,
                holds_profile ? foot::test::MakeTestProfile(TestProfile::AdobeRgb) : Bytes{});
    }
  }
  EXPECT_NE(ReadPicture(File("face.png"), false).pixels,
            ReadPicture(File("face.png"), true).pixels);
}

TEST_F(ProfileProgram, ConvertConvertsOrKeeps) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "--keep-profile" : "converted");
    std::vector<std::string> args = {"convert", "face.png", "out.webp"};
    if (keep) args.push_back("--keep-profile");
    const RunResult run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Read written = ReadPicture(File("out.webp"), true);
    EXPECT_EQ(written.pixels, ReadPicture(File("face.png"), keep).pixels);
    EXPECT_EQ(written.decoded.icc_profile,
              keep ? foot::test::MakeTestProfile(TestProfile::AdobeRgb) : Bytes{});
  }
}

// A profile that cannot be used: the warning on standard error (and in the report), the
// colours as stored, exit status 0.
TEST_F(ProfileProgram, UnusableProfilesAreWarnedAbout) {
  const std::string warning =
      "foot: \"grey_face.png\": its colour profile cannot be used (a grey profile, not an RGB "
      "one); colours taken as stored\n";
  const RunResult convert = Run({"convert", "grey_face.png", "out.png"});
  EXPECT_EQ(convert.status, 0);
  EXPECT_EQ(convert.err, warning);
  EXPECT_EQ(ReadPicture(File("out.png"), true).pixels,
            ReadPicture(File("grey_face.png"), true).pixels);

  const RunResult one = Run({"compose", "grey_face.png", "mask.png", "-o", "one.png"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, warning);

  const RunResult batch = Run({"compose", "grey_face.png", "--mask-pattern", "mask.png", "-o",
                               "batch", "-f", "png", "--report", "report.json"});
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.err, warning);
  const Bytes report = ReadFile(File("report.json"));
  const nlohmann::json json = nlohmann::json::parse(report.begin(), report.end());
  EXPECT_EQ(json["faces"][0]["warnings"],
            nlohmann::json::array({warning.substr(6, warning.size() - 7)}));

  // With --keep-profile nothing is converted: nothing to warn about. A grey profile
  // describes no RGBA file: it is not written into one.
  const RunResult kept = Run({"convert", "--keep-profile", "grey_face.png", "kept.png"});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(ReadPicture(File("kept.png"), true).decoded.icc_profile, Bytes{});
}

}  // namespace
}  // namespace foot::cli
