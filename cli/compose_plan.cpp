#include "compose_plan.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "cli_error.h"
#include "file_status.h"
#include "foot/formats.h"
#include "foot/support/exception.h"

namespace foot::cli {

namespace fs = std::filesystem;

namespace {

// The word of a {word} of lowercase letters that starts at text[at], else empty.
std::string BracedWord(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z')
    ++end;
  if (end == at + 1 || end == text.size() || text[end] != '}') return "";
  return text.substr(at + 1, end - at - 1);
}

// The placeholders, in the order ExpandPattern gives their values.
constexpr std::string_view Placeholders[] = {"stem", "name", "dir", "relpath"};

// The index of word in Placeholders; -1 when it is none.
int PlaceholderIndex(const std::string& word) {
  const auto at = std::find(std::begin(Placeholders), std::end(Placeholders), word);
  return at == std::end(Placeholders) ? -1 : static_cast<int>(at - std::begin(Placeholders));
}

bool IsPlaceholder(const std::string& word) {
  return PlaceholderIndex(word) >= 0;
}

// A face, named or found in a folder operand.
struct Face {
  std::string path;
  std::string relpath;  // its folder below the folder operand it was found in; "." when none
};

bool IsPicture(const std::string& name) {
  try {
    DetectImageFormat(name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The pictures below folder, by their content, in the byte order of their paths. Hidden
// files and folders, links to folders and the folder skip are left out.
std::vector<Face> WalkFolder(const std::string& folder, const std::optional<FileId>& skip,
                             FileStatus& status) {
  std::vector<Face> files;
  std::vector<std::pair<fs::path, std::string>> pending = {{fs::path(folder), "."}};
  while (!pending.empty()) {
    const auto [at, relpath] = pending.back();
    pending.pop_back();
    std::error_code error;
    for (fs::directory_iterator entry(at, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.starts_with('.')) continue;
      std::error_code ignored;
      if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
        if (!skip || status.IdOf(entry->path().string()) != skip) {
          pending.emplace_back(entry->path(), relpath == "." ? name : relpath + "/" + name);
        }
      } else if (entry->is_regular_file(ignored)) {
        files.push_back({entry->path().lexically_normal().string(), relpath});
      }
    }
    if (error) {
      throw CliError("Cannot read the folder \"" + at.string() + "\": " + error.message() + ".");
    }
  }
  std::sort(files.begin(), files.end(),
            [](const Face& a, const Face& b) { return a.path < b.path; });
  std::erase_if(files, [](const Face& face) { return !IsPicture(face.path); });
  return files;
}

// A file as outputs are compared with inputs: its absolute path, normal, with the links
// of its folder resolved, and its identity when it is there.
struct FileKey {
  std::string path;
  std::optional<FileId> id;
};

// Keys of files, each distinct folder resolved once: a batch's files share a few folders,
// and resolving a path costs a system call a component.
class FileKeys {
 public:
  explicit FileKeys(FileStatus& status) : status_(status) {}

  // Identify: whether the file's identity is looked up too.
  FileKey KeyOf(const std::string& name, bool identify = true) {
    // Most names are normal already ("out/a.png"): split as text, without path objects.
    const bool normal = IsNormal(name);
    const std::string normal_name = normal ? name : fs::path(name).lexically_normal().string();
    const std::size_t slash = normal_name.rfind('/');
    const std::string folder = slash == std::string::npos ? ""
                               : slash == 0               ? "/"
                                                          : normal_name.substr(0, slash);
    const std::string file =
        slash == std::string::npos ? normal_name : normal_name.substr(slash + 1);
    auto at = folders_.find(folder);
    if (at == folders_.end()) {
      std::error_code error;
      fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error);
      if (!error) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (!error) path = resolved;
      }
      std::string resolved = path.lexically_normal().string();
      if (!resolved.empty() && resolved.back() != '/') resolved += '/';
      at = folders_.emplace(folder, std::move(resolved)).first;
    }
    return {at->second + file, identify ? status_.IdOf(name) : std::nullopt};
  }

 private:
  // True when Name has no empty, "." or ".." component and does not end in '/'.
  static bool IsNormal(const std::string& name) {
    if (name.empty() || name.back() == '/') return false;
    std::size_t start = name.front() == '/' ? 1 : 0;
    while (start <= name.size()) {
      const std::size_t end = std::min(name.find('/', start), name.size());
      const std::string_view part(name.data() + start, end - start);
      if (part.empty() || part == "." || part == "..") return false;
      start = end + 1;
    }
    return true;
  }

  FileStatus& status_;
  std::map<std::string, std::string> folders_;  // each folder as named, resolved, with '/'
};

// Files by path and by identity, each with a value.
template <typename Value>
class FileTable {
 public:
  // The value of the file key names, by its path or its identity; null when none.
  const Value* Find(const FileKey& key) const {
    if (const auto at = paths_.find(key.path); at != paths_.end()) return &at->second;
    if (key.id) {
      if (const auto at = ids_.find(*key.id); at != ids_.end()) return &at->second;
    }
    return nullptr;
  }
  // Adds the file; one already there keeps its value.
  void Add(const FileKey& key, const Value& value) {
    paths_.emplace(key.path, value);
    if (key.id) ids_.emplace(*key.id, value);
  }

 private:
  std::map<std::string, Value> paths_;
  std::map<FileId, Value> ids_;
};

// Throws UsageError when an output of the jobs (a sprite or a preview) is one of the run's
// inputs (a face, a mask, the background) or an output planned before it.
void CheckOutputs(const std::vector<ComposeJob>& jobs, const ComposeOptions& options,
                  FileStatus& status) {
  FileKeys keys(status);
  // The outputs' keys first: only an output that is there can be an input under another
  // name, so the inputs' identities are looked up only then (a first run costs a look-up
  // per output, not per file).
  std::vector<std::pair<FileKey, FileKey>> output_keys;  // each job's output and preview
  bool any_there = false;
  for (const ComposeJob& job : jobs) {
    output_keys.emplace_back(keys.KeyOf(job.output),
                             job.preview.empty() ? FileKey{} : keys.KeyOf(job.preview));
    any_there = any_there || output_keys.back().first.id || output_keys.back().second.id;
  }
  const FileKey report_key = options.report.empty() ? FileKey{} : keys.KeyOf(options.report);
  any_there = any_there || report_key.id;
  FileTable<std::string> inputs;  // what each input is, as a message names it
  auto add_input = [&](const std::string& name, const std::string& what) {
    if (!name.empty()) inputs.Add(keys.KeyOf(name, any_there), what + " '" + name + "'");
  };
  for (const ComposeJob& job : jobs)
    add_input(job.face, "the face");
  for (const ComposeJob& job : jobs)
    add_input(job.mask, "the mask");
  if (!options.preview.empty()) add_input(options.background, "the background");
  FileTable<std::size_t> outputs;  // the job that writes each output
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const ComposeJob& job = jobs[i];
    const std::tuple<const std::string&, const char*, const FileKey&> files[] = {
        {job.output, "output", output_keys[i].first},
        {job.preview, "preview", output_keys[i].second}};
    for (const auto& [name, what, key] : files) {
      if (name.empty()) continue;
      if (const std::string* input = inputs.Find(key)) {
        throw UsageError(std::string(what) + " '" + name + "' would replace " + *input, "compose");
      }
      if (const std::size_t* writer = outputs.Find(key)) {
        if (*writer == i) {
          throw UsageError(
              "the output and the preview of '" + job.face + "' would both write '" + name + "'",
              "compose");
        }
        throw UsageError("faces '" + jobs[*writer].face + "' and '" + job.face +
                             "' would both write '" + name + "'",
                         "compose");
      }
      outputs.Add(key, i);
    }
  }
  // The report is written too: over no input and no output.
  if (!options.report.empty()) {
    const FileKey& key = report_key;
    if (const std::string* input = inputs.Find(key)) {
      throw UsageError("report '" + options.report + "' would replace " + *input, "compose");
    }
    if (const std::size_t* writer = outputs.Find(key)) {
      throw UsageError(
          "report '" + options.report + "' would replace an output of '" + jobs[*writer].face + "'",
          "compose");
    }
  }
}

// Whether an --exclude glob matches face, by its path or its file name.
bool Excluded(const std::string& face, const std::vector<std::string>& excludes) {
  const std::string name = fs::path(face).filename().string();
  for (const std::string& glob : excludes) {
    if (::fnmatch(glob.c_str(), face.c_str(), 0) == 0 ||
        ::fnmatch(glob.c_str(), name.c_str(), 0) == 0) {
      return true;
    }
  }
  return false;
}

std::string Normal(const std::string& name) {
  return fs::path(name).lexically_normal().string();
}

// The first of the patterns that names a file, else the first pattern's name.
std::string FindMask(const std::string& face, const std::vector<std::string>& patterns,
                     const std::string& relpath, FileStatus& status) {
  std::string first;
  for (const std::string& pattern : patterns) {
    const std::string mask = Normal(ExpandPattern(pattern, face, true, relpath));
    if (first.empty()) first = mask;
    if (status.IsFile(mask)) return mask;
  }
  return first;
}

std::vector<ComposeJob> PlanBatch(const ComposeOptions& options, FileStatus& status) {
  // Folder operands stand for the pictures below them; the output folder is not walked, so
  // that a re-run does not take the sprites of the last run for faces.
  const std::optional<FileId> output_folder =
      status.IsFolder(options.output) ? status.IdOf(options.output) : std::nullopt;
  std::vector<Face> faces;
  std::vector<std::string> folders;
  for (const std::string& operand : options.faces) {
    if (status.IsFolder(operand)) {
      const std::vector<Face> found = WalkFolder(operand, output_folder, status);
      faces.insert(faces.end(), found.begin(), found.end());
      folders.push_back("'" + operand + "'");
    } else {
      faces.push_back({operand, "."});
    }
  }
  if (faces.empty()) {
    std::string names;
    for (const std::string& folder : folders)
      names += (names.empty() ? "" : ", ") + folder;
    throw UsageError("no pictures found in " + names, "compose");
  }
  // A file that a face's mask pattern names is that face's mask, not a face of its own
  // (`foot compose *.png --mask-pattern '{stem}_mask.png'` lists the masks too).
  std::set<std::string> face_names;
  for (const Face& face : faces)
    face_names.insert(Normal(face.path));
  std::set<std::string> masks;
  for (const Face& face : faces) {
    for (const std::string& pattern : options.mask_patterns) {
      const std::string mask = Normal(ExpandPattern(pattern, face.path, true, face.relpath));
      if (mask != Normal(face.path) && face_names.count(mask) != 0) masks.insert(mask);
    }
  }
  std::vector<ComposeJob> jobs;
  for (const Face& face : faces) {
    if (masks.count(Normal(face.path)) != 0 || Excluded(face.path, options.excludes)) continue;
    ComposeJob job;
    job.face = face.path;
    job.mask = FindMask(face.path, options.mask_patterns, face.relpath, status);
    // Without placeholders -o is the root of a mirror of the trees walked; with them it
    // names each face's folder itself.
    const fs::path folder =
        options.output_pattern.empty()
            ? fs::path(options.output) / face.relpath
            : fs::path(ExpandPattern(options.output_pattern, face.path, false, face.relpath));
    job.output = (folder / (fs::path(face.path).stem().string() + options.format))
                     .lexically_normal()
                     .string();
    if (!options.preview.empty()) {
      const bool in_own_folder = options.preview.find('/') == std::string::npos;
      const fs::path base =
          in_own_folder || !options.output_pattern.empty() ? folder : fs::path(options.output);
      job.preview = (base / ExpandPattern(options.preview, face.path, false, face.relpath))
                        .lexically_normal()
                        .string();
    }
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) throw UsageError("every face was left out (--exclude, or masks)", "compose");
  return jobs;
}

}  // namespace

std::size_t FindPlaceholder(const std::string& pattern) {
  for (std::size_t at = pattern.find('{'); at != std::string::npos;
       at = pattern.find('{', at + 1)) {
    if (IsPlaceholder(BracedWord(pattern, at))) return at;
  }
  return std::string::npos;
}

void CheckPlaceholders(const std::string& pattern, const std::string& option) {
  for (std::size_t at = pattern.find('{'); at != std::string::npos;
       at = pattern.find('{', at + 1)) {
    const std::string word = BracedWord(pattern, at);
    if (!word.empty() && !IsPlaceholder(word)) {
      throw UsageError("unknown placeholder '{" + word + "}' in " + option +
                           " ({stem}, {name}, {dir}, {relpath})",
                       "compose");
    }
  }
}

std::string ExpandPattern(const std::string& pattern, const std::string& face, bool in_face_folder,
                          const std::string& relpath) {
  const fs::path path(face);
  const std::string values[] = {path.stem().string(), path.filename().string(),
                                path.has_parent_path() ? path.parent_path().string() : ".",
                                relpath};
  std::string result;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::string word = pattern[at] == '{' ? BracedWord(pattern, at) : "";
    const int index = PlaceholderIndex(word);
    if (index < 0) {
      result += pattern[at++];
    } else {
      result += values[index];
      at += word.size() + 2;
    }
  }
  if (in_face_folder && pattern.find('/') == std::string::npos && path.has_parent_path()) {
    return (path.parent_path() / result).string();
  }
  return result;
}

std::string MaskFor(const std::string& face, const std::vector<std::string>& patterns,
                    const std::string& relpath) {
  FileStatus status;
  return FindMask(face, patterns, relpath, status);
}

std::vector<ComposeJob> PlanCompose(const ComposeOptions& options, FileStatus* kept) {
  FileStatus own;
  FileStatus& status = kept != nullptr ? *kept : own;
  std::vector<ComposeJob> jobs;
  if (options.Batch()) {
    jobs = PlanBatch(options, status);
  } else {
    if (status.IsFolder(options.faces[0])) {
      throw UsageError("face '" + options.faces[0] +
                           "' is a folder; folders are walked only in batch work (--mask-pattern)",
                       "compose");
    }
    jobs = {ComposeJob{options.faces[0], options.mask, options.output, options.preview}};
  }
  CheckOutputs(jobs, options, status);
  return jobs;
}

}  // namespace foot::cli
