// Running the built foot program in a folder, and files made for its tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace foot::cli::test {

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the built program with Args in the folder WorkDir, standard input empty and
// standard output and error captured, with its log under WorkDir/.state.
RunResult RunFoot(const std::vector<std::string>& args, const std::string& work_dir);

// The demo's files.
std::string DemoFile(const std::string& name);

// A 24-bit BMP of Width x Height whose pixels come from Seed (different seeds give
// different pictures).
std::vector<uint8_t> PatternBmp(int32_t width, int32_t height, uint8_t seed);

// The files of a folder (names only), sorted, without the programs' log folder.
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace foot::cli::test
