#include "compose_plan.h"

#include <fnmatch.h>

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace foot::cli {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string ExpandPattern(const std::string& pattern, const std::string& face,
                          bool in_face_folder) {
  const std::filesystem::path path(face);
  const std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
  std::string result = pattern;
  if (in_face_folder && pattern.find('/') == std::string::npos && path.has_parent_path()) {
    result = "{dir}/" + result;
  }
  ReplaceAll(result, "{stem}", path.stem().string());
  ReplaceAll(result, "{name}", path.filename().string());
  ReplaceAll(result, "{dir}", dir);
  return result;
}

std::string MaskFor(const std::string& face, const std::vector<std::string>& patterns) {
  std::string first;
  for (const std::string& pattern : patterns) {
    const std::string mask = ExpandPattern(pattern, face, true);
    if (first.empty()) first = mask;
    std::error_code error;
    if (std::filesystem::is_regular_file(mask, error)) return mask;
  }
  return first;
}

std::vector<ComposeJob> PlanCompose(const ComposeOptions& options) {
  if (!options.Batch()) {
    return {ComposeJob{options.faces[0], options.mask, options.output, options.preview}};
  }
  auto normal = [](const std::string& name) {
    return std::filesystem::path(name).lexically_normal().string();
  };
  // A file that a face's mask pattern names is that face's mask, not a face of its own
  // (`foot compose *.png --mask-pattern '{stem}_mask.png'` lists the masks too).
  std::set<std::string> faces;
  for (const std::string& face : options.faces)
    faces.insert(normal(face));
  std::set<std::string> masks;
  for (const std::string& face : options.faces) {
    for (const std::string& pattern : options.mask_patterns) {
      const std::string mask = normal(ExpandPattern(pattern, face, true));
      if (mask != normal(face) && faces.count(mask) != 0) masks.insert(mask);
    }
  }
  auto excluded = [&](const std::string& face) {
    const std::string name = std::filesystem::path(face).filename().string();
    for (const std::string& glob : options.excludes) {
      if (::fnmatch(glob.c_str(), face.c_str(), 0) == 0 ||
          ::fnmatch(glob.c_str(), name.c_str(), 0) == 0) {
        return true;
      }
    }
    return false;
  };
  std::vector<ComposeJob> jobs;
  std::map<std::string, std::string> writers;  // each output's face
  auto claim = [&](const std::string& name, const std::string& face) {
    const auto [at, fresh] = writers.emplace(normal(name), face);
    if (!fresh) {
      throw UsageError(
          "faces '" + at->second + "' and '" + face + "' would both write '" + name + "'",
          "compose");
    }
  };
  const std::filesystem::path folder(options.output);
  for (const std::string& face : options.faces) {
    if (masks.count(normal(face)) != 0 || excluded(face)) continue;
    ComposeJob job;
    job.face = face;
    job.mask = MaskFor(face, options.mask_patterns);
    job.output = (folder / (std::filesystem::path(face).stem().string() + options.format)).string();
    claim(job.output, face);
    if (!options.preview.empty()) {
      job.preview = (folder / ExpandPattern(options.preview, face, false)).string();
      claim(job.preview, face);
    }
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) throw UsageError("every face was left out (--exclude, or masks)", "compose");
  return jobs;
}

}  // namespace foot::cli
