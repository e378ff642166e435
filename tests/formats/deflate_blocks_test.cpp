// The final block of raw deflate streams, found without decoding, against zlib's own
// decoder stopping at every block boundary; and streams that are not deflate refused.
#include "foot/formats/deflate_blocks_p.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace foot::formats {
namespace {

// zlib's answer: inflate with Z_BLOCK reports each block's end; the last one before the
// final block's end is where the final block starts.
FinalBlock ZlibFinalBlock(const std::vector<uint8_t>& stream) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<uint8_t> out(1 << 16);
  FinalBlock found;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_BLOCK);
    if (rc == Z_OK && (z.data_type & 128) != 0) {
      const std::size_t at = static_cast<std::size_t>(z.next_in - stream.data()) * 8 -
                             static_cast<std::size_t>(z.data_type & 7);
      if ((z.data_type & 64) != 0) {
        found.EndBit = at;
      } else {
        found.FirstBit = at;
      }
    }
  }
  EXPECT_EQ(rc, Z_STREAM_END);
  if (rc == Z_STREAM_END && found.EndBit == 0) {
    found.EndBit = static_cast<std::size_t>(z.next_in - stream.data()) * 8 -
                   static_cast<std::size_t>(z.data_type & 7);
  }
  inflateEnd(&z);
  return found;
}

std::vector<uint8_t> Libdeflate(const std::vector<uint8_t>& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// zlib's deflate with a strategy, the input fed in parts with a full flush between
// them: several blocks of every type in one stream.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& data, int strategy, std::size_t parts) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, strategy), Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 64 * parts);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (std::size_t p = 0; p < parts; ++p) {
    const std::size_t from = data.size() * p / parts;
    const std::size_t to = data.size() * (p + 1) / parts;
    z.next_in = const_cast<Bytef*>(data.data() + from);
    z.avail_in = static_cast<uInt>(to - from);
    EXPECT_EQ(deflate(&z, p + 1 == parts ? Z_FINISH : Z_FULL_FLUSH),
              p + 1 == parts ? Z_STREAM_END : Z_OK);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Random bytes, runs, text-like repetition and a smooth picture-like ramp.
std::vector<uint8_t> Data(int kind, std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) {
    switch (kind) {
      case 0:
        data[i] = static_cast<uint8_t>(random());
        break;
      case 1:
        data[i] = static_cast<uint8_t>(i / 3000);
        break;
      case 2:
        data[i] = static_cast<uint8_t>("the foot over the face "[i % 23] + (random() % 50 == 0));
        break;
      default:
        data[i] = static_cast<uint8_t>((i % 4096) / 16 + i / 65536);
    }
  }
  return data;
}

void ExpectSameAsZlib(const std::vector<uint8_t>& stream, const std::string& what) {
  const FinalBlock expected = ZlibFinalBlock(stream);
  FinalBlock got;
  ASSERT_NO_THROW(got = FindFinalBlock(stream.data(), stream.size())) << what;
  EXPECT_EQ(got.FirstBit, expected.FirstBit) << what;
  EXPECT_EQ(got.EndBit, expected.EndBit) << what;
}

TEST(DeflateBlocks, FindsTheFinalBlockOfLibdeflateStreamsAtEveryLevel) {
  for (int level = 0; level <= 12; ++level) {
    for (int kind = 0; kind < 4; ++kind) {
      for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{700000}}) {
        ExpectSameAsZlib(Libdeflate(Data(kind, size, 5), level),
                         "level " + std::to_string(level) + ", kind " + std::to_string(kind) +
                             ", " + std::to_string(size) + " bytes");
      }
    }
  }
}

TEST(DeflateBlocks, FindsItBehindStoredFixedAndDynamicBlocks) {
  for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
    for (int kind = 0; kind < 4; ++kind) {
      ExpectSameAsZlib(Zlib(Data(kind, 200000, 9), strategy, 5),
                       "strategy " + std::to_string(strategy) + ", kind " + std::to_string(kind));
    }
  }
}

TEST(DeflateBlocks, RefusesWhatIsNotAWholeStream) {
  const std::vector<uint8_t> stream = Libdeflate(Data(3, 100000, 2), 6);
  // Every stream cut short ends inside a block, or before a final one.
  for (std::size_t size = 0; size < stream.size(); size += 1 + size / 64) {
    EXPECT_THROW(FindFinalBlock(stream.data(), size), std::runtime_error) << size << " bytes";
  }
  const struct {
    std::vector<uint8_t> bytes;
    const char* what;
  } cases[] = {
      {{0x07}, "a reserved block type"},
      {{0x01, 0x05, 0x00, 0xfb, 0xff, 1, 2, 3, 4, 5}, "a stored length whose check fails"},
      {{0x01, 0x05, 0x00, 0xfa, 0xff, 1, 2}, "a stored block past the end"},
      {{0x03}, "a fixed block that never ends"},
      {{0x03, 0x02, 0x00, 0x00}, "a distance back past the start"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(FindFinalBlock(c.bytes.data(), c.bytes.size()), std::runtime_error) << c.what;
  }
}

// Random bytes either are refused or give a block inside them; nothing is read outside
// (the sanitizer builds check).
TEST(DeflateBlocks, RandomBytesNeverReadOutside) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<uint8_t> bytes(random() % 64);
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(random());
    try {
      const FinalBlock found = FindFinalBlock(bytes.data(), bytes.size());
      EXPECT_LE(found.EndBit, bytes.size() * 8);
      EXPECT_LT(found.FirstBit, found.EndBit);
    } catch (const std::runtime_error&) {
    }
  }
}

}  // namespace
}  // namespace foot::formats
