/*
 * Manages one heap block per string, holding capacity + 1 bytes with a zero at m_text[m_length].
 * The length never exceeds the capacity, and the text holds no zero byte, so C string functions
 * see the same length as m_length. Single bytes are appended with spare room from grow, whereas
 * construction and appending a whole string allocate exactly what is needed.
 */
#include "core/ByteString.h"

#include <cstring>
#include <sstream>

namespace tessaly2 {

namespace {

// The extra byte for the closing zero is added after widening to size_t, so it cannot overflow
// int32_t.
char* newBlock(int32_t capacity)
{
    char* block = new char[static_cast<size_t>(capacity) + 1];
    block[0] = '\0';
    return block;
}

ByteString fromStream(const std::ostringstream& stream)
{
    return ByteString(stream.str().c_str());
}

} // namespace

ByteString::ByteString(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    // A C string this long cannot be held; keep the empty text.
    m_length = length > static_cast<size_t>(kMaxLength) ? 0 : static_cast<int32_t>(length);
    m_capacity = m_length;
    m_text = newBlock(m_capacity);
    if (m_length > 0)
        std::memcpy(m_text, text, static_cast<size_t>(m_length));
    m_text[m_length] = '\0';
}

// Takes the source's length as capacity, so its spare room is not copied.
ByteString::ByteString(const ByteString& other) : m_capacity(other.m_length), m_length(other.m_length)
{
    m_text = newBlock(m_capacity);
    std::memcpy(m_text, other.m_text, static_cast<size_t>(m_length) + 1);
}

ByteString::~ByteString()
{
    delete[] m_text;
}

ByteString ByteString::fromInt(int32_t value)
{
    std::ostringstream stream;
    // The stream starts with the global locale, which might group digits, as in "1,234"; the
    // classic one writes 1234.
    stream.imbue(std::locale::classic());
    stream << value;
    return fromStream(stream);
}

ByteString ByteString::fromUnsigned(uint32_t value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return fromStream(stream);
}

void ByteString::assign(const ByteString& other)
{
    if (this == &other)
        return;
    // A source no longer than the current text fits, since the capacity is never below the length.
    if (m_length < other.m_length) {
        delete[] m_text;
        m_capacity = other.m_length;
        m_text = newBlock(m_capacity);
    }
    m_length = other.m_length;
    std::memcpy(m_text, other.m_text, static_cast<size_t>(m_length) + 1);
}

// Starting from empty, the capacities run 2, 6, 14. Computed in 64 bits so that the limit test
// sees the true value; on false the string is unchanged.
bool ByteString::grow()
{
    const int64_t capacity = static_cast<int64_t>(m_capacity) * 2 + 2;
    if (capacity > kMaxLength)
        return false;
    char* block = newBlock(static_cast<int32_t>(capacity));
    std::memcpy(block, m_text, static_cast<size_t>(m_length) + 1);
    delete[] m_text;
    m_text = block;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

bool ByteString::append(char byte)
{
    // A zero byte inside the text would make it look shorter to C string functions than m_length
    // says.
    if (byte == '\0' || m_length >= kMaxLength)
        return false;
    if (m_length == m_capacity && !grow())
        return false;
    m_text[m_length++] = byte;
    m_text[m_length] = '\0';
    return true;
}

bool ByteString::append(const ByteString& other)
{
    // Added in 64 bits, as two valid lengths can exceed int32_t together. A refusal leaves the
    // string as it was.
    const int64_t length = static_cast<int64_t>(m_length) + other.m_length;
    if (length > kMaxLength)
        return false;
    // Copy first: `other` may be this string.
    const ByteString tail(other);
    if (length > m_capacity) {
        char* block = newBlock(static_cast<int32_t>(length));
        std::memcpy(block, m_text, static_cast<size_t>(m_length) + 1);
        delete[] m_text;
        m_text = block;
        m_capacity = static_cast<int32_t>(length);
    }
    // The extra byte brings the closing zero along. Appending "ab" to itself writes at offset 2
    // and gives "abab" with length 4.
    std::memcpy(m_text + m_length, tail.m_text, static_cast<size_t>(tail.m_length) + 1);
    m_length = static_cast<int32_t>(length);
    return true;
}

bool ByteString::appendInt(int32_t value)
{
    return append(fromInt(value));
}

bool ByteString::operator==(const ByteString& other) const
{
    // Comparing lengths first keeps memcmp within both blocks.
    return m_length == other.m_length && std::memcmp(m_text, other.m_text, static_cast<size_t>(m_length)) == 0;
}

// A null host name ends up as the empty text, through the ByteString constructor.
ReportEndpoint::ReportEndpoint(const char* documentHostText, const char* codebaseHostText)
{
    documentHost.assign(ByteString(documentHostText));
    codebaseHost.assign(ByteString(codebaseHostText));
}

} // namespace tessaly2
