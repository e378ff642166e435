#include "cli_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "bitmap_builder.h"
#include "test_support.h"

extern char** environ;

namespace foot::cli::test {

RunResult RunFoot(const std::vector<std::string>& args, const std::string& work_dir) {
  const std::string out_file = work_dir + "/.stdout";
  const std::string err_file = work_dir + "/.stderr";
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) env_strings.emplace_back(*e);
  }
  env_strings.push_back("XDG_STATE_HOME=" + work_dir + "/.state");
  std::vector<char*> env;
  for (std::string& s : env_strings)
    env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_strings = {FOOT_CLI_PROGRAM};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings)
    argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, FOOT_CLI_PROGRAM, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " FOOT_CLI_PROGRAM);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  const std::vector<uint8_t> out = foot::test::ReadFile(out_file);
  const std::vector<uint8_t> err = foot::test::ReadFile(err_file);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

std::string DemoFile(const std::string& name) {
  return std::string(FOOT_DEMO_DIR) + "/" + name;
}

std::vector<uint8_t> PatternBmp(int32_t width, int32_t height, uint8_t seed) {
  foot::test::BmpSpec layout;
  layout.width = width;
  layout.height = height;
  layout.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < layout.pixels.size(); ++i) {
    layout.pixels[i] = static_cast<uint8_t>(i * 7 + seed * 31 + (i / 3) * (i / 3));
  }
  return foot::test::BuildBmp(layout);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != ".state") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace foot::cli::test
