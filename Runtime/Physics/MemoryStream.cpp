/*
 * Keeps separate read and write positions over one buffer, so appending never disturbs a reader's
 * place. The ownership flag set at construction decides whether write and the destructor may touch
 * the memory.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

MemoryStream::MemoryStream(const void* buffer, uint32_t size)
    : m_OwnsBuffer(buffer == nullptr),
      m_Capacity(size),
      m_Buffer(buffer ? static_cast<uint8_t*>(const_cast<void*>(buffer))
                      : static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemPhysics, size, 16)))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        KYVEX_FREE(kMemPhysics, m_Buffer);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (!m_OwnsBuffer)
        return 0;
    // The sum is 64-bit so it cannot wrap. An exact fit grows too: capacity 100 with 60 written
    // and 40 more becomes 4196.
    if (uint64_t(m_WrittenLength) + count >= m_Capacity)
    {
        const uint64_t grown = uint64_t(m_Capacity) + (count <= 4096 ? 4096u : 2ull * count);
        if (grown > UINT32_MAX)
            return 0;
        auto* larger = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemPhysics, size_t(grown), 16));
        if (m_WrittenLength)
            std::memcpy(larger, m_Buffer, m_WrittenLength);
        KYVEX_FREE(kMemPhysics, m_Buffer);
        m_Buffer = larger;
        m_Capacity = uint32_t(grown);
    }
    if (count)
        std::memcpy(m_Buffer + m_WrittenLength, source, count);
    m_WrittenLength += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // The inner min stops the unsigned subtraction from wrapping; at the end, count becomes 0.
    count = std::min(count, getLength() - std::min(m_ReadPosition, getLength()));
    if (count)
        std::memcpy(destination, m_Buffer + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
