/*
 * Builds absolute backslash-separated names from the process's current directory and splits off
 * extensions. FindChar and FindLastChar give one-based positions, with 0 meaning not found, which
 * is why both routines test against 0.
 */
#include "foot/support/path_routines.h"

#include <vector>

#include "foot/platform/win32/file_handle.h"
#include "foot/support/text_routines.h"

namespace foot {

std::string AddBackslash(const std::string& path) {
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

std::string CurrentDirectory() {
  std::vector<char> buffer(260);
  for (;;) {
    const uint32_t reported =
        platform::GetCurrentDirectoryA(static_cast<uint32_t>(buffer.size()), buffer.data());
    if (reported == 0) return {};
    // Below the buffer's size the call filled it; otherwise it asks for a larger one.
    if (reported < buffer.size()) return std::string(buffer.data(), reported);
    // The call asked for more room, so the loop tries again with a buffer of the reported size; it
    // ends once a result fits or the call fails.
    buffer.resize(reported);
  }
}

std::string CompletePath(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name.front() == '\\') name.erase(0, 1);
  // A colon anywhere, as in "C:\data", marks the name as complete.
  if (FindChar(name, ':', ExactCase) != 0 || (!name.empty() && name.front() == '/')) return name;
  return AddBackslash(CurrentDirectory()) + name;
}

std::string ExtractExt(const std::string& path) {
  const int32_t dot = FindLastChar(path, '.', ExactCase);
  if (dot == 0) return {};
  // dot is one-based, so dot - 1 is the dot's index: "a.txt" gives dot 2, index 1, and ".txt".
  return path.substr(static_cast<std::size_t>(dot - 1));
}

}  // namespace foot
