// The --help texts; the options' lines come from the option table.
#include "arguments.h"

#include <cstddef>
#include <string>

#include "option_table.h"

namespace foot::cli {

namespace {

// Only this text passes through FillIn in HelpText, so the {max-pixels} and {max-pixels-power}
// placeholders belong here and not in the command texts.
constexpr const char* ProgramHelp = R"(Usage: foot COMMAND [OPTION]... [FILE]...
Prepare 32-bit images with alpha (foots) from a colour picture and a mask, in batch.

Commands:
  compose   make a foot from a face and a mask's channel; many at once with --mask-pattern
  info      show the format, size and format's fields of image files
  convert   convert an image to .f, .bmp, .png, .webp or .tga

Inputs are read by their content, whatever their names: PNG, JPEG, WebP, TGA, GIF (the
first frame), BMP (every common depth) and .f, the library's raw format. Outputs go by
extension: .f, .bmp (32-bit with alpha), .png (8-bit RGBA), .webp (lossless unless
--webp-quality) and .tga (32-bit RLE); alpha is straight unless compose --premultiply. JPEG
holds no alpha, so it is not written. An input of more than {max-pixels} pixels ({max-pixels-power}) is
refused before it is decoded unless --max-pixels allows it.

Option values may be given in any case. Output folders are made where missing. The
library's log (~/.local/state/footprep/foot.log) is written only with FOOT_LOG=1.

Exit status: 0 done, 1 an input was refused or a file failed, 2 usage error.
Run 'foot COMMAND --help' for a command's options; 'man foot' for more.
)";

// Ends with a blank line so that the option lines printed after it stand apart from the usage.
constexpr const char* ComposeUsage = R"(Usage: foot compose FACE MASK [OPTION]...
  or:  foot compose FACE|FOLDER... --mask-pattern PATTERN [-o DIR] [OPTION]...
Make a foot: load FACE, take the alpha from a channel of MASK (same size), save it.
No output may be one of the inputs (exit status 2 before anything is read).

)";

// The heading of the second option group. Its leading newline parts it from the general options
// printed before it.
constexpr const char* ComposeBatch = R"(
Batch work (several faces, in parallel):
)";

// Starts without a newline, so it follows the last batch option line directly.
constexpr const char* ComposeNotes =
    R"(A failed face is reported and the others go on; failures, warnings and trimmed boxes
("FACE": x=X y=Y) come in the order of the faces. A failure that every later face would
meet too (no permission, a full disk) stops the batch with one message. Ctrl-C, SIGTERM
or SIGHUP begin no more faces, finish those under way, then end foot (again: at once).
Progress shows on a terminal only.

Examples:
  foot compose photo.jpg mask.png -c luma -o hero.png
  foot compose face.bmp mask.bmp --background Skin/bk.bmp --preview preview.png
  foot compose sprites/*.tga --mask-pattern 'masks/{stem}_mask.png' -o out -f png --bleed
  foot compose art/*.png --mask-pattern '{stem}_mask.png' --skip-unchanged --trim -o out
  foot compose art --mask-pattern 'masks/{relpath}/{stem}.png' -o out -f png --report r.json
)";

// Like the other usage texts, it ends with a blank line before the option lines.
constexpr const char* InfoUsage = R"(Usage: foot info [OPTION]... FILE...
Show each image file's format (found by its content), width and height (as read: turned
upright by its EXIF orientation), whether it has alpha, its EXIF orientation (1 to 8),
its frames, its colour profile, and what its format tells: bit depth, colour type,
compression, for .f the header fields. Each file
is decoded whole, so a file described is one that loads (a .f file's pixels are any
bytes: its header and length are checked). A file that cannot be read is
reported on standard error with the reason, and the exit status is 1.

)";

// The leading newline puts a break between the last option line and the examples.
constexpr const char* InfoExamples = R"(
Examples:
  foot info demo/face.bmp Output/foot.f
  foot info --json sprites/*.png
)";

constexpr const char* ConvertUsage = R"(Usage: foot convert IN OUT [OPTION]...
Convert an image of any format foot reads (by content) to .f, .bmp, .png, .webp or .tga
(by extension); every pixel's four bytes are kept, unless a WebP is written lossy (the
colours of a picture with a colour profile are first converted to sRGB).

)";

// Its leading newline likewise parts the example from the option lines.
constexpr const char* ConvertExamples = R"(
Example:
  foot convert Output/foot.f foot.png
  foot convert texture.tga texture.webp
)";

// The column where the options' texts begin.
constexpr std::size_t ComposeColumn = 26;
// Info and convert share a narrower column than compose's 26.
constexpr std::size_t InfoColumn = 23;
constexpr std::size_t ConvertColumn = 23;

}  // namespace

// Builds a command's help from its fixed texts and the option table's lines. Any topic other than
// the three commands gets the program-wide help.
std::string HelpText(const std::string& topic) {
  if (topic == "compose") {
    // Compose filters the option table twice, by command and by help group, so batch-only options
    // appear under their own heading after the general ones.
    return ComposeUsage + OptionLines(InCompose, HelpGroup::Options, ComposeColumn) + ComposeBatch +
           OptionLines(InCompose, HelpGroup::Batch, ComposeColumn) + ComposeNotes;
  }
  if (topic == "info") {
    // Info and convert have one option group each, printed between usage and examples.
    return InfoUsage + OptionLines(InInfo, HelpGroup::Options, InfoColumn) + InfoExamples;
  }
  if (topic == "convert") {
    return ConvertUsage + OptionLines(InConvert, HelpGroup::Options, ConvertColumn) +
           ConvertExamples;
  }
  // Only the program-wide help goes through FillIn, for its placeholders.
  return FillIn(ProgramHelp);
}

}  // namespace foot::cli
