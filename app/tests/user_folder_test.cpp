// The user's work folder: where it is, how it is made ready, and how the program enters it.
#include "user_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace footprep {
namespace {

namespace fs = std::filesystem;

// Writes the text as raw bytes and fails the current test if the stream went bad.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as "<missing>", so a broken link can be expected by that
// text.
std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using foot::test::ScopedEnv;

// Keeps the current folder across a test that enters another.
class KeptFolder {
 public:
  // Records the folder on construction and returns to it on destruction, even when an expectation
  // fails partway through a test.
  KeptFolder() : start_(fs::current_path()) {}
  ~KeptFolder() { fs::current_path(start_); }
  KeptFolder(const KeptFolder&) = delete;
  KeptFolder& operator=(const KeptFolder&) = delete;
  const fs::path& Start() const { return start_; }

 private:
  fs::path start_;
};

// XDG_DATA_HOME counts only when set, non-empty and absolute; otherwise HOME is used, and it too
// must be absolute. With neither, the expected folder is empty.
TEST(UserFolder, FromXdgDataHomeElseHome) {
  const struct {
    const char* data;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/u", "/data/footprep"},
      {nullptr, "/home/u", "/home/u/.local/share/footprep"},
      {"", "/home/u", "/home/u/.local/share/footprep"},
      {"relative/data", "/home/u", "/home/u/.local/share/footprep"},
      {"/data", nullptr, "/data/footprep"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {"", "relative/home", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data ? c.data : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // A null value stands for an unset variable, as the trace text shows.
    ScopedEnv data("XDG_DATA_HOME", c.data);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserFolder(), fs::path(c.folder));
  }
}

// What PrepareUserFolder starts from, and what must be in Skin/bk.bmp afterwards.
TEST(UserFolder, PreparesWhatIsMissingAndKeepsWhatIsThere) {
  const struct {
    const char* name;
    void (*before)(const fs::path& folder);
    const char* background;  // Skin/bk.bmp afterwards
  } cases[] = {
      {"nothing yet", [](const fs::path&) {}, "installed"},
      {"empty folder", [](const fs::path& f) { fs::create_directories(f); }, "installed"},
      {"no Output",
       [](const fs::path& f) {
         fs::create_directories(f / "Skin");
         Put(f / "Skin/bk.bmp", "the user's own");
       },
       "the user's own"},
      {"no Skin",
       [](const fs::path& f) {
         fs::create_directories(f / "Output");
         Put(f / "Output/foot.f", "earlier output");
       },
       "installed"},
      {"empty Skin", [](const fs::path& f) { fs::create_directories(f / "Skin"); }, "installed"},
      {"a broken link as bk.bmp",
       [](const fs::path& f) {
         fs::create_directories(f / "Skin");
         // The link's target does not exist. The expectations below require that the link stays a
         // link and nothing is written through it, so it still reads as "<missing>".
         fs::create_symlink("nowhere.bmp", f / "Skin/bk.bmp");
       },
       "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foot::test::TempDir dir;
    const fs::path folder = dir.Path() / "share/footprep";
    // Stands in for the installed background that PrepareUserFolder copies into Skin.
    Put(dir.Path() / "bk.bmp", "installed");
    c.before(folder);
    const bool had_output = fs::exists(folder / "Output/foot.f");
    const bool was_link = fs::is_symlink(folder / "Skin/bk.bmp");
    // The second pass must find the same results, so preparing an already-ready folder changes
    // nothing.
    for (int start = 0; start < 2; ++start) {  // a second start finds all ready
      EXPECT_EQ(PrepareUserFolder(folder, dir.Path() / "bk.bmp"), "");
      EXPECT_TRUE(fs::is_directory(folder / "Output"));
      EXPECT_EQ(Get(folder / "Skin/bk.bmp"), c.background);
      // Skin must hold only bk.bmp, so no temporary from the copy is left beside it.
      EXPECT_EQ(foot::test::NamesIn(folder / "Skin"), std::vector<std::string>{"bk.bmp"});
      EXPECT_EQ(fs::is_symlink(folder / "Skin/bk.bmp"), was_link);
      if (had_output) {
        EXPECT_EQ(Get(folder / "Output/foot.f"), "earlier output");
      }
    }
  }
}

// A file named Output blocks that folder and the background source does not exist; both problems
// must appear in the one returned text.
TEST(UserFolder, WhatCannotBeMadeIsToldAndTheRestIsStillMade) {
  foot::test::TempDir dir;
  const fs::path folder = dir.Path() / "footprep";
  fs::create_directories(folder);
  Put(folder / "Output", "a file where the folder belongs");
  const std::string missing = PrepareUserFolder(folder, dir.Path() / "no-such.bmp");
  EXPECT_NE(missing.find((folder / "Output").string()), std::string::npos) << missing;
  EXPECT_NE(missing.find("no-such.bmp"), std::string::npos) << missing;
  // Skin is still made even though Output failed, and the failed copy leaves neither bk.bmp nor
  // its .part file.
  EXPECT_TRUE(fs::is_directory(folder / "Skin"));
  EXPECT_FALSE(fs::exists(folder / "Skin/bk.bmp"));
  EXPECT_FALSE(fs::exists(folder / "Skin/bk.bmp.part"));

  // Here the folder cannot be made at all, because its parent path passes through a file.
  Put(dir.Path() / "blocked", "a file where the folder's parent belongs");
  const std::string blocked = PrepareUserFolder(dir.Path() / "blocked/footprep", "unused.bmp");
  EXPECT_NE(blocked.find("blocked/footprep"), std::string::npos) << blocked;
}

TEST(UserFolder, EnterPreparesAndEntersTheFolderOfAnEmptyHome) {
  const struct {
    bool with_data_home;
    const char* folder;
  } cases[] = {{false, "home/.local/share/footprep"}, {true, "data/footprep"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    KeptFolder kept;
    foot::test::TempDir dir;
    fs::create_directories(dir.Path() / "home");
    Put(dir.Path() / "bk.bmp", "installed");
    ScopedEnv home("HOME", (dir.Path() / "home").c_str());
    // With XDG_DATA_HOME unset the folder lands under HOME's .local/share; with it set the folder
    // lands under the data folder.
    ScopedEnv data("XDG_DATA_HOME", c.with_data_home ? (dir.Path() / "data").c_str() : nullptr);
    EXPECT_EQ(EnterUserFolder(dir.Path() / "bk.bmp"), "");
    EXPECT_EQ(fs::current_path(), dir.Path() / c.folder);
    EXPECT_TRUE(fs::is_directory("Output"));
    EXPECT_EQ(Get("Skin/bk.bmp"), "installed");
  }
}

TEST(UserFolder, WithoutAHomeTheCurrentFolderStays) {
  const struct {
    const char* name;
    bool home_is_a_file;
  } cases[] = {{"no XDG_DATA_HOME and no HOME", false}, {"a HOME that is a file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeptFolder kept;
    foot::test::TempDir dir;
    Put(dir.Path() / "file", "not a folder");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", c.home_is_a_file ? (dir.Path() / "file").c_str() : nullptr);
    const std::string problem = EnterUserFolder(dir.Path() / "bk.bmp");
    // The problem text names the folder the program keeps working in, which is the one it started
    // in.
    EXPECT_NE(problem.find("working in " + kept.Start().string()), std::string::npos) << problem;
    EXPECT_EQ(fs::current_path(), kept.Start());
    // Nothing is created under the temporary folder: it still holds only the file put there.
    EXPECT_EQ(foot::test::NamesIn(dir.Path()), std::vector<std::string>{"file"});
  }
}

// The program path is built as prefix/BINDIR/footprep, so the installed background is looked for
// at prefix/DATADIR/footprep/Skin/bk.bmp.
TEST(UserFolder, TheBackgroundIsFoundFromTheProgramsFolder) {
  const std::string demo = Get(fs::path(FOOTPREP_DEMO_DIR) / "Skin/bk.bmp");
  // Being longer than the 54 bytes of a BMP's file and info headers shows a real picture is being
  // compared.
  ASSERT_GT(demo.size(), 54u);
  foot::test::TempDir prefix;
  const fs::path program = prefix.Path() / FOOTPREP_BINDIR / "footprep";
  const fs::path installed = prefix.Path() / FOOTPREP_DATADIR / "footprep/Skin/bk.bmp";
  // Not installed: the source tree's.
  EXPECT_EQ(Get(BackgroundFor(program)), demo);
  fs::create_directories(installed.parent_path());
  Put(installed, "installed");
  // Once the installed file exists it wins over the source tree's copy.
  EXPECT_EQ(BackgroundFor(program), installed);
  // The tests run from the build folder, where only the source tree's is.
  EXPECT_EQ(Get(InstalledBackground()), demo);
}

}  // namespace
}  // namespace footprep
