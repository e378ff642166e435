// The deflate block finder against zlib's own decoder, on any bytes taken as a raw deflate
// stream. zlib inflates them a block at a time (Z_BLOCK), which tells where each block
// starts and where the stream ends, to the bit. Where zlib decodes a whole stream, the
// finder must find the same final block: its first bit where zlib stopped before it, its
// end where zlib's stream ended. Where zlib refuses the bytes or they end before a final
// block does, the finder must refuse them, but for the one case the finder takes on
// purpose: a code that is not complete, which zlib refuses when it builds the code and
// the finder only when an unused code is read.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "foot/formats/deflate_blocks_p.h"

namespace {

struct ZlibResult {
  bool complete = false;         // a whole stream, up to and with its final block
  bool incomplete_code = false;  // refused for a set of code lengths (see IncompleteCodeRefusal)
  std::size_t final_first = 0;   // the final block's first bit
  std::size_t end = 0;           // the bit after the stream
};

// zlib's messages for a set of code lengths it will not build a code from: either too many
// codes of some length, which the finder refuses too, or too few, which it takes.
bool IncompleteCodeRefusal(const char* message) {
  if (message == nullptr) return false;
  return std::strcmp(message, "invalid code lengths set") == 0 ||
         std::strcmp(message, "invalid literal/lengths set") == 0 ||
         std::strcmp(message, "invalid distances set") == 0;
}

ZlibResult Inflate(const uint8_t* data, std::size_t size) {
  ZlibResult result;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) std::abort();
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  static unsigned char out[1 << 16];
  std::size_t block_first = 0;
  std::size_t final_end = 0;
  for (;;) {
    z.next_out = out;
    z.avail_out = sizeof out;
    const int rc = inflate(&z, Z_BLOCK);
    // Bits taken so far: the bytes taken less the unused bits of the last one.
    const std::size_t bit = std::size_t{z.total_in} * 8 - static_cast<std::size_t>(z.data_type & 7);
    if (rc == Z_STREAM_END) {
      result.complete = true;
      result.final_first = block_first;
      result.end = final_end;
      break;
    }
    if (rc != Z_OK) {
      result.incomplete_code = rc == Z_DATA_ERROR && IncompleteCodeRefusal(z.msg);
      break;
    }
    // Stopped at a block boundary: after the final block (64) the stream ends here, else
    // the next block starts here.
    if ((z.data_type & 128) != 0) {
      if ((z.data_type & 64) != 0) {
        final_end = bit;
      } else {
        block_first = bit;
      }
    }
  }
  inflateEnd(&z);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const ZlibResult zlib = Inflate(data, size);
  bool found = false;
  foot::formats::FinalBlock block;
  try {
    block = foot::formats::FindFinalBlock(data, size);
    found = true;
  } catch (const std::runtime_error&) {
  }
  if (zlib.complete) {
    // zlib decoded a stream: the finder must find its final block where zlib did.
    if (!found || block.FirstBit != zlib.final_first || block.EndBit != zlib.end) std::abort();
  } else if (found && !zlib.incomplete_code) {
    // zlib refused the bytes or they ended early: so must the finder.
    std::abort();
  }
  return 0;
}
