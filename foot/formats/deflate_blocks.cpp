#include "foot/formats/deflate_blocks_p.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace foot::formats {

namespace {

constexpr int MaxCodeBits = 15;
constexpr int TableBits = 9;  // codes up to this long are found with one table look-up

[[noreturn]] void Refuse(const char* what) {
  throw std::runtime_error(std::string("not a raw deflate stream: ") + what);
}

// The stream's bits, least significant bit of each byte first.
class BitReader {
 public:
  BitReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return position_; }

  // The next Count (at most 25) bits, without taking them; bits past the end read as 0.
  uint32_t Peek(int count) const {
    const std::size_t byte = position_ / 8;
    uint64_t window = 0;
    for (std::size_t i = 0; i < 4 && byte + i < size_; ++i)
      window |= uint64_t{data_[byte + i]} << (8 * i);
    return static_cast<uint32_t>(window >> (position_ % 8)) & ((1u << count) - 1);
  }

  void Skip(int count) {
    position_ += static_cast<std::size_t>(count);
    if (position_ > 8 * size_) Refuse("it ends inside a block");
  }

  uint32_t Take(int count) {
    const uint32_t bits = Peek(count);
    Skip(count);
    return bits;
  }

  void SkipToByte() {
    position_ = (position_ + 7) / 8 * 8;
    if (position_ > 8 * size_) Refuse("it ends inside a block");
  }

  void SkipBytes(std::size_t count) {
    if (count > size_ - position_ / 8) Refuse("a stored block runs past its end");
    position_ += 8 * count;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// A canonical Huffman code: a table for the codes up to TableBits long, and the counts
// and symbols in code order for the longer ones, decoded a bit at a time.
class HuffmanCode {
 public:
  // Lengths[i] is symbol i's code length, 0 for none. A code that is not complete is
  // taken (deflate allows one distance code); its unused codes are refused when read.
  void Build(const uint8_t* lengths, int symbols) {
    std::fill(std::begin(counts_), std::end(counts_), uint16_t{0});
    for (int s = 0; s < symbols; ++s)
      ++counts_[lengths[s]];
    counts_[0] = 0;
    int left = 1;
    for (int length = 1; length <= MaxCodeBits; ++length) {
      left = 2 * left - counts_[length];
      if (left < 0) Refuse("code lengths that make no code");
    }
    int offsets[MaxCodeBits + 2] = {};
    for (int length = 1; length <= MaxCodeBits; ++length)
      offsets[length + 1] = offsets[length] + counts_[length];
    for (int s = 0; s < symbols; ++s) {
      if (lengths[s] != 0) symbols_[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    // Codes in order of length, then symbol: each short one fills every table entry
    // whose low bits are its bits (reversed, as they come from the stream).
    std::fill(std::begin(table_), std::end(table_), Entry{});
    uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= TableBits; ++length) {
      for (int k = 0; k < counts_[length]; ++k, ++code, ++index) {
        uint32_t reversed = 0;
        for (int b = 0; b < length; ++b)
          reversed |= ((code >> b) & 1u) << (length - 1 - b);
        for (uint32_t at = reversed; at < std::size(table_); at += 1u << length)
          table_[at] = Entry{symbols_[index], static_cast<uint8_t>(length)};
      }
      code <<= 1;
    }
  }

  int Decode(BitReader& bits) const {
    const Entry entry = table_[bits.Peek(TableBits)];
    if (entry.length != 0) {
      bits.Skip(entry.length);
      return entry.symbol;
    }
    int code = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= MaxCodeBits; ++length) {
      code |= static_cast<int>(bits.Take(1));
      const int count = counts_[length];
      if (code - first < count) return symbols_[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    Refuse("a code that the block does not define");
  }

 private:
  struct Entry {
    uint16_t symbol = 0;
    uint8_t length = 0;  // 0: not in the table
  };
  uint16_t counts_[MaxCodeBits + 1] = {};
  uint16_t symbols_[288] = {};
  Entry table_[1u << TableBits] = {};
};

constexpr int LengthSymbols = 288;
constexpr int DistanceSymbols = 30;

// Per length symbol 257..285: the extra bits and the shortest length; per distance
// symbol: the same.
constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t LengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint16_t DistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

void FixedCodes(HuffmanCode& lengths, HuffmanCode& distances) {
  uint8_t l[LengthSymbols] = {};
  for (int s = 0; s < LengthSymbols; ++s)
    l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  lengths.Build(l, LengthSymbols);
  uint8_t d[DistanceSymbols];
  std::fill(std::begin(d), std::end(d), uint8_t{5});
  distances.Build(d, DistanceSymbols);
}

void DynamicCodes(BitReader& bits, HuffmanCode& lengths, HuffmanCode& distances) {
  const int length_count = static_cast<int>(bits.Take(5)) + 257;
  const int distance_count = static_cast<int>(bits.Take(5)) + 1;
  const int code_length_count = static_cast<int>(bits.Take(4)) + 4;
  if (length_count > 286 || distance_count > DistanceSymbols) Refuse("too many codes");
  constexpr uint8_t Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  uint8_t code_lengths[19] = {};
  for (int i = 0; i < code_length_count; ++i)
    code_lengths[Order[i]] = static_cast<uint8_t>(bits.Take(3));
  HuffmanCode code_length_code;
  code_length_code.Build(code_lengths, 19);
  uint8_t all[286 + DistanceSymbols] = {};
  const int total = length_count + distance_count;
  for (int i = 0; i < total;) {
    const int symbol = code_length_code.Decode(bits);
    if (symbol < 16) {
      all[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    int run = 0;
    if (symbol == 16) {
      if (i == 0) Refuse("a repeat with nothing before it");
      value = all[i - 1];
      run = 3 + static_cast<int>(bits.Take(2));
    } else if (symbol == 17) {
      run = 3 + static_cast<int>(bits.Take(3));
    } else {
      run = 11 + static_cast<int>(bits.Take(7));
    }
    if (run > total - i) Refuse("code lengths past the last code");
    for (; run > 0; --run)
      all[i++] = value;
  }
  if (all[256] == 0) Refuse("no end-of-block code");
  lengths.Build(all, length_count);
  distances.Build(all + length_count, distance_count);
}

// The codes of one compressed block up to its end-of-block code; Written counts the
// bytes the stream has given so far, which no distance may exceed.
void SkipCodes(BitReader& bits, const HuffmanCode& lengths, const HuffmanCode& distances,
               uint64_t& written) {
  for (;;) {
    const int symbol = lengths.Decode(bits);
    if (symbol < 256) {
      ++written;
      continue;
    }
    if (symbol == 256) return;
    const int l = symbol - 257;
    if (l >= static_cast<int>(std::size(LengthBase))) Refuse("a reserved length code");
    const uint32_t length = LengthBase[l] + bits.Take(LengthExtra[l]);
    const int d = distances.Decode(bits);
    if (d >= DistanceSymbols) Refuse("a reserved distance code");
    const uint32_t distance = DistanceBase[d] + bits.Take(DistanceExtra[d]);
    if (distance > written) Refuse("a distance back past the start");
    written += length;
  }
}

}  // namespace

FinalBlock FindFinalBlock(const uint8_t* data, std::size_t size) {
  BitReader bits(data, size);
  HuffmanCode lengths;
  HuffmanCode distances;
  uint64_t written = 0;
  for (;;) {
    const std::size_t first = bits.Position();
    const bool final = bits.Take(1) != 0;
    const uint32_t type = bits.Take(2);
    if (type == 0) {
      bits.SkipToByte();
      const uint32_t length = bits.Take(16);
      if (bits.Take(16) != (~length & 0xFFFFu)) Refuse("a stored block's length check fails");
      bits.SkipBytes(length);
      written += length;
    } else if (type == 3) {
      Refuse("a reserved block type");
    } else {
      if (type == 1) {
        FixedCodes(lengths, distances);
      } else {
        DynamicCodes(bits, lengths, distances);
      }
      SkipCodes(bits, lengths, distances, written);
    }
    if (final) return FinalBlock{first, bits.Position()};
  }
}

}  // namespace foot::formats
