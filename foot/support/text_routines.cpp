/*
 * Lowering, comparing and 1-based searching of byte strings, ASCII only. Every folding path goes
 * through LowerChar, so bytes outside A-Z are copied and compared as they are.
 */
#include "foot/support/text_routines.h"

#include "foot/support/memory_routines.h"

namespace foot {

namespace {

uint8_t ByteAt(const std::string& text, std::size_t i) {
  return static_cast<uint8_t>(text[i]);
}

// ch as it is compared in mode.
uint8_t Folded(uint8_t ch, uint8_t mode) {
  // Any mode other than ExactCase folds, so an unknown mode acts as IgnoreCase.
  return mode == ExactCase ? ch : LowerChar(ch);
}

}  // namespace

uint8_t LowerChar(uint8_t ch) {
  // Adding 32 turns 'A' (65) into 'a' (97); bytes above 127 are left alone.
  return ch >= 'A' && ch <= 'Z' ? static_cast<uint8_t>(ch + 32) : ch;
}

std::string LowerText(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    c = static_cast<char>(LowerChar(static_cast<uint8_t>(c)));
  return lower;
}

bool TextEquals(const std::string& text1, const std::string& text2, uint8_t mode) {
  // Lengths are checked first, so the loop below indexes both strings within range.
  if (text1.size() != text2.size()) return false;
  if (mode == ExactCase) {
    return SameBytes(text1.data(), text2.data(), static_cast<int32_t>(text1.size()));
  }
  for (std::size_t i = 0; i < text1.size(); ++i) {
    if (LowerChar(ByteAt(text1, i)) != LowerChar(ByteAt(text2, i))) return false;
  }
  return true;
}

int32_t FindChar(const std::string& text, uint8_t ch, uint8_t mode) {
  const uint8_t wanted = Folded(ch, mode);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Returning i + 1 makes the result 1-based, which keeps 0 free for none: 'B' in "abc" with
    // folding gives 2.
    if (Folded(ByteAt(text, i), mode) == wanted) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

int32_t FindLastChar(const std::string& text, uint8_t ch, uint8_t mode) {
  const uint8_t wanted = Folded(ch, mode);
  // Counting i down from size and reading i - 1 keeps the unsigned index from wrapping, and i is
  // then already the 1-based position.
  for (std::size_t i = text.size(); i > 0; --i) {
    if (Folded(ByteAt(text, i - 1), mode) == wanted) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace foot
