// One zlib stream made of pieces compressed side by side: each piece is its own raw
// deflate stream (libdeflate), turned into a non-final run of blocks that ends on a byte,
// so that the pieces joined in order, between a zlib header and the Adler-32 of the whole,
// are one valid stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "foot/platform/win32/memory.h"

namespace foot::formats {

// libdeflate's levels: 0 stores, 1 is the fastest compression, 12 the smallest.
constexpr int MinDeflateLevel = 0;
constexpr int MaxDeflateLevel = 12;

// Takes a piece's buffer from the platform's scratch blocks: each worker keeps one for all
// its pieces, some MB in huge pages, so that filling it the first time does not fault
// once per 4 KB.
template <class T>
struct ScratchAllocator {
  using value_type = T;
  ScratchAllocator() = default;
  template <class U>
  explicit ScratchAllocator(const ScratchAllocator<U>& /*other*/) {}
  T* allocate(std::size_t n) { return static_cast<T*>(platform::AllocScratch(n * sizeof(T))); }
  void deallocate(T* p, std::size_t /*n*/) { platform::FreeMem(p); }
  bool operator==(const ScratchAllocator& /*other*/) const { return true; }
};
using PieceBytes = std::vector<uint8_t, ScratchAllocator<uint8_t>>;

// Fills Bytes (resizing it) with the uncompressed bytes of piece Index. Runs on a worker
// thread, for several pieces at once; it must only read what they share.
using PieceFiller = std::function<void(std::size_t index, PieceBytes& bytes)>;

// Takes the stream's bytes in order, on the calling thread.
using StreamSink = std::function<void(const uint8_t* data, std::size_t size)>;

struct ZlibStreamOptions {
  int Level = 6;         // MinDeflateLevel to MaxDeflateLevel
  unsigned Threads = 0;  // 0: one per core
};

// Compresses PieceCount pieces (at least one) into one zlib stream handed to Sink piece by
// piece as soon as each and those before it are done: the header with the first piece,
// the Adler-32 with the last. A failure of Fill, of the compressor or of Sink stops the
// workers and passes out on the calling thread (the first one, if several fail).
void WriteZlibStream(std::size_t piece_count, const PieceFiller& fill,
                     const ZlibStreamOptions& options, const StreamSink& sink);

}  // namespace foot::formats
