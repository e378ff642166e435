#include "foot/formats/zlib_stream_p.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "foot/formats/deflate_blocks_p.h"
#include "foot/platform/win32/memory_block.h"

namespace foot::formats {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// libdeflate always ends its stream with a final block. Clears the final block's first
// bit ("final") and appends an empty stored block, which ends the piece on a byte: the
// next piece's blocks follow it.
void MakeNonFinal(std::vector<uint8_t>& data) {
  const FinalBlock final_block = FindFinalBlock(data.data(), data.size());
  if ((final_block.EndBit + 7) / 8 != data.size()) {
    throw std::logic_error("the deflate piece does not end with its final block");
  }
  data[final_block.FirstBit / 8] &= static_cast<uint8_t>(~(1u << (final_block.FirstBit % 8)));
  // The stored block's three header bits (not final, type 0) are zeros: they fit in the
  // zero padding after the last block, or take a byte of their own.
  if (data.size() * 8 - final_block.EndBit < 3) data.push_back(0);
  data.insert(data.end(), {0x00, 0x00, 0xff, 0xff});
}

struct CompressedPiece {
  std::vector<uint8_t> bytes;
  uint32_t adler = 1;
  std::size_t raw_size = 0;
};

// What one thread needs to compress pieces.
class PieceCompressor {
 public:
  explicit PieceCompressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw std::bad_alloc();
  }

  CompressedPiece Compress(const PieceFiller& fill, std::size_t index, bool last) {
    fill(index, raw_);
    CompressedPiece piece;
    piece.raw_size = raw_.size();
    piece.adler = libdeflate_adler32(1, raw_.data(), raw_.size());
    // Into a buffer kept for the next piece (its pages are then already there; it is not
    // zero-filled, libdeflate writes what it returns), and only the compressed bytes into
    // the piece.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor_.get(), raw_.size());
    if (out_size_ < bound) {
      out_.reset(static_cast<uint8_t*>(platform::AllocScratch(bound)));
      out_size_ = bound;
    }
    const std::size_t size = libdeflate_deflate_compress(compressor_.get(), raw_.data(),
                                                         raw_.size(), out_.get(), out_size_);
    if (size == 0) throw std::logic_error("libdeflate found its bound too small");
    piece.bytes.reserve(size + 7);  // room for the stored block or the header and Adler-32
    piece.bytes.assign(out_.get(), out_.get() + size);
    if (!last) MakeNonFinal(piece.bytes);
    return piece;
  }

 private:
  Compressor compressor_;
  PieceBytes raw_;
  platform::MemBlock out_;
  std::size_t out_size_ = 0;
};

// The zlib header: deflate with a 32 KiB window, the level's class, no dictionary, and
// the check bits that make the two bytes a multiple of 31.
std::vector<uint8_t> ZlibHeader(int level) {
  const unsigned level_class = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned cmf = 0x78;
  unsigned flg = level_class << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  return {static_cast<uint8_t>(cmf), static_cast<uint8_t>(flg)};
}

// Hands out the pieces to the workers, at most Window ahead of the one being written, and
// gives them back in order.
class PieceBoard {
 public:
  PieceBoard(std::size_t count, std::size_t window) : done_(count), window_(window) {}

  // The next piece to compress, or none when all are taken or the work stopped.
  std::optional<std::size_t> Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || next_ >= done_.size() || next_ < taken_ + window_; });
    if (stop_ || next_ >= done_.size()) return std::nullopt;
    return next_++;
  }

  void Put(std::size_t index, CompressedPiece piece) {
    std::lock_guard lock(mutex_);
    done_[index] = std::move(piece);
    changed_.notify_all();
  }

  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    stop_ = true;
    changed_.notify_all();
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

  // Waits for piece Index (the pieces are taken back in order) and lets the workers go
  // one further; a worker's failure passes out here.
  CompressedPiece TakeBack(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || done_[index].has_value(); });
    if (failure_) std::rethrow_exception(failure_);
    CompressedPiece piece = std::move(*done_[index]);
    done_[index].reset();
    taken_ = index + 1;
    changed_.notify_all();
    return piece;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<CompressedPiece>> done_;
  std::size_t window_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
};

// Worker threads on a board; leaving the scope (a failure of the sink included) stops
// and joins them.
class Workers {
 public:
  explicit Workers(PieceBoard& board) : board_(board) {}
  ~Workers() {
    board_.Stop();
    for (std::thread& thread : threads_)
      thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Start(unsigned count, int level, const PieceFiller& fill, std::size_t last) {
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this, level, &fill, last] {
        try {
          PieceCompressor compressor(level);
          while (const std::optional<std::size_t> index = board_.Take()) {
            board_.Put(*index, compressor.Compress(fill, *index, *index == last));
          }
        } catch (...) {
          board_.Fail(std::current_exception());
        }
      });
    }
  }

 private:
  PieceBoard& board_;
  std::vector<std::thread> threads_;
};

}  // namespace

void WriteZlibStream(std::size_t piece_count, const PieceFiller& fill,
                     const ZlibStreamOptions& options, const StreamSink& sink) {
  if (piece_count == 0) throw std::invalid_argument("a zlib stream needs a piece");
  if (options.Level < MinDeflateLevel || options.Level > MaxDeflateLevel) {
    throw std::invalid_argument("deflate level out of range");
  }
  const std::size_t last = piece_count - 1;
  uint32_t adler = 1;
  // Each piece goes out once the ones before it have, the header before the first and
  // the Adler-32 of all the uncompressed bytes (big-endian) after the last.
  auto emit = [&](std::size_t index, CompressedPiece piece) {
    adler = index == 0 ? piece.adler
                       : static_cast<uint32_t>(adler32_combine(
                             adler, piece.adler, static_cast<z_off_t>(piece.raw_size)));
    std::vector<uint8_t>& bytes = piece.bytes;
    if (index == 0) {
      const std::vector<uint8_t> header = ZlibHeader(options.Level);
      bytes.insert(bytes.begin(), header.begin(), header.end());
    }
    if (index == last) {
      for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(adler >> shift));
      }
    }
    sink(bytes.data(), bytes.size());
  };

  unsigned threads = options.Threads != 0 ? options.Threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), piece_count));
  if (threads == 1) {
    PieceCompressor compressor(options.Level);
    for (std::size_t index = 0; index < piece_count; ++index) {
      emit(index, compressor.Compress(fill, index, index == last));
    }
    return;
  }
  // Two pieces per thread in flight keep every thread busy while the sink writes.
  PieceBoard board(piece_count, 2 * std::size_t{threads});
  Workers workers(board);
  workers.Start(threads, options.Level, fill, last);
  for (std::size_t index = 0; index < piece_count; ++index)
    emit(index, board.TakeBack(index));
}

}  // namespace foot::formats
