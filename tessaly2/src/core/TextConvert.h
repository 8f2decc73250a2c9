#pragma once
// Conversions between the narrow texts of keys and paths and the wide texts
// shown to the player. Bytes map to the characters 0..255 and back; no code
// page is involved.

#include <cstdint>
#include <string>

namespace tessaly2 {

std::wstring toWideString(const std::string& narrow);
// Each character becomes its low byte.
std::string toNarrowString(const std::wstring& wide);
std::string intToString(int32_t value);
std::wstring intToWideString(int32_t value);

// The decimal digits of value in groups of three from the right, separated
// by the display text registered under separatorKey ("TEXT_DECIMAL_SEPARATOR").
// Without a registry or a text the digits are not separated.
std::wstring formatGroupedNumber(uint32_t value, const std::string& separatorKey);

} // namespace tessaly2
