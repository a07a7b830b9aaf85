#pragma once
// Little-endian byte writing and bounds-checked reading for the kit's
// package and linked-binary formats. Internal to the kit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ProceduralPackage
{
class ByteWriter
{
public:
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const std::string& text)
    {
        U32(uint32_t(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    }
    void Bytes(const char* bytes, size_t size) { m_Bytes.insert(m_Bytes.end(), bytes, bytes + size); }
    void PatchU32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[offset + i] = uint8_t(value >> (8 * i));
    }
    size_t Size() const { return m_Bytes.size(); }
    std::vector<uint8_t>& Result() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Every read past the end fails the reader for good and yields zeros.
class ByteReader
{
public:
    ByteReader(const void* bytes, size_t size) : m_Bytes(static_cast<const uint8_t*>(bytes)), m_Size(size) {}

    uint32_t U32()
    {
        if (!Take(4))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(m_Bytes[m_Offset - 4 + i]) << (8 * i);
        return value;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string Text()
    {
        const uint32_t size = U32();
        if (!Take(size))
            return {};
        return std::string(reinterpret_cast<const char*>(m_Bytes + m_Offset - size), size);
    }
    bool Magic(const char* magic)
    {
        if (!Take(4) || std::memcmp(m_Bytes + m_Offset - 4, magic, 4) != 0)
            m_Failed = true;
        return !m_Failed;
    }
    // A count of items each at least `minimumItemBytes` long: refused when
    // the rest of the bytes cannot hold them (no huge allocations).
    uint32_t Count(size_t minimumItemBytes)
    {
        const uint32_t count = U32();
        if (m_Failed || uint64_t(count) * minimumItemBytes > m_Size - m_Offset)
        {
            m_Failed = true;
            return 0;
        }
        return count;
    }
    bool Ok() const { return !m_Failed; }
    bool AtEnd() const { return m_Offset == m_Size; }

private:
    bool Take(size_t count)
    {
        if (m_Failed || count > m_Size - m_Offset)
        {
            m_Failed = true;
            return false;
        }
        m_Offset += count;
        return true;
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Failed = false;
};
} // namespace ProceduralPackage
