// The built program on files: the window's bytes, refusals that leave outputs alone,
// batch work against one-by-one work, and usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "arguments.h"
#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "foot/foot.h"
#include "foot/image/codec/foot_header.h"
#include "foot/tool/output_job.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::RunFoot;
using test::RunResult;

// The bytes the window's "Output" writes for Face and Mask, and the preview it shows: the
// window's own job steps and preview, run with the store set as the window sets it, in a
// working directory of their own whose background is a copy of Background.
struct WindowResult {
  std::vector<uint8_t> foot_file;
  std::vector<uint8_t> preview_bmp;
};

WindowResult WindowOutput(const std::string& face, const std::string& mask, int32_t channel,
                          const std::string& background) {
  const TempDir work_dir;
  // The job writes Output/foot.f inside the working directory it is given, and the background must
  // sit at Skin/bk.bmp there, so both folders exist before the job runs.
  fs::create_directories(work_dir.Path() / "Output");
  fs::create_directories(work_dir.Path() / "Skin");
  fs::copy_file(background, work_dir.File("Skin/bk.bmp"));
  const tool::StoreSettings before = tool::ApplyStoreSettings(*FootManager);
  // The preview is owned here and handed to the job as a raw pointer; the job fills it, and
  // WriteBmp saves it once the job has returned.
  const std::unique_ptr<TFoot> preview(tool::NewPreview());
  tool::RunOutputJob(face, mask, channel, work_dir.Path().string(), preview.get());
  TFoot::WriteBmp(work_dir.File("preview.bmp"), *preview);
  tool::ApplyStoreSettings(*FootManager, before);
  return {ReadFile(work_dir.File("Output/foot.f")), ReadFile(work_dir.File("preview.bmp"))};
}

// The pixels of a 32-bit BMP, top row first: the bytes from its pixel offset on, their
// rows turned over where the file holds them bottom-up (a positive height). foot writes a
// longer header than the window (the alpha mask that other tools read) and its rows
// bottom-up, with the same pixels.
std::vector<uint8_t> BmpPixels(const std::vector<uint8_t>& bmp) {
  // Anything under 30 bytes gives an empty result, so le32 below never reads past the end (its
  // last read covers bytes 22 to 25).
  if (bmp.size() < 30) return {};
  // Reads four bytes at `at` as a little-endian unsigned value: bytes 36 00 00 00 give 54. The top
  // byte is cast first so that shifting it by 24 does not overflow an int.
  auto le32 = [&](std::size_t at) {
    return static_cast<uint32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                                 static_cast<uint32_t>(bmp[at + 3]) << 24);
  };
  // The field at byte 10 is where the pixel data starts; the fields at 18 and 22 are width and
  // height. Each 32-bit pixel takes 4 bytes, so rows need no padding: a width of 249 gives lines
  // of 996 bytes.
  const std::size_t offset = le32(10);
  const std::size_t line = std::size_t{le32(18)} * 4;
  const auto height = static_cast<int32_t>(le32(22));
  // An offset past the end gives an empty result instead of an iterator beyond end().
  if (offset > bmp.size()) return {};
  std::vector<uint8_t> pixels(bmp.begin() + static_cast<std::ptrdiff_t>(offset), bmp.end());
  // Rows are turned over only when the bytes after the offset are exactly height whole lines, for
  // example 996 x 241 = 240036 bytes for a 249 x 241 picture. A trailing byte or a short file
  // leaves them in their stored order, so such a file still compares unequal to a well-formed one.
  if (height > 0 && line > 0 && pixels.size() == line * static_cast<std::size_t>(height)) {
    std::vector<uint8_t> turned;
    // The last stored row is the top one, so rows are copied from y = height - 1 down to 0.
    for (int32_t y = height - 1; y >= 0; --y) {
      const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(line * y);
      turned.insert(turned.end(), row, row + static_cast<std::ptrdiff_t>(line));
    }
    return turned;
  }
  return pixels;
}

// inputs_ holds this test's copies of the demo pictures. work_ is the working directory each
// program runs in, so relative outputs such as "out.f" land there and File() finds them.
class FootProgram : public ::testing::Test {
 protected:
  // Each test reads copies of the demo's files: the library opens a file for reading
  // exclusively, so programs of tests that run at once must not share one.
  void SetUp() override {
    for (const char* name : {"face.bmp", "mask.bmp", "Skin/bk.bmp"}) {
      // Skin/bk.bmp needs its Skin folder before copy_file can create it.
      fs::create_directories(fs::path(inputs_.File(name)).parent_path());
      fs::copy_file(test::DemoFile(name), inputs_.File(name));
    }
  }
  // Hides test::DemoFile inside the tests, so they read the copies in inputs_ and not the shared
  // originals.
  std::string DemoFile(const std::string& name) const { return inputs_.File(name); }
  std::string Dir() const { return work_.Path().string(); }
  std::string File(const std::string& name) const { return work_.File(name); }
  TempDir inputs_;
  TempDir work_;
};

TEST_F(FootProgram, ComposeWritesTheWindowsBytesForEveryChannel) {
  // A 32-bit mask as well as the demo's 24-bit one.
  foot::test::BmpRecipe mask32{220, 200, true, 32, foot::test::CountingBytes(220 * 200 * 4, 5)};
  WriteFile(File("mask32.bmp"), foot::test::BuildBmp(mask32));
  const struct {
    const char* word;
    int32_t channel;
  } channels[] = {{"blue", asBlue}, {"green", asGreen}, {"red", asRed}, {"average", asAverage}};
  for (const std::string& mask : {DemoFile("mask.bmp"), File("mask32.bmp")}) {
    for (const auto& [word, channel] : channels) {
      SCOPED_TRACE(mask + " " + word);
      // A fresh window run for every mask and channel gives the reference bytes for exactly that
      // pair.
      const WindowResult window =
          WindowOutput(DemoFile("face.bmp"), mask, channel, DemoFile("Skin/bk.bmp"));
      const RunResult run =
          RunFoot({"compose", DemoFile("face.bmp"), mask, "-c", word, "-o", "out.f", "--background",
                   DemoFile("Skin/bk.bmp"), "--preview", "preview.bmp"},
                  Dir());
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      // The .f file has to match byte for byte; the previews are compared only by pixels, because
      // the program's BMP header is longer than the window's and its rows are stored bottom-up.
      EXPECT_EQ(ReadFile(File("out.f")), window.foot_file);
      EXPECT_EQ(BmpPixels(ReadFile(File("preview.bmp"))), BmpPixels(window.preview_bmp));
      // The preview is 249 x 241, not the face's 220 x 200. Checking its length also keeps the
      // comparison above from passing when BmpPixels returns empty for both files.
      EXPECT_EQ(BmpPixels(window.preview_bmp).size(), 249u * 241 * 4);
    }
  }
}

TEST_F(FootProgram, DefaultOutputIsOutputFootFWithTheAverage) {
  fs::create_directories(work_.Path() / "Output");
  const WindowResult window =
      WindowOutput(DemoFile("face.bmp"), DemoFile("mask.bmp"), asAverage, DemoFile("Skin/bk.bmp"));
  // With no -o and no -c, the run must write Output/foot.f under its working directory using the
  // average channel. It is given no background or preview.
  const RunResult run = RunFoot({"compose", DemoFile("face.bmp"), DemoFile("mask.bmp")}, Dir());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(File("Output/foot.f")), window.foot_file);
}

TEST_F(FootProgram, TheDemosDefaultChannelCutsTheFaceOutCleanly) {
  // The first preview a newcomer sees uses the average: where the mask's hard cut (its red
  // channel) leaves nothing, the average must leave nothing either, or a faint box shows
  // around the face. The channels still give four different opacities.
  const int32_t channels[] = {asRed, asGreen, asBlue, asAverage};
  std::vector<std::vector<uint8_t>> alphas;
  for (const int32_t channel : channels) {
    const std::vector<uint8_t> file =
        WindowOutput(DemoFile("face.bmp"), DemoFile("mask.bmp"), channel, DemoFile("Skin/bk.bmp"))
            .foot_file;
    std::vector<uint8_t> alpha;
    // Pixels follow the header as 4 bytes each, blue, green, red, alpha, so the alpha is every
    // fourth byte starting at FootHeaderSize + 3.
    for (std::size_t at = FootHeaderSize + 3; at < file.size(); at += 4)
      alpha.push_back(file[at]);
    alphas.push_back(alpha);
  }
  const std::vector<uint8_t>& red = alphas[0];
  const std::vector<uint8_t>& average = alphas[3];
  ASSERT_EQ(red.size(), average.size());
  std::size_t cut = 0;
  std::size_t left_over = 0;
  for (std::size_t i = 0; i < red.size(); ++i) {
    // Only pixels that the red channel clears count toward the check.
    if (red[i] != 0) continue;
    ++cut;
    if (average[i] != 0) ++left_over;
  }
  // Unless more than a tenth of the pixels are cleared, the check for leftovers below would prove
  // little.
  EXPECT_GT(cut, red.size() / 10);
  EXPECT_EQ(left_over, 0u) << "of " << cut << " pixels cut away";
  // All six pairs of the four channels must give different alpha, so no channel silently falls
  // back to another.
  for (std::size_t a = 0; a < alphas.size(); ++a) {
    for (std::size_t b = a + 1; b < alphas.size(); ++b)
      EXPECT_NE(alphas[a], alphas[b]) << "channels " << channels[a] << " and " << channels[b];
  }
}

TEST_F(FootProgram, FormatsOfTheOutputCarryTheSamePixels) {
  // The foot as .f, .bmp and .png, each converted back to .f, gives the window's bytes.
  const WindowResult window =
      WindowOutput(DemoFile("face.bmp"), DemoFile("mask.bmp"), asRed, DemoFile("Skin/bk.bmp"));
  for (const std::string& ext : std::vector<std::string>{".f", ".bmp", ".png"}) {
    SCOPED_TRACE(ext);
    ASSERT_EQ(RunFoot({"compose", DemoFile("face.bmp"), DemoFile("mask.bmp"), "-c", "red", "-o",
                       "out" + ext},
                      Dir())
                  .status,
              0);
    const RunResult back = RunFoot({"convert", "out" + ext, "back.f"}, Dir());
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadFile(File("back.f")), window.foot_file);
  }
}

TEST_F(FootProgram, MasksByTheirAlphaAndFacesKeepingTheirOwn) {
  // A mask whose shape lies in its alpha, over noisy colours, and a face whose own alpha
  // cuts a hole: 4 x 1 pixels, blue, green, red, alpha.
  const std::vector<uint8_t> face = {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 128, 1, 2, 3, 255};
  const std::vector<uint8_t> mask = {200, 13, 90, 0, 30, 60, 90, 255, 7, 99, 3, 64, 255, 0, 9, 200};
  for (const auto& [name, pixels] : {std::pair{"face.png", face}, std::pair{"mask.png", mask}}) {
    TFoot image;
    // A 4 x 1 picture takes the 16 bytes listed above, copied straight into its pixel buffer.
    image.SetSize(4, 1, false);
    std::copy(pixels.begin(), pixels.end(), image.Data->Bits);
    WriteImage(image, File(name));
  }
  // Runs compose with the given options added after the fixed arguments, then reads byte 3 (alpha)
  // of each of the four pixels of out.f.
  auto alpha_of = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {"compose", "face.png", "mask.png", "-o", "out.f"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = RunFoot(args, Dir());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::unique_ptr<TFoot> out = ReadImage(File("out.f"));
    std::vector<int> alpha;
    for (int i = 0; i < 4; ++i)
      alpha.push_back(out->Data->Bits[i * 4 + 3]);
    return alpha;
  };
  const struct {
    std::vector<std::string> options;
    std::vector<int> alpha;
  } cases[] = {
      {{}, {0, 255, 64, 200}},                          // auto: the mask's alpha
      {{"-c", "average"}, {101, 60, 36, 88}},           // the colours under it
      {{"--face-alpha", "multiply"}, {0, 0, 32, 200}},  // (a * m + 127) / 255
      {{"-c", "red", "--face-alpha=multiply"}, {90, 0, 2, 9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alpha_of(c.options), c.alpha) << ::testing::PrintToString(c.options);
  }
}

TEST_F(FootProgram, EveryPngLevelKeepsThePixels) {
  // Compose and convert at the smallest and largest level: the same pixels back, and the
  // stored file (level 0) larger than the compressed ones.
  const WindowResult window =
      WindowOutput(DemoFile("face.bmp"), DemoFile("mask.bmp"), asGreen, DemoFile("Skin/bk.bmp"));
  const std::string face = DemoFile("face.bmp");
  const std::string mask = DemoFile("mask.bmp");
  // a.f is composed once, and the conversions at each level start from it.
  ASSERT_EQ(RunFoot({"compose", face, mask, "-c", "green", "-o", "a.f"}, Dir()).status, 0);
  // Level 0 stores the data uncompressed; 1 and 12 are the lowest and highest compressing levels.
  // Every level is checked both ways: written by compose and written by convert.
  for (const std::string level : {"0", "1", "12"}) {
    SCOPED_TRACE(level);
    const RunResult composed = RunFoot(
        {"compose", face, mask, "-c", "green", "-o", "c" + level + ".png", "--png-level", level},
        Dir());
    ASSERT_EQ(composed.status, 0) << composed.err;
    const RunResult converted =
        RunFoot({"convert", "a.f", "v" + level + ".png", "--png-level=" + level}, Dir());
    ASSERT_EQ(converted.status, 0) << converted.err;
    for (const std::string& png : {"c" + level + ".png", "v" + level + ".png"}) {
      ASSERT_EQ(RunFoot({"convert", png, "back.f"}, Dir()).status, 0);
      EXPECT_EQ(ReadFile(File("back.f")), window.foot_file);
    }
  }
  // An uncompressed PNG must be larger than its 220 * 200 * 4 = 176000 raw pixel bytes.
  EXPECT_GT(fs::file_size(File("v0.png")), 220u * 200 * 4);
  EXPECT_LT(fs::file_size(File("v12.png")), fs::file_size(File("v1.png")));
  // A level past 12 is a usage error: exit 2 and a hint pointing to convert's help.
  const RunResult bad = RunFoot({"convert", "a.f", "x.png", "--png-level", "13"}, Dir());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "foot: invalid PNG level '13' (0 to 12)\nTry 'foot convert --help'.\n");
}

// A refused or missing input: exit 1, the library's message, the existing output and the
// folder as they were.
TEST_F(FootProgram, RefusedInputLeavesTheOutputAsItWas) {
  // A 24-bit 220 x 200 BMP needs 660 bytes per row (already a multiple of 4), and 660 x 200 =
  // 132000 bytes. Only 100 bytes follow the header, and the message quotes both numbers.
  WriteFile(File("short.bmp"), foot::test::BmpHeaderOnly(220, 200, 24, 100));
  // A well-formed 10 x 10 picture, refused only because its size differs from the face's.
  WriteFile(File("small_mask.bmp"), test::PatternBmp(10, 10, 1));
  // A PDF under a picture's name: refused by its content, with its first bytes.
  WriteFile(File("notes.bmp"), {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n'});
  // The PNG signature followed by three zero bytes, so the file is taken for a PNG and the PNG
  // reader then gives up.
  WriteFile(File("bad.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0});
  // A named pipe: opening it for reading would block until a writer appears, so the program has to
  // refuse it without opening it.
  ASSERT_EQ(::mkfifo(File("fifo.bmp").c_str(), 0600), 0);
  const std::string face = DemoFile("face.bmp");
  const std::string mask = DemoFile("mask.bmp");
  const struct {
    std::string face, mask, message;
  } cases[] = {
      {"short.bmp", mask,
       "Cannot read \"short.bmp\": BMP: premature end of data (the rows take 132000 bytes, 100 "
       "follow the pixel data offset)."},
      {"notes.bmp", mask,
       "Cannot read \"notes.bmp\": not a picture this library reads (starts with 25 50 44 46 2D "
       "31 2E 37)."},
      {face, "notes.bmp",
       "Cannot read \"notes.bmp\": not a picture this library reads (starts with 25 50 44 46 2D "
       "31 2E 37)."},
      {face, "small_mask.bmp",
       "Mask \"small_mask.bmp\" is 10 x 10, not the size of the face (220 x 200)."},
      {"missing.bmp", mask, "Cannot read \"missing.bmp\": no such file."},
      {face, "missing.bmp", "Cannot read \"missing.bmp\": no such file."},
      {"face.jpg", mask, "Cannot read \"face.jpg\": no such file."},
      {"bad.png", mask, "Cannot read \"bad.png\": PNG: " /* libspng's reason */},
      // Refused at once: a read would wait for a writer that never comes.
      {"fifo.bmp", mask, "Cannot read \"fifo.bmp\": not a regular file."},
  };
  fs::create_directories(work_.Path() / "out");
  const std::vector<uint8_t> old_foot = {1, 2, 3};
  const std::vector<uint8_t> old_preview = {4, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face + " " + c.mask);
    WriteFile(File("out/foot.png"), old_foot);
    WriteFile(File("out/preview.png"), old_preview);
    const RunResult run = RunFoot({"compose", c.face, c.mask, "-o", "out/foot.png", "--background",
                                   DemoFile("Skin/bk.bmp"), "--preview", "out/preview.png"},
                                  Dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // For bad.png only the start of the message is fixed; the PNG library's own reason follows it.
    if (c.face == "bad.png") {
      EXPECT_EQ(run.err.rfind("foot: " + c.message, 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, "foot: " + c.message + "\n");
    }
    EXPECT_EQ(ReadFile(File("out/foot.png")), old_foot);
    EXPECT_EQ(ReadFile(File("out/preview.png")), old_preview);
    // The folder still holds just the two old files, so a refused run leaves no new or partly
    // written file behind.
    EXPECT_EQ(test::FilesIn(File("out")), (std::vector<std::string>{"foot.png", "preview.png"}));
  }
}

TEST_F(FootProgram, MissingOutputFoldersAreMade) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> made;
  } cases[] = {
      {{"compose", DemoFile("face.bmp"), DemoFile("mask.bmp")}, {"Output/foot.f"}},
      {{"compose", DemoFile("face.bmp"), DemoFile("mask.bmp"), "-o", "a/b/foot.png", "--background",
        DemoFile("Skin/bk.bmp"), "--preview", "c/preview.bmp"},
       {"a/b/foot.png", "c/preview.bmp"}},
      {{"convert", DemoFile("face.bmp"), "d/e/face.webp"}, {"d/e/face.webp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made[0]);
    const RunResult run = RunFoot(c.args, Dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& file : c.made)
      EXPECT_TRUE(fs::is_regular_file(File(file))) << file;
  }
  // A folder that cannot be made: its name and the reason.
  WriteFile(File("plain"), {1});
  const RunResult run =
      RunFoot({"compose", DemoFile("face.bmp"), DemoFile("mask.bmp"), "-o", "plain/foot.f"}, Dir());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "foot: Cannot make the folder \"plain\": Not a directory.\n");
}

TEST_F(FootProgram, BatchEqualsOneByOne) {
  // Faces of several sizes with their masks beside them, one mask missing, one refused.
  const struct {
    const char* stem;
    int32_t width, height;
  } faces[] = {{"a", 1, 1}, {"b", 7, 3}, {"c", 33, 17}, {"d", 64, 64}, {"e", 5, 9}, {"f", 2, 2}};
  fs::create_directories(work_.Path() / "in");
  std::vector<std::string> args = {"compose"};
  // Increased for every file written, so each face and each mask gets a different pattern.
  uint8_t seed = 0;
  for (const auto& f : faces) {
    const std::string stem = f.stem;
    WriteFile(File("in/" + stem + ".bmp"), test::PatternBmp(f.width, f.height, ++seed));
    if (stem != "e")
      WriteFile(File("in/" + stem + "_mask.bmp"), test::PatternBmp(f.width, f.height, ++seed));
    args.push_back("in/" + stem + ".bmp");
  }
  WriteFile(File("in/f_mask.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  // These options are shared by the batch and by the single runs. The first two name the mask
  // pattern, and only the batch takes them.
  const std::vector<std::string> options = {
      "--mask-pattern", "{stem}_mask.bmp", "-c",           "green",
      "--invert",       "--bleed",         "--background", DemoFile("Skin/bk.bmp")};
  args.insert(args.end(), options.begin(), options.end());
  for (const std::string& format : std::vector<std::string>{"f", "png"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> batch = args;
    // Output goes to the folder "batch" in the chosen format, with three jobs at once, and {stem}
    // names one preview per face.
    for (const std::string& word : std::vector<std::string>{"-o", "batch", "-f", format, "-j", "3",
                                                            "--preview", "{stem}_preview.bmp"}) {
      batch.push_back(word);
    }
    const RunResult run = RunFoot(batch, Dir());
    // Exit 1, because two faces failed even though the other four were written.
    EXPECT_EQ(run.status, 1);
    // The failures come in the order of the faces, whatever thread met them first.
    EXPECT_EQ(run.err,
              "foot: \"in/e.bmp\": Cannot read \"in/e_mask.bmp\": no such file.\n"
              "foot: \"in/f.bmp\": Cannot read \"in/f_mask.bmp\": not a picture this library "
              "reads (starts with 6E 6F 74 20 61 20 70 69).\n"
              "foot: 2 of 6 faces failed\n");
    std::vector<std::string> expected_files;
    for (const auto& f : faces) {
      const std::string stem = f.stem;
      // The faces that failed produce no output, so they are not compared.
      if (stem == "e" || stem == "f") continue;
      std::vector<std::string> one = {
          "compose",          "in/" + stem + ".bmp", "in/" + stem + "_mask.bmp", "-o",
          "single." + format, "--preview",           "single_preview.bmp"};
      // Skips "--mask-pattern" and its pattern, because a single run takes the mask as its second
      // argument.
      one.insert(one.end(), options.begin() + 2, options.end());
      // single.* is written over on every pass and compared before the next pass.
      ASSERT_EQ(RunFoot(one, Dir()).status, 0);
      EXPECT_EQ(ReadFile(File("batch/" + stem + "." + format)), ReadFile(File("single." + format)))
          << stem;
      EXPECT_EQ(ReadFile(File("batch/" + stem + "_preview.bmp")),
                ReadFile(File("single_preview.bmp")))
          << stem;
      expected_files.push_back(stem + "." + format);
      expected_files.push_back(stem + "_preview.bmp");
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(test::FilesIn(File("batch")), expected_files);
    // Removed so that the second format's listing holds only its own files.
    fs::remove_all(work_.Path() / "batch");
  }
}

TEST_F(FootProgram, UsageErrorsExitWith2) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "foot: no command given\nTry 'foot --help'.\n"},
      {{"draw"}, "foot: unknown command 'draw'\nTry 'foot --help'.\n"},
      {{"compose", "face.bmp"},
       "foot: compose takes FACE and MASK, or several faces with --mask-pattern\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "-c", "cyan"},
       "foot: invalid channel 'cyan' (auto, red, green, blue, average, alpha or luma)\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "-o", "out.jpg"},
       "foot: output 'out.jpg': JPEG holds no alpha; use .png, .webp or .tga\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "-o", "out.gif"},
       "foot: output 'out.gif' does not end in .f, .bmp, .png, .webp or .tga\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "--preview", "p.png"},
       "foot: --background and --preview go together\nTry 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "--mask-pattern", "m.bmp", "-j", "1025"},
       "foot: invalid number of jobs '1025' (0 to 1024, 0 for one per core)\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a/x.bmp", "b/x.bmp", "--mask-pattern", "{stem}_m.bmp"},
       "foot: faces 'a/x.bmp' and 'b/x.bmp' would both write 'Output/x.f'\n"
       "Try 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "--frobnicate"},
       "foot: unknown option '--frobnicate'\nTry 'foot compose --help'.\n"},
      {{"compose", "a.bmp", "b.bmp", "-o"},
       "foot: option '--output' needs a value\nTry 'foot compose --help'.\n"},
      {{"info"}, "foot: no files\nTry 'foot info --help'.\n"},
      {{"convert", "a.bmp"}, "foot: convert takes IN and OUT\nTry 'foot convert --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const RunResult run = RunFoot(c.args, Dir());
    // Each usage error exits with 2, prints nothing on stdout, and prints exactly the message and
    // its help hint on stderr.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // work_ starts empty and SetUp writes only into inputs_, so any file here would have been
  // written by one of the refused runs.
  EXPECT_EQ(test::FilesIn(Dir()), std::vector<std::string>{}) << "a usage error writes nothing";
}

// Every file below folder (links as links, the programs' log folder left out), each with a
// hash of its bytes.
std::map<std::string, std::size_t> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::size_t> files;
  // recursive_directory_iterator does not follow links to directories by default, so a linked
  // folder such as q is listed once, as a link.
  for (auto at = fs::recursive_directory_iterator(folder); at != fs::end(at); ++at) {
    const std::string name = at->path().lexically_relative(folder).string();
    // .state holds the programs' log; disable_recursion_pending keeps its contents from being
    // visited, so a log written by a run does not count as a change.
    if (name == ".state") {
      at.disable_recursion_pending();
    } else if (at->is_symlink()) {
      // Checked before is_regular_file, which follows links. A link is recorded by the name it
      // points to, so pointing it elsewhere changes the map, while writing through it shows up in
      // its target.
      files[name] = std::hash<std::string>()(fs::read_symlink(at->path()).string());
    } else if (at->is_regular_file()) {
      const std::vector<uint8_t> bytes = ReadFile(at->path().string());
      // Equal maps mean every file has the same name and the same hash of its bytes as before.
      files[name] = std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  }
  return files;
}

TEST_F(FootProgram, OutputsNeverReplaceInputs) {
  for (const char* name :
       {"a.bmp", "m.bmp", "bk.bmp", "art/hero.bmp", "art/hero_mask.bmp", "tree/p/x.bmp",
        "tree/q/x.bmp", "tree/p/x_mask.bmp", "tree/q/x_mask.bmp"}) {
    fs::create_directories(fs::path(File(name)).parent_path());
    // Each file's pattern is seeded from the first character of its name.
    WriteFile(File(name), test::PatternBmp(8, 8, static_cast<uint8_t>(name[0])));
  }
  // hard.bmp is a second name for a.bmp's file, so writing to it would change the face.
  fs::create_hard_link(File("a.bmp"), File("hard.bmp"));
  // soft.bmp points to m.bmp, so a write through it would reach the mask.
  fs::create_symlink("m.bmp", File("soft.bmp"));
  fs::create_directory(File("p"));
  // q points to p, so tree/p/x.bmp written to {relpath} gives p/x.f, and tree/q/x.bmp gives q/x.f,
  // which is the same file.
  fs::create_directory_symlink("p", File("q"));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"art/hero.bmp", "art/hero_mask.bmp", "--mask-pattern", "{stem}_mask.bmp", "-o", "art", "-f",
        "bmp"},
       "output 'art/hero.bmp' would replace the face 'art/hero.bmp'"},
      {{"art", "--mask-pattern", "{stem}_mask.bmp", "-o", "art/.", "-f", "bmp"},
       "output 'art/hero.bmp' would replace the face 'art/hero.bmp'"},
      {{"art/hero.bmp", "--mask-pattern", "{stem}_mask.bmp", "-o", "art", "--background", "bk.bmp",
        "--preview", "{stem}_mask.bmp"},
       "preview 'art/hero_mask.bmp' would replace the mask 'art/hero_mask.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "a.bmp"}, "output 'a.bmp' would replace the face 'a.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "none/../m.bmp"},
       "output 'none/../m.bmp' would replace the mask 'm.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "hard.bmp"}, "output 'hard.bmp' would replace the face 'a.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "o.bmp", "--background", "bk.bmp", "--preview", "soft.bmp"},
       "preview 'soft.bmp' would replace the mask 'm.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "o.bmp", "--background", "bk.bmp", "--preview", "bk.bmp"},
       "preview 'bk.bmp' would replace the background 'bk.bmp'"},
      {{"a.bmp", "m.bmp", "-o", "same.bmp", "--background", "bk.bmp", "--preview", "./same.bmp"},
       "the output and the preview of 'a.bmp' would both write './same.bmp'"},
      // q is a link to p: two names of one output.
      {{"tree", "--mask-pattern", "{stem}_mask.bmp", "-o", "{relpath}"},
       "faces 'tree/p/x.bmp' and 'tree/q/x.bmp' would both write 'q/x.f'"},
      {{"art", "m.bmp"},
       "face 'art' is a folder; folders are walked only in batch work (--mask-pattern)"},
      {{"a.bmp", "m.bmp", "-o", "o.bmp", "--report", "m.bmp"},
       "report 'm.bmp' would replace the mask 'm.bmp'"},
      {{"art/hero.bmp", "--mask-pattern", "{stem}_mask.bmp", "-o", "out", "--report", "out/hero.f"},
       "report 'out/hero.f' would replace an output of 'art/hero.bmp'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"compose"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A snapshot taken before each run; after the run, every name and hash must be unchanged.
    const auto before = FilesBelow(work_.Path());
    const RunResult run = RunFoot(args, Dir());
    // Each clash is a usage error, found before anything is read or written.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "foot: " + c.message + "\nTry 'foot compose --help'.\n");
    EXPECT_EQ(FilesBelow(work_.Path()), before) << "nothing read is written over";
  }
}

TEST_F(FootProgram, HelpForEachCommand) {
  for (const std::string& topic : std::vector<std::string>{"", "compose", "info", "convert"}) {
    std::vector<std::string> args;
    // The empty topic stands for "foot --help" with no command.
    if (!topic.empty()) args.push_back(topic);
    args.push_back("--help");
    const RunResult run = RunFoot(args, Dir());
    EXPECT_EQ(run.status, 0) << topic;
    // The text printed must match HelpText for the same topic exactly.
    EXPECT_EQ(run.out, HelpText(topic));
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(FootProgram, InfoDescribesEachFormatAndReportsRefusals) {
  ASSERT_EQ(RunFoot({"compose", DemoFile("face.bmp"), DemoFile("mask.bmp"), "-o", "foot.f"}, Dir())
                .status,
            0);
  ASSERT_EQ(RunFoot({"convert", "foot.f", "foot.png"}, Dir()).status, 0);
  ASSERT_EQ(RunFoot({"convert", "foot.f", "foot.bmp"}, Dir()).status, 0);
  // A .f file the reader refuses because its pixel count disagrees with its width and height.
  WriteFile(File("bad.f"), foot::test::BuildFootFile(2, 2, 5, 16, 8, 0, std::vector<uint8_t>(16)));
  // bad.f sits between readable files. The run still describes the others, in the order given, and
  // exits 1 for the one refusal.
  const RunResult run = RunFoot({"info", "foot.f", "bad.f", "foot.png", "foot.bmp"}, Dir());
  EXPECT_EQ(run.status, 1);
  // 220 x 200 = 44000 pixels at 4 bytes each gives 176000 bytes, and each line is 220 x 4 = 880
  // bytes.
  EXPECT_EQ(run.out,
            "foot.f: foot 220 x 200; has alpha true, orientation 1, frames 1, profile none; "
            "pixel count 44000, byte size 176000, line size 880, slot 0\n"
            "foot.png: PNG 220 x 200; has alpha true, orientation 1, frames 1, profile none; bit "
            "depth 8, colour type RGBA, interlaced false\n"
            "foot.bmp: BMP 220 x 200; has alpha true, orientation 1, frames 1, profile none; "
            "header size 124, bit depth 32, compression bit fields, rows bottom-up\n");
  EXPECT_EQ(run.err,
            "foot: Cannot read \"bad.f\": foot: pixel count does not match width and height.\n");
}

// With FOOT_LOG=1 the formats layer's refusals of inputs and outputs are logged as the
// library logs its raises; without it nothing is logged.
TEST_F(FootProgram, RefusalsAreLoggedOnlyWithFootLog) {
  WriteFile(File("bad.f"), foot::test::BuildFootFile(2, 2, 5, 16, 8, 0, std::vector<uint8_t>(16)));
  // A 0 x 0 .f file, which reads without error but cannot be written as PNG.
  WriteFile(File("empty.f"), foot::test::BuildFootFile(0, 0, 0, 0, 0, 0, {}));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"info", "bad.f"},
       "Cannot read \"bad.f\": foot: pixel count does not match width and height."},
      {{"convert", "empty.f", "empty.png"},
       "Cannot write \"empty.png\": a PNG file cannot hold an empty image."},
  };
  // The log sits under .state in the working directory.
  const std::string log = File(".state/footprep/foot.log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The log is removed before each case, so one run's entry cannot be read in the next case.
    fs::remove(log);
    EXPECT_EQ(RunFoot(c.args, Dir()).status, 1);
    // Without FOOT_LOG the refusal still fails the run but writes no log.
    EXPECT_FALSE(fs::exists(log));
    test::RunOptions options;
    options.env = {"FOOT_LOG=1"};
    const RunResult run = RunFoot(c.args, Dir(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "foot: " + c.message + "\n");
    // A missing log reads as empty, so the comparison below fails with a readable difference
    // instead of an error from ReadFile.
    const std::vector<uint8_t> entry = fs::exists(log) ? ReadFile(log) : std::vector<uint8_t>{};
    // The entry names ReadImage when info reads and WriteImage when convert writes, and ends with
    // two CR LF pairs.
    EXPECT_EQ(std::string(entry.begin(), entry.end()),
              "Exception raise with message \"" + c.message + "\" by raiser N/A at location \"" +
                  (c.args[0] == "info" ? "ReadImage" : "WriteImage") + " \".\r\n\r\n");
  }
}

}  // namespace
}  // namespace foot::cli
