/*
 * Builds a JSON report of a compose run in memory and writes it out in one piece.
 * WriteComposeReport walks jobs, results and outcomes together by index, so results and outcomes
 * must be at least as long as jobs. FaceJson builds each face's object, and the outcome's state
 * picks which of four counters goes up. The document is dumped with two-space indentation and
 * handed to a replace-file stream, whose Commit is called only after the whole text has been
 * written to it.
 */
#include "compose_report.h"

#include <nlohmann/json.hpp>

#include "compose_command.h"
#include "foot/support/replace_file_stream.h"

namespace foot::cli {

namespace {

using json = nlohmann::ordered_json;  // the fields in the order a reader expects

// NotRun breaks out of the switch and reaches the final return, which also serves any value
// outside the three named cases.
const char* StateName(JobState state) {
  switch (state) {
    case JobState::Done:
      return "built";
    case JobState::Skipped:
      return "skipped";
    case JobState::Failed:
      return "failed";
    case JobState::NotRun:
      break;
  }
  return "not run";
}

// Fields go in the order they are set, because ordered_json keeps insertion order. The outputs
// list starts with the sprite and adds the preview only when the job has one. background is null
// in the same case, since the preview is empty without --background.
json FaceJson(const ComposeJob& job, const ComposeOptions& options, const ComposeResult& result,
              const JobOutcome& outcome) {
  json outputs = json::array({job.output});
  if (!job.preview.empty()) outputs.push_back(job.preview);
  json face = {{"face", job.face},
               {"mask", job.mask},
               {"background", job.preview.empty() ? json(nullptr) : json(options.background)},
               {"outputs", outputs},
               {"status", StateName(outcome.state)}};
  // Width, height and trim are read from the result only for built or skipped faces, so for failed
  // or not-run faces these fields are absent rather than zero.
  const bool made = outcome.state == JobState::Done || outcome.state == JobState::Skipped;
  if (made) {
    face["width"] = result.entry.width;
    face["height"] = result.entry.height;
    if (const std::optional<TrimRecord>& trim = result.entry.trim) {
      face["trim"] = {{"x", trim->x},
                      {"y", trim->y},
                      {"width", trim->width},
                      {"height", trim->height},
                      {"full_width", trim->full_width},
                      {"full_height", trim->full_height}};
    }
  }
  face["warnings"] = outcome.report.warnings;
  // Errors are joined with newlines: errors "a" and "b" give "a\nb". With none, the field is null
  // rather than an empty string.
  std::string error;
  for (const std::string& text : outcome.errors)
    error += (error.empty() ? "" : "\n") + text;
  face["error"] = error.empty() ? json(nullptr) : json(error);
  return face;
}

}  // namespace

void WriteComposeReport(const std::string& file_name, const std::vector<ComposeJob>& jobs,
                        const ComposeOptions& options, const std::vector<ComposeResult>& results,
                        const std::vector<JobOutcome>& outcomes, bool stopped) {
  json faces = json::array();
  // There is one counter per JobState, indexed by the state's int value, so every state's value
  // must be below 4.
  std::size_t counts[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    faces.push_back(FaceJson(jobs[i], options, results[i], outcomes[i]));
    ++counts[static_cast<int>(outcomes[i].state)];
  }
  const json report = {{"faces", faces},
                       {"built", counts[static_cast<int>(JobState::Done)]},
                       {"skipped", counts[static_cast<int>(JobState::Skipped)]},
                       {"failed", counts[static_cast<int>(JobState::Failed)]},
                       {"not_run", counts[static_cast<int>(JobState::NotRun)]},
                       {"stopped", stopped}};
  // Names that are not UTF-8 are written with U+FFFD in place of their stray bytes, as
  // foot info --json writes them.
  const std::string text = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  TAReplaceFileStream stream(file_name);
  // The text's length is narrowed to int32_t for WriteBuffer.
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  stream.Commit();
}

}  // namespace foot::cli
