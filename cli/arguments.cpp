/*
 * Turns the words after the program name into a Command. ParseArguments picks the subcommand from
 * the first word. SplitWords then sorts the remaining words into options and operands, using the
 * option table filtered by that subcommand's bit. Per-command parsers check and convert the
 * values. Options are kept as (long name, value) pairs in the order given, and each lookup decides
 * whether the last one wins or all are collected. Every rejected line ends in a UsageError
 * carrying the subcommand, so the caller can point at the right help.
 */
#include "arguments.h"

#include <charconv>
#include <optional>
#include <utility>

#include "compose_plan.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/path_routines.h"
#include "foot/support/text_routines.h"
#include "foot/tool/output_job.h"
#include "option_table.h"

namespace foot::cli {

namespace {

// Never returns, so it can sit in a branch where a value would otherwise have to be produced, as
// in the missing-value case of SplitWords.
[[noreturn]] void Usage(const std::string& message, const std::string& topic) {
  throw UsageError(message, topic);
}

// Options by long name in the order given (a later one wins), and the operands.
struct Words {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;

  bool Has(const std::string& name) const {
    for (const auto& option : options) {
      if (option.first == name) return true;
    }
    return false;
  }
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> Values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& option : options) {
      if (option.first == name) values.push_back(option.second);
    }
    return values;
  }
  // Walks every option so the last occurrence wins: --channel red --channel blue gives blue. It
  // returns nullopt when the option was never given.
  std::optional<std::string> Value(const std::string& name) const {
    std::optional<std::string> value;
    for (const auto& option : options) {
      if (option.first == name) value = option.second;
    }
    return value;
  }
};

// The words after the command Topic, its options taken from the option table.
Words SplitWords(const std::vector<std::string>& args, std::size_t first,
                 const std::string& topic) {
  // This subcommand's bit is tested against each option's commands mask, so an option is
  // recognised only under the commands that list it.
  const unsigned command = CommandBit(topic);
  Words words;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Everything after a bare -- is an operand, even words beginning with '-'.
    if (word == "--") {
      words.operands.insert(words.operands.end(), args.begin() + static_cast<long>(i) + 1,
                            args.end());
      break;
    }
    // A lone '-' and any word not starting with '-' count as operands.
    if (word.size() < 2 || word[0] != '-') {
      words.operands.push_back(word);
      continue;
    }
    const OptionInfo* matched = nullptr;
    std::optional<std::string> inline_value;
    if (word[1] == '-') {
      const std::size_t equals = word.find('=');
      // The name lies between the leading -- and any '='. For --jobs=4, equals is 6, so substr(2,
      // 6 - 2) gives "jobs" and the inline value is "4".
      const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
      if (equals != std::string::npos) inline_value = word.substr(equals + 1);
      for (const OptionInfo& s : OptionTable()) {
        if ((s.commands & command) != 0 && name == s.name) matched = &s;
      }
      if (matched == nullptr) Usage("unknown option '--" + name + "'", topic);
      // An '=' value on a flag is refused, so --trim=yes fails instead of quietly acting as
      // --trim.
      if (!matched->TakesValue() && inline_value)
        Usage("option '--" + name + "' takes no value", topic);
    } else {
      // Short options are a single letter, matched on the word's second character; entries whose
      // short_name is 0 have no short form.
      for (const OptionInfo& s : OptionTable()) {
        if ((s.commands & command) != 0 && s.short_name != 0 && word[1] == s.short_name) {
          matched = &s;
        }
      }
      if (matched == nullptr) Usage("unknown option '" + word.substr(0, 2) + "'", topic);
      // Characters after the letter are the value, so -j4 reads as -j 4. A flag followed by more
      // letters is refused rather than split into a cluster.
      if (word.size() > 2) {
        if (!matched->TakesValue())
          Usage("option '" + word.substr(0, 2) + "' takes no value", topic);
        inline_value = word.substr(2);
      }
    }
    std::string value;
    // A value that is not inline is the next word whatever it looks like, so a value may itself
    // begin with '-'.
    if (matched->TakesValue()) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        // The message names the long form even when the short one was typed.
        Usage("option '--" + std::string(matched->name) + "' needs a value", topic);
      }
    }
    // Stored under the long name whether it was given long or short, so lookups need one spelling.
    // Flags are stored with an empty value.
    words.options.emplace_back(std::string(matched->name), value);
  }
  return words;
}

// A channel by its name or its first letter, in any case; "avg" is the average ("a" being
// alpha).
Channel ParseChannel(const std::string& text) {
  const std::string word = LowerText(text);
  for (const Channel channel :
       {Channel::Red, Channel::Green, Channel::Blue, Channel::Alpha, Channel::Luma}) {
    const std::string name = ChannelName(channel);
    // Compared after lowercasing, so RED, Red and r all match red.
    if (word == name || word == name.substr(0, 1)) return channel;
  }
  if (word == "average" || word == "avg") return Channel::Average;
  if (word == "auto") return Channel::Auto;
  throw UsageError(
      "invalid channel '" + text + "' (auto, red, green, blue, average, alpha or luma)", "compose");
}

FaceAlpha ParseFaceAlpha(const std::string& text) {
  for (const FaceAlpha face_alpha : {FaceAlpha::Replace, FaceAlpha::Multiply}) {
    if (LowerText(text) == FaceAlphaName(face_alpha)) return face_alpha;
  }
  throw UsageError("invalid --face-alpha '" + text + "' (replace or multiply)", "compose");
}

// --jobs: 0 is one job per core, as when it is not given.
unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  // from_chars accepts no sign or spaces and must consume the whole text, so "4x", " 4" and "-1"
  // are all refused, as is anything above 1024.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs > 1024) {
    throw UsageError("invalid number of jobs '" + text + "' (0 to 1024, 0 for one per core)",
                     "compose");
  }
  return jobs;
}

// --max-pixels of every command that reads images.
uint64_t ParseMaxPixels(const Words& words, const std::string& topic) {
  const std::optional<std::string> text = words.Value("max-pixels");
  // When absent, the default limit applies; 0 is refused, so the limit is always at least 1.
  if (!text) return DefaultMaxPixels;
  uint64_t pixels = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), pixels);
  if (error != std::errc() || end != text->data() + text->size() || pixels == 0) {
    Usage("invalid pixel limit '" + *text + "' (a whole number, 1 or more)", topic);
  }
  return pixels;
}

// A whole number from Min to Max.
std::optional<int> WholeNumber(const std::string& text, int min, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Partly numeric text and out-of-range values both give nullopt, leaving the message to the
  // caller.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// --png-level and --webp-quality of every command that writes images.
WriteOptions ParseWriteOptions(const Words& words, const std::string& topic) {
  WriteOptions options;
  if (const std::optional<std::string> text = words.Value("png-level")) {
    const std::optional<int> level = WholeNumber(*text, MinPngLevel, MaxPngLevel);
    if (!level) {
      Usage("invalid PNG level '" + *text + "' (" + std::to_string(MinPngLevel) + " to " +
                std::to_string(MaxPngLevel) + ")",
            topic);
    }
    options.png_level = *level;
  }
  // WebP is lossless unless a quality asks for the lossy encoder.
  if (const std::optional<std::string> text = words.Value("webp-quality")) {
    const std::optional<int> quality = WholeNumber(*text, 0, 100);
    if (!quality) Usage("invalid WebP quality '" + *text + "' (0 to 100)", topic);
    // Any quality given, even 100, turns off the lossless encoder.
    options.webp_lossless = false;
    options.webp_quality = *quality;
  }
  return options;
}

void RequireOutputName(const std::string& name, const std::string& what, const std::string& topic) {
  // Names with a writable extension pass. The others get the JPEG message (the extension is
  // lowercased, so .JPG counts) or the general one.
  if (WriteFormatOf(name)) return;
  const std::string ext = LowerText(ExtractExt(name));
  if (ext == ".jpg" || ext == ".jpeg") {
    throw UsageError(what + " '" + name + "': JPEG holds no alpha; use .png, .webp or .tga", topic);
  }
  throw UsageError(what + " '" + name + "' does not end in .f, .bmp, .png, .webp or .tga", topic);
}

ComposeOptions ParseCompose(const Words& words) {
  const std::string topic = "compose";
  ComposeOptions options;
  if (auto channel = words.Value("channel")) options.channel = ParseChannel(*channel);
  if (auto face_alpha = words.Value("face-alpha")) options.face_alpha = ParseFaceAlpha(*face_alpha);
  if (auto jobs = words.Value("jobs")) options.jobs = ParseJobs(*jobs);
  options.read.max_pixels = ParseMaxPixels(words, topic);
  // Auto-orientation is on unless turned off; keeping profiles is off unless asked for.
  options.read.auto_orient = !words.Has("no-auto-orient");
  options.read.keep_profile = words.Has("keep-profile");
  options.write = ParseWriteOptions(words, topic);
  options.mask_patterns = words.Values("mask-pattern");
  // Each pattern is checked while parsing, so an empty pattern or a bad placeholder fails before
  // any image is touched.
  for (const std::string& pattern : options.mask_patterns) {
    if (pattern.empty()) Usage("empty --mask-pattern", topic);
    CheckPlaceholders(pattern, "--mask-pattern");
  }
  options.excludes = words.Values("exclude");
  options.premultiply = words.Has("premultiply");
  options.trim = words.Has("trim");
  options.skip_unchanged = words.Has("skip-unchanged");
  options.report = words.Value("report").value_or("");
  options.background = words.Value("background").value_or("");
  options.preview = words.Value("preview").value_or("");
  options.invert = words.Has("invert");
  options.bleed = words.Has("bleed");
  // The two options must come together: if only one is given, their empty() results differ.
  if (options.background.empty() != options.preview.empty()) {
    Usage("--background and --preview go together", topic);
  }
  // Any --mask-pattern selects batch work, and then every operand is a face.
  if (options.Batch()) {
    if (words.operands.empty()) Usage("no face files", topic);
    options.faces = words.operands;
    options.output = words.Value("output").value_or(std::string(tool::OutputFolder));
    if (options.output.empty()) Usage("empty --output", topic);
    // A folder named like a picture is almost always a mistake for one output file.
    if (WriteFormatOf(options.output)) {
      Usage("in batch work --output is a folder, not '" + options.output + "'", topic);
    }
    CheckPlaceholders(options.output, "--output");
    // For example, -o out/{stem}/x keeps the whole text as the pattern and sets output to "out".
    // Likewise -o {stem} gives "." and -o /{stem} gives "/".
    if (const std::size_t first = FindPlaceholder(options.output); first != std::string::npos) {
      // The outputs' folders are made from the pattern; the fixed folder before the first
      // placeholder holds them all.
      options.output_pattern = options.output;
      const std::size_t slash = options.output.rfind('/', first);
      options.output = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : options.output.substr(0, slash);
    }
    if (auto format = words.Value("format")) {
      // The format is taken with or without its dot and in any case, so PNG becomes ".png". It is
      // checked through a dummy name "x.png". A second dot, as in "b.png", is refused even though
      // the dummy name would still end in .png.
      std::string ext = LowerText((*format)[0] == '.' ? *format : "." + *format);
      if (!WriteFormatOf("x" + ext) || ext.find('.', 1) != std::string::npos) {
        Usage("invalid format '" + *format + "' (f, bmp, png, webp or tga)", topic);
      }
      options.format = ext;
    }
    if (!options.preview.empty()) {
      CheckPlaceholders(options.preview, "--preview");
      // A batch preview without {stem} would give every face the same preview name.
      if (options.preview.find("{stem}") == std::string::npos) {
        Usage("in batch work --preview is a name pattern with {stem}", topic);
      }
      RequireOutputName(options.preview, "preview", "compose");
    }
  } else {
    // Without --mask-pattern exactly two operands are needed: the face first, then its mask.
    if (words.operands.size() != 2) {
      Usage("compose takes FACE and MASK, or several faces with --mask-pattern", topic);
    }
    if (words.Has("format")) {
      Usage("--format is for batch work; the output's extension chooses the format", topic);
    }
    if (words.Has("exclude")) Usage("--exclude is for batch work", topic);
    options.faces = {words.operands[0]};
    options.mask = words.operands[1];
    options.output =
        words.Value("output").value_or(platform::HostFileName(std::string(tool::OutputFile)));
    RequireOutputName(options.output, "output", "compose");
    if (!options.preview.empty()) RequireOutputName(options.preview, "preview", "compose");
  }
  return options;
}

}  // namespace

Command ParseArguments(const std::vector<std::string>& args) {
  Command command;
  if (args.empty()) throw UsageError("no command given", "");
  const std::string& verb = args[0];
  // The default kind of a Command is Help with an empty topic, so this returns the program's help.
  if (verb == "-h" || verb == "--help") return command;
  if (verb == "help") {
    if (args.size() > 1) command.topic = args[1];
    // A topic whose help text equals the program's is taken as unknown; plain "help" with no topic
    // is always accepted.
    if (HelpText(command.topic) == HelpText("") && !command.topic.empty()) {
      throw UsageError("no such command '" + command.topic + "'", "");
    }
    return command;
  }
  if (verb == "--version") {
    command.kind = CommandKind::Version;
    return command;
  }
  if (verb == "compose") {
    const Words words = SplitWords(args, 1, verb);
    command.topic = verb;
    // --help is checked after splitting, so an unknown option still raises a UsageError, but
    // missing operands and bad values are ignored.
    if (words.Has("help")) return command;
    command.kind = CommandKind::Compose;
    command.compose = ParseCompose(words);
    return command;
  }
  if (verb == "info") {
    const Words words = SplitWords(args, 1, verb);
    command.topic = verb;
    if (words.Has("help")) return command;
    if (words.operands.empty()) throw UsageError("no files", verb);
    command.kind = CommandKind::Info;
    command.info.files = words.operands;
    command.info.max_pixels = ParseMaxPixels(words, verb);
    command.info.json = words.Has("json");
    return command;
  }
  if (verb == "convert") {
    const Words words = SplitWords(args, 1, verb);
    command.topic = verb;
    if (words.Has("help")) return command;
    // The output's extension picks the format, so it is checked here, before any input is read.
    if (words.operands.size() != 2) throw UsageError("convert takes IN and OUT", verb);
    command.kind = CommandKind::Convert;
    command.convert.input = words.operands[0];
    command.convert.output = words.operands[1];
    command.convert.bleed = words.Has("bleed");
    command.convert.read.max_pixels = ParseMaxPixels(words, verb);
    command.convert.read.auto_orient = !words.Has("no-auto-orient");
    command.convert.read.keep_profile = words.Has("keep-profile");
    command.convert.write = ParseWriteOptions(words, verb);
    RequireOutputName(command.convert.output, "output", verb);
    return command;
  }
  // Any other first word lands here, including options other than -h, --help and --version; the
  // empty topic points at the program's help.
  throw UsageError("unknown command '" + verb + "'", "");
}

}  // namespace foot::cli
