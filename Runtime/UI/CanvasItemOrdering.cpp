#include "Runtime/UI/CanvasItemOrdering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>


namespace UI
{
namespace
{
constexpr size_t kFirstCellCapacity = 256;

int64_t CellKey(int32_t x, int32_t y) { return int64_t(uint64_t(uint32_t(x)) << 32 | uint32_t(y)); }

size_t HashCell(int64_t key, size_t mask)
{
    uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32) & mask;
}

// item max > entry min and item min < entry max on both axes, as one
// comparison of the item's (maxX, maxY, -minX, -minY) with the entry's
// (minX, minY, -maxX, -maxY).
bool Overlaps(const float itemMaxNegMin[4], const float entryMinNegMax[4])
{
    return (itemMaxNegMin[0] > entryMinNegMax[0]) & (itemMaxNegMin[1] > entryMinNegMax[1]) &
           (itemMaxNegMin[2] > entryMinNegMax[2]) & (itemMaxNegMin[3] > entryMinNegMax[3]);
}

// The cells [first, last) an interval [low, high] covers, in double so that
// no value overflows; false when they do not fit 32 bits.
bool CellSpan(float low, float high, int64_t& first, int64_t& last)
{
    const double a = std::floor(double(low) / CanvasDepthGrid::kCellSize);
    const double b = std::ceil(double(high) / CanvasDepthGrid::kCellSize);
    if (!(a >= double(INT32_MIN) && b <= double(INT32_MAX)))
        return false;
    first = int64_t(a);
    last = std::max(int64_t(b), first);
    return true;
}

bool IsGridItem(const CanvasRenderItem& item, CanvasCellRange& range)
{
    return item.isFlat && !item.isNestedCanvas && CanvasDepthGrid::GetCellRange(item, range);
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

void ResolveGridPlace(CanvasRenderItem& item)
{
    CanvasCellRange range;
    item.gridPlace = IsGridItem(item, range) ? kGridPlaceCells : kGridPlaceBarrier;
    item.gridCells[0] = range.x0;
    item.gridCells[1] = range.x1;
    item.gridCells[2] = range.y0;
    item.gridCells[3] = range.y1;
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
    const float minX = item.rectMinNegMax[0], minY = item.rectMinNegMax[1];
    const float maxX = -item.rectMinNegMax[2], maxY = -item.rectMinNegMax[3];
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)))
        return false;
    int64_t x0, x1, y0, y1;
    if (!CellSpan(minX, maxX, x0, x1) || !CellSpan(minY, maxY, y0, y1))
        return false;
    const int64_t width = x1 - x0, height = y1 - y0;  // each below 2^33: checked before the product
    if (width != 0 && height != 0 && (width > kMaxCells || height > kMaxCells || width * height > kMaxCells))
        return false;
    range = CanvasCellRange{int32_t(x0), int32_t(x1), int32_t(y0), int32_t(y1)};
    return true;
}

void CanvasDepthGrid::Restart(int32_t baseDepth)
{
    m_BaseDepth = baseDepth;
    m_Entries.clear();
    if (m_UsedCells != 0)
    {
        for (Cell& cell : m_Cells)
            cell.key = kNoCell;
        m_UsedCells = 0;
    }
}

void CanvasDepthGrid::Grow()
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

CanvasDepthGrid::Cell& CanvasDepthGrid::FindOrAddCell(int32_t x, int32_t y)
{
    const int64_t key = CellKey(x, y);
    const size_t mask = m_Cells.size() - 1;
    for (size_t slot = HashCell(key, mask);; slot = (slot + 1) & mask)
    {
        Cell& cell = m_Cells[slot];
        if (cell.key == key)
            return cell;
        if (cell.key == kNoCell)
        {
            cell = Cell{key, -1};
            ++m_UsedCells;
            return cell;
        }
    }
}

int32_t CanvasDepthGrid::CellDepth(const Cell& cell, const CanvasRenderItem* const* items,
                                   const CanvasRenderItem& item) const
{
    int32_t depth = 0;
    for (int32_t e = cell.head; e >= 0; e = m_Entries[size_t(e)].next)
    {
        const Entry& entry = m_Entries[size_t(e)];
        if (!Overlaps(item.rectMaxNegMin, entry.rectMinNegMax))
            continue;
        const int32_t above = entry.depth + (ItemsMatch(*items[entry.itemIndex], item) ? 0 : 1);
        depth = std::max(depth, above);
    }
    return depth;
}

int32_t CanvasDepthGrid::PlaceItem(const CanvasRenderItem* const* items, int32_t index, const CanvasCellRange& range)
{
    if (range.IsEmpty())
        return m_BaseDepth;
    const CanvasRenderItem& item = *items[index];
    const size_t cellCount = size_t(range.x1 - range.x0) * size_t(range.y1 - range.y0);
    // Room for every cell of the item first, so that no slot moves while it is placed.
    while ((m_UsedCells + cellCount) * 2 > m_Cells.size())
        Grow();
    m_Placed.clear();
    int32_t depth = 0;
    for (int32_t x = range.x0; x < range.x1; ++x)
        for (int32_t y = range.y0; y < range.y1; ++y)
        {
            Cell& cell = FindOrAddCell(x, y);
            depth = std::max(depth, CellDepth(cell, items, item));
            m_Placed.push_back(int32_t(&cell - m_Cells.data()));
        }
    for (int32_t slot : m_Placed)
    {
        Cell& cell = m_Cells[size_t(slot)];
        Entry entry;
        std::memcpy(entry.rectMinNegMax, item.rectMinNegMax, sizeof(entry.rectMinNegMax));
        entry.depth = depth;
        entry.itemIndex = index;
        entry.next = cell.head;
        cell.head = int32_t(m_Entries.size());
        m_Entries.push_back(entry);
    }
    return depth + m_BaseDepth;
}

void AssignItemKeys(const CanvasRenderItem* const* items, int32_t count, CanvasItemKey* keys)
{
    // A thread's grid keeps its memory from one ordering to the next.
    static thread_local CanvasDepthGrid grid;
    grid.Restart(0);
    int32_t highest = 0;
    bool afterBarrier = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasRenderItem& item = *items[i];
        CanvasCellRange range;
        if (GridCellsOf(item, range))
        {
            if (afterBarrier)
            {
                grid.Restart(highest + 1);
                afterBarrier = false;
            }
            const int32_t depth = grid.PlaceItem(items, i, range);
            highest = std::max(highest, depth);
            keys[i] = CanvasItemKey{i, depth, item.materialID, item.textureID};
        }
        else
        {
            // A depth of its own: nothing shares it, so nothing compares with it.
            ++highest;
            keys[i] = CanvasItemKey{i, highest, 0, 0};
            afterBarrier = true;
        }
    }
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

// The items' places in draw order, as the low 32 bits of the sorted keys.
const std::vector<PackedKey>& SortItemKeys(const CanvasRenderItem* const* items, int32_t count)
{
    static thread_local std::vector<CanvasItemKey> keys;
    static thread_local std::vector<PackedKey> packed, scratch;
    keys.resize(size_t(count));
    packed.resize(size_t(count));
    AssignItemKeys(items, count, keys.data());
    for (int32_t i = 0; i < count; ++i)
        packed[size_t(i)] = Pack(keys[size_t(i)]);
    SortPackedKeys(packed, scratch);
    return packed;
}
} // namespace

void OrderRenderItemPointers(CanvasRenderItem* const* items, int32_t count, CanvasRenderItem** order)
{
    if (count <= 0)
        return;
    const std::vector<PackedKey>& sorted = SortItemKeys(items, count);
    for (int32_t i = 0; i < count; ++i)
        order[i] = items[uint32_t(sorted[size_t(i)])];
}

void OrderRenderItems(const CanvasRenderItem* const* items, int32_t count, CanvasRenderItem* output)
{
    if (count <= 0)
        return;
    const std::vector<PackedKey>& sorted = SortItemKeys(items, count);
    for (int32_t i = 0; i < count; ++i)
        output[i] = *items[uint32_t(sorted[size_t(i)])];
}
}
