// footprep's per-user work folder, for starts from the desktop's menu: the window works in
// its current folder, which must hold Skin/bk.bmp and Output/.
#pragma once

#include <filesystem>
#include <string>

namespace footprep {

// $XDG_DATA_HOME/footprep, else $HOME/.local/share/footprep; empty when neither names an
// absolute folder.
std::filesystem::path UserFolder();

// The background a new work folder gets: the installed one, found from the program's own
// place (program's folder/../share/footprep/Skin/bk.bmp under the usual layout), else the
// source tree's, for a program run from its build folder. The first of them that exists;
// the installed one's place when neither does.
std::filesystem::path BackgroundFor(const std::filesystem::path& program);
// BackgroundFor the running program (/proc/self/exe).
std::filesystem::path InstalledBackground();

// Makes folder, its Output/ and, unless something is there already, its Skin/bk.bmp as a
// copy of background. Returns what could not be done, or empty when all is ready.
std::string PrepareUserFolder(const std::filesystem::path& folder,
                              const std::filesystem::path& background);

// Prepares UserFolder and makes it the current folder. Returns what went wrong, or empty:
// with no home or a folder that cannot be made, the current folder stays; when only its
// Output/ or Skin/bk.bmp could not be made, the folder is entered all the same.
std::string EnterUserFolder(const std::filesystem::path& background);

}  // namespace footprep
