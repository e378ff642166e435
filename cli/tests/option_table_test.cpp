// The option table against what is made from it: the parser, --help, and the checked-in man
// page and bash completion.
#include "option_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "arguments.h"
#include "foot/formats.h"

namespace foot::cli {
namespace {

// The three commands every test below loops over; each name goes through CommandBit and the result
// is masked against an option's or help entry's commands field.
const char* const Commands[] = {"compose", "info", "convert"};

// Opens the file in binary so its line endings reach the comparison untouched; a missing file
// fails the EXPECT and gives an empty string, which the caller's ASSERT_FALSE then stops on.
std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(FOOT_CLI_SOURCE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "" when the texts are equal; else the number and both versions of the first line that
// differs.
std::string FirstDifference(const std::string& wanted, const std::string& got) {
  std::istringstream a(wanted), b(got);
  std::string line_a, line_b;
  // Steps both texts one line at a time together. getline drops a final newline, so "a\nb" and
  // "a\nb\n" give equal lines to the end; only the whole-string check on the next line then tells
  // them apart, as "the endings differ".
  for (int number = 1;; ++number) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return wanted == got ? "" : "the endings differ";
    if (more_a != more_b || line_a != line_b) {
      return "line " + std::to_string(number) + ": the table gives '" +
             (more_a ? line_a : "(end)") + "', the file has '" + (more_b ? line_b : "(end)") + "'";
    }
  }
}

TEST(OptionTable, CheckedInFilesSayWhatTheTableSays) {
  const struct {
    const char* file;
    std::string (*made)(const std::string&);
  } cases[] = {{"foot.1", WithManOptions}, {"foot.bash", WithBashOptions}};
  for (const auto& c : cases) {
    const std::string text = ReadSource(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    // Compared through FirstDifference, not directly, so a failure names one line instead of
    // printing both whole files.
    EXPECT_EQ(FirstDifference(c.made(text), text), "")
        << "cli/" << c.file
        << " differs from the option table; build the target foot_docs to write it anew";
  }
}

TEST(OptionTable, FilesWithoutTheirMadePartAreRefused) {
  // Each text lacks the part its function replaces, so the function must throw instead of
  // returning the text.
  EXPECT_THROW(WithManOptions(".TH FOOT 1\n.SH NAME\nfoot\n"), std::runtime_error);
  EXPECT_THROW(WithManOptions(".SH NAME\n.SH OPTIONS\n.TP\n"), std::runtime_error);
  EXPECT_THROW(WithBashOptions("complete -F _foot foot\n"), std::runtime_error);
  // A begin mark without its end.
  const std::string made = BashOptions();
  // The first half of BashOptions' output keeps the begin mark but loses the end mark.
  EXPECT_THROW(WithBashOptions(made.substr(0, made.size() / 2)), std::runtime_error);
}

// The message of the usage error that Args give; "" when they parse.
std::string UsageErrorOf(const std::vector<std::string>& args) {
  // Only UsageError is caught; any other exception leaves the function and fails the test. A clean
  // parse falls through to "".
  try {
    ParseArguments(args);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "";
}

// Every spelling of every option (the long form, plus the short one when short_name is not 0) is
// tried after each command. A command that does not take it must say exactly "unknown option" with
// the form as typed.
TEST(OptionTable, ParserTakesExactlyTheOptionsOfEachCommand) {
  for (const OptionInfo& option : OptionTable()) {
    const std::string long_form = "--" + std::string(option.name);
    std::vector<std::string> forms = {long_form};
    if (option.short_name != 0) forms.push_back(std::string("-") + option.short_name);
    for (const std::string command : Commands) {
      const bool taken = (option.commands & CommandBit(command)) != 0;
      for (const std::string& form : forms) {
        SCOPED_TRACE(command + " " + form);
        const std::string alone = UsageErrorOf({command, form});
        if (!taken) {
          EXPECT_EQ(alone, "unknown option '" + form + "'");
          continue;
        }
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(alone.rfind("unknown option", 0), std::string::npos) << alone;
        if (option.TakesValue()) {
          // The message names the long form even when the short form was typed.
          EXPECT_EQ(alone, "option '" + long_form + "' needs a value");
          const std::string with_value = UsageErrorOf({command, form, "2"});
          // Only option messages are ruled out; other usage errors, such as too few file names,
          // may still come back.
          EXPECT_EQ(with_value.find("option '"), std::string::npos) << with_value;
        } else {
          EXPECT_EQ(alone.find("option '"), std::string::npos) << alone;
          // A long flag gets "=x" and a short one gets "x" glued on, e.g. "-v" becomes "-vx"; the
          // message names the form as typed.
          EXPECT_EQ(UsageErrorOf({command, form + (form == long_form ? "=x" : "x")}),
                    "option '" + form + "' takes no value");
        }
      }
    }
  }
}

// The option lines of a help text: (long name, short name, value's name), sorted.
std::multiset<std::tuple<std::string, std::string, std::string>> HelpLabels(
    const std::string& help) {
  // Group 1 is the short letter after two spaces, group 2 the long name (after "-c, " or six
  // spaces), group 3 a capitalised value name after "="; the name must end at a space or the
  // line's end. "  -o, --output=FILE  where" gives ("output", "o", "FILE"), and a group that
  // matched nothing gives "".
  static const std::regex label(R"(^(?:  -(.), |      )--([a-z][a-z-]*)(?:=([A-Z]+))?(?: |$))");
  std::multiset<std::tuple<std::string, std::string, std::string>> labels;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    // Captures go in as (long, short, value) to match the tuples built from the table; a multiset
    // keeps a line listed twice as two entries.
    if (std::regex_search(line, m, label)) labels.insert({m[2], m[1], m[3]});
  }
  return labels;
}

TEST(OptionTable, HelpListsExactlyTheOptionsOfEachCommand) {
  for (const std::string command : Commands) {
    SCOPED_TRACE(command);
    std::multiset<std::tuple<std::string, std::string, std::string>> wanted;
    std::set<std::string> names;
    for (const OptionInfo& option : OptionTable()) {
      if ((option.commands & CommandBit(command)) != 0) names.insert(std::string(option.name));
      // An option can carry several help entries; only those whose commands include this command
      // are expected, each as its own line.
      for (const OptionHelp& help : option.help) {
        if ((help.commands & CommandBit(command)) == 0) continue;
        // Flags get no value name; otherwise a help entry's own arg overrides the option's.
        const std::string_view arg = !option.TakesValue() ? ""
                                     : help.arg.empty()   ? option.arg
                                                          : help.arg;
        wanted.insert({std::string(option.name),
                       option.short_name != 0 ? std::string(1, option.short_name) : "",
                       std::string(arg)});
      }
    }
    const auto labels = HelpLabels(HelpText(command));
    // This catches wrong and extra lines; the name check below catches an option the command takes
    // that no help entry lists.
    EXPECT_EQ(labels, wanted);
    std::set<std::string> listed;
    for (const auto& l : labels)
      listed.insert(std::get<0>(l));
    EXPECT_EQ(listed, names) << "an option of the command without a line in its help";
  }
}

TEST(OptionTable, DefaultsAreThoseTheParserGives) {
  // Two files give the single-face defaults; --mask-pattern gives the batch defaults, where format
  // and output folder come from.
  const Command compose = ParseArguments({"compose", "f.png", "m.png"});
  const Command batch = ParseArguments({"compose", "f.png", "--mask-pattern", "m"});
  const struct {
    const char* option;
    std::string parsed;
  } cases[] = {
      {"channel", ChannelName(compose.compose.channel)},
      {"format", batch.compose.format.substr(1)},
      {"output", compose.compose.output},
      {"max-pixels", std::to_string(compose.compose.read.max_pixels)},
      {"png-level", std::to_string(compose.compose.write.png_level)},
  };
  for (const auto& c : cases) {
    const OptionInfo* option = FindOption(c.option);
    ASSERT_NE(option, nullptr) << c.option;
    EXPECT_EQ(option->default_value, c.parsed) << c.option;
    // FillIn of "{name}" must give the same default the table stores.
    EXPECT_EQ(FillIn("{" + std::string(c.option) + "}"), c.parsed) << c.option;
  }
  EXPECT_EQ(FillIn("{output-folder}"), batch.compose.output);
  // The pixel limit's other forms, from the number itself.
  const uint64_t limit = ParseArguments({"info", "x.png"}).info.max_pixels;
  // The other forms must agree with the parsed limit: side squared equals it, and GiB shifted by
  // 30 equals it times 4 bytes per pixel. A limit of 2^28 would give side 16384, 1 GiB and "2^28".
  const uint64_t side = std::stoull(FillIn("{max-pixels-side}"));
  EXPECT_EQ(side * side, limit);
  EXPECT_EQ(std::stoull(FillIn("{max-pixels-gib}")) << 30, limit * 4);
  const std::string power = FillIn("{max-pixels-power}");
  ASSERT_EQ(power.rfind("2^", 0), 0u) << power;
  EXPECT_EQ(uint64_t{1} << std::stoi(power.substr(2)), limit);
}

// Only a whole "{name}" of an option with a default is replaced, at each place it occurs; unknown
// names, options without a default and unmatched braces stay. "{{max-pixels}}" is also left as it
// is, inner name included.
TEST(OptionTable, FillInKeepsBracesThatNameNoValue) {
  const std::string limit = std::to_string(DefaultMaxPixels);
  const struct {
    const char* text;
    std::string filled;
  } cases[] = {
      {"{stem}_mask.bmp", "{stem}_mask.bmp"},
      {"(default {max-pixels})", "(default " + limit + ")"},
      {"{max-pixels}{max-pixels}", limit + limit},
      {"{jobs} {help} {nothing}", "{jobs} {help} {nothing}"},  // options without a default
      {"{max-pixels", "{max-pixels"},
      {"max-pixels}", "max-pixels}"},
      {"{{max-pixels}}", "{{max-pixels}}"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillIn(c.text), c.filled) << c.text;
}

}  // namespace
}  // namespace foot::cli
