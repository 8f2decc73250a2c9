#include "core/Value.h"

#include "core/TextConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Value, &Abstract::kClassInfo);

namespace {

// The C library's white space in the C locale; a host that calls setlocale
// must not change how data files read.
bool isBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int hexDigit(wchar_t c)
{
    if (isDigit(c))
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

size_t skipBlanks(const std::wstring& text, size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// What a "%x" conversion reads: blanks, a sign, an optional 0x prefix and
// hexadecimal digits, taken as an unsigned 32-bit pattern. Too many digits
// saturate at all ones instead of wrapping into an arbitrary pattern.
int32_t scanHex(const std::wstring& text, size_t at)
{
    at = skipBlanks(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    if (at + 2 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
        hexDigit(text[at + 2]) >= 0)
        at += 2;
    uint64_t value = 0;
    for (; at < text.size() && hexDigit(text[at]) >= 0; ++at) {
        value = value * 16 + static_cast<uint64_t>(hexDigit(text[at]));
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    uint32_t pattern = static_cast<uint32_t>(value);
    if (negative)
        pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
}

// What the C library's atoi reads: blanks, a sign, decimal digits; 0 when
// there are none. Values beyond the 32-bit range saturate.
int32_t scanDecimal(const std::wstring& text)
{
    size_t at = skipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min())
                                   : int64_t(std::numeric_limits<int32_t>::max());
    int64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - L'0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Whether a number that std::from_chars found out of range was too large
// (rather than too small): its leading digit's place plus its exponent.
bool isOverflow(std::string_view number, char exponentMark)
{
    size_t exponentAt = number.find_first_of(exponentMark == 'p' ? "pP" : "eE");
    std::string_view mantissa = number.substr(0, exponentAt);
    long place = 0;
    size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
        place = static_cast<long>(whole.size() - firstNonZero);
    } else if (point != std::string_view::npos) {
        std::string_view fraction = mantissa.substr(point + 1);
        size_t leading = fraction.find_first_not_of('0');
        place = -static_cast<long>(leading == std::string_view::npos ? fraction.size() : leading);
    }
    long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = number.substr(exponentAt + 1);
        bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
            digits.remove_prefix(1);
        for (char c : digits) {
            exponent = exponent * 10 + (c - '0');
            if (exponent > 1000000)
                break;
        }
        if (negative)
            exponent = -exponent;
    }
    return place + exponent > 0;
}

// What "%lf" / "%f" read, in the C locale: blanks, a sign, then the longest
// decimal or hexadecimal floating number, infinity or NaN; 0 when none.
// Out-of-range numbers saturate to infinity or fall to zero like strtod.
template <typename T>
T scanFloating(const std::wstring& text)
{
    size_t at = skipBlanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    // A narrow copy of the rest; characters outside ASCII end the number.
    std::string rest;
    rest.reserve(text.size() - at);
    for (size_t i = at; i < text.size(); ++i)
        rest.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '\x01');
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
        return T(0);

    std::chars_format format = std::chars_format::general;
    size_t start = 0;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        (hexDigit(static_cast<unsigned char>(rest[2])) >= 0 || rest[2] == '.')) {
        format = std::chars_format::hex;
        start = 2;
    }
    T value = T(0);
    const char* first = rest.data() + start;
    const char* last = rest.data() + rest.size();
    std::from_chars_result result = std::from_chars(first, last, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        std::string_view matched(first, static_cast<size_t>(result.ptr - first));
        value = isOverflow(matched, format == std::chars_format::hex ? 'p' : 'e') ? std::numeric_limits<T>::infinity()
                                                                                    : T(0);
    } else if (result.ec != std::errc()) {
        // "0x" without digits still reads the 0.
        return T(0);
    }
    return negative ? -value : value;
}

} // namespace

Value::Value(const std::string& id, int32_t number, bool omitTypeName)
    : Abstract(ValueKind::Value, id, omitTypeName ? std::string() : std::string("Integer")),
      m_text(intToWideString(number))
{
}

Value::Value(const std::string& id, const std::string& text, bool omitTypeName)
    : Abstract(ValueKind::Value, id, omitTypeName ? std::string() : std::string("String")), m_text(toWideString(text))
{
}

Value::Value(const std::string& id, const std::wstring& text, bool omitTypeName)
    : Abstract(ValueKind::Value, id, omitTypeName ? std::string() : std::string("Text")), m_text(text)
{
}

Value::Value(TypedTag, const std::string& id, const std::string& typeName, std::wstring text)
    : Abstract(ValueKind::Value, id, typeName), m_text(std::move(text))
{
}

Value* Value::typed(const std::string& id, const std::string& typeName, int32_t number)
{
    return typed(id, typeName, intToString(number));
}

Value* Value::typed(const std::string& id, const std::string& typeName, const std::string& text)
{
    return new Value(TypedTag{}, id, typeName, toWideString(text));
}

int32_t Value::toInt() const
{
    if (m_text.empty())
        return 0;
    if (m_text[0] == L'#')
        return scanHex(m_text, 1);
    if (m_text.size() >= 2 && m_text[0] == L'0' && (m_text[1] == L'x' || m_text[1] == L'X'))
        return scanHex(m_text, 2);
    return scanDecimal(m_text);
}

double Value::toDouble() const
{
    return scanFloating<double>(m_text);
}

float Value::toFloat() const
{
    return scanFloating<float>(m_text);
}

int32_t Value::bounded(int32_t value)
{
    return std::clamp(value, -kBoundedLimit, kBoundedLimit);
}

float Value::bounded(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, -float{kBoundedLimit}, float{kBoundedLimit});
}

int32_t Value::toBoundedInt() const
{
    return bounded(toInt());
}

double Value::toBoundedDouble() const
{
    const double value = toDouble();
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, -double{kBoundedLimit}, double{kBoundedLimit});
}

float Value::toBoundedFloat() const
{
    return bounded(toFloat());
}

bool Value::toBool() const
{
    return !m_text.empty() && m_text != L"false";
}

std::string Value::toString() const
{
    return toNarrowString(m_text);
}

void Value::setDouble(double value)
{
    if (this == &DUMMY_VALUE)
        return;
    // "%f" as the C locale prints it: fixed, six decimals.
    char buffer[512];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string printed(buffer, result.ec == std::errc() ? result.ptr : buffer);
    while (printed.size() > 1) {
        char last = printed.back();
        if (last == '0') {
            printed.pop_back();
            continue;
        }
        if (last == '.')
            printed.pop_back();
        break;
    }
    m_text = toWideString(printed);
}

void Value::setString(const std::string& text)
{
    if (this != &DUMMY_VALUE)
        m_text = toWideString(text);
}

void Value::setText(const std::wstring& text)
{
    if (this != &DUMMY_VALUE)
        m_text = text;
}

} // namespace tessaly2
