/*
 * Builds PNG byte streams for the tests. BuildPng frames each chunk with its big-endian length and
 * a zlib CRC-32 taken over the type and data, and can spoil that CRC on request. RgbaPngChunks
 * writes filter-0 scanlines (one set per Adam7 pass when interlaced), deflates them through
 * Deflater and spreads the stream over IDAT chunks. BombPng and HugeHeaderPng use the same
 * Deflater to make small files whose headers claim far more pixels than their data holds. IccpData
 * packs a profile with zlib's one-shot compress.
 */
#include "png_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace foot::test {

namespace {

// Most significant byte first, as PNG stores lengths, sizes and checksums: 64 becomes 00 00 00 40.
void PutBE32(Bytes& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Deflates Rows row after row into one zlib stream, so that a large image never has to
// be held whole.
class Deflater {
 public:
  // If init fails the constructor throws, and the destructor then never runs, so deflateEnd is
  // only called on a stream that was set up.
  Deflater() {
    if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("zlib");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // With Z_NO_FLUSH, zlib may hold input back, so Out is a whole stream only after one call with
  // last set. The loop drains output in 16 KiB pieces while a piece comes back full, and on the
  // last call it goes on until Z_FINISH reports Z_STREAM_END.
  void Add(const Bytes& data, bool last) {
    stream_.next_in = const_cast<Bytes::value_type*>(data.data());
    stream_.avail_in = static_cast<uInt>(data.size());
    uint8_t buffer[16384];
    int rc = Z_OK;
    do {
      stream_.next_out = buffer;
      stream_.avail_out = sizeof buffer;
      rc = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("zlib");
      // Only the bytes deflate wrote: the buffer's size less what is left of avail_out.
      out_.insert(out_.end(), buffer, buffer + (sizeof buffer - stream_.avail_out));
    } while (stream_.avail_out == 0 || (last && rc != Z_STREAM_END));
  }
  const Bytes& Out() const { return out_; }

 private:
  z_stream stream_{};
  Bytes out_;
};

// Adam7: where each pass starts and its steps, as (x, y, dx, dy).
constexpr uint32_t Adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

}  // namespace

Bytes BuildPng(const std::vector<PngChunk>& chunks) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const PngChunk& chunk : chunks) {
    PutBE32(png, static_cast<uint32_t>(chunk.data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), chunk.type.begin(), chunk.type.end());
    png.insert(png.end(), chunk.data.begin(), chunk.data.end());
    uint32_t crc =
        static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start)));
    if (chunk.bad_crc) crc ^= 1;
    PutBE32(png, crc);
  }
  return png;
}

Bytes IhdrData(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
               bool interlaced) {
  Bytes data;
  PutBE32(data, width);
  PutBE32(data, height);
  data.insert(data.end(), {bit_depth, colour_type, 0, 0, static_cast<uint8_t>(interlaced)});
  return data;
}

std::vector<PngChunk> RgbaPngChunks(const Bytes& rgba, uint32_t width, uint32_t height,
                                    bool interlaced, int idat_count) {
  // Every scanline is its filter byte (0, none) and its pixels.
  Bytes raw;
  const uint32_t whole[1][4] = {{0, 0, 1, 1}};
  // Without interlacing, a single pass starting at (0, 0) with steps of 1 covers every pixel, so
  // one loop serves both layouts.
  const auto passes = interlaced ? Adam7 : whole;
  const int pass_count = interlaced ? 7 : 1;
  for (int p = 0; p < pass_count; ++p) {
    const auto [x0, y0, dx, dy] = passes[p];
    // A pass that starts right of the image has no pixels and gets no scanlines, not even filter
    // bytes: at width 1, passes 2, 4 and 6 (x 4, 2, 1) are skipped.
    if (x0 >= width) continue;
    for (uint32_t y = y0; y < height; y += dy) {
      raw.push_back(0);
      for (uint32_t x = x0; x < width; x += dx) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        raw.insert(raw.end(), rgba.begin() + static_cast<long>(at),
                   rgba.begin() + static_cast<long>(at) + 4);
      }
    }
  }
  Deflater deflater;
  deflater.Add(raw, true);
  const Bytes& z = deflater.Out();
  std::vector<PngChunk> chunks = {{"IHDR", IhdrData(width, height, 8, 6, interlaced)}};
  for (int i = 0; i < idat_count; ++i) {
    // Chunk i takes bytes [size·i/n, size·(i+1)/n), so the pieces cover the stream exactly: 10
    // bytes over 3 chunks gives 0–3, 3–6 and 6–10.
    const std::size_t from = z.size() * i / idat_count;
    const std::size_t to = z.size() * (i + 1) / idat_count;
    chunks.push_back(
        {"IDAT", Bytes(z.begin() + static_cast<long>(from), z.begin() + static_cast<long>(to))});
  }
  chunks.push_back({"IEND", {}});
  return chunks;
}

std::size_t LastChunk(const std::vector<PngChunk>& chunks, const std::string& type) {
  // Counts down from the last index to 0 without wrapping the unsigned index.
  for (std::size_t i = chunks.size(); i-- > 0;) {
    if (chunks[i].type == type) return i;
  }
  throw std::logic_error("no " + type + " chunk");
}

const Bytes& BombPng() {
  // Built on the first call and kept. The rows are fed one at a time, so the 50 MB of raw
  // scanlines (20000 rows of 2501 bytes) are never held at once. Only the last row finishes the
  // stream.
  static const Bytes bomb = [] {
    constexpr uint32_t Side = 20000;
    const Bytes row(1 + Side / 8, 0);  // filter byte and 2500 bytes of black
    Deflater deflater;
    for (uint32_t y = 0; y < Side; ++y)
      deflater.Add(row, y + 1 == Side);
    return BuildPng({{"IHDR", IhdrData(Side, Side, 1, 0)}, {"IDAT", deflater.Out()}, {"IEND", {}}});
  }();
  return bomb;
}

Bytes HugeHeaderPng() {
  Deflater deflater;
  // Only the first 11 bytes of 1 MiB of deflated zeros are kept: a stream that starts properly but
  // ends long before the rows the header claims.
  deflater.Add(Bytes(1 << 20, 0), true);
  const Bytes start(deflater.Out().begin(), deflater.Out().begin() + 11);
  return BuildPng({{"IHDR", IhdrData(16383, 32767, 8, 6)}, {"IDAT", start}, {"IEND", {}}});
}

Bytes IccpData(const Bytes& profile) {
  // The keyword with its terminating zero, then compression method 0.
  Bytes data = {'I', 'C', 'C', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
  uLongf size = compressBound(static_cast<uLong>(profile.size()));
  Bytes packed(size);
  if (compress(packed.data(), &size, profile.data(), static_cast<uLong>(profile.size())) != Z_OK) {
    throw std::runtime_error("zlib");
  }
  data.insert(data.end(), packed.begin(), packed.begin() + static_cast<long>(size));
  return data;
}

}  // namespace foot::test
