#include "Runtime/Text/TexelOccupancy.h"

#include <algorithm>
#include <bit>

namespace
{
using Word = std::uint64_t;
const unsigned kWordBits = 64;

// Bits low..high of one word, both included, low <= high < 64.
Word BitsBetween(unsigned low, unsigned high)
{
    return (~Word(0) << low) & (~Word(0) >> (kWordBits - 1 - high));
}

// Bits [from, to) of a line, 0 <= from < to: the words they touch and the
// masks of the first and the last of them (the words between are full).
struct LineSpan
{
    LineSpan(int from, int to)
    {
        const unsigned low = unsigned(from), high = unsigned(to - 1);
        first = low / kWordBits;
        last = high / kWordBits;
        firstMask = BitsBetween(low % kWordBits, first == last ? high % kWordBits : kWordBits - 1);
        lastMask = BitsBetween(0, high % kWordBits);
    }

    void Set(Word* line) const
    {
        line[first] |= firstMask;
        if (first == last)
            return;
        for (unsigned word = first + 1; word < last; ++word)
            line[word] = ~Word(0);
        line[last] |= lastMask;
    }

    bool AnySet(const Word* line) const
    {
        if (first == last)
            return (line[first] & firstMask) != 0;
        if ((line[first] & firstMask) != 0 || (line[last] & lastMask) != 0)
            return true;
        for (unsigned word = first + 1; word < last; ++word)
            if (line[word] != 0)
                return true;
        return false;
    }

    unsigned first, last;
    Word firstMask, lastMask;
};

// The highest bit in [from, to) set in any of `count` lines `stride` words
// apart, or -1. The lines are merged word by word from the top down, so the
// usual answer, just below `to`, costs one load per line.
int HighestBitOfLines(const Word* line, int count, int stride, int from, int to)
{
    while (to > from)
    {
        const unsigned word = unsigned(to - 1) / kWordBits;
        const int start = int(word * kWordBits);
        const int low = std::max(from, start);
        Word merged = 0;
        const Word* at = line + word;
        for (int i = 0; i < count; ++i, at += stride)
            merged |= *at;
        merged &= BitsBetween(unsigned(low - start), unsigned(to - 1 - start));
        if (merged != 0)
            return start + int(kWordBits) - 1 - std::countl_zero(merged);
        to = low;
    }
    return -1;
}
}

void TexelOccupancy::Reset(int size)
{
    m_Size = size;
    m_WordsPerLine = int((unsigned(size) + kWordBits - 1) / kWordBits);
    m_Rows.assign(size_t(size) * size_t(m_WordsPerLine), 0);
}

void TexelOccupancy::Cover(int x, int y, int width, int height)
{
    const int left = std::max(x, 0), right = std::min(x + width, m_Size);
    const int top = std::max(y, 0), bottom = std::min(y + height, m_Size);
    if (left >= right || top >= bottom)
        return;
    const LineSpan columns(left, right);
    for (Word *row = Row(top), *end = Row(bottom); row != end; row += m_WordsPerLine)
        columns.Set(row);
}

bool TexelOccupancy::IsFree(int x, int y, int width, int height) const
{
    const LineSpan columns(x, x + width);
    for (const Word *row = Row(y), *end = Row(y + height); row != end; row += m_WordsPerLine)
        if (columns.AnySet(row))
            return false;
    return true;
}

int TexelOccupancy::RightEdgeLeftOf(int x, int y, int height, int floor) const
{
    const int texel = HighestBitOfLines(Row(y), height, m_WordsPerLine, floor, x);
    return texel >= 0 ? texel + 1 : floor;
}

int TexelOccupancy::BottomEdgeAbove(int x, int y, int width, int floor) const
{
    // The nearest row above with a covered texel in the columns; the cell
    // below it is usually its first.
    const LineSpan columns(x, x + width);
    for (int row = y - 1; row >= floor; --row)
        if (columns.AnySet(Row(row)))
            return row + 1;
    return floor;
}
