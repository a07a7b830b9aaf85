#pragma once
// Which texels of one square block of the font texture the glyph packer has
// covered, as one bit per texel in rows of 64-bit words, so that "is this
// cell free" and "how far can this cell slide left / up" cost a few word
// operations per row instead of a pass over every placed cell.
//
// Only cells with an area are covered: a cell of zero (or negative) width or
// height covers no texel, yet by the packer's overlap rule it can still
// collide with others, so the packer checks those cells itself.
//
// Threading: plain data of one font, main thread only.

#include <cstdint>
#include <vector>

class TexelOccupancy
{
public:
    // size x size texels, all free.
    void Reset(int size);
    int GetSize() const { return m_Size; }

    // Covers the cell's texels; the part outside the block is ignored.
    void Cover(int x, int y, int width, int height);
    // Whether no texel of the cell is covered; the cell lies inside the block
    // and has an area.
    bool IsFree(int x, int y, int width, int height) const;
    // The largest x + 1 of a covered texel left of column `x` in rows
    // [y, y + height); `floor` when there is none, or when it is smaller.
    int RightEdgeLeftOf(int x, int y, int height, int floor) const;
    // The same upwards: the largest y + 1 of a covered texel above row `y`
    // in columns [x, x + width), at least `floor`.
    int BottomEdgeAbove(int x, int y, int width, int floor) const;

private:
    using Word = std::uint64_t;

    Word* Row(int y) { return m_Rows.data() + size_t(y) * size_t(m_WordsPerLine); }
    const Word* Row(int y) const { return m_Rows.data() + size_t(y) * size_t(m_WordsPerLine); }

    int m_Size = 0;          // texels per side
    int m_WordsPerLine = 0;    // words of one row
    std::vector<Word> m_Rows;  // bit x of row y: texel (x, y) covered
};
