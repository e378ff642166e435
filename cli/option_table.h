// foot's options, each written once. The parser, the --help texts, the man page's OPTIONS
// section and the bash completion's option lists are all made from this one table.
//
// To add an option: give it an entry in MakeTable (option_table.cpp) at the place its help
// and man page entry should stand, read its value in ParseArguments (arguments.cpp), then
// build the target foot_docs, which writes the man page's OPTIONS and the completion's
// lists into cli/foot.1 and cli/foot.bash; a test fails while those files are stale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foot::cli {

// The commands that take an option, as bits.
enum CommandBits : unsigned { InCompose = 1, InInfo = 2, InConvert = 4, InEvery = 7 };

// The bit of a command's name ("compose", "info", "convert"); 0 for any other word.
unsigned CommandBit(std::string_view command);

// Where a line of help stands: among the command's options, or under compose's batch work.
enum class HelpGroup { Options, Batch };

// How bash completes an option's value.
enum class ValueCompletion {
  Nothing,      // a flag, or a value there is nothing to offer for
  Words,        // the option's words, in any case
  ImageFiles,   // the pictures foot reads, and the folders on the way to them
  OutputFiles,  // the names foot writes
};

// One line of an option in the --help of the commands named. A text of several lines has
// them joined by '\n'; placeholders are filled in as by FillIn.
struct OptionHelp {
  unsigned commands;
  HelpGroup group;
  std::string_view arg;  // the value's name in this line; empty for the option's own
  std::string_view text;
};

struct OptionInfo {
  std::string_view name{};      // long, without "--"
  char short_name = 0;          // 0 for none
  std::string_view arg{};       // the value's name; empty for a flag
  unsigned commands = 0;        // CommandBits
  std::string default_value{};  // as the help writes it; {NAME} in a text; empty for none
  ValueCompletion completion = ValueCompletion::Nothing;
  std::string_view words{};  // the values bash offers, for ValueCompletion::Words
  std::vector<OptionHelp> help{};
  std::string_view man{};  // the man page's roff after the option's .TP line

  bool TakesValue() const { return !arg.empty(); }
};

// The options in the order the help and the man page list them.
const std::vector<OptionInfo>& OptionTable();

// The option of that long name; nullptr for none.
const OptionInfo* FindOption(std::string_view name);

// Text with each {NAME} that names a value filled in: an option's long name gives its
// default, and the pixel limit has {max-pixels-power} (2^N), {max-pixels-side} (the side of
// a square of that many pixels) and {max-pixels-gib} (GiB of 32-bit pixels); {output-folder}
// is batch work's output folder. Any other braces ({stem}) are kept as they are.
std::string FillIn(std::string_view text);

// The help lines of a command's options of a group, their texts starting at Column (or two
// spaces after an option too long for it).
std::string OptionLines(unsigned command, HelpGroup group, std::size_t column);

// The body of the man page's OPTIONS section.
std::string ManOptions();

// The bash completion's functions made from the table.
std::string BashOptions();

// A checked-in file with the part the table makes replaced by what the table gives now: the
// man page's OPTIONS section, the completion's lines between its two marks. Throws
// std::runtime_error when the file has no such part.
std::string WithManOptions(const std::string& page);
std::string WithBashOptions(const std::string& script);

}  // namespace foot::cli
