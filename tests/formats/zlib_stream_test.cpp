// One zlib stream from pieces compressed side by side: zlib itself must decode the joined
// stream, Adler-32 included, to exactly the pieces' bytes in order, at every level, on
// one thread and on several; failures on either side come out, without a hang.
#include "foot/formats/zlib_stream_p.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>

namespace foot::formats {
namespace {

// Pieces of several kinds: random bytes (stored blocks), runs (tiny compressed blocks),
// text-like repetition, and single bytes.
std::vector<std::vector<uint8_t>> MakePieces(std::size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::vector<uint8_t>> pieces(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<uint8_t>& piece = pieces[i];
    const std::size_t size = i % 5 == 4 ? 1 : 1 + random() % 70000;
    piece.resize(size);
    for (std::size_t j = 0; j < size; ++j) {
      switch (i % 4) {
        case 0:
          piece[j] = static_cast<uint8_t>(random());
          break;
        case 1:
          piece[j] = static_cast<uint8_t>(j / 1000);
          break;
        case 2:
          piece[j] = static_cast<uint8_t>("foot, footprep and foot "[j % 24] + j / 5000);
          break;
        default:
          piece[j] = static_cast<uint8_t>(j * j >> 7);
      }
    }
  }
  return pieces;
}

std::vector<uint8_t> Compress(const std::vector<std::vector<uint8_t>>& pieces, int level,
                              unsigned threads) {
  std::vector<uint8_t> stream;
  WriteZlibStream(
      pieces.size(),
      [&](std::size_t index, PieceBytes& bytes) {
        bytes.assign(pieces[index].begin(), pieces[index].end());
      },
      ZlibStreamOptions{level, threads},
      [&](const uint8_t* data, std::size_t size) {
        stream.insert(stream.end(), data, data + size);
      });
  return stream;
}

// zlib's own decoder, which checks the header and the Adler-32.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, std::size_t expected_size) {
  std::vector<uint8_t> out(expected_size + 1);
  uLongf size = static_cast<uLongf>(out.size());
  const int rc = uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
  EXPECT_EQ(rc, Z_OK);
  out.resize(rc == Z_OK ? size : 0);
  return out;
}

TEST(ZlibStream, ZlibDecodesTheJoinedPiecesAtEveryLevel) {
  for (int level = MinDeflateLevel; level <= MaxDeflateLevel; ++level) {
    for (const std::size_t count : {1u, 2u, 9u}) {
      for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(count) + " pieces, " +
                     std::to_string(threads) + " threads");
        const auto pieces = MakePieces(count, static_cast<uint32_t>(level * 31 + count));
        std::vector<uint8_t> whole;
        for (const auto& piece : pieces)
          whole.insert(whole.end(), piece.begin(), piece.end());
        const std::vector<uint8_t> stream = Compress(pieces, level, threads);
        ASSERT_GE(stream.size(), 6u);
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);
        EXPECT_EQ(Inflate(stream, whole.size()), whole);
      }
    }
  }
}

TEST(ZlibStream, ThreadsGiveTheSameStreamAsOneThread) {
  const auto pieces = MakePieces(12, 5);
  EXPECT_EQ(Compress(pieces, 6, 4), Compress(pieces, 6, 1));
}

TEST(ZlibStream, CompressesRepeatedBytes) {
  const std::vector<std::vector<uint8_t>> pieces(4, std::vector<uint8_t>(100000, 7));
  EXPECT_LT(Compress(pieces, 1, 2).size(), 2000u);
  EXPECT_GT(Compress(pieces, 0, 2).size(), 400000u);  // level 0 stores
}

TEST(ZlibStream, AFillerFailureComesOutOnTheCallingThread) {
  for (const unsigned threads : {1u, 2u}) {
    std::size_t written = 0;
    try {
      WriteZlibStream(
          50,
          [](std::size_t index, PieceBytes& bytes) {
            if (index == 17) throw std::runtime_error("piece 17 failed");
            bytes.assign(1000, static_cast<uint8_t>(index));
          },
          ZlibStreamOptions{3, threads}, [&](const uint8_t*, std::size_t) { ++written; });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "piece 17 failed");
    }
    EXPECT_LE(written, 17u);
  }
}

// The workers fill no piece once the sink has failed: by the time the failure comes out
// (the workers joined), they have filled the three pieces written and at most the two
// per thread that may be taken ahead of the one being written, not the other pieces.
TEST(ZlibStream, ASinkFailureStopsTheWorkers) {
  constexpr unsigned Threads = 2;
  std::atomic<std::size_t> filled{0};
  std::size_t written = 0;
  try {
    WriteZlibStream(
        1000,
        [&](std::size_t index, PieceBytes& bytes) {
          ++filled;
          bytes.assign(5000, static_cast<uint8_t>(index));
        },
        ZlibStreamOptions{1, Threads},
        [&](const uint8_t*, std::size_t) {
          if (++written == 3) throw std::runtime_error("disk full");
        });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(written, 3u);
  EXPECT_GE(filled.load(), 3u);
  EXPECT_LE(filled.load(), 3u + 2 * Threads);
}

TEST(ZlibStream, RefusesNoPiecesAndLevelsOutOfRange) {
  auto fill = [](std::size_t, PieceBytes& bytes) { bytes.assign(1, 0); };
  auto sink = [](const uint8_t*, std::size_t) {};
  EXPECT_THROW(WriteZlibStream(0, fill, {}, sink), std::invalid_argument);
  EXPECT_THROW(WriteZlibStream(1, fill, ZlibStreamOptions{-1, 1}, sink), std::invalid_argument);
  EXPECT_THROW(WriteZlibStream(1, fill, ZlibStreamOptions{13, 1}, sink), std::invalid_argument);
}

}  // namespace
}  // namespace foot::formats
