/*
 * Turns arrays of numbers into a tight bit stream and back. The pack methods size m_Data exactly
 * and fill it with zeros, then push codes through a BitWriter. The unpack methods first check that
 * the stored bytes can hold the items, then pull the codes through a BitReader in the same order
 * and widths. Integers are stored exactly, while floats and quaternions are rounded to the nearest
 * steps their bits allow or just below. Any change to a width or an order must be made on both
 * sides, or stored data reads back wrongly.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace
{
// Writes and reads values bit by bit, least significant bit first.
class BitWriter
{
public:
    explicit BitWriter(std::vector<UInt8>& data) : m_Data(data) {}
    // Bits are only ever set, never cleared, so the buffer must be zeroed and large enough
    // beforehand. Writing 5 in 3 bits at position 6 sets bit 6 of byte 0 and bit 0 of byte 1.
    void Write(UInt32 value, int bits)
    {
        for (int b = 0; b < bits; ++b, ++m_Bit)
            if (value & (1u << b))
                m_Data[m_Bit >> 3] |= UInt8(1u << (m_Bit & 7));
    }

private:
    std::vector<UInt8>& m_Data;
    size_t m_Bit = 0;
};

// Reads a value from the (up to five) bytes that hold it in one load.
class BitReader
{
public:
    BitReader(const std::vector<UInt8>& data, size_t firstBit) : m_Data(data), m_Bit(firstBit) {}
    UInt32 Read(int bits)
    {
        // A zero-width vector may have no bytes at all, so there is nothing to load from.
        if (bits == 0)
            return 0;
        const size_t first = m_Bit >> 3;
        UInt64 window = 0;
        // A code starts at most 7 bits into a byte and is at most 32 bits wide, so 39 bits
        // suffice. The copy is cut at the end of the data, and the missing high bytes stay 0.
        // Matching BitWriter's bit order this way relies on a little-endian processor.
        std::memcpy(&window, m_Data.data() + first, std::min<size_t>(8, m_Data.size() - first));
        const UInt64 value = (window >> (m_Bit & 7)) & ((UInt64(1) << bits) - 1);
        m_Bit += size_t(bits);
        return UInt32(value);
    }

private:
    const std::vector<UInt8>& m_Data;
    size_t m_Bit;
};

// Rounds up to whole bytes: 10 items of 3 bits take 30 bits, so 4 bytes. The 64-bit product keeps
// a large stored item count from wrapping.
size_t StreamBytes(UInt64 items, int bits) { return size_t((items * UInt64(bits) + 7) / 8); }

// Shifting a 32-bit value by 32 is undefined in C++, hence the separate case.
UInt32 MaxCode(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// Gives 3 for the value 5 and 0 for 0, so an array of zeros packs into no bytes.
int SignificantBits(UInt32 value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}
}

bool PackedBitVector::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() >= StreamBytes(m_NumItems, m_BitSize);
}

bool PackedBitVector::IsConsistentQuaternions() const
{
    // m_BitSize is not consulted, because the quaternion form does not store it.
    return m_Data.size() >= StreamBytes(m_NumItems, 32);
}

void PackedBitVector::PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    float minimum = std::numeric_limits<float>::infinity(), maximum = -std::numeric_limits<float>::infinity();
    auto item = [&](int chunk, int k) {
        return reinterpret_cast<const float*>(reinterpret_cast<const UInt8*>(values) + size_t(chunk) * chunkStride)[k];
    };
    for (int c = 0; c < chunkCount; ++c)
        for (int k = 0; k < itemsPerChunk; ++k)
        {
            minimum = std::min(minimum, item(c, k));
            maximum = std::max(maximum, item(c, k));
        }
    m_NumItems = UInt32(itemsPerChunk * chunkCount);
    m_Range = m_NumItems == 0 ? 0.0f : maximum - minimum;
    m_Start = m_NumItems == 0 ? 0.0f : minimum;
    // With adjustment, bitSize means precision per unit, not total width. For 10 bits and a range
    // of 100, log2 rounds up to 7 and gives 17 bits, so a step stays below 1/1024.
    if (adjustBitSize && m_Range > 0.0f)
    {
        // A range below 2^-bits would leave no bits at all: keep at least one.
        bitSize += int(std::ceil(std::log2(m_Range)));
        bitSize = std::max(bitSize, 1);
    }
    bitSize = std::min(bitSize, 32);
    // Equal values need no codes: m_Start alone restores them.
    if (m_NumItems == 0 || maximum == minimum)
        bitSize = 0;
    m_BitSize = UInt8(std::max(bitSize, 0));
    m_Data.assign(StreamBytes(m_NumItems, m_BitSize), 0);
    if (m_BitSize == 0)
        return;
    const float inverse = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    // Codes of up to 32 bits exceed the 24-bit precision of a float, so the scaling is done in
    // double.
    const double codes = double(MaxCode(m_BitSize));
    BitWriter writer(m_Data);
    for (int c = 0; c < chunkCount; ++c)
        for (int k = 0; k < itemsPerChunk; ++k)
        {
            // The clamp keeps rounding from pushing a code past the largest one. With start -5,
            // range 10 and 8 bits, the value 0 becomes 0.5, then code 128, and unpacks to about
            // 0.02.
            float x = std::clamp((item(c, k) - m_Start) * inverse, 0.0f, 1.0f);
            writer.Write(UInt32(codes * x + 0.5), m_BitSize);
        }
}

void PackedBitVector::UnpackFloats(float* output, int itemsPerChunk, int outputStride, int firstItem, int chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || firstItem < 0)
        return;
    // A negative count asks for as many whole chunks as the vector holds.
    if (chunkCount < 0)
        chunkCount = int(m_NumItems / UInt32(itemsPerChunk));
    // Never read past the stored items.
    const UInt64 available = m_NumItems > UInt32(firstItem) ? m_NumItems - UInt32(firstItem) : 0;
    // Counts whole chunks from firstItem on; a partial one is not written. With 10 items,
    // firstItem 4 and 3 floats per chunk, 6 items remain and 2 chunks are written.
    chunkCount = int(std::min<UInt64>(UInt64(chunkCount), available / UInt64(itemsPerChunk)));
    // With 0 bits the largest code is 0, so dividing by it has to be avoided; the codes then read
    // as 0 and yield m_Start.
    const double scale = m_BitSize == 0 ? double(m_Range) : double(m_Range) / double(MaxCode(m_BitSize));
    BitReader reader(m_Data, size_t(firstItem) * m_BitSize);
    for (int c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(reinterpret_cast<UInt8*>(output) + size_t(c) * outputStride);
        for (int k = 0; k < itemsPerChunk; ++k)
            chunk[k] = float(scale * reader.Read(m_BitSize) + double(m_Start));
    }
}

template<class T>
void PackedBitVector::PackIntegers(const T* values, size_t count)
{
    m_NumItems = UInt32(count);
    UInt32 maximum = 0;
    for (size_t i = 0; i < count; ++i)
        maximum = std::max<UInt32>(maximum, values[i]);
    // The width follows the largest value, so one big number widens the whole array: {1, 2, 300}
    // takes 9 bits per item.
    m_BitSize = UInt8(SignificantBits(maximum));
    m_Data.assign(StreamBytes(count, m_BitSize), 0);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
        writer.Write(values[i], m_BitSize);
}

template<class T>
void PackedBitVector::UnpackIntegers(T* output) const
{
    if (!IsConsistent())
        return;
    BitReader reader(m_Data, 0);
    // The output must have room for m_NumItems values. A 16-bit output keeps the low 16 bits of a
    // wider code.
    for (UInt32 i = 0; i < m_NumItems; ++i)
        output[i] = T(reader.Read(m_BitSize) & MaxCode(m_BitSize));
}

void PackedBitVector::PackInts(const UInt32* values, size_t count) { PackIntegers(values, count); }
void PackedBitVector::PackInts(const UInt16* values, size_t count) { PackIntegers(values, count); }
void PackedBitVector::UnpackInts(UInt32* output) const { UnpackIntegers(output); }
void PackedBitVector::UnpackInts(UInt16* output) const { UnpackIntegers(output); }

void PackedBitVector::PackQuaternions(const Quaternionf* values, size_t count)
{
    m_NumItems = UInt32(count);
    m_BitSize = 32;
    // The tag's 3 bits plus 9, 10 and 10 make exactly 32, so each quaternion fills 4 bytes.
    m_Data.assign(count * 4, 0);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        const float q[4] = {values[i].x, values[i].y, values[i].z, values[i].w};
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        // The tag holds the index of the dropped component in its low two bits and its sign in bit
        // 2.
        writer.Write(UInt32(largest + (q[largest] < 0.0f ? 4 : 0)), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the dropped one, wrapping round, gets 9 bits. If w is dropped,
            // that is x. UnpackQuaternions repeats this rule and must stay in step with it.
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const float x = std::clamp((q[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            // Maps -1..1 onto the codes and cuts off the fraction. The identity (0, 0, 0, 1) gives
            // tag 3 and codes 255, 511 and 511, and reads back with x near -0.002 and w near
            // 0.999997.
            writer.Write(UInt32(float(MaxCode(bits)) * x), bits);
        }
    }
}

void PackedBitVector::UnpackQuaternions(Quaternionf* output) const
{
    if (!IsConsistentQuaternions())
        return;
    BitReader reader(m_Data, 0);
    for (UInt32 i = 0; i < m_NumItems; ++i)
    {
        const UInt32 tag = reader.Read(3);
        const int largest = int(tag & 3);
        float q[4] = {0, 0, 0, 0};
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            // Reverses the mapping, code 0 giving -1 and the largest code 1. The squares are
            // summed because the missing component follows from unit length.
            q[k] = float(double(reader.Read(bits)) / (double(MaxCode(bits)) * 0.5) - 1.0);
            sum += q[k] * q[k];
        }
        // Quantised parts may sum past 1: the last component is then 0, not NaN.
        q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        // The square root is never negative, so the sign has to come from the tag.
        if (tag & 4)
            q[largest] = -q[largest];
        output[i] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
}
