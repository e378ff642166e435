// The BMP file as the readers see it beyond its headers: the validated row layout and
// the row loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foot/image/codec/bmp_header.h"
#include "foot/support/file_stream.h"
#include "foot/support/object.h"

namespace foot {

// The rows of a checked file: Height rows of RowBytes bytes, each but possibly the last
// followed by Pad bytes, from Offset on.
struct BmpLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // without its sign
  bool TopDown = false;
  int32_t PixelBytes = 0;  // 3 or 4
  int32_t RowBytes = 0;
  int32_t Pad = 0;  // 0 to 3 bytes that bring a row to a multiple of 4
  uint32_t Offset = 0;

  // A row's bytes in the file, padding included.
  std::size_t FileRowBytes() const { return static_cast<std::size_t>(RowBytes + Pad); }
  // The picture's row (0 at the top) of the file's row file_row.
  std::size_t PictureRow(std::size_t file_row) const {
    return TopDown ? file_row : static_cast<std::size_t>(Height) - 1 - file_row;
  }
};

// Checks, in this order, that the compression is none or bit fields, the depth is 24 or
// 32 bits, bit fields come with 32 bits, the width is not negative, the height has a
// size, Width * Height * 4 and Width * 4 fit in a signed 32-bit integer, the pixel
// offset lies neither inside the headers (bit-field masks included) nor past the end of
// the file, bit-field masks describe blue, green, red and alpha bytes, and the rows lie
// within the file (the last row's padding may be missing). Refuses the file through
// RefuseFile with kind, location and raiser otherwise. Reads the masks from stream and
// leaves its position anywhere.
BmpLayout CheckBmpLayout(const BmpHeaders& headers, TAFileStream& stream, const char* kind,
                         const std::string& file_name, const char* location, const TObject* raiser);

// Reads the rows of a picture of at least one pixel from the stream's position, run_rows
// rows at a time in the file's order: each run lands in the block that run_block(First)
// gives for the run that begins at file row First, rows FileRowBytes() apart, padding
// included; then every row of the run goes to after_row(Row, PictureRow) as soon as it is
// in. A caller that reads one row at a time can thus place each row where it belongs,
// and one that reads many can keep a buffer of a bounded size.
template <typename RunBlock, typename AfterRow>
void ReadBmpRows(TAFileStream& stream, const BmpLayout& layout, std::size_t run_rows,
                 RunBlock run_block, AfterRow after_row) {
  const auto height = static_cast<std::size_t>(layout.Height);
  const std::size_t file_row = layout.FileRowBytes();
  for (std::size_t first = 0; first < height; first += run_rows) {
    const std::size_t rows = std::min(run_rows, height - first);
    uint8_t* block = run_block(first);
    // The last row's padding may be missing from the file.
    const std::size_t bytes =
        rows * file_row - (first + rows == height ? static_cast<std::size_t>(layout.Pad) : 0);
    stream.ReadBuffer(block, static_cast<int32_t>(bytes));
    for (std::size_t k = 0; k < rows; ++k) {
      after_row(block + k * file_row, layout.PictureRow(first + k));
    }
  }
}

}  // namespace foot
