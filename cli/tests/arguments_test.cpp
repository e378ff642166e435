// Command lines that parse, and what they give; the usage errors are run on the program.
#include "arguments.h"

#include <gtest/gtest.h>

#include "compose_command.h"

namespace foot::cli {
namespace {

// Two positionals with no --mask-pattern make a single-face compose of face then mask, so Batch()
// is false. Options mix freely with positionals. "-cred" is -c with its value attached.
// "--output=x/y.PNG" uses the equals form and keeps its extension's case as given.
TEST(Arguments, ComposeOneFace) {
  const Command c =
      ParseArguments({"compose", "--bleed", "f.bmp", "-cred", "m.bmp", "--output=x/y.PNG",
                      "--background", "bk.bmp", "--preview", "p.bmp", "--invert"});
  ASSERT_EQ(c.kind, CommandKind::Compose);
  EXPECT_EQ(c.compose.faces, std::vector<std::string>{"f.bmp"});
  EXPECT_EQ(c.compose.mask, "m.bmp");
  EXPECT_EQ(c.compose.channel, Channel::Red);
  EXPECT_EQ(c.compose.output, "x/y.PNG");
  EXPECT_EQ(c.compose.background, "bk.bmp");
  EXPECT_EQ(c.compose.preview, "p.bmp");
  EXPECT_TRUE(c.compose.invert);
  EXPECT_TRUE(c.compose.bleed);
  EXPECT_FALSE(c.compose.Batch());
  // With only face and mask, every option takes its default.
  const Command d = ParseArguments({"compose", "f.bmp", "m.bmp"});
  EXPECT_EQ(d.compose.channel, Channel::Auto);
  EXPECT_EQ(d.compose.face_alpha, FaceAlpha::Replace);
  EXPECT_EQ(
      ParseArguments({"compose", "f.bmp", "m.bmp", "--face-alpha", "multiply"}).compose.face_alpha,
      FaceAlpha::Multiply);
  // Any --face-alpha value other than those the parser knows raises UsageError, here in the equals
  // form.
  EXPECT_THROW(ParseArguments({"compose", "f.bmp", "m.bmp", "--face-alpha=keep"}), UsageError);
  // A single face's default output is the file Output/foot.f, whereas a batch's default output
  // (seen in ComposeBatch) is the folder Output.
  EXPECT_EQ(d.compose.output, "Output/foot.f");
  EXPECT_FALSE(d.compose.invert || d.compose.bleed);
}

// With --mask-pattern every positional is a face, and "--" ends the options so "-z.bmp" counts as
// a face rather than an option. "-f png" is stored as the extension ".png".
TEST(Arguments, ComposeBatch) {
  const Command c = ParseArguments({"compose", "a/x.bmp", "y.png", "--mask-pattern", "{stem}_m.bmp",
                                    "-j", "3", "-f", "png", "--", "-z.bmp"});
  ASSERT_EQ(c.kind, CommandKind::Compose);
  EXPECT_EQ(c.compose.faces, (std::vector<std::string>{"a/x.bmp", "y.png", "-z.bmp"}));
  EXPECT_EQ(c.compose.jobs, 3u);
  EXPECT_EQ(c.compose.format, ".png");
  EXPECT_EQ(c.compose.output, "Output");
  // PlanCompose makes one job per face in the given order, expanding the mask pattern against each
  // face. For a/x.bmp, {stem} gives x, so the mask lands beside the face as a/x_m.bmp and the
  // output goes into the Output folder as x.png.
  const std::vector<ComposeJob> jobs = PlanCompose(c.compose);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].mask, "a/x_m.bmp");
  EXPECT_EQ(jobs[0].output, "Output/x.png");
  EXPECT_EQ(jobs[1].mask, "y_m.bmp");
  // A face named after "--" expands like any other, so its mask keeps the leading dash.
  EXPECT_EQ(jobs[2].mask, "-z_m.bmp");
  // 0 jobs: one per core, as when -j is not given.
  EXPECT_EQ(ParseArguments({"compose", "a.bmp", "--mask-pattern", "m", "-j", "0"}).compose.jobs,
            0u);
}

// Both commands that read images orient them by default. --no-auto-orient turns that off whether
// it comes after the positionals (compose) or before them (convert).
TEST(Arguments, NoAutoOrientOfComposeAndConvert) {
  EXPECT_TRUE(ParseArguments({"compose", "f.png", "m.png"}).compose.read.auto_orient);
  EXPECT_FALSE(
      ParseArguments({"compose", "f.png", "m.png", "--no-auto-orient"}).compose.read.auto_orient);
  EXPECT_TRUE(ParseArguments({"convert", "a.png", "b.f"}).convert.read.auto_orient);
  EXPECT_FALSE(
      ParseArguments({"convert", "--no-auto-orient", "a.png", "b.f"}).convert.read.auto_orient);
}

// Every command that reads images (compose, info, convert) carries the same pixel limit, and it
// defaults to 268435456.
TEST(Arguments, MaxPixelsOfEachCommandThatReadsImages) {
  const Command plain = ParseArguments({"compose", "f.png", "m.png"});
  EXPECT_EQ(plain.compose.read.max_pixels, DefaultMaxPixels);
  // Pins the value itself, so that a change to the default shows up here and not only as a
  // matching constant.
  EXPECT_EQ(DefaultMaxPixels, 268435456u);
  EXPECT_EQ(ParseArguments({"info", "x.png"}).info.max_pixels, DefaultMaxPixels);
  EXPECT_EQ(ParseArguments({"convert", "a.png", "b.f"}).convert.read.max_pixels, DefaultMaxPixels);
  EXPECT_EQ(
      ParseArguments({"compose", "f.png", "m.png", "--max-pixels", "6"}).compose.read.max_pixels,
      6u);
  // The limit is accepted in batch mode and in the equals form.
  EXPECT_EQ(ParseArguments({"compose", "a.png", "--mask-pattern", "m", "--max-pixels=7"})
                .compose.read.max_pixels,
            7u);
  // The option may come before the positional.
  EXPECT_EQ(ParseArguments({"info", "--max-pixels", "1", "x.png"}).info.max_pixels, 1u);
  // 18446744073709551615 is exactly UINT64_MAX, the largest limit accepted.
  // UsageErrorsNameTheirCommand checks that one more is rejected.
  EXPECT_EQ(ParseArguments({"convert", "a.png", "b.f", "--max-pixels=18446744073709551615"})
                .convert.read.max_pixels,
            UINT64_MAX);
}

// compose and convert share the PNG level and its default. Both ends of the 0 to 12 range parse,
// with 12 shown in batch mode alongside -f png.
TEST(Arguments, PngLevelOfEachCommandThatWritesImages) {
  EXPECT_EQ(ParseArguments({"compose", "f.png", "m.png"}).compose.write.png_level, DefaultPngLevel);
  EXPECT_EQ(ParseArguments({"convert", "a.f", "b.png"}).convert.write.png_level, DefaultPngLevel);
  EXPECT_EQ(ParseArguments({"compose", "f.bmp", "m.bmp", "-o", "x.png", "--png-level", "0"})
                .compose.write.png_level,
            0);
  EXPECT_EQ(
      ParseArguments({"compose", "a.bmp", "--mask-pattern", "m", "-f", "png", "--png-level=12"})
          .compose.write.png_level,
      12);
  EXPECT_EQ(ParseArguments({"convert", "a.f", "b.png", "--png-level=9"}).convert.write.png_level,
            9);
  // Pins the range bounds that the usage messages quote as "0 to 12".
  EXPECT_EQ(MinPngLevel, 0);
  EXPECT_EQ(MaxPngLevel, 12);
  // The help of both commands gives the range and the default.
  for (const std::string topic : {"compose", "convert"}) {
    // Each command's help is searched for three substrings, so rewording the help can break this
    // test. The third is built from DefaultPngLevel, so the help must quote the real default.
    const std::string help = HelpText(topic);
    EXPECT_NE(help.find("--png-level=N"), std::string::npos) << topic;
    EXPECT_NE(help.find("0 stores"), std::string::npos) << topic;
    EXPECT_NE(help.find("12 the smallest (default " + std::to_string(DefaultPngLevel) + ")"),
              std::string::npos)
        << topic;
  }
}

// Repeated --mask-pattern and --exclude options accumulate in the order given.
TEST(Arguments, BatchOptionsOfFolderWork) {
  const ComposeOptions c =
      ParseArguments({"compose", "x.png", "--mask-pattern", "{stem}_m.png", "--mask-pattern",
                      "m/{stem}.bmp", "--exclude", "*_m.png", "--exclude", "old/*", "-f", "PNG",
                      "--skip-unchanged", "--premultiply", "--trim"})
          .compose;
  EXPECT_EQ(c.mask_patterns, (std::vector<std::string>{"{stem}_m.png", "m/{stem}.bmp"}));
  EXPECT_EQ(c.excludes, (std::vector<std::string>{"*_m.png", "old/*"}));
  // "PNG" in any case is stored lowercase with its dot, as ".png".
  EXPECT_EQ(c.format, ".png");  // the extension as files are named, whatever the case given
  EXPECT_TRUE(c.skip_unchanged && c.premultiply && c.trim);
  // All three batch flags are off when not given.
  const ComposeOptions plain = ParseArguments({"compose", "f.png", "m.png"}).compose;
  EXPECT_FALSE(plain.skip_unchanged || plain.premultiply || plain.trim);
}

// Without --webp-quality a WebP output is lossless. Giving any quality, even 0, in either form,
// selects the lossy encoder with that quality.
TEST(Arguments, WebPQualityAsksForTheLossyEncoder) {
  const WriteOptions lossless = ParseArguments({"convert", "a.f", "b.webp"}).convert.write;
  EXPECT_TRUE(lossless.webp_lossless);
  const WriteOptions lossy =
      ParseArguments({"convert", "a.f", "b.webp", "--webp-quality", "75"}).convert.write;
  EXPECT_FALSE(lossy.webp_lossless);
  EXPECT_EQ(lossy.webp_quality, 75);
  const WriteOptions batch =
      ParseArguments({"compose", "a.bmp", "--mask-pattern", "m", "-f", "webp", "--webp-quality=0"})
          .compose.write;
  EXPECT_FALSE(batch.webp_lossless);
  EXPECT_EQ(batch.webp_quality, 0);
}

// A channel parses from its full name in any case, or from its first letter. Average also parses
// from "avg", and "a" means alpha, not average. Each case is streamed with the failure message so
// the failing name is shown.
TEST(Arguments, EveryChannelByNameOrFirstLetterInAnyCase) {
  const std::pair<const char*, Channel> cases[] = {
      {"red", Channel::Red},         {"green", Channel::Green}, {"blue", Channel::Blue},
      {"average", Channel::Average}, {"alpha", Channel::Alpha}, {"luma", Channel::Luma},
      {"R", Channel::Red},           {"GREEN", Channel::Green}, {"b", Channel::Blue},
      {"avg", Channel::Average},     {"AVG", Channel::Average}, {"a", Channel::Alpha},
      {"L", Channel::Luma},          {"Alpha", Channel::Alpha}, {"AUTO", Channel::Auto}};
  for (const auto& [name, channel] : cases) {
    EXPECT_EQ(ParseArguments({"compose", "f.png", "m.png", "-c", name}).compose.channel, channel)
        << name;
  }
}

// A pattern is expanded against one face path. {stem} is the file name without extension and
// {name} is the whole file name. {dir} of a face with no folder becomes ".", and a placeholder may
// repeat. With in_face_folder set, a pattern that has no folder of its own lands beside the face
// (art/hero_mask.bmp), while one with a folder is kept as written. With it clear, even a bare
// pattern stays out of the face's folder.
TEST(Arguments, PatternPlaceholders) {
  const struct {
    const char* pattern;
    const char* face;
    bool in_face_folder;
    const char* expected;
  } cases[] = {
      {"{stem}_mask.bmp", "art/hero.bmp", true, "art/hero_mask.bmp"},
      {"masks/{stem}.png", "art/hero.bmp", true, "masks/hero.png"},
      {"{dir}/m/{name}", "art/hero.bmp", true, "art/m/hero.bmp"},
      {"{stem}_mask.bmp", "hero.bmp", true, "hero_mask.bmp"},
      {"{dir}/{stem}{stem}", "hero.f", true, "./herohero"},
      {"{stem}_preview.png", "art/hero.bmp", false, "hero_preview.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandPattern(c.pattern, c.face, c.in_face_folder), c.expected) << c.pattern;
  }
}

// -h or --help turns any command line into Help, whatever else it holds. Its topic is the command
// it follows, or the argument of "help". So "convert a --help" is not rejected for its missing
// output, and a global --help or --version carries an empty topic.
TEST(Arguments, HelpAndVersion) {
  const struct {
    std::vector<std::string> args;
    CommandKind kind;
    const char* topic;
  } cases[] = {
      {{"--help"}, CommandKind::Help, ""},
      {{"-h"}, CommandKind::Help, ""},
      {{"help", "info"}, CommandKind::Help, "info"},
      {{"compose", "-h"}, CommandKind::Help, "compose"},
      {{"convert", "a", "--help"}, CommandKind::Help, "convert"},
      {{"--version"}, CommandKind::Version, ""},
  };
  for (const auto& c : cases) {
    const Command command = ParseArguments(c.args);
    EXPECT_EQ(command.kind, c.kind) << c.args[0];
    EXPECT_EQ(command.topic, c.topic) << c.args[0];
  }
}

// Each bad command line must raise UsageError with exactly this message and with the topic of its
// command, so the help offered matches. "help draw" has an empty topic because the command it
// names does not exist. The cases cover the pixel limit at 0, negative, an expression and one past
// UINT64_MAX, and the PNG level empty, out of range or with trailing characters. Options known to
// one command, such as --png-level, are unknown to info.
TEST(Arguments, UsageErrorsNameTheirCommand) {
  const struct {
    std::vector<std::string> args;
    const char* message;
    const char* topic;
  } cases[] = {
      {{"compose", "a.bmp", "b.bmp", "-f", "png"},
       "--format is for batch work; the output's extension chooses the format",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "-f", "gif"},
       "invalid format 'gif' (f, bmp, png, webp or tga)",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "--background", "b.bmp", "--preview", "p.png"},
       "in batch work --preview is a name pattern with {stem}",
       "compose"},
      {{"compose", "a.bmp", "b.bmp", "--bleed=yes"}, "option '--bleed' takes no value", "compose"},
      {{"compose", "a.bmp", "b.bmp", "-jx"},
       "invalid number of jobs 'x' (0 to 1024, 0 for one per core)",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "-j", "1025"},
       "invalid number of jobs '1025' (0 to 1024, 0 for one per core)",
       "compose"},
      {{"info", "-x"}, "unknown option '-x'", "info"},
      // Found by fuzzing: an empty output folder was taken.
      {{"compose", "a.bmp", "--mask-pattern", "m", "-o", ""}, "empty --output", "compose"},
      {{"convert", "a.bmp", "b.gif"},
       "output 'b.gif' does not end in .f, .bmp, .png, .webp or .tga",
       "convert"},
      {{"convert", "a.bmp", "b.JPG"},
       "output 'b.JPG': JPEG holds no alpha; use .png, .webp or .tga",
       "convert"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "-o", "out/x.PNG"},
       "in batch work --output is a folder, not 'out/x.PNG'",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "{stme}_mask.png"},
       "unknown placeholder '{stme}' in --mask-pattern ({stem}, {name}, {dir}, {relpath})",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "-o", "out/{stem}/{folder}"},
       "unknown placeholder '{folder}' in --output ({stem}, {name}, {dir}, {relpath})",
       "compose"},
      {{"compose", "a.bmp", "--mask-pattern", "m", "--background", "b.bmp", "--preview",
        "{stem}{x}.png"},
       "unknown placeholder '{x}' in --preview ({stem}, {name}, {dir}, {relpath})",
       "compose"},
      {{"compose", "a.bmp", "b.bmp", "--exclude", "*.bmp"},
       "--exclude is for batch work",
       "compose"},
      {{"compose", "a.bmp", "b.bmp", "-c", "magenta"},
       "invalid channel 'magenta' (auto, red, green, blue, average, alpha or luma)",
       "compose"},
      {{"convert", "a.f", "b.webp", "--webp-quality", "101"},
       "invalid WebP quality '101' (0 to 100)",
       "convert"},
      {{"help", "draw"}, "no such command 'draw'", ""},
      {{"compose", "a.png", "b.png", "--max-pixels", "0"},
       "invalid pixel limit '0' (a whole number, 1 or more)",
       "compose"},
      {{"info", "--max-pixels=-5", "x.png"},
       "invalid pixel limit '-5' (a whole number, 1 or more)",
       "info"},
      {{"convert", "a.png", "b.f", "--max-pixels", "2^28"},
       "invalid pixel limit '2^28' (a whole number, 1 or more)",
       "convert"},
      {{"convert", "a.png", "b.f", "--max-pixels=18446744073709551616"},
       "invalid pixel limit '18446744073709551616' (a whole number, 1 or more)",
       "convert"},
      {{"info", "x.png", "--max-pixels"}, "option '--max-pixels' needs a value", "info"},
      {{"compose", "a.bmp", "b.bmp", "--png-level", "13"},
       "invalid PNG level '13' (0 to 12)",
       "compose"},
      {{"convert", "a.f", "b.png", "--png-level=-1"},
       "invalid PNG level '-1' (0 to 12)",
       "convert"},
      {{"convert", "a.f", "b.png", "--png-level", "fast"},
       "invalid PNG level 'fast' (0 to 12)",
       "convert"},
      {{"convert", "a.f", "b.png", "--png-level="}, "invalid PNG level '' (0 to 12)", "convert"},
      {{"convert", "a.f", "b.png", "--png-level", "5x"},
       "invalid PNG level '5x' (0 to 12)",
       "convert"},
      {{"info", "x.png", "--png-level", "5"}, "unknown option '--png-level'", "info"},
  };
  // Should ParseArguments return, ADD_FAILURE quotes the expected message to name the case. Any
  // exception other than UsageError is left uncaught by this try, so the test fails.
  for (const auto& c : cases) {
    try {
      ParseArguments(c.args);
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      // Compares the whole message text, not a prefix.
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.Topic, c.topic);
    }
  }
}

}  // namespace
}  // namespace foot::cli
