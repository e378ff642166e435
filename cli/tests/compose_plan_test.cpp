// The jobs of batch work planned in process: folders walked for pictures, and the
// placeholders of mask patterns, -o and --preview filled in for each face.
#include "compose_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::TempDir;
using foot::test::WriteFile;

class ComposePlan : public ::testing::Test {
 protected:
  void Put(const std::string& name, std::vector<uint8_t> bytes = test::PatternBmp(2, 2, 1)) {
    fs::create_directories(fs::path(work_.File(name)).parent_path());
    WriteFile(work_.File(name), bytes);
  }
  // Planned with every name in args made absolute where it starts with "W/".
  std::vector<ComposeJob> Plan(std::vector<std::string> args) {
    for (std::string& arg : args) {
      if (arg.rfind("W/", 0) == 0) arg = work_.File(arg.substr(2));
    }
    args.insert(args.begin(), "compose");
    return PlanCompose(ParseArguments(args).compose);
  }
  // A planned name below the work folder, relative to it.
  std::string Rel(const std::string& name) const {
    return fs::path(name).lexically_relative(work_.Path()).string();
  }
  TempDir work_;
};

TEST_F(ComposePlan, AFolderIsWalkedInPathOrderForPicturesOnly) {
  for (const char* name :
       {"art/Z.bmp", "art/a-b.bmp", "art/a/c.bmp", "art/a/c_m.bmp", "art/a/deep/d.bmp",
        "art/a0.bmp", "art/.hidden.bmp", "art/.git/x.bmp", "art/out/old.bmp", "elsewhere/e.bmp"}) {
    Put(name);
  }
  Put("art/real.dat");  // a picture by its content, whatever its name
  Put("art/notes.txt", {'n', 'o', 't', 'e', 's'});
  Put("art/fake.bmp", {'%', 'P', 'D', 'F', '-', '1'});  // named like one, but none
  fs::create_directory_symlink(work_.Path() / "elsewhere", work_.Path() / "art/link");
  const std::vector<ComposeJob> jobs =
      Plan({"W/art", "--mask-pattern", "{stem}_m.bmp", "--exclude", "*/a0.bmp", "-o", "W/art/out"});
  // Byte order of the whole path: "a-b.bmp" before "a/c.bmp", capitals first. Each job as
  // face, mask and output.
  const std::vector<std::string> expected = {
      "art/Z.bmp art/Z_m.bmp art/out/Z.f",
      "art/a-b.bmp art/a-b_m.bmp art/out/a-b.f",
      "art/a/c.bmp art/a/c_m.bmp art/out/a/c.f",
      "art/a/deep/d.bmp art/a/deep/d_m.bmp art/out/a/deep/d.f",
      "art/real.dat art/real_m.bmp art/out/real.f",
  };
  std::vector<std::string> planned;
  for (const ComposeJob& job : jobs) {
    planned.push_back(Rel(job.face) + " " + Rel(job.mask) + " " + Rel(job.output));
    EXPECT_EQ(job.preview, "");
  }
  EXPECT_EQ(planned, expected);
  // A folder without pictures gives nothing to do.
  Put("empty/.hidden.bmp");
  try {
    Plan({"W/empty", "--mask-pattern", "{stem}_m.bmp"});
    ADD_FAILURE() << "no usage error";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.what(), "no pictures found in '" + work_.File("empty") + "'");
  }
}

TEST_F(ComposePlan, OutputsMirrorTheTreeOrFollowThePlaceholdersOfOutput) {
  Put("art/chars/idle.bmp");
  Put("art/props/crate.bmp");
  Put("bk.bmp");
  const std::string masks = "W/masks/{relpath}/{stem}.bmp";
  const struct {
    std::vector<std::string> operands;
    std::string output, preview;
    std::vector<std::string> masks, outputs, previews;
  } cases[] = {
      {{"W/art"},
       "W/out",
       "{stem}_p.bmp",
       {"masks/chars/idle.bmp", "masks/props/crate.bmp"},
       {"out/chars/idle.f", "out/props/crate.f"},
       {"out/chars/idle_p.bmp", "out/props/crate_p.bmp"}},
      // A preview pattern with '/' is taken in -o, not in the face's own output folder.
      {{"W/art"},
       "W/out",
       "previews/{relpath}/{stem}.bmp",
       {"masks/chars/idle.bmp", "masks/props/crate.bmp"},
       {"out/chars/idle.f", "out/props/crate.f"},
       {"out/previews/chars/idle.bmp", "out/previews/props/crate.bmp"}},
      // Placeholders in -o: nothing is appended to it.
      {{"W/art"},
       "W/out/{relpath}/sprites",
       "p/{stem}.bmp",
       {"masks/chars/idle.bmp", "masks/props/crate.bmp"},
       {"out/chars/sprites/idle.f", "out/props/sprites/crate.f"},
       {"out/chars/sprites/p/idle.bmp", "out/props/sprites/p/crate.bmp"}},
      // A face named as a file and one directly in the folder named: {relpath} is ".".
      {{"W/art/chars/idle.bmp", "W/art/props"},
       "W/out",
       "{relpath}/{stem}.bmp",
       {"masks/idle.bmp", "masks/crate.bmp"},
       {"out/idle.f", "out/crate.f"},
       {"out/idle.bmp", "out/crate.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " " + c.preview);
    std::vector<std::string> args = c.operands;
    for (const std::string& word : {std::string("--mask-pattern"), masks, std::string("-o"),
                                    c.output, std::string("--background"), std::string("W/bk.bmp"),
                                    std::string("--preview"), c.preview}) {
      args.push_back(word);
    }
    const std::vector<ComposeJob> jobs = Plan(args);
    std::vector<std::string> planned_masks, outputs, previews;
    for (const ComposeJob& job : jobs) {
      planned_masks.push_back(Rel(job.mask));
      outputs.push_back(Rel(job.output));
      previews.push_back(Rel(job.preview));
    }
    EXPECT_EQ(planned_masks, c.masks);
    EXPECT_EQ(outputs, c.outputs);
    EXPECT_EQ(previews, c.previews);
  }
}

TEST_F(ComposePlan, TextAPlaceholderInsertsIsNotExpandedAgain) {
  const struct {
    const char* pattern;
    const char* face;
    const char* expected;
  } cases[] = {
      {"{stem}_mask.png", "art/x{dir}.png", "art/x{dir}_mask.png"},
      {"{stem}_m.png", "a/{name}.png", "a/{name}_m.png"},
      {"m/{name}", "{stem}.png", "m/{stem}.png"},
      // Braces around anything but a lowercase word, or left open, are text.
      {"{Stem}{}{a1}{stem", "a/x.png", "a/{Stem}{}{a1}{stem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(ExpandPattern(c.pattern, c.face, true), c.expected);
  }
}

}  // namespace
}  // namespace foot::cli
