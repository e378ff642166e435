// Where the blocks of a raw deflate stream (RFC 1951) lie, found by reading their headers
// and codes without producing the uncompressed bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace foot::formats {

struct FinalBlock {
  std::size_t FirstBit = 0;  // the final block's first header bit ("final"), from bit 0
  std::size_t EndBit = 0;    // the bit after its end-of-block code (or stored bytes)
};

// The final block of the complete raw deflate stream in Data[0, Size). Throws
// std::runtime_error where the bytes are not such a stream (a reserved block type or
// code, lengths that make no code, a distance or run past what is there, or the bytes
// ending before a final block does).
FinalBlock FindFinalBlock(const uint8_t* data, std::size_t size);

}  // namespace foot::formats
