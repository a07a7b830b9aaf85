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
// Threading: Index, BeginSlices, JoinSlices and AssignKeys run on one
// thread at a time; ListSliceCells and FindPredecessors run once per slice,
// the slices of one step on any threads at once (each writes only its own
// records; FindPredecessors reads the earlier slices' lists). Nothing of one
// build is read by the next; the memory is kept.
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
    // pointers), then JoinSlices. Each slice keeps its own cell lists, so
    // that no step between the listing and the search goes over all the
    // slices' lists. The items stay where they are, as they are, until the
    // last FindPredecessors.
    void Index(const CanvasRenderItem* const* items, int32_t count, int32_t sliceCount);
    void BeginSlices(int32_t sliceCount);
    void ListSliceCells(int32_t slice, const CanvasRenderItem* items, int32_t count);
    void ListSliceCells(int32_t slice, const CanvasRenderItem* const* items, int32_t count);
    // Where each slice's items begin among all and the runs that go on
    // across slice borders: a pass over the slices, not their items.
    void JoinSlices();
    // Step 2, slice `slice`: each grid item's earlier items in its run since
    // the last barrier that it overlaps strictly (in its own slice's cell
    // lists and in the earlier slices' lists of the same cells), and whether
    // it could share their draw call; and the slice's keys but for their
    // depths.
    void FindPredecessors(int32_t slice, CanvasItemKey* keys);
    // Before FindPredecessors of the slice, on the thread that runs it and
    // with work between them: takes the lines the search will write from
    // the cores that last read them. Changes no result.
    void ClaimSliceEdges(int32_t slice);
    // Step 3: the depth of every key (the keys as step 2 left them).
    void AssignKeys(CanvasItemKey* keys);

private:
    struct Member           // an item of a slice cell's list
    {
        float rectMinNegMax[4];
        int32_t itemIndex;  // among its slice's items
    };
    struct Edge             // an overlapped earlier item
    {
        int32_t itemIndex;
        int32_t step;       // 0 when the later item could share its draw call, else 1
    };
    // Per pair: its cell's first member and its own, which the members
    // before it in the cell (the slice's earlier items there) end at.
    struct PairMembers
    {
        int32_t cellFirst;
        int32_t own;
    };
    static constexpr int64_t kNoCell = INT64_MIN;

    // Numbers cells densely, in the order they are first asked for.
    class CellTable
    {
    public:
        void Clear();
        int32_t IdOf(int64_t key);
        // The key's number, -1 when it was never asked for.
        int32_t Find(int64_t key) const;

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
        bool Holds(int64_t key) const;
        bool Meets(const CellBox& box) const;
    };

    template<class ItemAt>
    void ListCells(int32_t slice, ItemAt itemAt, int32_t count);
    // The item of that index among all, of the slice given or one before it.
    const CanvasRenderItem& ItemOf(int32_t index, int32_t slice) const;
    // FindPredecessors's walk over the slice's items, given as itemAt(k).
    template<class ItemAt>
    void SearchSlice(int32_t slice, CanvasItemKey* keys, ItemAt itemAt);

    int32_t m_SliceCount = 1;
    // A slice lists its items by cells of its own, and keeps each cell's
    // members, so that the listing needs nothing of the other slices.
    struct alignas(64) SliceCells  // a cache line of its own: the slices list theirs at once
    {
        void Clear();
        void AddPair(int64_t key);
        const CanvasRenderItem& ItemAt(int32_t k) const { return itemArray ? itemArray[k] : *itemPointers[k]; }

        // The slice's items, as the listing was given them: an array or pointers.
        const CanvasRenderItem* itemArray = nullptr;
        const CanvasRenderItem* const* itemPointers = nullptr;
        CellTable cellTable;               // the slice's cells, numbered as it meets them
        CellBox cellBox;                   // the slice's cells' box
        // Per item of the slice: 1 for a barrier (no grid place), else 0;
        // the first item after the last barrier before it (among the
        // slice's items, -1 before its first barrier: the run started
        // before the slice); the end of its pairs among the slice's pairs.
        std::vector<uint8_t> barriers;
        std::vector<int32_t> runStarts;
        std::vector<int32_t> pairEnds;
        std::vector<int64_t> cellKeys;     // per slice cell: its key
        std::vector<int32_t> cellCounts;   // per slice cell: the slice's pairs in it
        std::vector<int32_t> cellStarts;   // per slice cell (and one past): its first member
        std::vector<Member> members;       // by slice cell, ascending item index within each
        std::vector<int32_t> pairCells;    // per pair of the slice, in item order: its slice cell
        std::vector<int32_t> pairRanks;    // per pair: its place among the slice's pairs of its cell
        std::vector<PairMembers> pairMembers;  // per pair
        int64_t lastKey = kNoCell;         // the last pair's cell: items side by side often share one
        int32_t lastCell = -1;
        int32_t lastRunStart = -1;  // one past the slice's last barrier, among its items; -1 without one
        int32_t runStartBefore = 0; // the run start where the slice begins (JoinSlices)
        int32_t firstItem = 0;      // its first item among all (JoinSlices)
    };
    std::vector<SliceCells> m_Slices;      // per slice
    // The members of one earlier slice in a cell of the searching slice.
    struct EarlierMembers
    {
        int32_t slice;
        int32_t begin, end;  // among that slice's members
    };
    struct alignas(64) SliceSearch  // a cache line of its own: the slices grow theirs at once
    {
        std::vector<Edge> edges;   // the slice's items' edges, in item order, then room
        int32_t edgesUsed = 0;     // how many edges the last search of the slice wrote
        std::vector<int32_t> nearSlices;            // the earlier slices whose cells' box meets this one's
        std::vector<int32_t> earlierStarts;         // per slice cell (and one past): its first in `earlier`
        std::vector<EarlierMembers> earlier;        // by slice cell, earlier slices in order
    };
    std::vector<SliceSearch> m_SliceSearches;  // per slice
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
