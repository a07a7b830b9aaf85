#pragma once
// BitStream: the message buffer of the multiplayer layer. Bits are written
// and read most significant first; a field of n bits holds the low n bits of
// its value (right-aligned). Typed integers and floats travel in network
// byte order, so a 32-bit write is the value's 32 bits from the top down.
// Every read is checked: a read past the written bits fails, leaves the
// target untouched and does not move the read position.
// Threading: one stream belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net
{
class BitStream
{
public:
    // Strings longer than this many characters are cut to it when written.
    static constexpr size_t kMaxStringCharacters = 4096;

    BitStream() = default;
    // A stream holding a copy of `byteCount` bytes, read from the start.
    BitStream(const uint8_t* data, size_t byteCount);

    // Empty, both positions back to the start.
    void Reset();

    void WriteBits(uint64_t value, unsigned count);  // count <= 64, the low bits of value
    void WriteBit(bool bit) { WriteBits(bit ? 1 : 0, 1); }
    void Write(int32_t value) { WriteBits(static_cast<uint32_t>(value), 32); }
    void Write(uint32_t value) { WriteBits(value, 32); }
    void Write(uint16_t value) { WriteBits(value, 16); }
    void Write(uint8_t value) { WriteBits(value, 8); }
    void Write(uint64_t value) { WriteBits(value, 64); }
    void Write(float value);
    void WriteBytes(const void* data, size_t byteCount);
    // Every unread bit of `other` (its read position does not move).
    void WriteUnreadBitsOf(const BitStream& other);
    // 16-bit byte length, then the UTF-8 bytes of at most
    // kMaxStringCharacters characters.
    void WriteCompressedString(const std::string& text);

    bool ReadBits(uint64_t& value, unsigned count);
    bool ReadBit(bool& bit);
    bool Read(int32_t& value);
    bool Read(uint32_t& value);
    bool Read(uint16_t& value);
    bool Read(uint8_t& value);
    bool Read(uint64_t& value);
    bool Read(float& value);
    bool ReadBytes(void* data, size_t byteCount);
    // Fails on a length beyond the unread bits or past the character cap.
    bool ReadCompressedString(std::string& text);

    size_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }
    size_t GetReadOffset() const { return m_ReadBits; }  // bits
    // Clamped to the written bits.
    void SetReadOffset(size_t bits) { m_ReadBits = bits < m_WriteBits ? bits : m_WriteBits; }
    void ResetReadPointer() { m_ReadBits = 0; }
    // Skips whole bytes; false (and no move) past the end.
    bool IgnoreBytes(size_t byteCount);
    const uint8_t* GetData() const { return m_Data.data(); }

private:
    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};
}
