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
// The depths are worked out in three steps so that the costly one, finding
// each item's overlapping earlier items, runs in slices side by side: the
// result is the same for any number of slices.
//
// Threading: Index, BeginSlices, NumberCells and AssignKeys run on one
// thread at a time; ListSliceCells, PlaceSliceMembers and FindPredecessors
// run once per slice, the slices of one step on any threads at once (each
// writes only its own records). Nothing of one build is read by
// the next; the memory is kept.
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
    // The same for a rectangle given as (minX, minY, -maxX, -maxY).
    static bool GetRectCellRange(const float rectMinNegMax[4], CanvasCellRange& range);

    // Step 1: the items (count of them, in hierarchy order) listed by
    // cell, for sliceCount slices (at least 1) of contiguous items, each
    // slice following the one before it. Index does it all on one thread
    // (slices of equal size); or else BeginSlices, then ListSliceCells once
    // per slice (side by side, each given its own items, as an array or as
    // pointers), then NumberCells, then PlaceSliceMembers once per slice
    // (side by side, given pointers to all the items).
    void Index(const CanvasRenderItem* const* items, int32_t count, int32_t sliceCount);
    void BeginSlices(int32_t sliceCount);
    void ListSliceCells(int32_t slice, const CanvasRenderItem* items, int32_t count);
    void ListSliceCells(int32_t slice, const CanvasRenderItem* const* items, int32_t count);
    void NumberCells();
    void PlaceSliceMembers(const CanvasRenderItem* const* items, int32_t slice);
    // Step 2, slice `slice`: each grid item's earlier items in its run since
    // the last barrier that it overlaps strictly, and whether it could share
    // their draw call; and the slice's keys but for their depths.
    void FindPredecessors(const CanvasRenderItem* const* items, int32_t slice, CanvasItemKey* keys);
    // Step 3: the depth of every key (the keys as step 2 left them).
    void AssignKeys(CanvasItemKey* keys);

private:
    struct Member           // an item of a cell's list
    {
        float rectMinNegMax[4];
        int32_t itemIndex;
    };
    struct Edge             // an overlapped earlier item
    {
        int32_t itemIndex;
        int32_t step;       // 0 when the later item could share its draw call, else 1
    };
    static constexpr int64_t kNoCell = INT64_MIN;

    // Numbers cells densely, in the order they are first asked for.
    class CellTable
    {
    public:
        void Clear();
        int32_t IdOf(int64_t key);

    private:
        struct Cell
        {
            int64_t key;
            int32_t id;
        };
        void Grow();

        std::vector<Cell> m_Cells;  // open addressing, a power of two long
        int32_t m_Used = 0;
    };

    // The cells a box holds: x in [x0, x1], y in [y0, y1]; empty while x0 > x1.
    struct CellBox
    {
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        void Add(int64_t key);
        void Add(const CellBox& box);
    };

    // Numbers every slice's cells densely, in the order they are first
    // asked for, as a CellTable does: through an array over the cells' box
    // where the box holds few cells beside those listed, else through a
    // CellTable. The numbering runs on whichever thread ends the listing,
    // so its table's lines are mostly on the core that numbered a build
    // before: the box's array is a few of them (4 bytes a cell), the hash
    // table many (16 bytes a slot, two to four slots a cell).
    class CellNumbering
    {
    public:
        // Ready for the cells of the box, listedCells of them to be asked
        // for (repeats counted).
        void Begin(const CellBox& box, size_t listedCells);
        int32_t IdOf(int64_t key);

    private:
        static constexpr int64_t kBoxCellsPerListedCell = 2;

        CellTable m_Table;              // without a box
        std::vector<int32_t> m_BoxIds;  // per cell of the box, row by row: its id, -1 until asked for
        int64_t m_X0 = 0, m_Y0 = 0;     // the box's first cell
        int64_t m_Width = 0;            // the box's cells in a row; 0 without a box
        int32_t m_Used = 0;
    };

    template<class ItemAt>
    void ListCells(int32_t slice, ItemAt itemAt, int32_t count);

    CellNumbering m_CellIds;  // every slice's cells
    int32_t m_Count = 0;
    int32_t m_SliceCount = 1;
    std::vector<int32_t> m_PairStarts;     // per item (and one past): its first (item, cell) pair
    // Per pair: its cell's first member, and its own member, which the
    // members before it in the cell (the earlier items) end at.
    struct PairMembers
    {
        int32_t cellFirst;
        int32_t own;
    };
    std::vector<PairMembers> m_PairMembers;
    // A slice lists its pairs by cells of its own, so that the numbering
    // that follows (on one thread) goes over the slices' cells, not over
    // every pair.
    struct alignas(64) SliceCells  // a cache line of its own: the slices list theirs at once
    {
        void Clear();
        void AddPair(int64_t key);

        CellTable cellTable;               // the slice's cells, numbered as it meets them
        CellBox cellBox;                   // the slice's cells' box
        // Per item of the slice: 1 for a barrier (no grid place), else 0;
        // the first item after the last barrier before it (among the
        // slice's items plus one, -1 before its first barrier, until
        // PlaceSliceMembers makes it an item index); the end of its pairs
        // among the slice's pairs.
        std::vector<uint8_t> barriers;
        std::vector<int32_t> runStarts;
        std::vector<int32_t> pairEnds;
        std::vector<int64_t> cellKeys;     // per slice cell: its key
        std::vector<int32_t> cellCounts;   // per slice cell: the slice's pairs in it
        std::vector<int32_t> pairCells;    // per pair of the slice, in item order: its slice cell
        std::vector<int32_t> pairRanks;    // per pair: its place among the slice's pairs of its cell
        std::vector<int32_t> cellIds;      // per slice cell: its id among all (NumberCells)
        std::vector<int32_t> cellSlots;    // per slice cell: the member of its first pair (NumberCells)
        int64_t lastKey = kNoCell;         // the last pair's cell: items side by side often share one
        int32_t lastCell = -1;
        int32_t lastRunStart = -1;  // one past the slice's last barrier, among its items; -1 without one
        int32_t runStartBefore = 0; // the run start where the slice begins
        int32_t firstPair = 0;      // its first pair among all
        int32_t firstItem = 0;      // its first item among all (NumberCells)
    };
    std::vector<SliceCells> m_Slices;      // per slice
    std::vector<int32_t> m_CellStarts;     // per cell id (and one past): its first member
    std::vector<Member> m_Members;         // by cell, ascending item index within each
    struct alignas(64) SliceEdges  // a cache line of its own: the slices grow theirs at once
    {
        std::vector<Edge> edges;   // the slice's items' edges, in item order, then room (FindPredecessors)
    };
    std::vector<SliceEdges> m_SliceEdges;  // per slice
    std::vector<int32_t> m_EdgeEnds;       // per item: the end of its edges in its slice's list
    std::vector<int32_t> m_GridDepths;     // per grid item: its depth above its run's base
};

// Whether an item takes part in the depth grid, and over which cells:
// worked out once per item, by the extraction (side by side on the
// workers) from the cells its element noted with its rectangle, or else by
// the ordering itself.
enum CanvasGridPlace : uint8_t
{
    kGridPlaceUnknown = 0,
    kGridPlaceCells = 1,    // a grid item over its gridCells
    kGridPlaceBarrier = 2,
};
// Sets the item's grid place and cells, from the element it was made of.
void ResolveGridPlace(CanvasRenderItem& item, const CanvasRenderElement& element);

// The items are given by pointer, in hierarchy order.
// The key of each item, in the items' order: its depth, and for a grid item
// its material and texture.
void AssignItemKeys(const CanvasRenderItem* const* items, int32_t count, CanvasItemKey* keys);
// Writes the count items into output (room for count) in their draw order.
void OrderRenderItems(const CanvasRenderItem* const* items, int32_t count, CanvasRenderItem* output);
// The same order from the items' keys (in the items' order, assigned
// already), as the items' indices into order (room for count).
void OrderItemIndicesByKeys(const CanvasItemKey* keys, int32_t count, int32_t* order);
}
