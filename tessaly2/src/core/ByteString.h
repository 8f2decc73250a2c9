#pragma once
// A small growable zero-terminated byte string, held by value, on which the
// checksum, scrambling and report code works.

#include <cstdint>
#include <string>

namespace tessaly2 {

// The content never holds a zero byte: appends copy up to the first zero,
// and a zero byte on its own is not appended.
class ByteString {
public:
    // Sizes from here up are refused: the block needs one byte more.
    static constexpr int64_t kMaxLength = INT32_MAX - 1;

    ByteString() : ByteString(nullptr) {}
    // A null pointer counts as the empty text.
    ByteString(const char* text);
    ByteString(const ByteString& other);
    ByteString& operator=(const ByteString& other) { assign(other); return *this; }
    virtual ~ByteString();

    static ByteString fromInt(int32_t value);
    static ByteString fromUnsigned(uint32_t value);

    // Assigning a string to itself does nothing; a longer source gets a
    // block of exactly its length, a shorter one reuses the old block.
    void assign(const ByteString& other);
    // False when the byte is 0 or the string would pass kMaxLength.
    bool append(char byte);
    bool append(const ByteString& other);
    bool appendInt(int32_t value);

    const char* c_str() const { return m_text; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_text); }
    int32_t length() const { return m_length; }
    int32_t capacity() const { return m_capacity; }
    uint8_t operator[](int32_t index) const { return static_cast<uint8_t>(m_text[index]); }
    std::string toStdString() const { return std::string(m_text, static_cast<size_t>(m_length)); }
    bool operator==(const ByteString& other) const;

private:
    // Capacity becomes capacity * 2 + 2; false when that would pass kMaxLength.
    bool grow();

    char* m_text = nullptr; // capacity + 1 bytes, zero-terminated
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};

// The two host names the portal's report code keeps together.
struct ReportEndpoint {
    ReportEndpoint(const char* documentHostText, const char* codebaseHostText);

    ByteString documentHost;
    ByteString codebaseHost;
};

} // namespace tessaly2
