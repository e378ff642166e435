#include "compose_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "batch_runner.h"
#include "cli_error.h"
#include "compose_report.h"
#include "foot/support/replace_file_stream.h"
#include "foot/support/text_routines.h"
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

// What a mask whose size is the face's with width and height swapped is told: where
// either file's EXIF orientation turns it a quarter (5 to 8), that is the likely cause
// (a mask drawn on the picture as stored, or as viewers show it).
std::string SwappedSidesHint(int32_t face_orientation, int32_t mask_orientation, bool auto_orient) {
  std::string hint = "; its width and height are swapped";
  if (face_orientation < 5 && mask_orientation < 5) return hint;
  hint += ": is one of them turned by its EXIF orientation (face " +
          std::to_string(face_orientation) + ", mask " + std::to_string(mask_orientation) + ")? ";
  return hint + (auto_orient ? "--no-auto-orient reads both as stored"
                             : "without --no-auto-orient both are read as viewers show them");
}

// The mask's channel becomes the face's alpha. The mask is read whole, of any format; the
// face's record is made its own under the lock and then changed without it. A channel
// that is the same everywhere adds a warning. Face_orientation is the face's EXIF
// orientation, for the message of a mask whose sides are the face's swapped.
void ImportMask(TFoot& image, int32_t face_orientation, const std::string& mask,
                const ComposeOptions& compose, std::vector<std::string>& warnings,
                FileIdentity& identity) {
  // A mask is data, not colour: its channels are taken as stored.
  ReadOptions options = compose.read;
  options.keep_profile = true;
  options.identify = true;
  DecodedImage decoded;
  const FootPtr mask_image = LoadImage(mask, options, &decoded);
  identity = decoded.source;
  const TFootData& face = *image.Data;
  const TFootData& m = *mask_image->Data;
  if (m.Width != face.Width || m.Height != face.Height) {
    const bool swapped = m.Width == face.Height && m.Height == face.Width;
    throw CliError(
        "Mask \"" + mask + "\" is " + std::to_string(m.Width) + " x " + std::to_string(m.Height) +
        ", not the size of the face (" + std::to_string(face.Width) + " x " +
        std::to_string(face.Height) + ")" +
        (swapped ? SwappedSidesHint(face_orientation, decoded.orientation, compose.read.auto_orient)
                 : std::string()) +
        ".");
  }
  MakePrivate(image);
  const Channel channel = ChosenChannel(m.Bits, m.PixelCount, compose.channel);
  AlphaFromChannel(image.Data->Bits, m.Bits, image.Data->PixelCount, channel, compose.face_alpha);
  // Multiplied by the face's alpha, a constant channel still gives a shape.
  if (compose.face_alpha != FaceAlpha::Replace) return;
  if (auto warning =
          ConstantChannelWarning(mask, m.Bits, image.Data->Bits, m.PixelCount, channel)) {
    warnings.push_back(*warning);
  }
}

}  // namespace

namespace {

std::string TrimText(const TrimRecord& trim) {
  return "x=" + std::to_string(trim.x) + " y=" + std::to_string(trim.y);
}

// The inputs of a job as its work reads them, without their identities.
std::vector<InputStamp> InputsOf(const ComposeJob& job, const ComposeOptions& options) {
  std::vector<InputStamp> inputs = {{"face", job.face, {}}, {"mask", job.mask, {}}};
  if (!job.preview.empty()) inputs.push_back({"background", options.background, {}});
  return inputs;
}

std::vector<std::string> OutputsOf(const ComposeJob& job) {
  std::vector<std::string> outputs = {job.output};
  if (!job.preview.empty()) outputs.push_back(job.preview);
  return outputs;
}

bool HasExtension(const std::vector<std::string>& names, const char* extension) {
  for (const std::string& name : names) {
    if (LowerText(std::filesystem::path(name).extension().string()) == extension) return true;
  }
  return false;
}

// True when the record says the job's outputs are what doing it now would write.
bool UpToDate(const BuildEntry& recorded, const ComposeJob& job, const ComposeOptions& options,
              const FileStatus* status) {
  if (recorded.recipe != ComposeRecipe(options, OutputsOf(job))) return false;
  const std::vector<InputStamp> inputs = InputsOf(job, options);
  if (recorded.inputs.size() != inputs.size()) return false;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (recorded.inputs[i].role != inputs[i].role || recorded.inputs[i].path != inputs[i].path)
      return false;
  }
  const std::vector<std::string> outputs = OutputsOf(job);
  if (recorded.outputs.size() != outputs.size()) return false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (recorded.outputs[i].path != outputs[i]) return false;
  }
  return OutputsUnchanged(recorded.outputs, status) && InputsUnchanged(recorded.inputs, status);
}

}  // namespace

std::string ComposeRecipe(const ComposeOptions& options, const std::vector<std::string>& outputs) {
  std::string recipe =
      std::string("foot ") + FOOT_VERSION + "; channel " + ChannelName(options.channel) +
      (options.face_alpha != FaceAlpha::Replace
           ? std::string("; face alpha ") + FaceAlphaName(options.face_alpha)
           : std::string()) +
      (options.invert ? "; invert" : "") + (options.bleed ? "; bleed" : "") +
      (options.premultiply ? "; premultiply" : "") + (options.trim ? "; trim" : "") +
      (options.read.auto_orient ? "" : "; no auto-orient") +
      (options.read.keep_profile ? "; keep profile" : "");
  // The encoders' settings shape only the files of their format.
  if (HasExtension(outputs, ".png")) {
    recipe += "; png level " + std::to_string(options.write.png_level);
  }
  if (HasExtension(outputs, ".webp")) {
    recipe += options.write.webp_lossless
                  ? std::string("; webp lossless")
                  : "; webp quality " + std::to_string(options.write.webp_quality);
  }
  return recipe;
}

std::string RecordFolderOf(const std::string& output) {
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  return folder.empty() ? "." : folder.string();
}

std::string RecordKeyOf(const std::string& output) {
  return std::filesystem::path(output).filename().string();
}

ComposeResult ComposeOne(const ComposeJob& job, const ComposeOptions& options,
                         const BuildEntry* recorded, const WriteOptions* write,
                         const FileStatus* status) {
  const WriteOptions& write_options = write != nullptr ? *write : options.write;
  ComposeResult result;
  JobReport& report = result.report;
  BuildEntry& entry = result.entry;
  if (options.skip_unchanged && recorded != nullptr && UpToDate(*recorded, job, options, status)) {
    entry = *recorded;
    report.skipped = true;
    if (entry.trim) report.out = TrimText(*entry.trim);
    return result;
  }
  entry.recipe = ComposeRecipe(options, OutputsOf(job));
  entry.inputs = InputsOf(job, options);
  ReadOptions read = options.read;
  read.identify = true;
  DecodedImage face;
  const FootPtr image = LoadImage(job.face, read, &face);
  entry.inputs[0].identity = face.source;
  report.warnings.insert(report.warnings.end(), face.warnings.begin(), face.warnings.end());
  ImportMask(*image, face.orientation, job.mask, options, report.warnings,
             entry.inputs[1].identity);
  if (options.invert || options.bleed || options.premultiply || options.trim) {
    MakePrivate(*image);
    if (options.invert) InvertAlpha(image->Data->Bits, image->Data->PixelCount);
    if (options.bleed) BleedColours(image->Data->Bits, image->Data->Width, image->Data->Height);
  }
  FootPtr preview;
  std::vector<uint8_t> background_profile;
  if (!job.preview.empty()) {
    DecodedImage background;
    preview = LoadImage(options.background, read, &background);
    entry.inputs[2].identity = background.source;
    report.warnings.insert(report.warnings.end(), background.warnings.begin(),
                           background.warnings.end());
    background_profile = std::move(background.icc_profile);
    std::lock_guard lock(LibraryMutex());
    tool::DrawOnPreview(*image, preview.get());
  }
  // The preview above blends the straight colours of the whole sprite; the edits below are
  // for the output alone.
  if (options.premultiply) PremultiplyAlpha(image->Data->Bits, image->Data->PixelCount);
  if (options.trim) {
    const int32_t full_width = image->Data->Width;
    const int32_t full_height = image->Data->Height;
    const TrimBox box = OpaqueBox(image->Data->Bits, full_width, full_height);
    MoveBoxToStart(image->Data->Bits, full_width, box);
    {
      std::lock_guard lock(LibraryMutex());
      ShrinkToBox(*image, box);
    }
    entry.trim = TrimRecord{box.x, box.y, box.width, box.height, full_width, full_height};
    report.out = TrimText(*entry.trim);
  }
  entry.width = image->Data->Width;
  entry.height = image->Data->Height;
  // Colours kept as stored keep the profile that tells what they are: the face's in the
  // foot, the background's (most of its pixels) in the preview.
  WriteOptions output_options = write_options;
  if (options.read.keep_profile) output_options.icc_profile = std::move(face.icc_profile);
  MakeFolderOf(job.output);
  WriteImage(*image, job.output, output_options);
  if (preview) {
    WriteOptions preview_options = write_options;
    if (options.read.keep_profile) preview_options.icc_profile = std::move(background_profile);
    MakeFolderOf(job.preview);
    WriteImage(*preview, job.preview, preview_options);
  }
  // The outputs are stamped once they are in place (a batch commits them later).
  for (const std::string& output : OutputsOf(job))
    entry.outputs.push_back(OutputStamp{output, 0, 0, 0});
  return result;
}

namespace {

// The records of the folders a run writes into, read before its work; what the run changed
// is merged into each record as it is when written, under a lock on its folder, so that
// runs into one folder side by side (make -j) keep each other's entries.
class RecordBook {
 public:
  RecordBook(const std::vector<ComposeJob>& jobs, bool read) {
    for (const ComposeJob& job : jobs) {
      const std::string folder = RecordFolderOf(job.output);
      if (folders_.count(folder) == 0 && read) folders_[folder].before = ReadBuildRecord(folder);
    }
  }

  const BuildEntry* Find(const ComposeJob& job) const {
    const auto folder = folders_.find(RecordFolderOf(job.output));
    if (folder == folders_.end()) return nullptr;
    const auto found = folder->second.before.find(RecordKeyOf(job.output));
    return found == folder->second.before.end() ? nullptr : &found->second;
  }

  // A job done: its outputs stamped as they are now in place. A job whose output is not
  // there loses its entry, so the next run does it again.
  void Done(const ComposeJob& job, BuildEntry entry) {
    for (OutputStamp& output : entry.outputs) {
      const std::optional<OutputStamp> stamp = StampOutput(output.path);
      if (!stamp) {
        Failed(job);
        return;
      }
      output = *stamp;
    }
    folders_[RecordFolderOf(job.output)].changes[RecordKeyOf(job.output)] = std::move(entry);
  }
  // A job that failed loses its entry: one of its outputs may have been put in place.
  void Failed(const ComposeJob& job) {
    Folder& folder = folders_[RecordFolderOf(job.output)];
    const std::string key = RecordKeyOf(job.output);
    if (folder.before.count(key) != 0) folder.changes[key] = std::nullopt;
  }

  // Writes the records that change. A record that cannot be written is reported and fails
  // the run (its outputs are in place; the next run makes its faces again); false then.
  bool Write(std::ostream& err) const {
    bool kept_all = true;
    for (const auto& [folder, kept] : folders_) {
      if (kept.changes.empty()) continue;
      try {
        const FolderLock lock(folder);
        if (!lock.Held()) continue;  // no folder: nothing of the run is in it
        BuildRecord record = ReadBuildRecord(folder);
        const BuildRecord before = record;
        for (const auto& [key, entry] : kept.changes) {
          if (entry) {
            record[key] = *entry;
          } else {
            record.erase(key);
          }
        }
        if (record != before) WriteBuildRecord(folder, record);
      } catch (...) {
        err << "foot: " << DescribeFailure(std::current_exception())
            << " (the build record; the outputs are in place)\n";
        kept_all = false;
      }
    }
    return kept_all;
  }

 private:
  // An exclusive lock on a folder for as long as the object lives.
  class FolderLock {
   public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
      if (fd_ >= 0) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
      }
    }
    ~FolderLock() {
      if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

   private:
    int fd_;
  };

  struct Folder {
    BuildRecord before;
    std::map<std::string, std::optional<BuildEntry>> changes;  // entries set or removed
  };
  std::map<std::string, Folder> folders_;
};

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace

int RunCompose(const ComposeOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  FileStatus status;  // the planning's look-ups, for the skip check
  const std::vector<ComposeJob> jobs = PlanCompose(options, &status);
  // One face keeps a record only when asked to skip; batch work always does, so that a
  // later --skip-unchanged run knows what this one wrote.
  const bool keep_record = options.skip_unchanged || options.Batch();
  RecordBook records(jobs, keep_record);
  std::vector<ComposeResult> results(jobs.size());
  std::vector<JobOutcome> outcomes(jobs.size());
  bool stopped = false;
  if (!options.Batch()) {
    JobOutcome& outcome = outcomes[0];
    try {
      results[0] = ComposeOne(jobs[0], options, records.Find(jobs[0]), nullptr, &status);
      outcome.report = results[0].report;
      outcome.state = outcome.report.skipped ? JobState::Skipped : JobState::Done;
    } catch (...) {
      outcome.state = JobState::Failed;
      outcome.errors.push_back(DescribeFailure(std::current_exception()));
      err << "foot: " << outcome.errors.back() << "\n";
    }
    for (const std::string& warning : outcome.report.warnings)
      err << "foot: " << warning << "\n";
    if (!outcome.report.out.empty()) out << outcome.report.out << "\n";
    if (outcome.report.skipped) err << "foot: 1 of 1 faces skipped (unchanged)\n";
  } else {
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
    // A stop by signal ends a batch cleanly: no face is begun after it, the faces under
    // way are finished and put in place, the record and the report are written, and then
    // the process ends as the signal asks. A second signal ends it at once.
    DeferStops(true);
    BatchResult result = RunBatch(
        names,
        [&](std::size_t i, TACommitGroup& group) {
          WriteOptions write = options.write;
          write.commit_group = &group;
          write.commit_tag = i;
          results[i] = ComposeOne(jobs[i], options, records.Find(jobs[i]), &write, &status);
          return results[i].report;
        },
        settings, out, err);
    outcomes = std::move(result.outcomes);
    stopped = result.stopped || StopRequested() != 0;
  }
  std::size_t failed = 0;
  std::size_t skipped = 0;
  std::size_t not_begun = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    switch (outcomes[i].state) {
      case JobState::Done:
        records.Done(jobs[i], results[i].entry);
        break;
      case JobState::Failed:
        records.Failed(jobs[i]);
        break;
      case JobState::Skipped:  // its entry holds as it is
      case JobState::NotRun:
        break;
    }
    if (outcomes[i].state == JobState::NotRun) ++not_begun;
    if (outcomes[i].state == JobState::Failed) ++failed;
    if (outcomes[i].state == JobState::Skipped) ++skipped;
  }
  const bool recorded = !keep_record || records.Write(err);
  if (!options.report.empty()) {
    try {
      WriteComposeReport(options.report, jobs, options, results, outcomes, stopped);
    } catch (...) {
      err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
      return 1;
    }
  }
  if (!options.Batch()) return failed != 0 || !recorded ? 1 : 0;
  if (const int signal_number = StopRequested()) {
    err << "foot: stopped by " << SignalName(signal_number) << ": " << (jobs.size() - not_begun)
        << " of " << jobs.size() << " faces done or failed, " << not_begun << " not begun\n";
    out << std::flush;
    err << std::flush;
  }
  // Ends deferring: the stop noted, if any, ends the process here; from here on a signal
  // stops at once.
  FinishDeferredStop();
  if (stopped) return 1;
  if (failed != 0) {
    err << "foot: " << failed << " of " << jobs.size() << " faces failed"
        << (skipped != 0 ? ", " + std::to_string(skipped) + " skipped (unchanged)" : "") << "\n";
    return 1;
  }
  if (skipped != 0) {
    err << "foot: " << skipped << " of " << jobs.size() << " faces skipped (unchanged)\n";
  }
  return recorded ? 0 : 1;
}

}  // namespace foot::cli
