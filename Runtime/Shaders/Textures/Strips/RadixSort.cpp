/*
 * Sorts indices by their keys one byte at a time, lowest byte first, after counting all four bytes
 * in a single sweep. The order lives in m_Ranks between passes and between calls, while the keys
 * themselves stay in place. Chained calls must use the same count, because ranks kept from a
 * larger one can hold indices beyond a smaller one.
 */
#include "Runtime/Shaders/Textures/Strips/RadixSort.h"

#include <numeric>
#include <utility>

namespace
{
uint8_t ByteOf(int32_t value, int pass)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * pass));
}
}

bool RadixSort::IsSorted(const int32_t* values, uint32_t count, bool isSigned) const
{
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t previous = values[m_Ranks[i - 1]], current = values[m_Ranks[i]];
        const bool outOfOrder = isSigned ? current < previous
                                         : static_cast<uint32_t>(current) < static_cast<uint32_t>(previous);
        if (outOfOrder)
            return false;
    }
    return true;
}

const uint32_t* RadixSort::Sort(const int32_t* values, uint32_t count, bool isSigned)
{
    if (count > m_Ranks.size())
    {
        m_Ranks.resize(count);
        m_Scratch.resize(count);
        std::iota(m_Ranks.begin(), m_Ranks.end(), 0u);
    }
    // Counts of 0 and 1 also return here, so values[0] exists below.
    if (IsSorted(values, count, isSigned))
        return m_Ranks.data();

    uint32_t histograms[4][256] = {};
    for (uint32_t i = 0; i < count; ++i)
        for (int pass = 0; pass < 4; ++pass)
            ++histograms[pass][ByteOf(values[i], pass)];

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = histograms[pass];
        // When all keys share this byte the pass cannot change the order; keys from 0 to 255 need
        // only the first pass.
        if (histogram[ByteOf(values[0], pass)] == count)
            continue;
        uint32_t offsets[256];
        const bool negativesFirst = isSigned && pass == 3;
        uint32_t next = 0;
        for (int k = 0; k < 256; ++k)
        {
            // Negative keys have a top byte of 128 to 255, so those buckets get the first offsets:
            // k = 0 gives byte 128, k = 128 gives byte 0.
            const int byte = negativesFirst ? (k + 128) & 255 : k;
            offsets[byte] = next;
            next += histogram[byte];
        }
        // Visiting indices in their current order keeps equal bytes in the order of the earlier
        // passes.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Scratch[offsets[ByteOf(values[rank], pass)]++] = rank;
        }
        std::swap(m_Ranks, m_Scratch);
    }
    return m_Ranks.data();
}
