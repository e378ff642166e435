// The built program on photos that carry an EXIF orientation: faces, masks and conversions
// read as viewers show them unless --no-auto-orient, a mask whose sides are the face's
// swapped told why, and what foot info says of every file.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "foot/formats.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::Bytes;
using foot::test::PngChunk;
using foot::test::TempDir;
using foot::test::WriteFile;
using nlohmann::json;
using test::RunFoot;
using test::RunResult;

// Little-endian TIFF data whose IFD0 holds only the orientation.
Bytes OrientationExif(uint16_t orientation) {
  return {'I',  'I',  42, 0, 8, 0, 0, 0,  // header, IFD0 at 8
          1,    0,                        // one entry
          0x12, 0x01, 3,  0, 1, 0, 0, 0, static_cast<uint8_t>(orientation),
          0,    0,    0,  0, 0, 0, 0};  // no next IFD
}

// A Width x Height RGBA PNG whose pixel i is (i * 40, 255 - i * 40, i * 9, 255 - i), with an
// eXIf chunk when an orientation is given.
Bytes Png(uint32_t width, uint32_t height, std::optional<uint16_t> orientation = std::nullopt) {
  Bytes rgba;
  for (uint32_t i = 0; i < width * height; ++i) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i * 40),
                             static_cast<uint8_t>(i * 9), static_cast<uint8_t>(255 - i)});
  }
  std::vector<PngChunk> chunks = foot::test::RgbaPngChunks(rgba, width, height);
  if (orientation) chunks.insert(chunks.begin() + 1, {"eXIf", OrientationExif(*orientation)});
  return foot::test::BuildPng(chunks);
}

// A 2 x 1 palette PNG of two colours, the first transparent through tRNS.
Bytes PalettePngWithTrns() {
  const Bytes rows = {0, 0x10};  // filter None, indexes 0 and 1 in 4 bits each
  uLongf size = compressBound(rows.size());
  Bytes zlib(size);
  EXPECT_EQ(compress(zlib.data(), &size, rows.data(), rows.size()), Z_OK);
  zlib.resize(size);
  return foot::test::BuildPng({{"IHDR", foot::test::IhdrData(2, 1, 4, 3)},
                               {"PLTE", {10, 20, 30, 40, 50, 60}},
                               {"tRNS", {0}},
                               {"IDAT", zlib},
                               {"IEND", {}}});
}

class OrientationProgram : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  RunResult Run(const std::vector<std::string>& args) {
    return RunFoot(args, dir_.Path().string());
  }
  // The size and the first pixel (red, green) of a picture read as stored.
  std::string Picture(const std::string& name) {
    ReadOptions stored;
    stored.auto_orient = false;
    const std::unique_ptr<TFoot> image = ReadImage(File(name), stored);
    const uint8_t* first = image->Data->Bits;
    return std::to_string(image->Data->Width) + " x " + std::to_string(image->Data->Height) + " (" +
           std::to_string(first[2]) + ", " + std::to_string(first[1]) + ")";
  }
  TempDir dir_;
};

// The face is 3 x 2 as stored and 2 x 3 as viewers show it (orientation 6: turned a quarter
// clockwise, so its first pixel is the stored bottom left, pixel 3).
TEST_F(OrientationProgram, AFaceAndItsMaskAreReadAsViewersShowThem) {
  WriteFile(File("face.png"), Png(3, 2, 6));
  WriteFile(File("upright_mask.png"), Png(2, 3));
  WriteFile(File("stored_mask.png"), Png(3, 2));
  const std::string upright_hint =
      "; its width and height are swapped: is one of them turned by its EXIF orientation "
      "(face 6, mask 1)? ";
  const struct {
    std::string mask;
    std::vector<std::string> options;
    std::string err;     // empty when the foot is made
    std::string output;  // its size and first pixel
  } cases[] = {
      {"upright_mask.png", {}, "", "2 x 3 (120, 135)"},
      {"stored_mask.png",
       {},
       "foot: Mask \"stored_mask.png\" is 3 x 2, not the size of the face (2 x 3)" + upright_hint +
           "--no-auto-orient reads both as stored.\n",
       ""},
      {"stored_mask.png", {"--no-auto-orient"}, "", "3 x 2 (0, 255)"},
      {"upright_mask.png",
       {"--no-auto-orient"},
       "foot: Mask \"upright_mask.png\" is 2 x 3, not the size of the face (3 x 2)" + upright_hint +
           "without --no-auto-orient both are read as viewers show them.\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask + (c.options.empty() ? "" : " " + c.options[0]));
    std::vector<std::string> args = {"compose", "face.png", c.mask, "-o", "out.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = Run(args);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
    if (c.err.empty()) {
      EXPECT_EQ(Picture("out.png"), c.output);
    }
  }
  // Masks of another size altogether, or swapped without an orientation that turns either
  // file, are told their size only.
  WriteFile(File("plain.png"), Png(3, 2));
  EXPECT_EQ(Run({"compose", "plain.png", "upright_mask.png", "-o", "out.png"}).err,
            "foot: Mask \"upright_mask.png\" is 2 x 3, not the size of the face (3 x 2); its "
            "width and height are swapped.\n");
  EXPECT_EQ(Run({"convert", "face.png", "up.png"}).status, 0);
  EXPECT_EQ(Picture("up.png"), "2 x 3 (120, 135)");
  EXPECT_EQ(Run({"convert", "face.png", "stored.png", "--no-auto-orient"}).status, 0);
  EXPECT_EQ(Picture("stored.png"), "3 x 2 (0, 255)");
}

TEST_F(OrientationProgram, InfoGivesAlphaOrientationFramesAndProfileOfEveryFile) {
  WriteFile(File("turned.png"), Png(3, 2, 6));
  WriteFile(File("palette.png"), PalettePngWithTrns());
  ASSERT_EQ(Run({"convert", "palette.png", "x.f"}).status, 0);
  ASSERT_EQ(Run({"convert", "palette.png", "x.tga"}).status, 0);
  const RunResult text = Run({"info", "turned.png", "palette.png", "x.f", "x.tga"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "turned.png: PNG 2 x 3; has alpha true, orientation 6, frames 1, profile none; bit "
            "depth 8, colour type RGBA, interlaced false\n"
            "palette.png: PNG 2 x 1; has alpha true, orientation 1, frames 1, profile none; bit "
            "depth 4, colour type indexed, interlaced false\n"
            "x.f: foot 2 x 1; has alpha true, orientation 1, frames 1, profile none; pixel count "
            "2, byte size 8, line size 8, slot 0\n"
            "x.tga: TGA 2 x 1; has alpha true, orientation 1, frames 1, profile none; image type "
            "true colour RLE, bit depth 32, origin top-left, alpha bits 8\n");
  const RunResult run = Run({"info", "--json", "turned.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(run.out), json::parse(R"({"file": "turned.png", "format": "png",
      "width": 2, "height": 3, "has_alpha": true, "orientation": 6, "frames": 1,
      "profile": null, "bit_depth": 8, "colour_type": "RGBA", "interlaced": false})"));
}

}  // namespace
}  // namespace foot::cli
