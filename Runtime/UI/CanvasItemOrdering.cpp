#include "Runtime/UI/CanvasItemOrdering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UI
{
namespace
{
constexpr size_t kFirstCellCapacity = 256;

int64_t CellKey(int32_t x, int32_t y) { return int64_t(uint64_t(uint32_t(x)) << 32 | uint32_t(y)); }
int32_t CellX(int64_t key) { return int32_t(uint32_t(uint64_t(key) >> 32)); }
int32_t CellY(int64_t key) { return int32_t(uint32_t(uint64_t(key))); }

size_t HashCell(int64_t key, size_t mask)
{
    uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32) & mask;
}

// item max > entry min and item min < entry max on both axes, as one
// comparison of the item's (maxX, maxY, -minX, -minY) with the entry's
// (minX, minY, -maxX, -maxY): four lanes at once where the CPU has them (an
// ordered greater-than, false with NaN, as the scalar one).
#if defined(__SSE2__)
typedef __m128 ItemRect;
ItemRect LoadItemRect(const float itemMaxNegMin[4]) { return _mm_loadu_ps(itemMaxNegMin); }
bool Overlaps(ItemRect item, const float entryMinNegMax[4])
{
    return _mm_movemask_ps(_mm_cmpgt_ps(item, _mm_loadu_ps(entryMinNegMax))) == 0xF;
}
#else
typedef const float* ItemRect;
ItemRect LoadItemRect(const float itemMaxNegMin[4]) { return itemMaxNegMin; }
bool Overlaps(ItemRect item, const float entryMinNegMax[4])
{
    return (item[0] > entryMinNegMax[0]) & (item[1] > entryMinNegMax[1]) & (item[2] > entryMinNegMax[2]) &
           (item[3] > entryMinNegMax[3]);
}
#endif

// Two doubles side by side: a lane's division is the scalar division.
typedef double Doubles2 __attribute__((vector_size(16)));

// std::floor of each low and std::ceil of each high (the same integers; a
// zero's sign may differ). Where every value lies within 32 bits: by
// truncation, exact there, stepped once the other way where it went the
// wrong way, all lanes at once; else by the library.
[[gnu::always_inline]] inline void FloorsAndCeils(Doubles2 lows, Doubles2 highs, Doubles2& floors, Doubles2& ceils)
{
#if defined(__SSE2__)
    const __m128d limit = _mm_set1_pd(double(INT32_MAX)), sign = _mm_set1_pd(-0.0), one = _mm_set1_pd(1.0);
    const __m128d l = __m128d(lows), h = __m128d(highs);
    const __m128d small =
        _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, l), limit), _mm_cmplt_pd(_mm_andnot_pd(sign, h), limit));
    if (_mm_movemask_pd(small) == 3)
    {
        const __m128d truncatedLows = _mm_cvtepi32_pd(_mm_cvttpd_epi32(l));
        const __m128d truncatedHighs = _mm_cvtepi32_pd(_mm_cvttpd_epi32(h));
        floors = Doubles2(_mm_sub_pd(truncatedLows, _mm_and_pd(_mm_cmpgt_pd(truncatedLows, l), one)));
        ceils = Doubles2(_mm_add_pd(truncatedHighs, _mm_and_pd(_mm_cmplt_pd(truncatedHighs, h), one)));
        return;
    }
#endif
    floors = Doubles2{std::floor(lows[0]), std::floor(lows[1])};
    ceils = Doubles2{std::ceil(highs[0]), std::ceil(highs[1])};
}

// The cells [first, last) an interval covers, from the floor of its low end
// and the ceiling of its high end in cells (in double, so that no value
// overflows); false when they do not fit 32 bits.
bool CellSpan(double a, double b, int64_t& first, int64_t& last)
{
    if (!(a >= double(INT32_MIN) && b <= double(INT32_MAX)))
        return false;
    first = int64_t(a);
    last = std::max(int64_t(b), first);
    return true;
}

// The cells of the item's rectangle (see GetCellRange). This and the
// helpers it calls are inlined where they are used: the values then stay in
// registers instead of going through memory in parts that the caller's
// wide loads cannot take from, which stalled every item.
[[gnu::always_inline]] inline bool CellRangeOf(const float rectMinNegMax[4], CanvasCellRange& range)
{
    const float minX = rectMinNegMax[0], minY = rectMinNegMax[1];
    const float maxX = -rectMinNegMax[2], maxY = -rectMinNegMax[3];
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)))
        return false;
    // Both axes' divisions at once.
    constexpr double kCellSize = CanvasDepthGrid::kCellSize;
    const Doubles2 lows = Doubles2{double(minX), double(minY)} / kCellSize;
    const Doubles2 highs = Doubles2{double(maxX), double(maxY)} / kCellSize;
    Doubles2 floors, ceils;
    FloorsAndCeils(lows, highs, floors, ceils);
    int64_t x0, x1, y0, y1;
    if (!CellSpan(floors[0], ceils[0], x0, x1) || !CellSpan(floors[1], ceils[1], y0, y1))
        return false;
    const int64_t width = x1 - x0, height = y1 - y0;  // each below 2^33: checked before the product
    constexpr int64_t kMaxCells = CanvasDepthGrid::kMaxCells;
    if (width != 0 && height != 0 && (width > kMaxCells || height > kMaxCells || width * height > kMaxCells))
        return false;
    range = CanvasCellRange{int32_t(x0), int32_t(x1), int32_t(y0), int32_t(y1)};
    return true;
}

[[gnu::always_inline]] inline bool IsGridItem(const CanvasRenderItem& item, CanvasCellRange& range)
{
    return item.isFlat && !item.isNestedCanvas && CellRangeOf(item.rectMinNegMax, range);
}

// The grid place the item was given, or worked out now.
bool GridCellsOf(const CanvasRenderItem& item, CanvasCellRange& range)
{
    if (item.gridPlace == kGridPlaceUnknown)
        return IsGridItem(item, range);
    range = CanvasCellRange{item.gridCells[0], item.gridCells[1], item.gridCells[2], item.gridCells[3]};
    return item.gridPlace == kGridPlaceCells;
}
} // namespace

void ResolveGridPlace(CanvasRenderItem& item, const CanvasRenderElement& element)
{
    const bool gridItem = item.isFlat && !item.isNestedCanvas && element.rectInGrid;
    item.gridPlace = gridItem ? kGridPlaceCells : kGridPlaceBarrier;
    std::memcpy(item.gridCells, element.gridCells, sizeof(item.gridCells));
}

bool operator<(const CanvasItemKey& a, const CanvasItemKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.textureID != b.textureID)
        return a.textureID < b.textureID;
    return a.itemIndex < b.itemIndex;
}

bool CanvasDepthGrid::GetCellRange(const CanvasRenderItem& item, CanvasCellRange& range)
{
    return CellRangeOf(item.rectMinNegMax, range);
}

bool CanvasDepthGrid::GetRectCellRange(const float rectMinNegMax[4], CanvasCellRange& range)
{
    return CellRangeOf(rectMinNegMax, range);
}

void CanvasDepthGrid::CellTable::Clear()
{
    if (m_Used != 0)
        for (Cell& cell : m_Cells)
            cell.key = kNoCell;
    m_Used = 0;
}

void CanvasDepthGrid::CellTable::Grow()
{
    std::vector<Cell> old;
    old.swap(m_Cells);
    m_Cells.assign(std::max(kFirstCellCapacity, old.size() * 2), Cell{kNoCell, -1});
    const size_t mask = m_Cells.size() - 1;
    for (const Cell& cell : old)
        if (cell.key != kNoCell)
            for (size_t slot = HashCell(cell.key, mask);; slot = (slot + 1) & mask)
                if (m_Cells[slot].key == kNoCell)
                {
                    m_Cells[slot] = cell;
                    break;
                }
}

int32_t CanvasDepthGrid::CellTable::IdOf(int64_t key)
{
    if (size_t(m_Used + 1) * 2 > m_Cells.size())
        Grow();
    const size_t mask = m_Cells.size() - 1;
    for (size_t slot = HashCell(key, mask);; slot = (slot + 1) & mask)
    {
        Cell& cell = m_Cells[slot];
        if (cell.key == key)
            return cell.id;
        if (cell.key == kNoCell)
        {
            cell = Cell{key, m_Used++};
            return cell.id;
        }
    }
}

int32_t CanvasDepthGrid::CellTable::Find(int64_t key) const
{
    if (m_Used == 0)
        return -1;
    const size_t mask = m_Cells.size() - 1;
    for (size_t slot = HashCell(key, mask);; slot = (slot + 1) & mask)
    {
        const Cell& cell = m_Cells[slot];
        if (cell.key == key)
            return cell.id;
        if (cell.key == kNoCell)
            return -1;
    }
}

void CanvasDepthGrid::CellBox::Add(int64_t key)
{
    x0 = std::min(x0, CellX(key));
    x1 = std::max(x1, CellX(key));
    y0 = std::min(y0, CellY(key));
    y1 = std::max(y1, CellY(key));
}

bool CanvasDepthGrid::CellBox::Holds(int64_t key) const
{
    const int32_t x = CellX(key), y = CellY(key);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool CanvasDepthGrid::CellBox::Meets(const CellBox& box) const
{
    return box.x0 <= x1 && x0 <= box.x1 && box.y0 <= y1 && y0 <= box.y1;
}

void CanvasDepthGrid::SliceCells::Clear()
{
    cellTable.Clear();
    cellBox = CellBox();
    cellKeys.clear();
    cellCounts.clear();
    pairCells.clear();
    pairRanks.clear();
    lastKey = kNoCell;
    lastCell = -1;
}

void CanvasDepthGrid::SliceCells::AddPair(int64_t key)
{
    if (key != lastKey)
    {
        lastKey = key;
        lastCell = cellTable.IdOf(key);
        if (size_t(lastCell) == cellKeys.size())
        {
            cellBox.Add(key);
            cellKeys.push_back(key);
            cellCounts.push_back(0);
        }
    }
    pairCells.push_back(lastCell);
    pairRanks.push_back(cellCounts[size_t(lastCell)]++);
}

void CanvasDepthGrid::Index(const CanvasRenderItem* const* items, int32_t count, int32_t sliceCount)
{
    BeginSlices(sliceCount);
    for (int32_t slice = 0; slice < m_SliceCount; ++slice)
    {
        const int32_t begin = int32_t(int64_t(count) * slice / m_SliceCount);
        const int32_t end = int32_t(int64_t(count) * (slice + 1) / m_SliceCount);
        ListSliceCells(slice, items + begin, end - begin);
    }
    JoinSlices();
}

void CanvasDepthGrid::BeginSlices(int32_t sliceCount)
{
    m_SliceCount = std::max(sliceCount, 1);
    m_Slices.resize(size_t(m_SliceCount));
    m_SliceSearches.resize(size_t(m_SliceCount));
}

void CanvasDepthGrid::ListSliceCells(int32_t slice, const CanvasRenderItem* items, int32_t count)
{
    m_Slices[size_t(slice)].itemArray = items;
    m_Slices[size_t(slice)].itemPointers = nullptr;
    ListCells(slice, [items](int32_t i) -> const CanvasRenderItem& { return items[i]; }, count);
}

void CanvasDepthGrid::ListSliceCells(int32_t slice, const CanvasRenderItem* const* items, int32_t count)
{
    m_Slices[size_t(slice)].itemArray = nullptr;
    m_Slices[size_t(slice)].itemPointers = items;
    ListCells(slice, [items](int32_t i) -> const CanvasRenderItem& { return *items[i]; }, count);
}

template<class ItemAt>
void CanvasDepthGrid::ListCells(int32_t slice, ItemAt itemAt, int32_t count)
{
    SliceCells& cells = m_Slices[size_t(slice)];
    cells.Clear();
    cells.lastRunStart = -1;
    cells.barriers.resize(size_t(count));
    cells.runStarts.resize(size_t(count));
    cells.pairEnds.resize(size_t(count));
    // -1 until a barrier of the slice: the run started before it.
    int32_t runStart = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        CanvasCellRange range;
        if (!GridCellsOf(itemAt(i), range))
        {
            cells.barriers[size_t(i)] = 1;
            runStart = cells.lastRunStart = i + 1;
            cells.pairEnds[size_t(i)] = int32_t(cells.pairCells.size());
            continue;
        }
        cells.runStarts[size_t(i)] = runStart;
        cells.barriers[size_t(i)] = 0;
        // A grid item over no cell overlaps nothing: its run's base depth.
        if (!range.IsEmpty())
            for (int32_t x = range.x0; x < range.x1; ++x)
                for (int32_t y = range.y0; y < range.y1; ++y)
                    cells.AddPair(CellKey(x, y));
        cells.pairEnds[size_t(i)] = int32_t(cells.pairCells.size());
    }
    // The counts into starts, one past the last cell included; then each
    // pair's item as a member of its cell, while the items are at hand.
    cells.cellStarts.resize(cells.cellCounts.size() + 1);
    int32_t at = 0;
    for (size_t c = 0; c < cells.cellCounts.size(); ++c)
    {
        cells.cellStarts[c] = at;
        at += cells.cellCounts[c];
    }
    cells.cellStarts.back() = at;
    cells.members.resize(cells.pairCells.size());
    cells.pairMembers.resize(cells.pairCells.size());
    int32_t p = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t last = cells.pairEnds[size_t(i)];
        if (p == last)
            continue;
        const float* const rect = itemAt(i).rectMinNegMax;
        for (; p < last; ++p)
        {
            const int32_t cellFirst = cells.cellStarts[size_t(cells.pairCells[size_t(p)])];
            const int32_t own = cellFirst + cells.pairRanks[size_t(p)];
            cells.pairMembers[size_t(p)] = PairMembers{cellFirst, own};
            Member& member = cells.members[size_t(own)];
            std::memcpy(member.rectMinNegMax, rect, sizeof(member.rectMinNegMax));
            member.itemIndex = i;
        }
    }
}

void CanvasDepthGrid::JoinSlices()
{
    int32_t items = 0, runStart = 0;
    for (SliceCells& cells : m_Slices)
    {
        cells.firstItem = items;
        items += int32_t(cells.barriers.size());
        cells.runStartBefore = runStart;
        if (cells.lastRunStart >= 0)
            runStart = cells.firstItem + cells.lastRunStart;
    }
    m_GridDepths.resize(size_t(items));
    m_EdgeEnds.resize(size_t(items));
}

void CanvasDepthGrid::FindPredecessors(int32_t slice, CanvasItemKey* keys)
{
    const SliceCells& cells = m_Slices[size_t(slice)];
    SliceSearch& search = m_SliceSearches[size_t(slice)];
    // Each of the slice's cells' members in the earlier slices, looked up
    // once per cell in the slices whose cells' box meets this slice's.
    search.nearSlices.clear();
    for (int32_t t = 0; t < slice; ++t)
        if (m_Slices[size_t(t)].cellBox.Meets(cells.cellBox))
            search.nearSlices.push_back(t);
    search.earlier.clear();
    if (!search.nearSlices.empty())
    {
        const size_t cellCount = cells.cellKeys.size();
        search.earlierStarts.resize(cellCount + 1);
        for (size_t c = 0; c < cellCount; ++c)
        {
            search.earlierStarts[c] = int32_t(search.earlier.size());
            const int64_t key = cells.cellKeys[c];
            for (const int32_t t : search.nearSlices)
            {
                const SliceCells& earlier = m_Slices[size_t(t)];
                if (!earlier.cellBox.Holds(key))
                    continue;
                const int32_t id = earlier.cellTable.Find(key);
                if (id >= 0)
                    search.earlier.push_back(
                        EarlierMembers{t, earlier.cellStarts[size_t(id)], earlier.cellStarts[size_t(id) + 1]});
            }
        }
        search.earlierStarts[cellCount] = int32_t(search.earlier.size());
    }
    if (cells.itemArray)
        SearchSlice(slice, keys, [items = cells.itemArray](int32_t k) -> const CanvasRenderItem& { return items[k]; });
    else
        SearchSlice(slice, keys,
                    [items = cells.itemPointers](int32_t k) -> const CanvasRenderItem& { return *items[k]; });
}

template<class ItemAt>
void CanvasDepthGrid::SearchSlice(int32_t slice, CanvasItemKey* keys, ItemAt itemAt)
{
    const SliceCells& cells = m_Slices[size_t(slice)];
    SliceSearch& search = m_SliceSearches[size_t(slice)];
    // The list is only grown, never cleared: its length is room (made once
    // per run of members for all its candidates, not checked per edge), the
    // used part ends at edgeCount.
    std::vector<Edge>& edges = search.edges;
    int32_t edgeCount = 0;
    // In locals: the draw-call match is a call, after which every field would be read again.
    const bool anyEarlier = !search.earlier.empty();
    const int32_t* const earlierStarts = search.earlierStarts.data();
    const EarlierMembers* const earlier = search.earlier.data();
    const uint8_t* const barriers = cells.barriers.data();
    const int32_t* const runStarts = cells.runStarts.data();
    const int32_t* const pairEnds = cells.pairEnds.data();
    const int32_t* const pairCells = cells.pairCells.data();
    const PairMembers* const pairMembers = cells.pairMembers.data();
    const Member* const members = cells.members.data();
    int32_t* const edgeEnds = m_EdgeEnds.data();
    const int32_t begin = cells.firstItem, count = int32_t(cells.barriers.size());
    const int32_t runStartBefore = cells.runStartBefore;
    int32_t p = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i = begin + k;
        const CanvasRenderItem& item = itemAt(k);
        const int32_t lastPair = pairEnds[k];
        if (barriers[k])
        {
            // Nothing shares a barrier's depth, so nothing compares with its material and texture.
            keys[i] = CanvasItemKey{i, 0, 0, 0};
            edgeEnds[i] = edgeCount;
            continue;
        }
        keys[i] = CanvasItemKey{i, 0, item.materialID, item.textureID};
        const int32_t localRun = runStarts[k];
        const int32_t runStart = localRun < 0 ? runStartBefore : begin + localRun;
        const ItemRect rect = LoadItemRect(item.rectMaxNegMin);
        const int32_t firstEdge = edgeCount;
        // Edges to the overlapping members of [member, end), whose slice's
        // items begin at `base` (item indices among all).
        auto scan = [&](const Member* member, const Member* const end,
                        const int32_t base) __attribute__((always_inline)) {
            if (runStart > base)
                member = std::lower_bound(member, end, runStart - base,
                                          [](const Member& m, int32_t index) { return m.itemIndex < index; });
            if (size_t(edgeCount + (end - member)) > edges.size())
                edges.resize(std::max(2 * edges.size(), size_t(edgeCount + (end - member))));
            Edge* const out = edges.data();
            for (; member != end; ++member)
                if (Overlaps(rect, member->rectMinNegMax))
                    out[edgeCount++] = Edge{base + member->itemIndex, 1};
        };
        for (; p < lastPair; ++p)
        {
            // The cell's members in the earlier slices, then the slice's own
            // before the item's: its earlier items there.
            if (anyEarlier)
            {
                const int32_t cell = pairCells[p];
                for (int32_t e = earlierStarts[cell]; e < earlierStarts[cell + 1]; ++e)
                {
                    const SliceCells& owner = m_Slices[size_t(earlier[e].slice)];
                    if (runStart < owner.firstItem + int32_t(owner.barriers.size()))
                        scan(owner.members.data() + earlier[e].begin, owner.members.data() + earlier[e].end,
                             owner.firstItem);
                }
            }
            const PairMembers pair = pairMembers[p];
            scan(members + pair.cellFirst, members + pair.own, begin);
        }
        for (Edge* edge = edges.data() + firstEdge; edge != edges.data() + edgeCount; ++edge)
        {
            const CanvasRenderItem& earlierItem =
                edge->itemIndex >= begin ? itemAt(edge->itemIndex - begin) : ItemOf(edge->itemIndex, slice - 1);
            edge->step = ItemsMatch(earlierItem, item) ? 0 : 1;
        }
        edgeEnds[i] = edgeCount;
    }
    search.edgesUsed = edgeCount;
}

void CanvasDepthGrid::ClaimSliceEdges(int32_t slice)
{
    // With several slices, the slice's edges and edge ends were last read
    // by the thread that works out the depths, mostly another one: a line
    // of them must come back before this thread can write it. Written a few
    // at a time among the walk's reads, they came one after another and the
    // walk waited on each; claimed in a run of writes (the walk writes them
    // all again), they come together. About as many edges as the last
    // search wrote. A single slice is searched and read by one thread.
    if (m_SliceCount == 1)
        return;
    constexpr size_t kLineBytes = 64;  // a cache line
    const SliceCells& cells = m_Slices[size_t(slice)];
    SliceSearch& search = m_SliceSearches[size_t(slice)];
    for (size_t e = 0, used = std::min(size_t(search.edgesUsed), search.edges.size()); e < used;
         e += kLineBytes / sizeof(Edge))
        search.edges[e].itemIndex = 0;
    for (int32_t i = cells.firstItem, end = i + int32_t(cells.barriers.size()); i < end;
         i += int32_t(kLineBytes / sizeof(int32_t)))
        m_EdgeEnds[size_t(i)] = 0;
}

const CanvasRenderItem& CanvasDepthGrid::ItemOf(int32_t index, int32_t slice) const
{
    while (index < m_Slices[size_t(slice)].firstItem)
        --slice;
    const SliceCells& cells = m_Slices[size_t(slice)];
    return cells.ItemAt(index - cells.firstItem);
}

void CanvasDepthGrid::AssignKeys(CanvasItemKey* keys)
{
    int32_t highest = 0, base = 0;
    bool afterBarrier = false;
    for (int32_t slice = 0; slice < m_SliceCount; ++slice)
    {
        const SliceCells& cells = m_Slices[size_t(slice)];
        const Edge* const edges = m_SliceSearches[size_t(slice)].edges.data();
        const Edge* edge = edges;
        const int32_t begin = cells.firstItem, count = int32_t(cells.barriers.size());
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t i = begin + k;
            if (cells.barriers[size_t(k)])
            {
                // A depth of its own above everything before it.
                keys[i].depth = ++highest;
                afterBarrier = true;
                continue;
            }
            if (afterBarrier)
            {
                base = highest + 1;
                afterBarrier = false;
            }
            int32_t depth = 0;
            for (const Edge* const last = edges + m_EdgeEnds[size_t(i)]; edge != last; ++edge)
                depth = std::max(depth, m_GridDepths[size_t(edge->itemIndex)] + edge->step);
            m_GridDepths[size_t(i)] = depth;
            highest = std::max(highest, base + depth);
            keys[i].depth = base + depth;
        }
    }
}

void AssignItemKeys(const CanvasRenderItem* const* items, int32_t count, CanvasItemKey* keys)
{
    // A thread's grid keeps its memory from one ordering to the next.
    static thread_local CanvasDepthGrid grid;
    grid.Index(items, count, 1);
    grid.FindPredecessors(0, keys);
    grid.AssignKeys(keys);
}

namespace
{
// A key as one unsigned 128-bit number that sorts as the key does: depth
// and material with their sign bits flipped, then texture and item index.
using PackedKey = unsigned __int128;

PackedKey Pack(const CanvasItemKey& key)
{
    const uint64_t high = uint64_t(uint32_t(key.depth) ^ 0x80000000u) << 32 | (uint32_t(key.materialID) ^ 0x80000000u);
    const uint64_t low = uint64_t(key.textureID) << 32 | uint32_t(key.itemIndex);
    return PackedKey(high) << 64 | low;
}

// Sorts keys that arrive in ascending item index (their low 32 bits, all
// different): a stable radix sort over the bytes above the index, skipping
// those that are the same in every key (most are: depths, materials and
// textures take few values), gives the order of the whole keys.
void SortPackedKeys(std::vector<PackedKey>& keys, std::vector<PackedKey>& scratch)
{
    PackedKey any = 0, every = ~PackedKey(0);
    for (const PackedKey key : keys)
    {
        any |= key;
        every &= key;
    }
    const PackedKey varying = any ^ every;
    scratch.resize(keys.size());
    for (int shift = 32; shift < 128; shift += 8)
    {
        if (uint8_t(varying >> shift) == 0)
            continue;
        size_t starts[256] = {};
        for (const PackedKey key : keys)
            ++starts[uint8_t(key >> shift)];
        size_t at = 0;
        for (size_t& start : starts)
            at += std::exchange(start, at);
        for (const PackedKey key : keys)
            scratch[starts[uint8_t(key >> shift)]++] = key;
        keys.swap(scratch);
    }
}

// Calls place(position, item) for every key, with the draw position of
// the item whose key it is: by radix sort of the whole keys.
template<class Place>
void PlaceBySortingKeys(const CanvasItemKey* keys, int32_t count, Place place)
{
    static thread_local std::vector<PackedKey> packed, scratch;
    packed.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        packed[size_t(i)] = Pack(keys[i]);
    SortPackedKeys(packed, scratch);
    for (int32_t i = 0; i < count; ++i)
        place(i, int32_t(uint32_t(packed[size_t(i)])));
}

// The keys of a canvas mostly fall into a few groups of equal depth,
// material and texture (items side by side share them). A counting sort
// over the groups then places each item in one pass, in the order the
// radix sort gives: groups ascending, ascending item index within each.
// The keys are taken in runs of one group, so that a group's count is
// touched once per run, not once per key (each touch waited for the last).
class KeyGroups
{
public:
    static constexpr int32_t kMaxGroups = 1024;

    // Numbers the keys' groups; false when they are more than kMaxGroups.
    bool Number(const CanvasItemKey* keys, int32_t count)
    {
        m_Groups.clear();
        m_Slots.assign(2 * kMaxGroups, -1);
        m_Runs.clear();
        int32_t runStart = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (i != 0 && SameGroup(keys[runStart], keys[i]))
                continue;
            if (i != 0)
                EndRun(runStart, i);
            if (GroupOf(keys[i]) < 0)
                return false;
            runStart = i;
        }
        if (count != 0)
            EndRun(runStart, count);
        return true;
    }
    // Calls place(position, item) for every key numbered.
    template<class Place>
    void PlaceInOrder(Place place)
    {
        m_Ranked.resize(m_Groups.size());
        for (size_t g = 0; g < m_Groups.size(); ++g)
            m_Ranked[g] = int32_t(g);
        // The groups differ in depth, material or texture: their first keys sort as the groups do.
        std::sort(m_Ranked.begin(), m_Ranked.end(), [this](int32_t a, int32_t b) {
            return m_Groups[size_t(a)].key < m_Groups[size_t(b)].key;
        });
        int32_t at = 0;
        for (const int32_t g : m_Ranked)
            at += std::exchange(m_Groups[size_t(g)].count, at);  // each count becomes the next position
        int32_t item = 0;
        for (const Run& run : m_Runs)
        {
            int32_t& next = m_Groups[size_t(run.group)].count;  // the group's next position
            const int32_t position = next;
            next += run.length;
            for (int32_t k = 0; k < run.length; ++k)
                place(position + k, item + k);
            item += run.length;
        }
    }

private:
    struct Group
    {
        CanvasItemKey key;  // its first key
        int32_t count;
    };
    struct Run              // keys side by side of one group
    {
        int32_t group;
        int32_t length;
    };
    static bool SameGroup(const CanvasItemKey& a, const CanvasItemKey& b)
    {
        return a.depth == b.depth && a.materialID == b.materialID && a.textureID == b.textureID;
    }
    // The run of keys [begin, end), of the group GroupOf gave last.
    void EndRun(int32_t begin, int32_t end)
    {
        m_Groups[size_t(m_LastGroup)].count += end - begin;
        m_Runs.push_back(Run{m_LastGroup, end - begin});
    }
    // The key's group, a new one when it has none yet; -1 when all are taken.
    int32_t GroupOf(const CanvasItemKey& key)
    {
        const uint64_t h = uint64_t(uint32_t(key.depth)) * 0x9E3779B97F4A7C15ull ^
                           uint64_t(uint32_t(key.materialID)) * 0xC2B2AE3D27D4EB4Full ^
                           uint64_t(key.textureID) * 0x165667B19E3779F9ull;
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = size_t(h >> 40) & mask;; slot = (slot + 1) & mask)
        {
            const int32_t g = m_Slots[slot];
            if (g >= 0 && SameGroup(m_Groups[size_t(g)].key, key))
                return m_LastGroup = g;
            if (g >= 0)
                continue;
            if (int32_t(m_Groups.size()) == kMaxGroups)
                return -1;
            m_Slots[slot] = int32_t(m_Groups.size());
            m_Groups.push_back(Group{key, 0});
            return m_LastGroup = m_Slots[slot];
        }
    }

    std::vector<Group> m_Groups;
    std::vector<int32_t> m_Slots;  // open addressing over m_Groups, 2 x kMaxGroups long
    std::vector<Run> m_Runs;       // the keys in runs, in order
    std::vector<int32_t> m_Ranked; // the groups in key order
    int32_t m_LastGroup = -1;      // what GroupOf answered last
};

// Calls place(position, item) for every key, with the item's draw position.
template<class Place>
void PlaceInDrawOrder(const CanvasItemKey* keys, int32_t count, Place place)
{
    static thread_local KeyGroups groups;
    if (groups.Number(keys, count))
        groups.PlaceInOrder(place);
    else
        PlaceBySortingKeys(keys, count, place);
}
} // namespace

void OrderItemIndicesByKeys(const CanvasItemKey* keys, int32_t count, int32_t* order)
{
    if (count <= 0)
        return;
    PlaceInDrawOrder(keys, count, [order](int32_t position, int32_t item) { order[position] = item; });
}

void OrderRenderItems(const CanvasRenderItem* const* items, int32_t count, CanvasRenderItem* output)
{
    if (count <= 0)
        return;
    static thread_local std::vector<CanvasItemKey> keys;
    keys.resize(size_t(count));
    AssignItemKeys(items, count, keys.data());
    PlaceInDrawOrder(keys.data(), count, [&](int32_t position, int32_t item) { output[position] = *items[item]; });
}
}
