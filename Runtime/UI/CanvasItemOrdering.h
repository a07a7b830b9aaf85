#pragma once
// The draw order of a canvas's render items. Items arrive in hierarchy
// order, which is the order they must keep wherever they overlap. Each item
// gets a depth: one that overlaps nothing placed before it gets the base
// depth; one drawn over others gets a depth above each of theirs, except
// that over an item it could share a draw call with it may take that item's
// depth. Sorting by depth, then material, then texture, then hierarchy
// place brings mergeable items together while every overlapping pair keeps
// its order.
//
// Only flat items that are not nested-canvas placeholders, whose rectangle
// is finite and covers at most kMaxCells cells, take part in this (grid
// items). Every other item is a barrier: it takes a depth of its own above
// everything before it, and the items after it start again above it.
//
// Overlaps are only looked for among items sharing a cell of the depth grid
// (kCellSize units of root canvas space square).
//
// Threading: one ordering job runs on one thread at a time; nothing is kept
// between builds.
#include <cstdint>
#include <vector>

#include "Runtime/UI/CanvasRenderItems.h"

namespace UI
{
struct CanvasItemKey
{
    int32_t itemIndex;   // place in the items being ordered
    int32_t depth;
    int32_t materialID;  // 0 for a barrier
    uint32_t textureID;  // 0 for a barrier
};

// Ascending by depth, material (signed), texture (unsigned), item index.
bool operator<(const CanvasItemKey& a, const CanvasItemKey& b);

// The cells of an item's rectangle: x in [x0, x1), y in [y0, y1).
struct CanvasCellRange
{
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
};

class CanvasDepthGrid
{
public:
    static constexpr float kCellSize = 120.0f;
    static constexpr int64_t kMaxCells = 4096;

    // The cells of the rectangle; false when it cannot be placed (not
    // finite, cell coordinates beyond 32 bits, more than kMaxCells cells).
    static bool GetCellRange(const CanvasRenderItem& item, CanvasCellRange& range);

    // Empties the grid; later items start at `baseDepth`.
    void Restart(int32_t baseDepth);
    // Places *items[index] (its cells from GetCellRange) and answers its
    // depth: the base depth plus the highest cell depth over its cells.
    int32_t PlaceItem(const CanvasRenderItem* const* items, int32_t index, const CanvasCellRange& range);

private:
    struct Entry
    {
        float rectMinNegMax[4];
        int32_t depth;      // grid depth, without the base
        int32_t itemIndex;
        int32_t next;       // the cell's previous entry; -1 at the end
    };
    struct Cell
    {
        int64_t key;
        int32_t head;       // last entry placed in the cell; -1 none
    };
    static constexpr int64_t kNoCell = INT64_MIN;

    // Max over the cell's entries that overlap the item strictly of their
    // depth, plus 1 unless the item could share their draw call; 0 without one.
    int32_t CellDepth(const Cell& cell, const CanvasRenderItem* const* items, const CanvasRenderItem& item) const;
    Cell& FindOrAddCell(int32_t x, int32_t y);
    void Grow();

    std::vector<Cell> m_Cells;  // open addressing, a power of two long
    size_t m_UsedCells = 0;
    std::vector<Entry> m_Entries;
    std::vector<int32_t> m_Placed;  // cells of the item being placed
    int32_t m_BaseDepth = 0;
};

// Whether an item takes part in the depth grid, and over which cells:
// worked out once per item, by the extraction (side by side on the
// workers), or else by the ordering itself.
enum CanvasGridPlace : uint8_t
{
    kGridPlaceUnknown = 0,
    kGridPlaceCells = 1,    // a grid item over its gridCells
    kGridPlaceBarrier = 2,
};
// Sets the item's grid place and cells.
void ResolveGridPlace(CanvasRenderItem& item);

// The items are given by pointer, in hierarchy order.
// The key of each item, in the items' order: its depth, and for a grid item
// its material and texture.
void AssignItemKeys(const CanvasRenderItem* const* items, int32_t count, CanvasItemKey* keys);
// Writes the count items into output (room for count) in their draw order.
void OrderRenderItems(const CanvasRenderItem* const* items, int32_t count, CanvasRenderItem* output);
// The same order as pointers into order (room for count): the items stay where they are.
void OrderRenderItemPointers(CanvasRenderItem* const* items, int32_t count, CanvasRenderItem** order);
}
