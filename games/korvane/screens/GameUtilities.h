#pragma once
// Small helpers that the screens and dialogs share: colours as text.
// Callable on any thread.

#include <cstdint>
#include <string>

namespace korvane {

// "#" and the value in lower-case hexadecimal without leading zeros.
std::string colorToText(int32_t color);
// "#" and hexadecimal digits, or else a decimal number (leading white space
// and a sign allowed); reading stops at the first other character, and no
// digit at all reads 0.
int32_t textToColor(const std::string& text);

} // namespace korvane
