#include "compose_command.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "batch_runner.h"
#include "cli_error.h"
#include "foot/tool/output_job.h"
#include "image_io.h"
#include "pixel_edits.h"

namespace foot::cli {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The mask's channel becomes the face's alpha. The mask is read whole, of any format; the
// face's record is made its own under the lock and then changed without it.
void ImportMask(TFoot& image, const std::string& mask, Channel channel, uint64_t max_pixels) {
  const FootPtr mask_image = LoadImage(mask, max_pixels);
  const TFootData& face = *image.Data;
  const TFootData& m = *mask_image->Data;
  if (m.Width != face.Width || m.Height != face.Height) {
    throw CliError("Mask \"" + mask + "\" is " + std::to_string(m.Width) + " x " +
                   std::to_string(m.Height) + ", not the size of the face (" +
                   std::to_string(face.Width) + " x " + std::to_string(face.Height) + ").");
  }
  MakePrivate(image);
  AlphaFromChannel(image.Data->Bits, m.Bits, image.Data->PixelCount, channel);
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

std::vector<ComposeJob> PlanCompose(const ComposeOptions& options) {
  if (!options.Batch()) {
    return {ComposeJob{options.faces[0], options.mask, options.output, options.preview}};
  }
  std::vector<ComposeJob> jobs;
  std::set<std::string> outputs;
  auto claim = [&](const std::string& name) {
    if (!outputs.insert(std::filesystem::path(name).lexically_normal().string()).second) {
      throw UsageError("two faces would write '" + name + "'", "compose");
    }
  };
  const std::filesystem::path folder(options.output);
  for (const std::string& face : options.faces) {
    ComposeJob job;
    job.face = face;
    job.mask = ExpandPattern(options.mask_pattern, face, true);
    job.output = (folder / (std::filesystem::path(face).stem().string() + options.format)).string();
    claim(job.output);
    if (!options.preview.empty()) {
      job.preview = (folder / ExpandPattern(options.preview, face, false)).string();
      claim(job.preview);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

void ComposeOne(const ComposeJob& job, const ComposeOptions& options) {
  const FootPtr image = LoadImage(job.face, options.max_pixels);
  ImportMask(*image, job.mask, options.channel, options.max_pixels);
  if (options.invert || options.bleed) {
    MakePrivate(*image);
    if (options.invert) InvertAlpha(image->Data->Bits, image->Data->PixelCount);
    if (options.bleed) BleedColours(image->Data->Bits, image->Data->Width, image->Data->Height);
  }
  FootPtr preview;
  if (!job.preview.empty()) {
    preview = LoadImage(options.background, options.max_pixels);
    std::lock_guard lock(LibraryMutex());
    tool::DrawOnPreview(*image, preview.get());
  }
  WriteImage(*image, job.output, options.write);
  if (preview) WriteImage(*preview, job.preview, options.write);
}

int RunCompose(const ComposeOptions& options, std::ostream& err, bool terminal) {
  const std::vector<ComposeJob> jobs = PlanCompose(options);
  if (!options.Batch()) {
    try {
      ComposeOne(jobs[0], options);
      return 0;
    } catch (...) {
      err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(options.output, error);
  if (error) {
    err << "foot: Cannot make the folder \"" << options.output << "\": " << error.message()
        << ".\n";
    return 1;
  }
  std::vector<std::string> names;
  for (const ComposeJob& job : jobs)
    names.push_back(job.face);
  BatchSettings settings;
  settings.jobs = options.jobs != 0 ? options.jobs : CoreCount();
  settings.progress = terminal;
  const std::size_t failed = RunBatch(
      names, [&](std::size_t i) { ComposeOne(jobs[i], options); }, settings, err);
  if (failed == 0) return 0;
  err << "foot: " << failed << " of " << jobs.size() << " files failed\n";
  return 1;
}

}  // namespace foot::cli
