// Arithmetic-coded JPEG data that ran out. Such a scan has no least size, and its
// decoder supplies zeros where the data ends without a warning: the encoder leaves out the
// zero bytes a flat stretch ends with, so a valid file's data may end long before its last
// row. A file cut short with an end marker after it is therefore told by two signs:
//  - too little data for the picture at all: less than a byte a DataFloorBlocks blocks,
//    which a picture that is not flat nearly everywhere never comes near, checked after
//    the header, before anything of the picture's size is allocated;
//  - rows made of the supplied zeros that differ from each other: zeros decode to the most
//    probable value of every decision, which a valid file's flat end gives as the same row
//    again and again, while after a cut through a busy picture they go on drawing.
// A file of several scans (progressive, or one component a scan) is read whole before
// its rows come out, so only the first sign applies to it.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <cstddef>
#include <cstdint>

namespace foot::formats {

// Blocks a byte of arithmetic-coded data must cover at most: a flat grey picture of 1
// megapixel or so takes a byte; 16384 x 16384 pixels take 256 bytes.
inline constexpr uint64_t DataFloorBlocks = 16384;

// True when the scan data after the header (read by jpeg_read_header) is too little for
// the picture the frame header claims.
bool ArithmeticDataTooShort(const jpeg_decompress_struct& info);

// Watches the rows of a one-scan arithmetic-coded picture as they come out.
class ArithmeticTail {
 public:
  explicit ArithmeticTail(const jpeg_decompress_struct& info);

  // Called after each row is read, with that row and the one before it (none for the
  // first); true when the row was made of supplied zeros and differs from the one before.
  bool RowInvented(const jpeg_decompress_struct& info, const uint8_t* row, const uint8_t* previous,
                   std::size_t line);

 private:
  bool watching_ = false;
  int64_t rows_per_band_ = 8;  // output rows a row of MCUs
  int64_t zeros_from_ = -1;    // the first row wholly made of supplied zeros; -1: not yet
};

}  // namespace foot::formats
