// The --help texts.
#include "arguments.h"

namespace foot::cli {

namespace {

constexpr const char* ProgramHelp = R"(Usage: foot COMMAND [OPTION]... [FILE]...
Prepare 32-bit images with alpha (foots) from a colour picture and a mask, in batch.

Commands:
  compose   make a foot from a face and a mask's channel; many at once with --mask-pattern
  info      show the size, format and header fields of image files
  convert   convert an image between .bmp, .f and .png

Formats go by extension: .bmp (32-bit top-down with alpha when written; 24- or 32-bit
read), .f (the library's raw format) and .png (8-bit RGBA, straight alpha). A PNG input
of more than 268435456 pixels (2^28) is refused unless --max-pixels allows it.

Exit status: 0 done, 1 an input was refused or a file failed, 2 usage error.
Run 'foot COMMAND --help' for a command's options; 'man foot' for more.
)";

constexpr const char* ComposeHelp = R"(Usage: foot compose FACE MASK [OPTION]...
  or:  foot compose FACE... --mask-pattern PATTERN [-o DIR] [OPTION]...
Make a foot: load FACE, take the alpha from a channel of MASK (same size), save it.

  -c, --channel=CHANNEL   the mask's channel: red, green, blue or average (default)
  -o, --output=FILE       where the foot goes (default Output/foot.f); its extension
                          chooses the format: .f, .bmp or .png
      --invert            alpha is 255 minus the mask's value
      --bleed             fully transparent pixels take the colour of their nearest
                          visible neighbours (alpha unchanged), so filtering shows no
                          dark fringe
      --background=BK     blend the foot over BK at (10, 10), as the window's preview,
      --preview=FILE      and save that picture to FILE (both or neither)
      --max-pixels=N      refuse a PNG input (face, mask or background) of more than
                          N pixels before decoding it (default 268435456, 2^28)
      --png-level=N       how hard PNG outputs are compressed: 0 stores, 1 is the
                          fastest, 12 the smallest (default 6)
  -h, --help              show this help

Batch work (several faces, in parallel):
      --mask-pattern=PATTERN  each face's mask; {stem} is the face's name without its
                          extension, {name} its file name, {dir} its folder; a pattern
                          without '/' is taken in the face's folder (e.g. {stem}_mask.bmp)
  -o, --output=DIR        the folder for the foots, made if missing (default Output);
                          each is DIR/{stem} with the format's extension
  -f, --format=FORMAT     f (default), bmp or png
      --preview=PATTERN   with --background: each preview's name in DIR, with {stem}
  -j, --jobs=N            files worked on at once (default: the number of cores)
A failed file is reported and the others go on; progress shows on a terminal only.

Examples:
  foot compose face.bmp mask.bmp -c red -o hero.png
  foot compose face.bmp mask.bmp --background Skin/bk.bmp --preview preview.png
  foot compose sprites/*.bmp --mask-pattern 'masks/{stem}_mask.bmp' -o out -f png --bleed
)";

constexpr const char* InfoHelp = R"(Usage: foot info [OPTION]... FILE...
Show each image file's format, width and height: for BMP the depth and row order, for .f
the six header fields, for PNG the bit depth and colour type. A file that cannot be read
is reported on standard error with the reason, and the exit status is 1. BMP and .f files
are read whole; of a PNG only the chunks before its pixels are read, not the pixels.

      --json           one JSON object a line for each file: "file", "format" (bmp,
                       f or png), "width", "height", then for BMP "depth" and "rows",
                       for .f "pixel_count", "byte_size", "line_size" and "slot", for
                       PNG "bit_depth", "colour_type" and "interlaced"; for a file that
                       cannot be read "error"; "file_hex" when the name is not UTF-8
      --max-pixels=N   refuse a PNG of more than N pixels (default 268435456, 2^28)
  -h, --help           show this help

Examples:
  foot info demo/face.bmp Output/foot.f
  foot info --json sprites/*.png
)";

constexpr const char* ConvertHelp = R"(Usage: foot convert IN OUT [OPTION]...
Convert an image between .bmp, .f and .png (by extension); every pixel's four bytes are
kept.

      --bleed          fully transparent pixels take the colour of their nearest
                       visible neighbours (alpha unchanged)
      --max-pixels=N   refuse a PNG input of more than N pixels before decoding it
                       (default 268435456, 2^28)
      --png-level=N    how hard a PNG output is compressed: 0 stores, 1 is the
                       fastest, 12 the smallest (default 6)
  -h, --help           show this help

Example:
  foot convert Output/foot.f foot.png
)";

}  // namespace

std::string HelpText(const std::string& topic) {
  if (topic == "compose") return ComposeHelp;
  if (topic == "info") return InfoHelp;
  if (topic == "convert") return ConvertHelp;
  return ProgramHelp;
}

}  // namespace foot::cli
