#pragma once
// A cursor over a block of bytes that never reads past its end: every read
// reports failure instead, and a failed cursor stays failed. Used to parse
// header and metadata blocks whose counts and sizes come from outside input.
// Single-threaded; does not own the bytes.
#include "Runtime/Serialize/ByteSwap.h"
#include "Runtime/Serialize/SerializeTypes.h"

#include <cstddef>
#include <cstring>
#include <string>

class BoundedByteReader
{
public:
    BoundedByteReader(const UInt8* begin, size_t size, bool swap)
        : m_Begin(begin), m_Position(0), m_Size(size), m_Swap(swap), m_Failed(false) {}

    template<class T>
    bool Read(T& value)
    {
        if (!Has(sizeof(T)))
            return Fail();
        std::memcpy(&value, m_Begin + m_Position, sizeof(T));
        value = SwapIf(m_Swap, value);
        m_Position += sizeof(T);
        return true;
    }

    bool ReadBytes(void* destination, size_t n)
    {
        if (!Has(n))
            return Fail();
        if (n == 0)
            return true;
        std::memcpy(destination, m_Begin + m_Position, n);
        m_Position += n;
        return true;
    }

    // A NUL-terminated string; one without terminator ends at the end of the block.
    bool ReadString(std::string& text)
    {
        if (m_Failed)
            return false;
        text.clear();
        if (m_Position == m_Size)
            return true;
        const char* start = reinterpret_cast<const char*>(m_Begin + m_Position);
        size_t limit = m_Size - m_Position;
        size_t length = strnlen(start, limit);
        text.assign(start, length);
        m_Position += length < limit ? length + 1 : length;
        return true;
    }

    bool Skip(size_t n)
    {
        if (!Has(n))
            return Fail();
        m_Position += n;
        return true;
    }

    // Raise the position to a multiple of 4 counted from the start of the block.
    bool Align4() { return Skip((4 - (m_Position & 3)) & 3); }

    bool Has(size_t n) const { return !m_Failed && n <= m_Size - m_Position; }
    size_t Remaining() const { return m_Size - m_Position; }
    size_t Position() const { return m_Position; }
    const UInt8* Current() const { return m_Begin + m_Position; }
    bool Swapped() const { return m_Swap; }
    bool Failed() const { return m_Failed; }
    bool Fail() { m_Failed = true; return false; }

private:
    const UInt8* m_Begin;
    size_t m_Position;
    size_t m_Size;
    bool m_Swap;
    bool m_Failed;
};
