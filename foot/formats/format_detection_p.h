// Which format a file is, from the few bytes that tell it: the first bytes, the file's
// length and its last bytes (where a TGA 2.0 file keeps its footer), so that a file of any
// size is recognised without being read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "foot/formats.h"

namespace foot::formats {

// The bytes of a file that detection looks at.
struct FileHead {
  static constexpr std::size_t FirstSize = 64;  // more than any signature or header tested
  static constexpr std::size_t LastSize = 26;   // a TGA 2.0 footer
  uint64_t length = 0;                          // the file's length
  uint8_t first[FirstSize] = {};                // its first first_size bytes
  std::size_t first_size = 0;                   // FirstSize, or fewer in a shorter file
  uint8_t last[LastSize] = {};                  // its last last_size bytes
  std::size_t last_size = 0;                    // LastSize, or fewer in a shorter file
};

// The head of a file held whole in Data[0, Size).
FileHead HeadOfBytes(const uint8_t* data, std::size_t size);

// The format of a file by its head; none when it is no format this library reads. A ".f"
// file has no signature: a header whose every field and the file's length agree comes
// first, then the signatures, then TGA; a header that only looks like a ".f" header (sizes
// and a line size four times the width) is taken for a damaged ".f" last, so that its
// reader refuses it with what is wrong with it.
std::optional<ImageFormat> FormatOfHead(const FileHead& head);

// True when the head begins with a TGA header: a known image type, a colour map that fits
// its type, a depth the type allows, a size of at least one pixel, the ID field and colour
// map within the file, and, where the file ends with the TGA 2.0 footer, that footer.
// Variants the reader refuses (16-bit colour-map indexes, interleaved rows) are TGA too.
bool LooksLikeTga(const FileHead& head);
// LooksLikeTga of a file held whole in Data[0, Size).
bool LooksLikeTga(const uint8_t* data, std::size_t size);

}  // namespace foot::formats
