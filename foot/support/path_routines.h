// File name routines. Names keep the backslash as their separator; this host also takes
// a name that begins with '/' as complete.
//
// Thread safety: any thread may call the routines. CurrentDirectory and CompletePath read
// the process's current directory, which a change on another thread affects.
#pragma once

#include <string>

namespace foot {

// path with a trailing backslash, unless it is empty or already ends in one.
std::string AddBackslash(const std::string& path);
// The process's current directory, whatever its length; empty when the system fails.
std::string CurrentDirectory();
// An absolute name: one leading backslash is dropped, and a name without any colon that
// does not begin with '/' is put behind the current directory and a backslash. Nothing
// else is normalised.
std::string CompletePath(const std::string& path);
// The text from the last dot to the end, dot included; empty without a dot.
std::string ExtractExt(const std::string& path);

}  // namespace foot
