// The most memory foot holds for a large ".f" file, as a share of its picture: the pixels
// are read straight into the image (no second copy of the file's bytes), and foot info
// reads the header alone and checks the file's length against it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

// Runs the program with its arguments and prints the peak resident size (ru_maxrss, KiB)
// that wait4 gives for it, then exits with its status. A small program of its own starts
// foot: a child forked from the suite would count the suite's own peak as its own.
constexpr const char* PeakOf =
    "import os, sys\n"
    "pid = os.posix_spawn(sys.argv[1], sys.argv[1:], os.environ)\n"
    "_, status, usage = os.wait4(pid, 0)\n"
    "print(usage.ru_maxrss)\n"
    "sys.exit(os.waitstatus_to_exitcode(status))\n";

// A ".f" file of Width x Height pixels, all 0, Missing bytes short; sparse: no disk taken.
void WriteSparseFootFile(const std::string& name, int32_t width, int32_t height, uint64_t missing) {
  const int32_t bytes = width * height * 4;
  const std::vector<uint8_t> header =
      foot::test::BuildFootFile(width, height, width * height, bytes, width * 4, 0, {});
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size() + bytes - missing)), 0);
  ::close(fd);
}

TEST(PeakMemory, LargeFootFilesAreReadOnceOrNotAtAll) {
  if (test::SanitizerReservesAddressSpace()) {
    GTEST_SKIP() << "a sanitizer's runtime takes memory of its own beside the program's";
  }
  constexpr int32_t Width = 6400;
  constexpr int32_t Height = 8000;  // 204.8 MB of pixels
  constexpr double Picture = double{Width} * Height * 4;
  foot::test::TempDir dir;
  WriteSparseFootFile(dir.File("big.f"), Width, Height, 0);
  WriteSparseFootFile(dir.File("short.f"), Width, Height, 1);
  const struct {
    std::vector<std::string> args;
    double most;  // of the picture's size
    int status;
    std::string err;
  } cases[] = {
      {{"info", "big.f"}, 0.1, 0, ""},
      {{"info", "short.f"},
       0.1,
       1,
       "foot: Cannot read \"short.f\": foot: file shorter than its header declares.\n"},
      {{"convert", "big.f", "big.tga"}, 1.1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    test::RunOptions options;
    options.program = "/usr/bin/python3";
    std::vector<std::string> args = {"-c", PeakOf, FOOT_CLI_PROGRAM};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::RunResult run = test::RunFoot(args, dir.Path().string(), options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const double peak =
        std::stod(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1)) * 1024;
    EXPECT_LE(peak, c.most * Picture) << "peak " << peak / Picture << " of the picture";
  }
}

}  // namespace
}  // namespace foot::cli
