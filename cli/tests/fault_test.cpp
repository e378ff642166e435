// What a real machine does to a program that writes files: a full disk, a file-size
// limit, a failing flush to disk, a stop by signal at any point of a write, many readers
// of a file that is being replaced, a log path that is not a file. In every case the old
// output stays exactly as it was, no temporary is left, and no failure passes as success.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <random>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::FilesIn;
using test::FootProcess;
using test::RunFoot;
using test::RunOptions;
using test::RunResult;

// A 24-bit BMP of noise: its PNG is as large as its pixels.
std::vector<uint8_t> NoiseBmp(int32_t width, int32_t height, uint32_t seed) {
  foot::test::BmpRecipe layout;
  layout.width = width;
  layout.height = height;
  layout.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 random(seed);
  for (uint8_t& byte : layout.pixels)
    byte = static_cast<uint8_t>(random());
  return foot::test::BuildBmp(layout);
}

RunOptions WithShim(std::vector<std::string> env) {
  RunOptions options;
  options.env = test::WithFaultShim(std::move(env));
  return options;
}

// A 1 MiB file system of its own where the machine lets us mount one (as root), else
// nothing: the caller then limits the file size instead.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work_.Path() / "in");
    WriteFile(work_.File("in/face.bmp"), NoiseBmp(1024, 1024, 1));
    WriteFile(work_.File("in/mask.bmp"), NoiseBmp(1024, 1024, 2));
  }

  // Folder emptied, with an old file out.EXT in it; the old bytes.
  std::vector<uint8_t> PlaceOldOutput(const std::string& folder, const std::string& ext) {
    fs::create_directories(work_.Path() / folder);
    for (const auto& entry : fs::directory_iterator(work_.Path() / folder))
      fs::remove_all(entry.path());
    const std::vector<uint8_t> old(1000, 0x5A);
    WriteFile(work_.File(folder + "/out" + ext), old);
    return old;
  }
  RunResult Compose(const std::string& target, const RunOptions& options) {
    return RunFoot({"compose", "in/face.bmp", "in/mask.bmp", "-o", target}, work_.Path(), options);
  }
  // The old output as it was and nothing else in its folder.
  void ExpectUntouched(const std::string& folder, const std::string& ext,
                       const std::vector<uint8_t>& old) {
    EXPECT_EQ(ReadFile(work_.File(folder + "/out" + ext)), old) << "the old output changed";
    EXPECT_EQ(FilesIn(work_.File(folder)), std::vector<std::string>{"out" + ext})
        << "a temporary was left";
  }

  TempDir work_;
};

const char* const Extensions[] = {".f", ".bmp", ".png"};

TEST_F(Faults, AFullDiskKeepsTheOldOutput) {
  SmallFileSystem small(work_.File("full"));
  RunOptions options;
  if (!small.Mounted()) options.file_size_limit = 1 << 20;
  const std::string reason = small.Mounted() ? "No space left on device" : "File too large";
  for (const char* ext : Extensions) {
    SCOPED_TRACE(ext);
    const auto old = PlaceOldOutput("full", ext);
    const RunResult run = Compose("full/out" + std::string(ext), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "foot: Cannot write \"full/out" + std::string(ext) + "\": " + reason + ".\n");
    ExpectUntouched("full", ext, old);
  }
}

TEST_F(Faults, AFileSizeLimitIsAWriteErrorNotAKill) {
  RunOptions options;
  options.file_size_limit = 1 << 20;
  for (const char* ext : Extensions) {
    SCOPED_TRACE(ext);
    const auto old = PlaceOldOutput("out", ext);
    const RunResult run = Compose("out/out" + std::string(ext), options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "foot: Cannot write \"out/out" + std::string(ext) + "\": File too large.\n");
    ExpectUntouched("out", ext, old);
  }
}

TEST_F(Faults, AFailedFlushToDiskKeepsTheOldOutput) {
  for (const bool unnamed : {true, false}) {
    for (const char* ext : Extensions) {
      SCOPED_TRACE(std::string(ext) + (unnamed ? ", unnamed temporary" : ", named temporary"));
      const auto old = PlaceOldOutput("out", ext);
      std::vector<std::string> env = {"FOOT_FAULT_FSYNC=file"};
      if (!unnamed) env.push_back("FOOT_FAULT_NO_TMPFILE=1");
      const RunResult run = Compose("out/out" + std::string(ext), WithShim(env));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "foot: Cannot write \"out/out" + std::string(ext) + "\": Input/output error.\n");
      ExpectUntouched("out", ext, old);
    }
  }
}

TEST_F(Faults, AFailedFolderFlushIsNoSuccess) {
  PlaceOldOutput("out", ".f");
  const RunResult run = Compose("out/out.f", WithShim({"FOOT_FAULT_FSYNC=folder"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "foot: Cannot flush the folder of \"out/out.f\": Input/output error (the new file "
            "is in place).\n");
  // The new file is in place (the rename cannot be undone), complete, and alone.
  EXPECT_EQ(fs::file_size(work_.File("out/out.f")), 24u + 1024 * 1024 * 4);
  EXPECT_EQ(FilesIn(work_.File("out")), std::vector<std::string>{"out.f"});
}

TEST_F(Faults, AStopBySignalLeavesTheOldOutputAndNoTemporary) {
  const struct {
    const char* stop;
    int signal_number;
    bool named_only_in_commit;  // the point exists only where the temporary is unnamed
  } stops[] = {
      {"INT@write:0", SIGINT, false},       {"TERM@write:1000000", SIGTERM, false},
      {"HUP@write:4000000", SIGHUP, false}, {"INT@fsync", SIGINT, false},
      {"TERM@link", SIGTERM, true},         {"HUP@rename", SIGHUP, false},
  };
  for (const bool unnamed : {true, false}) {
    for (const auto& stop : stops) {
      if (stop.named_only_in_commit && !unnamed) continue;
      for (const char* ext : {".f", ".png"}) {
        SCOPED_TRACE(std::string(stop.stop) + ", " + ext +
                     (unnamed ? ", unnamed temporary" : ", named temporary"));
        const auto old = PlaceOldOutput("out", ext);
        std::vector<std::string> env = {std::string("FOOT_FAULT_STOP=") + stop.stop};
        if (!unnamed) env.push_back("FOOT_FAULT_NO_TMPFILE=1");
        const RunResult run = Compose("out/out" + std::string(ext), WithShim(env));
        EXPECT_EQ(run.signal, stop.signal_number) << "status " << run.status << ": " << run.err;
        ExpectUntouched("out", ext, old);
      }
    }
  }
}

// A batch of sprites: faces/NAME.bmp with faces/NAME_mask.bmp, outputs in out/.
class BatchFaults : public ::testing::Test {
 protected:
  // Count sprites of Side x Side (the one at BigIndex, if any, of 2 x Side): their names.
  std::vector<std::string> MakeSprites(int count, int32_t side, int big_index = -1) {
    fs::create_directories(work_.Path() / "faces");
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const std::string name = "s" + std::to_string(100 + i);
      const int32_t size = i == big_index ? 2 * side : side;
      WriteFile(work_.File("faces/" + name + ".bmp"),
                NoiseBmp(size, size, static_cast<uint32_t>(2 * i + 10)));
      WriteFile(work_.File("faces/" + name + "_mask.bmp"),
                NoiseBmp(size, size, static_cast<uint32_t>(2 * i + 11)));
      names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> BatchArgs(const std::vector<std::string>& names, const std::string& out,
                                     const char* jobs = "2") {
    std::vector<std::string> args = {"compose"};
    for (const std::string& name : names)
      args.push_back("faces/" + name + ".bmp");
    for (const char* word : {"--mask-pattern", "{stem}_mask.bmp", "-j", jobs, "-o"})
      args.push_back(word);
    args.push_back(out);
    return args;
  }
  // out/NAME.f holds 1000 bytes of 0x5A for every name: the old bytes.
  std::vector<uint8_t> PlaceOldOutputs(const std::vector<std::string>& names) {
    fs::remove_all(work_.Path() / "out");
    fs::create_directories(work_.Path() / "out");
    const std::vector<uint8_t> old(1000, 0x5A);
    for (const std::string& name : names)
      WriteFile(work_.File("out/" + name + ".f"), old);
    return old;
  }
  // The outputs of the batch run without faults, into ref/.
  void MakeReference(const std::vector<std::string>& names) {
    ASSERT_EQ(RunFoot(BatchArgs(names, "ref"), work_.Path()).status, 0);
  }
  std::vector<std::string> OutputNames(const std::vector<std::string>& names,
                                       const std::string& ext) {
    std::vector<std::string> files;
    for (const std::string& name : names)
      files.push_back(name + ext);
    return files;
  }

  TempDir work_;
};

TEST_F(BatchFaults, AnOutputWhoseFlushFailsKeepsItsOldFileAndTheOthersAreDone) {
  // Sprites of 8 x 8 give .f files of 24 + 256 bytes; the one of 16 x 16, 24 + 1024 bytes,
  // is the one whose flush fails.
  const std::vector<std::string> names = MakeSprites(6, 8, 3);
  MakeReference(names);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
    const auto old = PlaceOldOutputs(names);
    std::vector<std::string> env = {"FOOT_FAULT_FSYNC=size:1048"};
    if (!unnamed) env.push_back("FOOT_FAULT_NO_TMPFILE=1");
    const RunResult run = RunFoot(BatchArgs(names, "out"), work_.Path(), WithShim(env));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "foot: \"faces/s103.bmp\": Cannot write \"out/s103.f\": Input/output error.\n"
              "foot: 1 of 6 faces failed\n");
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadFile(work_.File("out/" + name + ".f")),
                name == "s103" ? old : ReadFile(work_.File("ref/" + name + ".f")));
    }
    EXPECT_EQ(FilesIn(work_.File("out")), OutputNames(names, ".f")) << "a temporary was left";
  }
}

TEST_F(BatchFaults, AStopDuringTheCommitLeavesEveryOutputOldOrNewAndNoTemporary) {
  const std::vector<std::string> names = MakeSprites(8, 16);
  MakeReference(names);
  // A batch finishes the group under way at a first signal and puts every output in place;
  // a second signal ends it at once, wherever the commit is.
  const struct {
    const char* stop;
    int signal_number;
    bool unnamed_only;   // the point is reached only where temporaries are unnamed
    bool before_rename;  // the process ends before any output is renamed
  } stops[] = {
      {"INTx2@fsync:3", SIGINT, false, true},
      {"TERMx2@link:4", SIGTERM, true, false},
      {"HUPx2@rename:5", SIGHUP, false, false},
      {"INT@fsync:3", SIGINT, false, false},
  };
  for (const bool unnamed : {true, false}) {
    for (const auto& stop : stops) {
      if (stop.unnamed_only && !unnamed) continue;
      SCOPED_TRACE(std::string(stop.stop) +
                   (unnamed ? ", unnamed temporaries" : ", named temporaries"));
      const auto old = PlaceOldOutputs(names);
      std::vector<std::string> env = {std::string("FOOT_FAULT_STOP=") + stop.stop};
      if (!unnamed) env.push_back("FOOT_FAULT_NO_TMPFILE=1");
      const RunResult run = RunFoot(BatchArgs(names, "out"), work_.Path(), WithShim(env));
      EXPECT_EQ(run.signal, stop.signal_number) << "status " << run.status << ": " << run.err;
      std::size_t renamed = 0;
      for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> now = ReadFile(work_.File("out/" + name + ".f"));
        if (now == old) continue;
        ++renamed;
        EXPECT_EQ(now, ReadFile(work_.File("ref/" + name + ".f"))) << "neither old nor new";
      }
      if (stop.before_rename) {
        EXPECT_EQ(renamed, 0u);
      }
      if (std::string(stop.stop).find("x2") == std::string::npos) {
        EXPECT_EQ(renamed, names.size()) << "a deferred stop finishes the group under way";
      }
      EXPECT_EQ(FilesIn(work_.File("out")), OutputNames(names, ".f")) << "a temporary was left";
    }
  }
}

TEST_F(BatchFaults, ABatchLargerThanTheGroupStaysWithinTheDescriptorLimit) {
  // 150 outputs where the process may open 128 files: they cannot all wait at once.
  const std::vector<std::string> names = MakeSprites(150, 4);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
    PlaceOldOutputs(names);
    RunOptions options = WithShim(unnamed ? std::vector<std::string>{}
                                          : std::vector<std::string>{"FOOT_FAULT_NO_TMPFILE=1"});
    options.open_files_limit = 128;
    const RunResult run = RunFoot(BatchArgs(names, "out"), work_.Path(), options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(fs::file_size(work_.File("out/" + name + ".f")), 24u + 4 * 4 * 4);
    }
    EXPECT_EQ(FilesIn(work_.File("out")), OutputNames(names, ".f")) << "a temporary was left";
  }
}

TEST_F(BatchFaults, ABatchIntoTwoFoldersFlushesAndReportsBoth) {
  const std::vector<std::string> names = MakeSprites(3, 8);
  WriteFile(work_.File("bg.bmp"), NoiseBmp(64, 64, 7));
  // One job: the failures come in the order of the faces.
  std::vector<std::string> args = BatchArgs(names, "out", "1");
  for (const char* word : {"--background", "bg.bmp", "--preview", "previews/{stem}.bmp"})
    args.push_back(word);
  PlaceOldOutputs(names);
  fs::create_directories(work_.Path() / "out/previews");
  const RunResult done = RunFoot(args, work_.Path(), WithShim({}));
  EXPECT_EQ(done.status, 0) << done.err;
  auto expect_outputs_in_place = [&] {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(fs::file_size(work_.File("out/" + name + ".f")), 24u + 8 * 8 * 4);
      // foot's BMP: a 124-byte information header, so that other tools see the alpha.
      EXPECT_EQ(fs::file_size(work_.File("out/previews/" + name + ".bmp")), 138u + 64 * 64 * 4);
    }
  };
  expect_outputs_in_place();
  // Every output of both folders is reported when its folder cannot be flushed; the new
  // files are in place (the renames cannot be undone).
  PlaceOldOutputs(names);
  fs::create_directories(work_.Path() / "out/previews");
  const RunResult failed = RunFoot(args, work_.Path(), WithShim({"FOOT_FAULT_FSYNC=folder"}));
  EXPECT_EQ(failed.status, 1);
  std::string expected;
  for (const std::string& name : names) {
    for (const std::string& output : {"out/" + name + ".f", "out/previews/" + name + ".bmp"}) {
      expected += "foot: \"faces/" + name + ".bmp\": Cannot flush the folder of \"" + output +
                  "\": Input/output error (the new file is in place).\n";
    }
  }
  expected += "foot: 3 of 3 faces failed\n";
  EXPECT_EQ(failed.err, expected);
  expect_outputs_in_place();
  std::vector<std::string> files = OutputNames(names, ".f");
  files.insert(files.begin(), "previews");
  EXPECT_EQ(FilesIn(work_.File("out")), files);
  EXPECT_EQ(FilesIn(work_.File("out/previews")), OutputNames(names, ".bmp"));
}

TEST_F(Faults, ReadersNeverFailWhileTheFileIsReplaced) {
  // A 2048 x 2048 background that one process keeps replacing while sixteen others read
  // it, half of them composing previews over it.
  WriteFile(work_.File("bg.bmp"), NoiseBmp(2048, 2048, 3));
  WriteFile(work_.File("bg2.bmp"), NoiseBmp(2048, 2048, 4));
  WriteFile(work_.File("face.bmp"), NoiseBmp(64, 64, 5));
  WriteFile(work_.File("mask.bmp"), NoiseBmp(64, 64, 6));
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<FootProcess>> readers;
    auto writer = std::make_unique<FootProcess>(
        std::vector<std::string>{"convert", round % 2 == 0 ? "bg2.bmp" : "bg.f", "bg.bmp"},
        work_.Path());
    if (round == 0) {
      ASSERT_EQ(RunFoot({"convert", "bg.bmp", "bg.f"}, work_.Path()).status, 0);
    }
    for (int i = 0; i < 16; ++i) {
      const std::string n = std::to_string(i);
      readers.push_back(std::make_unique<FootProcess>(
          i % 2 == 0 ? std::vector<std::string>{"info", "bg.bmp"}
                     : std::vector<std::string>{"compose", "face.bmp", "mask.bmp", "-o",
                                                "out" + n + ".f", "--background", "bg.bmp",
                                                "--preview", "preview" + n + ".bmp"},
          work_.Path()));
    }
    for (auto& reader : readers) {
      const RunResult run = reader->Wait();
      EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(writer->Wait().status, 0);
  }
}

// A write onto a folder's name: the library's stream raises when it cannot put the new
// file in place, and so writes its log entry.
const std::vector<std::string> LoggedFailure = {"convert", "one.f", "folder.f"};
const std::string LoggedFailureMessage = "foot: Cannot write \"folder.f\": Is a directory.\n";

void WriteOnePixelFootFile(const std::string& file) {
  fs::create_directories(fs::path(file).parent_path() / "folder.f");
  // Width 1, height 1, pixel count 1, byte size 4, line size 4, slot 0; then the pixel.
  WriteFile(file,
            {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
}

TEST_F(Faults, ALogPathThatIsAFifoDoesNotBlock) {
  fs::create_directories(work_.Path() / ".state/footprep");
  ASSERT_EQ(::mkfifo(work_.File(".state/footprep/foot.log").c_str(), 0600), 0);
  WriteOnePixelFootFile(work_.File("one.f"));
  RunOptions options;
  options.timeout_seconds = 20;
  options.env = {"FOOT_LOG=1"};
  const RunResult run = RunFoot(LoggedFailure, work_.Path(), options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  // Shown once: the log's entry is not sent to standard error as well.
  EXPECT_EQ(run.err, LoggedFailureMessage);
}

TEST_F(Faults, WithoutAHomeNothingIsWrittenAtTheRoot) {
  const bool root_log_before = fs::exists("/.local/state/footprep");
  WriteOnePixelFootFile(work_.File("one.f"));
  RunOptions options;
  options.unset = {"HOME", "XDG_STATE_HOME"};
  options.env = {"FOOT_LOG=1"};
  const RunResult run = RunFoot(LoggedFailure, work_.Path(), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, LoggedFailureMessage);
  if (!root_log_before) {
    EXPECT_FALSE(fs::exists("/.local/state/footprep"));
  }
}

// A full disk fails every later face too: the batch stops at the first, with one message.
TEST_F(BatchFaults, AFullDiskStopsTheBatchAtTheFirstFace) {
  const std::vector<std::string> names = MakeSprites(6, 8);
  const RunResult run =
      RunFoot(BatchArgs(names, "out", "1"), work_.Path(), WithShim({"FOOT_FAULT_NO_SPACE=1"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "foot: stopped at \"faces/" + names[0] + ".bmp\": Cannot write \"out/" +
                         names[0] + ".f\": No space left on device.\n");
  EXPECT_EQ(FilesIn(work_.File("out")), std::vector<std::string>{});
}

}  // namespace
}  // namespace foot::cli
