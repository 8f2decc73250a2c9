#pragma once
// The whole contents of a file read into memory.

#include "core/Object.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaly2 {

// Holds `size` bytes followed by one zero byte that `size` does not count,
// so that text content can be parsed in place. Filled by MediaArchive.
class DataBuffer : public Object {
    TESSALY2_CLASS_INFO
public:
    // Sizes from here up are refused: one more byte for the terminator
    // would not fit the signed 32-bit size.
    static constexpr int64_t kMaxSize = INT32_MAX - 1;

    DataBuffer() = default;
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;
    ~DataBuffer() override;

    int32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Null when nothing was ever stored.
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    // The content as zero-terminated text; "" when there is no block.
    const char* text() const { return m_data ? reinterpret_cast<const char*>(m_data) : ""; }
    std::string_view view() const { return {text(), static_cast<size_t>(m_size)}; }

    // Replaces the block by a zeroed one of `size` + 1 bytes. False (and the
    // buffer emptied) for a negative or too large size or when memory runs out.
    bool allocate(int64_t size);
    // allocate() plus a copy of `size` bytes.
    bool assign(const void* bytes, int64_t size);
    // Frees the block; size 0, no block.
    void clear();

private:
    int32_t m_size = 0;
    uint8_t* m_data = nullptr;
};

} // namespace tessaly2
