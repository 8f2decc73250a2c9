/*
 * Widens and narrows text one character at a time and prints integers in decimal through
 * std::to_chars, which ignores the locale. The wide printers start from narrow digits, and
 * grouping takes its separator from the constant registry.
 */
#include "core/TextConvert.h"

#include "core/ConstantRegistry.h"

#include <charconv>

namespace tessaly2 {

std::wstring toWideString(const std::string& narrow)
{
    std::wstring wide;
    wide.reserve(narrow.size());
    for (char c : narrow)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string toNarrowString(const std::wstring& wide)
{
    std::string narrow;
    narrow.reserve(wide.size());
    for (wchar_t c : wide)
        narrow.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
    return narrow;
}

std::string intToString(int32_t value)
{
    // The longest text, -2147483648, has 11 characters, so it fits and the error code needs no
    // check.
    char buffer[16];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::wstring intToWideString(int32_t value)
{
    return toWideString(intToString(value));
}

std::wstring formatGroupedNumber(uint32_t value, const std::string& separatorKey)
{
    std::wstring separator;
    if (const ConstantRegistry* registry = ConstantRegistry::instance())
        separator = registry->getText(separatorKey);
    char buffer[16];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string digits(buffer, result.ptr);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 1234567, 6 digits remain at i = 1 and 3 at i = 4, so separators go there; i > 0
        // keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped.push_back(static_cast<wchar_t>(digits[i]));
    }
    return grouped;
}

} // namespace tessaly2
