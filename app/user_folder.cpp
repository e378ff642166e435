#include "user_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace footprep {

namespace fs = std::filesystem;

namespace {

std::string Failure(const std::string& what, const fs::path& path, const std::error_code& error) {
  return "cannot " + what + " " + path.string() + ": " + error.message();
}

// Copies background to target unless target exists, even as a broken link. The copy is made
// under another name and linked into place, so that a copy cut short is never taken for the
// user's own background, and one made meanwhile by someone else is not replaced.
std::string CopyBackground(const fs::path& background, const fs::path& target) {
  std::error_code error;
  if (fs::symlink_status(target, error).type() != fs::file_type::not_found) return {};
  fs::path part = target;
  part += ".part";
  if (!fs::copy_file(background, part, fs::copy_options::overwrite_existing, error))
    return Failure("copy " + background.string() + " to", target, error);
  std::string problem;
  if (::link(part.c_str(), target.c_str()) != 0 && errno != EEXIST) {
    // A file system without hard links: a plain rename, still only when nothing is there.
    if (fs::symlink_status(target, error).type() == fs::file_type::not_found) {
      fs::rename(part, target, error);
      if (error) problem = Failure("put the background at", target, error);
    }
  }
  fs::remove(part, error);
  return problem;
}

}  // namespace

fs::path UserFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return fs::path(data) / "footprep";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local/share/footprep";
  return {};
}

fs::path BackgroundFor(const fs::path& program) {
  const fs::path installed =
      program.empty()
          ? fs::path()
          : (program.parent_path() / FOOTPREP_BACKGROUND_FROM_BINDIR).lexically_normal();
  std::error_code error;
  if (!installed.empty() && fs::is_regular_file(installed, error)) return installed;
  const fs::path source = FOOTPREP_SOURCE_BACKGROUND;
  if (fs::is_regular_file(source, error)) return source;
  return installed.empty() ? source : installed;
}

fs::path InstalledBackground() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return BackgroundFor(error ? fs::path() : program);
}

std::string PrepareUserFolder(const fs::path& folder, const fs::path& background) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Failure("make", folder, error);
  // Each part on its own, so that one that fails does not keep the other from being made.
  std::string problems;
  const auto note = [&problems](const std::string& problem) {
    if (!problem.empty()) problems += (problems.empty() ? "" : "; ") + problem;
  };
  fs::create_directories(folder / "Output", error);
  if (error) note(Failure("make", folder / "Output", error));
  fs::create_directories(folder / "Skin", error);
  if (error) {
    note(Failure("make", folder / "Skin", error));
  } else {
    note(CopyBackground(background, folder / "Skin" / "bk.bmp"));
  }
  return problems;
}

std::string EnterUserFolder(const fs::path& background) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  const std::string staying = "; working in " + (error ? std::string(".") : here.string());
  const fs::path folder = UserFolder();
  if (folder.empty()) return "no home folder (neither XDG_DATA_HOME nor HOME is set)" + staying;
  const std::string problem = PrepareUserFolder(folder, background);
  fs::current_path(folder, error);
  if (error) return (problem.empty() ? Failure("enter", folder, error) : problem) + staying;
  return problem;
}

}  // namespace footprep
