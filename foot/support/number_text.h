// Numbers as text, for the log, the failure report and the thread registry.
//
// Thread safety: the routines touch nothing shared; any thread may call them.
#pragma once

#include <cstdint>
#include <string>

namespace foot {

// Upper-case hexadecimal digits, no prefix, no leading zeros; 0 gives "0".
std::string UIntToHex(uint32_t value);
// UIntToHex for 64-bit values.
std::string UInt64ToHex(uint64_t value);

// Decimal digits with a leading minus sign for negative values; 0 gives "0".
std::string IntToText(int32_t value);
// IntToText for 64-bit values.
std::string Int64ToText(int64_t value);

}  // namespace foot
