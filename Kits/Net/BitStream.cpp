/*
 * Packs values into a byte vector bit by bit and reads them back in the same order through a
 * separate read position. The typed writes come down to WriteBits and the typed reads to ReadBits,
 * while byte blocks are copied whole when the position is on a byte boundary. m_WriteBits marks
 * the end of the valid bits, and m_Data holds just enough bytes for them, which the aligned append
 * in WriteBytes relies on. Fields carry no type or tag, so a reader has to repeat the writer's
 * sequence of calls.
 */
#include "Kits/Net/BitStream.h"

#include <cstring>

namespace net
{
namespace
{
// Byte length of the first `characters` UTF-8 characters of `text` (all of it
// when shorter); a continuation byte never starts a character.
size_t ByteLengthOfCharacters(const std::string& text, size_t characters)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool starts = (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
        // The index of the first character past the limit is returned, so no character is split.
        // In "aéb" with a limit of 2, characters start at 0, 1 and 3, and the result is 3.
        if (starts && seen++ == characters)
            return i;
    }
    return text.size();
}

size_t CountCharacters(const uint8_t* bytes, size_t length)
{
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        count += (bytes[i] & 0xC0) != 0x80;
    return count;
}
}

BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_Data(data, data + byteCount), m_WriteBits(byteCount * 8)
{
}

void BitStream::Reset()
{
    m_Data.clear();
    m_WriteBits = 0;
    m_ReadBits = 0;
}

void BitStream::WriteBits(uint64_t value, unsigned count)
{
    // Rounds up to whole bytes: 3 written bits plus 8 new ones give (3 + 8 + 7) / 8 = 2 bytes.
    m_Data.resize((m_WriteBits + count + 7) / 8, 0);
    for (unsigned i = count; i-- > 0;)
    {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_WriteBits & 7));
        if ((value >> i) & 1)
            m_Data[m_WriteBits >> 3] |= mask;
        else
            m_Data[m_WriteBits >> 3] &= static_cast<uint8_t>(~mask);
        ++m_WriteBits;
    }
}

void BitStream::Write(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Write(bits);
}

void BitStream::WriteBytes(const void* data, size_t byteCount)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if ((m_WriteBits & 7) == 0)
    {
        // Aligned: the buffer ends exactly at the write position.
        m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
        m_WriteBits += byteCount * 8;
        return;
    }
    for (size_t i = 0; i < byteCount; ++i)
        WriteBits(bytes[i], 8);
}

void BitStream::WriteUnreadBitsOf(const BitStream& other)
{
    size_t at = other.m_ReadBits;
    for (; at + 8 <= other.m_WriteBits; at += 8)
    {
        const size_t shift = at & 7;
        const uint8_t* p = &other.m_Data[at >> 3];
        // At shift 3 the byte is the low 5 bits of p[0] followed by the top 3 of p[1]. p[1] exists
        // because the loop condition guarantees eight more written bits, and from an unaligned
        // start these reach into the next byte.
        const unsigned byte = shift == 0 ? p[0] : ((p[0] << shift) | (p[1] >> (8 - shift))) & 0xFF;
        WriteBits(byte, 8);
    }
    for (; at < other.m_WriteBits; ++at)
        WriteBit((other.m_Data[at >> 3] >> (7 - (at & 7))) & 1);
}

void BitStream::WriteCompressedString(const std::string& text)
{
    const size_t length = ByteLengthOfCharacters(text, kMaxStringCharacters);
    // The cap keeps every written length within 16 bits (4 bytes a character).
    Write(static_cast<uint16_t>(length));
    WriteBytes(text.data(), length);
}

bool BitStream::ReadBits(uint64_t& value, unsigned count)
{
    if (count > 64 || GetNumberOfUnreadBits() < count)
        return false;
    uint64_t result = 0;
    for (unsigned i = 0; i < count; ++i, ++m_ReadBits)
        result = (result << 1) | ((m_Data[m_ReadBits >> 3] >> (7 - (m_ReadBits & 7))) & 1);
    value = result;
    return true;
}

bool BitStream::ReadBit(bool& bit)
{
    uint64_t value;
    if (!ReadBits(value, 1))
        return false;
    bit = value != 0;
    return true;
}

namespace
{
template<class T>
bool ReadTyped(BitStream& stream, T& value)
{
    uint64_t bits;
    if (!stream.ReadBits(bits, sizeof(T) * 8))
        return false;
    value = static_cast<T>(bits);
    return true;
}
}

bool BitStream::Read(int32_t& value) { return ReadTyped(*this, value); }
bool BitStream::Read(uint32_t& value) { return ReadTyped(*this, value); }
bool BitStream::Read(uint16_t& value) { return ReadTyped(*this, value); }
bool BitStream::Read(uint8_t& value) { return ReadTyped(*this, value); }
bool BitStream::Read(uint64_t& value) { return ReadTyped(*this, value); }

bool BitStream::Read(float& value)
{
    uint32_t bits;
    if (!Read(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool BitStream::ReadBytes(void* data, size_t byteCount)
{
    // Dividing the unread bits instead of multiplying byteCount keeps a huge count from
    // overflowing the comparison.
    if (GetNumberOfUnreadBits() / 8 < byteCount)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    if ((m_ReadBits & 7) == 0)
    {
        // With zero bytes to read, the position may be at the end of m_Data, where there is no
        // element to take the address of.
        if (byteCount != 0)
            std::memcpy(bytes, &m_Data[m_ReadBits / 8], byteCount);
        m_ReadBits += byteCount * 8;
        return true;
    }
    for (size_t i = 0; i < byteCount; ++i)
        Read(bytes[i]);
    return true;
}

bool BitStream::ReadCompressedString(std::string& text)
{
    const size_t start = m_ReadBits;
    uint16_t length;
    if (!Read(length) || GetNumberOfUnreadBits() / 8 < length)
    {
        m_ReadBits = start;
        return false;
    }
    std::string bytes(length, '\0');
    ReadBytes(bytes.data(), length);
    // A 16-bit length allows up to 65535 bytes, more than 4096 one-byte characters, so the cap is
    // checked on the received text too. The caller's string is assigned after this check.
    if (CountCharacters(reinterpret_cast<const uint8_t*>(bytes.data()), length) > kMaxStringCharacters)
    {
        m_ReadBits = start;
        return false;
    }
    text = std::move(bytes);
    return true;
}

bool BitStream::IgnoreBytes(size_t byteCount)
{
    if (GetNumberOfUnreadBits() < byteCount * 8)
        return false;
    m_ReadBits += byteCount * 8;
    return true;
}
}
