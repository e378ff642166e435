// The --help texts.
#include "arguments.h"

namespace foot::cli {

namespace {

constexpr const char* ProgramHelp = R"(Usage: foot COMMAND [OPTION]... [FILE]...
Prepare 32-bit images with alpha (foots) from a colour picture and a mask, in batch.

Commands:
  compose   make a foot from a face and a mask's channel; many at once with --mask-pattern
  info      show the format, size and format's fields of image files
  convert   convert an image to .f, .bmp, .png, .webp or .tga

Inputs are read by their content, whatever their names: PNG, JPEG, WebP, TGA, GIF (the
first frame), BMP (every common depth) and .f, the library's raw format. Outputs go by
extension: .f, .bmp (32-bit with alpha), .png (8-bit RGBA), .webp (lossless unless
--webp-quality) and .tga (32-bit RLE); alpha is straight, never premultiplied. JPEG
holds no alpha, so it is not written. An input of more than 268435456 pixels (2^28) is
refused before it is decoded unless --max-pixels allows it.

Option values may be given in any case. Output folders are made where missing. The
library's log (~/.local/state/footprep/foot.log) is written only with FOOT_LOG=1.

Exit status: 0 done, 1 an input was refused or a file failed, 2 usage error.
Run 'foot COMMAND --help' for a command's options; 'man foot' for more.
)";

constexpr const char* ComposeHelp = R"(Usage: foot compose FACE MASK [OPTION]...
  or:  foot compose FACE... --mask-pattern PATTERN [-o DIR] [OPTION]...
Make a foot: load FACE, take the alpha from a channel of MASK (same size), save it.

  -c, --channel=CHANNEL   the mask's channel: red, green, blue, average (default),
                          alpha, or luma (the grey value image programs give); also by
                          first letter (r, g, b, a, l) and avg; a channel that is the
                          same everywhere is warned about, with one that is not
  -o, --output=FILE       where the foot goes (default Output/foot.f); its extension
                          chooses the format: .f, .bmp, .png, .webp or .tga
      --invert            alpha is 255 minus the mask's value
      --premultiply       colours multiplied by alpha in the outputs, (c * a + 127) / 255
                          (the preview is blended from the straight colours)
      --trim              cut transparent rows and columns off the edges; the kept box's
                          offset is printed on standard output (x=X y=Y)
      --bleed             fully transparent pixels take the colour of their nearest
                          visible neighbours (alpha unchanged), so filtering shows no
                          dark fringe
      --background=BK     blend the foot over BK at (10, 10), as the window's preview,
      --preview=FILE      and save that picture to FILE (both or neither)
      --max-pixels=N      refuse an input (face, mask or background) of more than
                          N pixels before decoding it (default 268435456, 2^28)
      --png-level=N       how hard PNG outputs are compressed: 0 stores, 1 is the
                          fastest, 12 the smallest (default 6)
      --webp-quality=N    write WebP outputs lossy at quality N (0 to 100); without
                          it they are lossless, every pixel's four bytes kept
  -h, --help              show this help

Batch work (several faces, in parallel):
      --mask-pattern=PATTERN  each face's mask; {stem} is the face's name without its
                          extension, {name} its file name, {dir} its folder; a pattern
                          without '/' is taken in the face's folder (e.g. {stem}_mask.bmp);
                          given again, a fallback: the first that names a file is used.
                          Files that a face's pattern names are masks, not faces
      --exclude=GLOB      leave out faces whose path or file name GLOB matches (again
                          for more)
      --skip-unchanged    skip a face whose outputs are all newer than the face, its mask
                          and the background
  -o, --output=DIR        the folder for the foots, made if missing (default Output);
                          each is DIR/{stem} with the format's extension; a name with a
                          picture's extension is refused
  -f, --format=FORMAT     f (default), bmp, png, webp or tga
      --preview=PATTERN   with --background: each preview's name in DIR, with {stem}
  -j, --jobs=N            files worked on at once (default: the number of cores)
A failed file is reported and the others go on; failures, warnings and trimmed boxes
("FACE": x=X y=Y) come in the order of the faces. A failure that every later face would
meet too (no permission, a full disk) stops the batch with one message. Progress shows
on a terminal only.

Examples:
  foot compose photo.jpg mask.png -c luma -o hero.png
  foot compose face.bmp mask.bmp --background Skin/bk.bmp --preview preview.png
  foot compose sprites/*.tga --mask-pattern 'masks/{stem}_mask.png' -o out -f png --bleed
  foot compose art/*.png --mask-pattern '{stem}_mask.png' --skip-unchanged --trim -o out
)";

constexpr const char* InfoHelp = R"(Usage: foot info [OPTION]... FILE...
Show each image file's format (found by its content), width and height, and what its
format tells: bit depth, colour type, compression, for .f the header fields. Each file
is decoded whole, so a file described is one that loads. A file that cannot be read is
reported on standard error with the reason, and the exit status is 1.

      --json           one JSON object a line for each file: "file", "format" (png,
                       jpeg, webp, tga, gif, bmp or f), "width", "height", then the
                       format's fields (as the text line gives them, with _ for
                       spaces); for a file that cannot be read "error"; "file_hex"
                       when the name is not UTF-8
      --max-pixels=N   refuse a file of more than N pixels (default 268435456, 2^28)
  -h, --help           show this help

Examples:
  foot info demo/face.bmp Output/foot.f
  foot info --json sprites/*.png
)";

constexpr const char* ConvertHelp = R"(Usage: foot convert IN OUT [OPTION]...
Convert an image of any format foot reads (by content) to .f, .bmp, .png, .webp or .tga
(by extension); every pixel's four bytes are kept, unless a WebP is written lossy.

      --bleed          fully transparent pixels take the colour of their nearest
                       visible neighbours (alpha unchanged)
      --max-pixels=N   refuse an input of more than N pixels before decoding it
                       (default 268435456, 2^28)
      --png-level=N    how hard a PNG output is compressed: 0 stores, 1 is the
                       fastest, 12 the smallest (default 6)
      --webp-quality=N write a WebP output lossy at quality N (0 to 100)
  -h, --help           show this help

Example:
  foot convert Output/foot.f foot.png
  foot convert texture.tga texture.webp
)";

}  // namespace

std::string HelpText(const std::string& topic) {
  if (topic == "compose") return ComposeHelp;
  if (topic == "info") return InfoHelp;
  if (topic == "convert") return ConvertHelp;
  return ProgramHelp;
}

}  // namespace foot::cli
