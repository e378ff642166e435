#include "compose_command.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "batch_runner.h"
#include "cli_error.h"
#include "foot/tool/output_job.h"
#include "image_io.h"
#include "pixel_edits.h"

namespace foot::cli {

namespace {

// The value Channel gives a mask pixel (blue, green, red, alpha bytes), as AlphaFromChannel
// computes it.
uint8_t ChannelValue(const uint8_t* pixel, Channel channel) {
  uint8_t alpha[4] = {0, 0, 0, 0};
  AlphaFromChannel(alpha, pixel, 1, channel);
  return alpha[3];
}

// True when Channel gives every pixel of the mask the same value (put in Value).
bool ChannelIsConstant(const uint8_t* mask, int32_t count, Channel channel, uint8_t& value) {
  value = count > 0 ? ChannelValue(mask, channel) : 0;
  for (int32_t i = 1; i < count; ++i) {
    if (ChannelValue(mask + 4 * static_cast<std::size_t>(i), channel) != value) return false;
  }
  return true;
}

// True when every one of count pixels has the first one's alpha byte.
bool AlphaIsConstant(const uint8_t* bits, int32_t count) {
  for (int32_t i = 1; i < count; ++i) {
    if (bits[4 * static_cast<std::size_t>(i) + 3] != bits[3]) return false;
  }
  return true;
}

// A warning when the chosen channel is the same everywhere (an invisible or a plain
// opaque sprite), naming the first channel that would give a shape. A mask that holds its
// shape only in its alpha is the common case. Alpha holds the chosen channel's values
// already, so the usual case costs one scan that stops at the first difference; the other
// channels are computed only for a warning.
std::optional<std::string> ConstantChannelWarning(const std::string& mask_name, const uint8_t* mask,
                                                  const uint8_t* alpha, int32_t count,
                                                  Channel channel) {
  if (count < 2 || !AlphaIsConstant(alpha, count)) return std::nullopt;
  const uint8_t value = alpha[3];
  const std::string name = ChannelName(channel);
  const bool colour = channel != Channel::Average && channel != Channel::Luma;
  std::string warning = "mask \"" + mask_name + "\": its " + name + (colour ? " channel" : "") +
                        " is " + std::to_string(value) + " everywhere";
  for (const Channel other : {Channel::Alpha, Channel::Luma, Channel::Red, Channel::Green,
                              Channel::Blue, Channel::Average}) {
    uint8_t ignored = 0;
    if (other != channel && !ChannelIsConstant(mask, count, other, ignored)) {
      return warning + "; did you mean -c " + ChannelName(other) + "?";
    }
  }
  return warning;
}

// The mask's channel becomes the face's alpha. The mask is read whole, of any format; the
// face's record is made its own under the lock and then changed without it. A channel
// that is the same everywhere adds a warning.
void ImportMask(TFoot& image, const std::string& mask, Channel channel, uint64_t max_pixels,
                std::vector<std::string>& warnings) {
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
  if (auto warning =
          ConstantChannelWarning(mask, m.Bits, image.Data->Bits, m.PixelCount, channel)) {
    warnings.push_back(*warning);
  }
}

}  // namespace

namespace {

// The time a file was last changed, or none when it is not there.
std::optional<std::filesystem::file_time_type> ChangeTime(const std::string& name) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(name, error);
  if (error) return std::nullopt;
  return time;
}

// True when every output of the job is newer than every input (face, mask, background).
bool OutputsAreFresh(const ComposeJob& job, const ComposeOptions& options) {
  std::vector<std::string> inputs = {job.face, job.mask};
  if (!job.preview.empty()) inputs.push_back(options.background);
  std::vector<std::string> outputs = {job.output};
  if (!job.preview.empty()) outputs.push_back(job.preview);
  std::optional<std::filesystem::file_time_type> newest_input;
  for (const std::string& input : inputs) {
    const auto time = ChangeTime(input);
    if (!time) return false;  // a missing input is reported by the work itself
    if (!newest_input || *time > *newest_input) newest_input = time;
  }
  for (const std::string& output : outputs) {
    const auto time = ChangeTime(output);
    if (!time || *time <= *newest_input) return false;
  }
  return true;
}

}  // namespace

JobReport ComposeOne(const ComposeJob& job, const ComposeOptions& options,
                     const WriteOptions* write) {
  const WriteOptions& write_options = write != nullptr ? *write : options.write;
  JobReport report;
  if (options.skip_unchanged && OutputsAreFresh(job, options)) {
    report.skipped = true;
    return report;
  }
  const FootPtr image = LoadImage(job.face, options.max_pixels);
  ImportMask(*image, job.mask, options.channel, options.max_pixels, report.warnings);
  if (options.invert || options.bleed || options.premultiply || options.trim) {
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
  // The preview above blends the straight colours of the whole sprite; the edits below are
  // for the output alone.
  if (options.premultiply) PremultiplyAlpha(image->Data->Bits, image->Data->PixelCount);
  if (options.trim) {
    const TrimBox box = OpaqueBox(image->Data->Bits, image->Data->Width, image->Data->Height);
    MoveBoxToStart(image->Data->Bits, image->Data->Width, box);
    {
      std::lock_guard lock(LibraryMutex());
      ShrinkToBox(*image, box);
    }
    report.out = "x=" + std::to_string(box.x) + " y=" + std::to_string(box.y);
  }
  MakeFolderOf(job.output);
  WriteImage(*image, job.output, write_options);
  if (preview) {
    MakeFolderOf(job.preview);
    WriteImage(*preview, job.preview, write_options);
  }
  return report;
}

int RunCompose(const ComposeOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  const std::vector<ComposeJob> jobs = PlanCompose(options);
  if (!options.Batch()) {
    JobReport report;
    try {
      report = ComposeOne(jobs[0], options);
    } catch (...) {
      err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
      return 1;
    }
    for (const std::string& warning : report.warnings)
      err << "foot: " << warning << "\n";
    if (!report.out.empty()) out << report.out << "\n";
    if (report.skipped) err << "foot: 1 of 1 faces skipped (unchanged)\n";
    return 0;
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
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup& group) {
        WriteOptions write = options.write;
        write.commit_group = &group;
        write.commit_tag = i;
        return ComposeOne(jobs[i], options, &write);
      },
      settings, out, err);
  if (result.stopped) return 1;
  const std::string skipped = std::to_string(result.skipped) + " of " +
                              std::to_string(jobs.size()) + " faces skipped" + " (unchanged)";
  if (result.failed != 0) {
    err << "foot: " << result.failed << " of " << jobs.size() << " files failed"
        << (result.skipped != 0 ? ", " + std::to_string(result.skipped) + " skipped (unchanged)"
                                : "")
        << "\n";
    return 1;
  }
  if (result.skipped != 0) err << "foot: " << skipped << "\n";
  return 0;
}

}  // namespace foot::cli
