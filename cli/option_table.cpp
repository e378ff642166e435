// The table of foot's options, and the texts made from it.
#include "option_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "foot/formats.h"
#include "foot/tool/output_job.h"

namespace foot::cli {

namespace {

// The pixel limit is written as a power of two and as a square's side.
static_assert(std::has_single_bit(DefaultMaxPixels) && std::countr_zero(DefaultMaxPixels) % 2 == 0);
// With DefaultMaxPixels a single power of two with an even exponent (checked above), counting its
// trailing zeros gives that exponent exactly, and half of it is the exponent of a square's side. A
// limit of 2^28, say, would give 28 here and a side of 2^14 = 16384.
constexpr int MaxPixelsPower = std::countr_zero(DefaultMaxPixels);
constexpr uint64_t GiB = uint64_t{1} << 30;
// The help prints DefaultMaxPixels * 4 / GiB with whole-number division, so this check keeps that
// GiB figure from being silently rounded down.
static_assert(DefaultMaxPixels * 4 % GiB == 0);

// The single face's output as the help writes it, with '/' on every host.
std::string OutputFileName() {
  std::string name(tool::OutputFile);
  // Whatever separator tool::OutputFile holds, the help and the man page name the default output
  // the same way, since both fill {output} from this option's default value.
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Builds the table in the order that OptionLines prints help lines, ManOptions writes man
// paragraphs and BashOptions lists options and groups completions, so moving an entry moves it in
// all three. Texts in .help and .man may hold {name} placeholders that FillIn replaces; an entry's
// .help may have several items, each for its own commands and help group, with an arg that
// overrides the option's own.
std::vector<OptionInfo> MakeTable() {
  // Short local names for the two help groups, used by the help items below.
  constexpr auto Options = HelpGroup::Options;
  constexpr auto Batch = HelpGroup::Batch;
  using enum ValueCompletion;
  std::vector<OptionInfo> table;
  // The words listed here are what bash completion offers for --channel, matched in any case; the
  // man text in this entry names the same channel words.
  table.push_back({.name = "channel",
                   .short_name = 'c',
                   .arg = "CHANNEL",
                   .commands = InCompose,
                   .default_value = "auto",
                   .completion = Words,
                   .words = "auto red green blue average avg alpha luma",
                   .help = {{InCompose, Options, "",
                             "the mask's channel: auto (default: the mask's alpha where it\n"
                             "holds a shape, else the average), red, green, blue, average,\n"
                             "alpha, or luma (the grey value image programs give); also by\n"
                             "first letter (r, g, b, a, l) and avg; a channel that is the\n"
                             "same everywhere is warned about, with one that is not"}},
                   .man = R"roff(The mask's channel that becomes the alpha:
.B auto
(the default: the mask's alpha where it is not the same everywhere, as in a mask whose
shape lies in its alpha whatever colour its transparent pixels hold; else the average),
.BR red ,
.BR green ,
.BR blue ,
.B average
(the sum of the three divided by 3, rounded down; the window's channel),
.B alpha
(the mask's own alpha; 255 for a mask without alpha) or
.B luma
(the grey value image programs give: (R\ *\ 19595 + G\ *\ 38470 + B\ *\ 7471 +
0x8000) >> 16).
Each but auto may also be given by its first letter,
.BR r ,
.BR g ,
.BR b ,
.B a
(alpha) or
.BR l ,
and the average as
.BR avg ,
in any case.
A channel that is the same everywhere in a mask (an invisible or a plain opaque sprite)
gives a warning on standard error naming a channel that would give a shape, as in
.IP
.nf
foot: mask "m.png": its red channel is 0 everywhere; did you mean \-c luma?
.fi
.IP
The foot is made all the same and the exit status is not changed.)roff"});
  table.push_back(
      {.name = "face-alpha",
       .arg = "MODE",
       .commands = InCompose,
       .default_value = "replace",
       .completion = Words,
       .words = "replace multiply",
       .help = {{InCompose, Options, "",
                 "what becomes of the face's own alpha: replace (default) by\n"
                 "the mask's, or multiply: (a * m + 127) / 255"}},
       .man =
           R"roff(What becomes of the face's own alpha (a palette's transparent colour, a PNG's alpha):
.B replace
(the default) puts the mask's channel in its place;
.B multiply
keeps what either makes transparent: each alpha becomes (a\ *\ m + 127) / 255, in whole
numbers (rounded to the nearest), a being the face's alpha and m the mask's channel.)roff"});
  // The placeholders {stem}, {name}, {dir} and {relpath} in these texts name no option and no
  // special value, so FillIn leaves them as written.
  table.push_back({.name = "mask-pattern",
                   .arg = "PATTERN",
                   .commands = InCompose,
                   .help = {{InCompose, Batch, "",
                             "each face's mask; {stem} is the face's name without its\n"
                             "extension, {name} its file name, {dir} its folder, {relpath}\n"
                             "its folder below the FACE folder it was found in; a pattern\n"
                             "without '/' is taken in the face's folder (e.g. {stem}_mask.bmp);\n"
                             "given again, a fallback: the first that names a file is used.\n"
                             "Files that a face's pattern names are masks, not faces. A FACE\n"
                             "that is a folder is searched for pictures, subfolders included"}},
                   .man = R"roff(Batch work: each face's mask.
.B {stem}
stands for the face's file name without its extension,
.B {name}
for its file name,
.B {dir}
for its folder as given
.RB ( .
when none) and
.B {relpath}
for its folder below the
.I FACE
folder it was found in
.RB ( .
for a face directly in it, and for a face named as a file). Each is filled in once
(text it puts in is not read again), and any other lower-case word in braces is a usage
error. A pattern without a slash is taken in the face's folder, so
.B {stem}_mask.bmp
finds
.I art/hero_mask.bmp
for
.IR art/hero.bmp .
Given several times, the patterns are fallbacks: for each face the first that names an
existing file is used (when none does, the first, and the face fails with the missing
mask). A file that a face's pattern names is that face's mask, not a face of its own, so
.B foot compose *.png \-\-mask\-pattern '{stem}_mask.png'
works with the masks among the files.
.IP
A
.I FACE
that is a folder is searched for pictures, subfolders included: every file whose
content is a picture foot reads, in the order of their paths; names beginning with a dot,
links to folders and the output folder are left out. The outputs mirror the tree below
it, so
.B foot compose art \-\-mask\-pattern 'masks/{relpath}/{stem}.png' \-o out \-f png
writes
.I out/chars/idle.png
for
.IR art/chars/idle.png .)roff"});
  // A glob over the faces: bash offers their names to help write one.
  table.push_back({.name = "exclude",
                   .arg = "GLOB",
                   .commands = InCompose,
                   .completion = ImageFiles,
                   .help = {{InCompose, Batch, "",
                             "leave out faces whose path or file name GLOB matches (again\n"
                             "for more)"}},
                   .man = R"roff(Batch work: leave out every face whose path, as given, or file name
.I GLOB
matches (the shell's wildcards
.BR * ,
.B ?
and
.BR [...] ,
quoted from the shell; in a path
.B *
matches
.B /
too). Given again, for more. Leaving out every face is a usage error.)roff"});
  // With no arg, this option takes no value, so the help shows no '=VALUE' and bash completion
  // does not wait for a value after it.
  table.push_back({.name = "skip-unchanged",
                   .commands = InCompose,
                   .help = {{InCompose, Batch, "",
                             "skip a face whose build record still matches: the same options\n"
                             "and inputs (face, mask, background, by their bytes) and its\n"
                             "outputs as they were written; its --trim offset is still printed"}},
                   .man = R"roff(Skip a face whose outputs would come out the same: foot keeps a
build record,
.IR .foot\-build ,
in each output folder, with what each face's outputs were made from (the face, the mask
chosen among the patterns and the background, each by its size, modification time and
a hash of its bytes as read; the options that shape the outputs; the output format;
foot's version) and the outputs as they were put in place. A face is skipped only when
all of that still holds: another option, an input replaced (even with its old time kept),
another mask found, or an output deleted or edited makes it again. A record that is
missing or cannot be read means the faces are made again, never an error. A skipped
face's
.B \-\-trim
offset is printed from the record. The faces skipped are counted at the end on standard
error, as
.IR "foot: 3 of 10 faces skipped (unchanged)" .
Batch work always keeps the record; for a single face it is read and kept only with this
option.)roff"});
  table.push_back({.name = "report",
                   .arg = "FILE",
                   .commands = InCompose,
                   .completion = OutputFiles,
                   .help = {{InCompose, Options, "",
                             "write what became of each face to FILE as JSON (written\n"
                             "whole, also when faces fail or the batch stops)"}},
                   .man = R"roff(Writes what became of each face to
.I FILE
as JSON, through a temporary put in place when complete, also when faces failed or a
failure stopped the batch: an object whose
.B faces
holds one entry per face in the order of the faces, with its
.BR face ,
.BR mask ,
.B background
(null without one),
.BR outputs ,
.B status
.RB ( built ,
.BR skipped ,
.B failed
or
.BR "not run" ),
the sprite's
.B width
and
.BR height ,
with
.B \-\-trim
a
.B trim
object (the kept box's
.BR x ,
.BR y ,
.BR width ,
.BR height ,
and the size before,
.BR full_width ,
.BR full_height ),
the
.B warnings
and the
.B error
(null when none); then the counts
.BR built ,
.BR skipped ,
.BR failed ,
.B not_run
and whether the batch was
.BR stopped .)roff"});
  // The two help items differ by group: the Options line shows --output=FILE and the Batch line
  // --output=DIR, each overriding the table's OUT. {output} fills in from this entry's default
  // value, and {output-folder} from tool::OutputFolder.
  table.push_back(
      {.name = "output",
       .short_name = 'o',
       .arg = "OUT",
       .commands = InCompose,
       .default_value = OutputFileName(),
       .completion = OutputFiles,
       .help = {{InCompose, Options, "FILE",
                 "where the foot goes (default {output}); its extension\n"
                 "chooses the format: .f, .bmp, .png, .webp or .tga"},
                {InCompose, Batch, "DIR",
                 "the folder for the foots, made if missing (default {output-folder});\n"
                 "each is DIR/{relpath}/{stem} with the format's extension, or, when\n"
                 "DIR holds a placeholder ('out/{dir}'), that folder; a name with a\n"
                 "picture's extension is refused"}},
       .man = R"roff(The foot's file (default
.IR {output} ;
its folder is made if missing); its extension chooses the format:
.BR .f ,
.BR .bmp ,
.BR .png ,
.B .webp
or
.BR .tga .
In batch work the folder of the outputs (default
.IR {output-folder} ,
made if missing); each output is named after its face's stem and goes into the
folder's subfolder
.B {relpath}
(see
.BR \-\-mask\-pattern ),
so that a tree of faces is mirrored; when
.I OUT
holds placeholders
.RB ( {stem} ,
.BR {name} ,
.BR {dir} ,
.BR {relpath} ),
it names each face's folder instead
.RB ( "\-o 'out/{dir}'" ).
There a name with a picture's extension is a usage error
.RI ( "in batch work \-\-output is a folder, not 'out/x.png'" ),
and so are two faces that would write one file, as faces of one stem in two folders
.RI ( "faces 'a/x.bmp' and 'b/x.bmp' would both write '{output-folder}/x.f'" );
nothing is written then. An output or preview that is one of the run's inputs (a face,
a mask, the background), by name or as the same file through a link, is a usage error
too, for one face and for many
.RI ( "output 'art/hero.png' would replace the face 'art/hero.png'" ),
and so is a preview that is the output.)roff"});
  table.push_back({.name = "format",
                   .short_name = 'f',
                   .arg = "FORMAT",
                   .commands = InCompose,
                   .default_value = "f",
                   .completion = Words,
                   .words = "f bmp png webp tga",
                   .help = {{InCompose, Batch, "", "f (default), bmp, png, webp or tga"}},
                   .man = R"roff(Batch work only: the outputs' format,
.B f
(default),
.BR bmp ,
.BR png ,
.B webp
or
.BR tga ,
in any case.)roff"});
  // An option without arg, default or completion: it shows a bare --invert line in compose's help
  // and a plain .B tag in the man page.
  table.push_back({.name = "invert",
                   .commands = InCompose,
                   .help = {{InCompose, Options, "", "alpha is 255 minus the mask's value"}},
                   .man = R"roff(The alpha is 255 minus the mask's value.)roff"});
  table.push_back(
      {.name = "premultiply",
       .commands = InCompose,
       .help = {{InCompose, Options, "",
                 "colours multiplied by alpha in the outputs, (c * a + 127) / 255\n"
                 "(the preview is blended from the straight colours)"}},
       .man =
           R"roff(The colours of the foot are multiplied by its alpha: each of blue, green and red becomes
(c\ *\ a + 127) / 255, in whole numbers (rounded to the nearest). The preview is blended
from the straight colours.)roff"});
  table.push_back(
      {.name = "trim",
       .commands = InCompose,
       .help = {{InCompose, Options, "",
                 "cut transparent rows and columns off the edges; the kept box's\n"
                 "offset is printed on standard output (x=X y=Y)"}},
       .man =
           R"roff(Cut the transparent rows and columns (alpha 0) off the edges of the foot. The offset of
the box kept, from the face's top left corner, is printed on standard output as
.IP
.nf
x=12 y=7
.fi
.IP
for one face, and in batch work as
.I \(dqFACE\(dq: x=X y=Y
for each face, in the order of the faces (a face skipped as unchanged prints none). A foot
that is transparent everywhere is kept whole, at x=0 y=0. The preview is blended from the
whole foot.)roff"});
  // Commands InCompose | InConvert, with one help item per command, so compose's help and
  // convert's help each print their own wording.
  table.push_back(
      {.name = "bleed",
       .commands = InCompose | InConvert,
       .help = {{InCompose, Options, "",
                 "fully transparent pixels take the colour of their nearest\n"
                 "visible neighbours (alpha unchanged), so filtering shows no\n"
                 "dark fringe"},
                {InConvert, Options, "",
                 "fully transparent pixels take the colour of their nearest\n"
                 "visible neighbours (alpha unchanged)"}},
       .man =
           R"roff(Every fully transparent pixel takes the colour of its nearest visible neighbours
(working outwards ring by ring, the rounded mean of the neighbours already coloured), so
that scaling or filtering the image later shows no dark fringe. Alpha does not change.)roff"});
  table.push_back(
      {.name = "no-auto-orient",
       .commands = InCompose | InConvert,
       .help = {{InCompose, Options, "",
                 "read the inputs as stored, without turning them as their EXIF\n"
                 "orientation says (JPEG, PNG and WebP photos are turned by default)"},
                {InConvert, Options, "",
                 "read the input as stored, without turning it as its EXIF\n"
                 "orientation says"}},
       .man = R"roff(Read the inputs (faces, masks and backgrounds) as their pixels are stored.
By default a JPEG, PNG or WebP picture whose EXIF orientation says it was taken turned
or mirrored (a camera held upright, say) is read as picture viewers show it, turned
upright: orientations 5 to 8 swap its width and height. A face and its mask are read
alike, so a mask drawn on the upright picture fits it.)roff"});
  // The help text ends with a comma because OptionLines prints --preview's help right after this
  // one in table order, and the two read as one sentence; reordering either entry breaks that.
  table.push_back({.name = "background",
                   .arg = "BK",
                   .commands = InCompose,
                   .completion = ImageFiles,
                   .help = {{InCompose, Options, "",
                             "blend the foot over BK at (10, 10), as the window's preview,"}},
                   .man = R"roff(The picture to blend the foot over at (10,\ 10); needs
.BR \-\-preview .)roff"});
  table.push_back(
      {.name = "preview",
       .arg = "FILE",
       .commands = InCompose,
       .completion = OutputFiles,
       .help = {{InCompose, Options, "", "and save that picture to FILE (both or neither)"},
                {InCompose, Batch, "PATTERN",
                 "with --background: each preview's name in DIR, with {stem}"}},
       .man = R"roff(Where the blended picture goes. In batch work a name pattern with
.B {stem}
(and any other placeholder of
.BR \-\-mask\-pattern ),
placed beside each face's output, or below the output folder when it holds a slash.)roff"});
  // No default_value here, so a {jobs} placeholder would stay unfilled; the help writes the
  // default in words instead.
  table.push_back(
      {.name = "jobs",
       .short_name = 'j',
       .arg = "N",
       .commands = InCompose,
       .help = {{InCompose, Batch, "",
                 "faces worked on at once (default, and 0: the number of cores)"}},
       .man =
           R"roff(Batch work: how many faces are worked on at once, 1 to 1024 (default, and 0: the number of cores).)roff"});
  table.push_back({.name = "keep-profile",
                   .commands = InCompose | InConvert,
                   .help = {{InCompose, Options, "",
                             "keep the face's colours as stored and embed its ICC profile in\n"
                             "PNG and WebP outputs (by default colours are converted to sRGB)"},
                            {InConvert, Options, "",
                             "keep the colours as stored and embed the input's ICC profile in a\n"
                             "PNG or WebP output (by default colours are converted to sRGB)"}},
                   .man = R"roff(For
.B compose
and
.BR convert :
keep the colours of a picture with an embedded ICC colour profile (PNG, JPEG, WebP, BMP)
as the file stores them, and embed that profile in PNG and WebP outputs (the face's in a
foot, the background's in a preview; an RGB profile only, and the other formats have no
place for one). By default such colours are converted to sRGB (relative colorimetric, as
Pillow's
.B ImageCms
converts them), and the outputs carry no profile; a picture whose profile is sRGB, or
that has none, is taken as it is. A profile that cannot be used (corrupt, not an RGB
profile, or on a greyscale or CMYK picture) leaves the colours as stored, with a warning
on standard error, as in
.IP
.nf
foot: "a.jpg": its colour profile cannot be used (a grey profile, not an RGB one); colours taken as stored
.fi
.IP
A mask's values are data: they are never converted.)roff"});
  // InInfo only: the option appears in info's help and in info's bash completion list, and nowhere
  // else.
  table.push_back({.name = "json",
                   .commands = InInfo,
                   .help = {{InInfo, Options, "",
                             "one JSON object a line for each file: \"file\", \"format\" (png,\n"
                             "jpeg, webp, tga, gif, bmp or f), \"width\", \"height\",\n"
                             "\"has_alpha\", \"orientation\", \"frames\", \"profile\" (null for\n"
                             "none), then the format's fields (as the text line gives them,\n"
                             "with _ for spaces); for a file that cannot be read \"error\";\n"
                             "\"file_hex\" when the name is not UTF-8"}},
                   .man = R"roff(For
.BR info :
one JSON object a line for each file instead of a line of text (see
.B info
under
.BR COMMANDS ).)roff"});
  // The option is in every command's completion list, but its help items name compose, info and
  // convert one by one. {max-pixels} fills from the default value set here, and the power, side
  // and GiB placeholders come from NamedValue.
  table.push_back(
      {.name = "max-pixels",
       .arg = "N",
       .commands = InEvery,
       .default_value = std::to_string(DefaultMaxPixels),
       .help = {{InCompose, Options, "",
                 "refuse an input (face, mask or background) of more than\n"
                 "N pixels before decoding it (default {max-pixels}, {max-pixels-power})"},
                {InInfo, Options, "",
                 "refuse a file of more than N pixels (default {max-pixels}, "
                 "{max-pixels-power})"},
                {InConvert, Options, "",
                 "refuse an input of more than N pixels before decoding it\n"
                 "(default {max-pixels}, {max-pixels-power})"}},
       .man = R"roff(For
.BR compose ,
.B info
and
.BR convert :
an input of more than
.I N
pixels (width times height), of any format (a face, a mask or a background too), is
refused from its header, before it is decoded, with its size in the message (default
{max-pixels}, that is {max-pixels-power}: {max-pixels-side} x {max-pixels-side}, {max-pixels-gib} GiB as 32-bit pixels). A compressed file of a
few kilobytes can claim gigabytes.)roff"});
  // {png-level} in both texts is filled from this entry's default value, DefaultPngLevel as text.
  table.push_back({.name = "png-level",
                   .arg = "N",
                   .commands = InCompose | InConvert,
                   .default_value = std::to_string(DefaultPngLevel),
                   .help = {{InCompose, Options, "",
                             "how hard PNG outputs are compressed: 0 stores, 1 is the\n"
                             "fastest, 12 the smallest (default {png-level})"},
                            {InConvert, Options, "",
                             "how hard a PNG output is compressed: 0 stores, 1 is the\n"
                             "fastest, 12 the smallest (default {png-level})"}},
                   .man = R"roff(For
.B compose
and
.BR convert :
how hard PNG outputs (and previews) are compressed, from 0 (stored, no compression)
through 1 (the fastest) to 12 (the smallest files, but ten and more times slower);
default {png-level}.
The rows are filtered and compressed in pieces on every core; every level gives the
same pixels.)roff"});
  // Without a default value, completion for this option falls into the same bash arm as other
  // value options with the same completion and words.
  table.push_back(
      {.name = "webp-quality",
       .arg = "N",
       .commands = InCompose | InConvert,
       .help = {{InCompose, Options, "",
                 "write WebP outputs lossy at quality N (0 to 100); without\n"
                 "it they are lossless, every pixel's four bytes kept"},
                {InConvert, Options, "", "write a WebP output lossy at quality N (0 to 100)"}},
       .man = R"roff(For
.B compose
and
.BR convert :
write WebP outputs (and previews) lossy, at quality
.I N
from 0 (the smallest files) to 100 (the best pictures). Without it a WebP is lossless:
every pixel's four bytes are kept.)roff"});
  // A help item for InEvery matches any command bit in OptionLines, so every command's Options
  // help ends with this line.
  table.push_back({.name = "help",
                   .short_name = 'h',
                   .commands = InEvery,
                   .help = {{InEvery, Options, "", "show this help"}},
                   .man = R"roff(Show the command's help.)roff"});
  return table;
}

}  // namespace

// Maps a command's name to its bit in an option's commands; any other name gives 0, which matches
// no help item in OptionLines.
unsigned CommandBit(std::string_view command) {
  if (command == "compose") return InCompose;
  if (command == "info") return InInfo;
  if (command == "convert") return InConvert;
  return 0;
}

// Builds the table once, on first use, as a function-local static; later calls return the same
// vector, so pointers from FindOption stay valid for the rest of the run.
const std::vector<OptionInfo>& OptionTable() {
  static const std::vector<OptionInfo> table = MakeTable();
  return table;
}

// A linear search by long name only, the first match winning; a short name such as "c" or an
// unknown name gives nullptr.
const OptionInfo* FindOption(std::string_view name) {
  for (const OptionInfo& option : OptionTable()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

namespace {

// The special names are checked first, then an option of that name with a non-empty default value.
// Anything else gives nullopt, which keeps the placeholder as written. With a limit of 2^28, say,
// "max-pixels-side" gives "16384" and "max-pixels-gib" gives "1".
std::optional<std::string> NamedValue(std::string_view name) {
  if (name == "max-pixels-power") return "2^" + std::to_string(MaxPixelsPower);
  if (name == "max-pixels-side") return std::to_string(uint64_t{1} << (MaxPixelsPower / 2));
  if (name == "max-pixels-gib") return std::to_string(DefaultMaxPixels * 4 / GiB);
  if (name == "output-folder") return std::string(tool::OutputFolder);
  const OptionInfo* option = FindOption(name);
  if (option != nullptr && !option->default_value.empty()) return option->default_value;
  return std::nullopt;
}

}  // namespace

// Copies text up to each '{', then looks up the name up to the next '}'. "level {png-level}."
// becomes "level " plus the default plus "."; "{stem}" is kept whole. Text put in is never read
// again, since the scan goes on after the '}'. A '{' with no '}' after it ends the scan and the
// rest is copied as it is.
std::string FillIn(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::optional<std::string> value = NamedValue(text.substr(open + 1, close - open - 1));
    out += value ? *value : std::string(text.substr(open, close + 1 - open));
    at = close + 1;
  }
  // Adds what follows the last placeholder, or the whole text when there was none.
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

// Writes, in table order, every help item of this command and group, one line of text each. The
// label is "  -c, --channel=CHANNEL", or six spaces instead of "  -c, " so long names line up. Its
// value name is the item's arg when it has one, else the option's.
std::string OptionLines(unsigned command, HelpGroup group, std::size_t column) {
  std::string out;
  for (const OptionInfo& option : OptionTable()) {
    for (const OptionHelp& help : option.help) {
      // A help item's commands is a bit set, so InEvery, or an item naming several commands,
      // matches each of them.
      if ((help.commands & command) == 0 || help.group != group) continue;
      std::string label = option.short_name != 0 ? std::string("  -") + option.short_name + ", "
                                                 : std::string(6, ' ');
      label += "--" + std::string(option.name);
      if (option.TakesValue()) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "literal" + std::string here.
        label += '=';
        label += help.arg.empty() ? option.arg : help.arg;
      }
      // Pads the label to the text column. A label already that long gets two spaces instead: at
      // column 30, "      --mask-pattern=PATTERN" (28 characters) is padded to 30, while a
      // 32-character label gets 34.
      label.resize(label.size() < column ? column : label.size() + 2, ' ');
      const std::string text = FillIn(help.text);
      std::size_t at = 0;
      while (true) {
        const std::size_t end = text.find('\n', at);
        // Only the first line carries the label; each later line of the help text starts at the
        // column, even when a long label pushed the first line's text further right.
        out += (at == 0 ? label : std::string(column, ' ')) + text.substr(at, end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
      }
    }
  }
  return out;
}

namespace {

// An option's name as roff writes it, each '-' a minus sign.
std::string Roff(std::string_view text) {
  // Escapes each '-' as "\-", so "no-auto-orient" becomes "no\-auto\-orient" and roff prints minus
  // signs that can be copied into a shell.
  std::string out;
  for (const char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Writes a .TP paragraph per option in table order: a tag line, then the man text with its
// placeholders filled in. The result replaces the OPTIONS section's body in WithManOptions. Only
// the option's own arg is used here, never a help item's.
std::string ManOptions() {
  // Lines beginning with .\" are roff comments, so this note is kept in the page's source but
  // never shown.
  std::string out =
      ".\\\" Made from foot's option table (cli/option_table.cpp): edit the table, then build\n"
      ".\\\" the target foot_docs to write this section.\n";
  for (const OptionInfo& option : OptionTable()) {
    const std::string name = "\\-\\-" + Roff(option.name);
    out += ".TP\n";
    if (option.short_name != 0) {
      // .BR alternates bold and roman, so for -c the tag reads as bold -c, a plain ", " and bold
      // --channel, with the value name in italics.
      out += ".BR \\-" + std::string(1, option.short_name) + " \", \" " + name;
      if (option.TakesValue()) out += " =\\fI" + std::string(option.arg) + "\\fR";
    } else if (option.TakesValue()) {
      // .BI alternates bold and italic: the name and '=' are bold, and the value name after the
      // space is italic.
      out += ".BI ";
      out += name;
      out += "= ";
      out += option.arg;
    } else {
      out += ".B " + name;
    }
    out += '\n';
    out += FillIn(option.man);
    out += '\n';
  }
  return out;
}

namespace {

// Words of a shell line joined by Separator, a line broken with '\' before it would pass
// 100 columns; the lines after the first are indented by Indent.
std::string ShellWords(const std::vector<std::string>& words, const std::string& separator,
                       std::size_t first_column, std::size_t indent) {
  // Column starts at first_column, where the words begin on their first line. A break is made
  // before any word but the first when it and the two characters of " \" would pass column 100.
  // The separator's trailing spaces are trimmed first, so a line ends with "|" then " \".
  std::string out;
  std::size_t column = first_column;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string piece = words[i] + (i + 1 < words.size() ? separator : "");
    // Worked through: at column 90, the piece "--webp-quality | " (17 characters) gives 90 + 17 +
    // 2 = 109, so the line breaks and the piece starts at the indent.
    if (i > 0 && column + piece.size() + 2 > 100) {
      while (!out.empty() && out.back() == ' ')
        out.pop_back();
      out += " \\\n" + std::string(indent, ' ');
      column = indent;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

// The forms an option is written in: -c and --channel.
std::vector<std::string> Spellings(const OptionInfo& option) {
  // The short form comes before the long one, so bash patterns list "-c --channel".
  std::vector<std::string> forms;
  if (option.short_name != 0) forms.push_back(std::string("-") + option.short_name);
  forms.push_back("--" + std::string(option.name));
  return forms;
}

// A case pattern of the options for which Keep is true; empty for none.
template <typename Keep>
std::vector<std::string> Pattern(Keep keep) {
  // Gathers, in table order, the spellings of every option that keep accepts.
  std::vector<std::string> words;
  for (const OptionInfo& option : OptionTable()) {
    if (!keep(option)) continue;
    for (const std::string& form : Spellings(option))
      words.push_back(form);
  }
  return words;
}

}  // namespace

// Writes the three shell functions between two marker comments. The first line here is the start
// mark that WithBashOptions looks for, and the last must equal its end mark, so changing either
// needs the script's lines changed to match.
std::string BashOptions() {
  std::string out =
      "# Made from foot's option table (cli/option_table.cpp): edit the table, then build the\n"
      "# target foot_docs to write the lines down to the end mark.\n"
      "\n"
      "_foot_command_options() {  # _foot_command_options COMMAND: the options COMMAND takes\n"
      "  case $1 in\n";
  // One case arm per command, echoing the options whose commands hold that command's bit; the
  // arm's head length is the column the words start at.
  for (const char* command : {"compose", "info", "convert"}) {
    const unsigned bit = CommandBit(command);
    const std::string head = std::string("    ") + command + ") echo ";
    out += head +
           ShellWords(Pattern([bit](const OptionInfo& o) { return (o.commands & bit) != 0; }), " ",
                      head.size(), 6) +
           " ;;\n";
  }
  // One case pattern of every option that takes a value, both spellings, joined by " | ".
  out +=
      "  esac\n"
      "}\n"
      "\n"
      "_foot_takes_value() {  # _foot_takes_value OPTION: whether OPTION takes a value\n"
      "  case $1 in\n"
      "    " +
      ShellWords(Pattern([](const OptionInfo& o) { return o.TakesValue(); }), " | ", 4, 6) +
      ") return 0 ;;\n"
      "  esac\n"
      "  return 1\n"
      "}\n"
      "\n"
      "# _foot_value OPTION WORD: fills COMPREPLY with the values of OPTION that begin with WORD\n"
      "# (in any case); fails for an option that takes no value.\n"
      "_foot_value() {\n"
      "  case $1 in\n";
  // One case for each way of completing, in the order the table first has it.
  std::vector<std::pair<ValueCompletion, std::string_view>> done;
  // Options that take a value are grouped by their completion and words, and each group gets one
  // arm, in the order its first member has in the table. channel and face-alpha both complete
  // Words but differ in their words, so each gets its own arm; exclude and background set no words
  // and share an arm.
  for (const OptionInfo& first : OptionTable()) {
    if (!first.TakesValue()) continue;
    const std::pair<ValueCompletion, std::string_view> how(first.completion, first.words);
    // A pair already written is skipped, so no option lands in two arms.
    if (std::find(done.begin(), done.end(), how) != done.end()) continue;
    done.push_back(how);
    out += "    " +
           ShellWords(Pattern([&how](const OptionInfo& o) {
                        // This test must match the grouping key exactly, or an option would show
                        // in no arm or in two.
                        return o.TakesValue() && o.completion == how.first && o.words == how.second;
                      }),
                      " | ", 4, 6) +
           ")";
    switch (how.first) {
      case ValueCompletion::Nothing:
        out += " ;;\n";
        break;
      case ValueCompletion::Words:
        // ${2,,} lowers the typed word, so "PNG" completes to "png"; the word lists in the table
        // are lower case.
        out += "\n      mapfile -t COMPREPLY < <(compgen -W '" + std::string(how.second) +
               "' -- \"${2,,}\") ;;\n";
        break;
      case ValueCompletion::ImageFiles:
      case ValueCompletion::OutputFiles:
        // No compopt outside a completion, as in the tests.
        out += "\n      compopt -o filenames 2>/dev/null || true\n";
        out += std::string("      mapfile -t COMPREPLY < <(") +
               (how.first == ValueCompletion::ImageFiles ? "_foot_image_files"
                                                         : "_foot_output_files") +
               " \"$2\") ;;\n";
        break;
    }
  }
  // Any option that takes no value falls to this arm and returns 1, as the function's comment
  // above promises.
  out +=
      "    *) return 1 ;;\n"
      "  esac\n"
      "}\n"
      "# End of the lines made from the option table.\n";
  return out;
}

// Keeps the page up to and including "\n.SH OPTIONS\n", puts ManOptions after it, and resumes at
// the next ".SH " line. Running it again gives the same page. OPTIONS as the last section, with no
// ".SH " after it, throws just as a missing OPTIONS section does.
std::string WithManOptions(const std::string& page) {
  const std::string head = "\n.SH OPTIONS\n";
  const std::size_t begin = page.find(head);
  // Searching from begin + 1 skips the "\n.SH " of the OPTIONS heading itself.
  const std::size_t end = begin == std::string::npos ? begin : page.find("\n.SH ", begin + 1);
  if (end == std::string::npos) throw std::runtime_error("the man page has no OPTIONS section");
  // Starting the tail at end + 1 drops the newline found before the next ".SH "; ManOptions
  // already ends with one.
  return page.substr(0, begin + head.size()) + ManOptions() + page.substr(end + 1);
}

std::string WithBashOptions(const std::string& script) {
  const std::string made = BashOptions();
  // The start mark is the generated text's first line, the comment that names the option table.
  const std::string first_line = made.substr(0, made.find('\n') + 1);
  const std::string last_line = "# End of the lines made from the option table.\n";
  const std::size_t begin = script.find(first_line);
  const std::size_t end = begin == std::string::npos ? begin : script.find(last_line, begin);
  if (end == std::string::npos) {
    throw std::runtime_error("the completion has no lines marked as made from the option table");
  }
  // Replaces everything from the start mark through the end mark, both included, with the new
  // text, which holds both marks again, so a second run finds them.
  return script.substr(0, begin) + made + script.substr(end + last_line.size());
}

}  // namespace foot::cli
