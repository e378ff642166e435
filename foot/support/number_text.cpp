#include "foot/support/number_text.h"

namespace foot {

namespace {

// Digits of a magnitude, least significant first, each put in front of the text.
std::string DigitsOf(uint64_t magnitude, uint32_t base) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), Digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  return text;
}

// The magnitude of a signed value, right for the smallest value too.
uint64_t MagnitudeOf(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

std::string UIntToHex(uint32_t value) {
  return DigitsOf(value, 16);
}

std::string UInt64ToHex(uint64_t value) {
  return DigitsOf(value, 16);
}

std::string IntToText(int32_t value) {
  return Int64ToText(value);
}

std::string Int64ToText(int64_t value) {
  std::string text = DigitsOf(MagnitudeOf(value), 10);
  if (value < 0) text.insert(text.begin(), '-');
  return text;
}

}  // namespace foot
