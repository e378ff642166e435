// Lower-casing, comparing and searching byte strings. Case handling is ASCII only: the
// letters A-Z and a-z; every other byte is compared as it is and left unchanged.
// Character positions are 1-based; 0 means none.
//
// Thread safety: the routines touch nothing shared; any thread may call them.
#pragma once

#include <cstdint>
#include <string>

namespace foot {

// Comparison modes: folding the letters A-Z, or comparing bytes exactly.
inline constexpr uint8_t IgnoreCase = 0;
inline constexpr uint8_t ExactCase = 1;

// ch + 32 for A-Z, else ch.
uint8_t LowerChar(uint8_t ch);
// A copy of text with A-Z lowered.
std::string LowerText(const std::string& text);
// Equal lengths and equal bytes, with the letters folded in mode 0; mode 1 is exact.
bool TextEquals(const std::string& text1, const std::string& text2, uint8_t mode);
// Position of the first (last) ch in text; mode 1 is exact, any other folds case.
int32_t FindChar(const std::string& text, uint8_t ch, uint8_t mode);
int32_t FindLastChar(const std::string& text, uint8_t ch, uint8_t mode);

}  // namespace foot
