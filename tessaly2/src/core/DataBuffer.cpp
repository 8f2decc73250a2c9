/*
 * Owns a single heap block, which allocate() frees before it checks the new size.
 */
#include "core/DataBuffer.h"

#include <cstring>
#include <new>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DataBuffer, &Object::kClassInfo);

DataBuffer::~DataBuffer()
{
    clear();
}

bool DataBuffer::allocate(int64_t size)
{
    clear();
    if (size < 0 || size > kMaxSize)
        return false;
    m_data = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
    if (!m_data)
        return false;
    std::memset(m_data, 0, static_cast<size_t>(size) + 1);
    m_size = static_cast<int32_t>(size);
    return true;
}

// The source must not lie inside this buffer's own block, which is freed before the copy.
bool DataBuffer::assign(const void* bytes, int64_t size)
{
    if (!allocate(size))
        return false;
    // An empty source may be null, since memcpy is skipped.
    if (size > 0)
        std::memcpy(m_data, bytes, static_cast<size_t>(size));
    return true;
}

void DataBuffer::clear()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

} // namespace tessaly2
