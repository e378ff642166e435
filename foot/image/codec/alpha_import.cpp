#include "foot/image/codec/alpha_import.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>

#include "foot/image/codec/alpha_import_p.h"
#include "foot/image/codec/bmp_format_p.h"
#include "foot/image/codec/image_reading_p.h"
#include "foot/image/foot_object.h"
#include "foot/platform/cpu/cpu_features_p.h"
#include "foot/platform/win32/memory_block.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

constexpr const char* ImportAlphaLocation = "TFoot.ImportAlpha";
// File rows are read this many bytes at a time (at least one row) into a buffer that
// stays in the cache.
constexpr std::size_t ChunkBytes = 256 * 1024;

// Byte channel of each source pixel (SourceStride bytes apart) to byte DestOffset of
// each dest pixel (DestStride bytes apart); the two never overlap.
template <std::size_t SourceStride, std::size_t DestStride, std::size_t DestOffset>
[[gnu::always_inline]] inline void ChannelTo(uint8_t* __restrict dest,
                                             const uint8_t* __restrict source, std::size_t n,
                                             std::size_t channel) {
  for (std::size_t i = 0; i < n; ++i) {
    dest[DestStride * i + DestOffset] = source[SourceStride * i + channel];
  }
}

// The same with (blue + green + red) div 3, as (sum * 21846) shr 16: 21846 / 65536
// exceeds 1 / 3 by 1 / 98304, so for sums up to 765 the product stays below the next
// integer (the fraction of sum / 3 is at most 2 / 3), and the form is one a compiler
// turns into 16-bit multiplies across a vector.
template <std::size_t SourceStride, std::size_t DestStride, std::size_t DestOffset>
[[gnu::always_inline]] inline void AverageTo(uint8_t* dest, const uint8_t* source, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t sum = uint32_t{source[SourceStride * i]} + source[SourceStride * i + 1] +
                         source[SourceStride * i + 2];
    dest[DestStride * i + DestOffset] = static_cast<uint8_t>((sum * 21846u) >> 16);
  }
}

// One mask row of n pixels to n alpha values in a plane of bytes.
template <std::size_t SourceStride>
[[gnu::always_inline]] inline void RowToPlaneBody(uint8_t* plane, const uint8_t* row, std::size_t n,
                                                  int32_t channel) {
  if (channel == asAverage) {
    AverageTo<SourceStride, 1, 0>(plane, row, n);
  } else {
    ChannelTo<SourceStride, 1, 0>(plane, row, n, static_cast<std::size_t>(channel));
  }
}

template <std::size_t SourceStride>
void RowToPlane(uint8_t* plane, const uint8_t* row, std::size_t n, int32_t channel) {
  RowToPlaneBody<SourceStride>(plane, row, n, channel);
}

#if defined(__x86_64__)
// The same compiled for AVX2, where the compiler gathers the three-byte pixels with
// shuffles: several times faster. Chosen by a test, not an ifunc, which
// ThreadSanitizer's start cannot run.
template <std::size_t SourceStride>
[[gnu::target("avx2")]] void RowToPlaneAvx2(uint8_t* plane, const uint8_t* row, std::size_t n,
                                            int32_t channel) {
  RowToPlaneBody<SourceStride>(plane, row, n, channel);
}
#endif

using RowToPlaneFunction = void (*)(uint8_t*, const uint8_t*, std::size_t, int32_t);

// The row code for the library's chosen level, and the level it was made for.
struct RowToPlanePath {
  RowToPlaneFunction Run;
  SimdLevel Level;
};

template <std::size_t SourceStride>
RowToPlanePath RowToPlaneAt(SimdLevel chosen) {
#if defined(__x86_64__)
  if (chosen >= SimdLevel::Avx2) return {RowToPlaneAvx2<SourceStride>, SimdLevel::Avx2};
#endif
  return {RowToPlane<SourceStride>, SimdLevel::Scalar};
}

std::atomic<uint64_t> path_runs[static_cast<std::size_t>(SimdLevel::Avx512) + 1];

}  // namespace

uint64_t AlphaImportRuns(SimdLevel path) {
  const auto i = static_cast<std::size_t>(path);
  return i < std::size(path_runs) ? path_runs[i].load(std::memory_order_relaxed) : 0;
}

void ChannelToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t channel,
                    int32_t mask_stride) {
  if (count <= 0 || channel < 0 || channel > 2) return;
  const auto n = static_cast<std::size_t>(count);
  const auto c = static_cast<std::size_t>(channel);
  if (mask_stride == 4) {
    ChannelTo<4, 4, 3>(bits, mask, n, c);
  } else {
    ChannelTo<3, 4, 3>(bits, mask, n, c);
  }
}

void AverageToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t mask_stride) {
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  if (mask_stride == 4) {
    AverageTo<4, 4, 3>(bits, mask, n);
  } else {
    AverageTo<3, 4, 3>(bits, mask, n);
  }
}

bool TFoot::ImportAlpha(const std::string& file_name, int32_t channel, bool skip_unique) {
  if (!FilePresent(file_name)) return false;
  // Refusals and stream errors pass out to the caller, logged where they were raised.
  TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
  const BmpHeaders headers = ReadBmpHeaders(stream);
  if (headers.biWidth != Data->Width || headers.AbsHeight() != Data->Height) return false;
  const BmpLayout layout =
      CheckBmpLayout(headers, stream, "mask", file_name, ImportAlphaLocation, this);
  stream.Seek(static_cast<int32_t>(layout.Offset), platform::FILE_BEGIN);
  MakeUnique(skip_unique);

  // The rows are read a chunk at a time and turned into a plane of alpha values, top
  // row first; the image's alpha bytes change only once the whole mask has been read.
  const bool valid_channel = channel >= asBlue && channel <= asAverage;
  const auto width = static_cast<std::size_t>(layout.Width);
  const auto height = static_cast<std::size_t>(layout.Height);
  platform::MemBlock plane;
  if (width != 0 && height != 0) {
    const std::size_t chunk_rows = std::max<std::size_t>(1, ChunkBytes / layout.FileRowBytes());
    platform::MemBlock chunk = platform::NewMemBlock(chunk_rows * layout.FileRowBytes());
    if (valid_channel) plane = platform::NewMemBlock(width * height);
    // Chosen per import, so that a switch of the level holds from the next import on.
    const SimdLevel chosen = platform::ChosenSimdLevel();
    const RowToPlanePath path =
        layout.PixelBytes == 4 ? RowToPlaneAt<4>(chosen) : RowToPlaneAt<3>(chosen);
    ReadBmpRows(
        stream, layout, chunk_rows, [&](std::size_t) { return chunk.get(); },
        [&](const uint8_t* source, std::size_t row) {
          if (!valid_channel) return;
          path.Run(plane.get() + row * width, source, width, channel);
        });
    if (valid_channel)
      path_runs[static_cast<std::size_t>(path.Level)].fetch_add(1, std::memory_order_relaxed);
  }
  if (!valid_channel) return false;
  if (plane != nullptr) ChannelTo<1, 4, 3>(Data->Bits, plane.get(), width * height, 0);
  return true;
}

}  // namespace foot
