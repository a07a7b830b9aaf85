#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/UI/CanvasItemOrdering.h"

namespace
{
using UI::CanvasRenderItem;

constexpr int M = 1, N = 2;  // two materials, M sorting first
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A visible item over (minX, minY)-(maxX, maxY) with a material and texture 7.
CanvasRenderItem Item(float minX, float minY, float maxX, float maxY, int material)
{
    CanvasRenderItem item{};
    item.materialID = material;
    item.textureID = 7;
    const float minNegMax[4] = {minX, minY, -maxX, -maxY};
    const float maxNegMin[4] = {maxX, maxY, -minX, -minY};
    std::copy(minNegMax, minNegMax + 4, item.rectMinNegMax);
    std::copy(maxNegMin, maxNegMin + 4, item.rectMaxNegMin);
    item.canvasBounds = MinMaxAABB(Vector3f(minX, minY, 0), Vector3f(maxX, maxY, 0));
    item.isFlat = 1;
    item.visible = 1;
    return item;
}

CanvasRenderItem NotFlat(CanvasRenderItem item)
{
    item.isFlat = 0;
    return item;
}

CanvasRenderItem Placeholder(CanvasRenderItem item)
{
    item.isNestedCanvas = 1;
    item.materialID = 0;
    return item;
}

std::vector<const CanvasRenderItem*> Pointers(const std::vector<CanvasRenderItem>& items)
{
    std::vector<const CanvasRenderItem*> pointers;
    for (const CanvasRenderItem& item : items)
        pointers.push_back(&item);
    return pointers;
}

std::vector<int> Depths(const std::vector<CanvasRenderItem>& items)
{
    std::vector<UI::CanvasItemKey> keys(items.size());
    UI::AssignItemKeys(Pointers(items).data(), int32_t(items.size()), keys.data());
    std::vector<int> depths;
    for (const UI::CanvasItemKey& key : keys)
        depths.push_back(key.depth);
    return depths;
}

// The draw order as the items' places in the input.
std::vector<int> Order(std::vector<CanvasRenderItem> items)
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i].itemIndex = int32_t(i);
    std::vector<CanvasRenderItem> output(items.size());
    UI::OrderRenderItems(Pointers(items).data(), int32_t(items.size()), output.data());
    std::vector<int> order;
    for (const CanvasRenderItem& out : output)
        order.push_back(out.itemIndex);
    return order;
}

struct OrderingCase
{
    const char* name;
    std::vector<CanvasRenderItem> items;
    std::vector<int> depths;
    std::vector<int> order;
};
} // namespace

TEST(CanvasItemOrdering, ExamplesGiveTheirDepthsAndOrder)
{
    const OrderingCase cases[] = {
        {"separate images of one material come together around a text between them",
         {Item(0, 0, 50, 50, M), Item(200, 0, 250, 50, N), Item(400, 0, 450, 50, M), Item(600, 0, 650, 50, M)},
         {0, 0, 0, 0},
         {0, 2, 3, 1}},
        {"an image, a text over it and an image over the text",
         {Item(0, 0, 100, 100, M), Item(50, 50, 150, 150, N), Item(100, 100, 200, 200, M)},
         {0, 1, 2},
         {0, 1, 2}},
        {"an image over an image that it can share a draw call with",
         {Item(0, 0, 100, 100, M), Item(50, 50, 150, 150, M)},
         {0, 0},
         {0, 1}},
        {"an item out of the canvas plane between two overlapping images",
         {Item(0, 0, 100, 100, M), NotFlat(Item(0, 0, 100, 100, M)), Item(0, 0, 100, 100, M)},
         {0, 1, 2},
         {0, 1, 2}},
        {"grid A, barrier B, grid C and D overlapping nothing",
         {Item(0, 0, 50, 50, M), NotFlat(Item(200, 0, 250, 50, M)), Item(400, 0, 450, 50, N), Item(600, 0, 650, 50, M)},
         {0, 1, 2, 2},
         {0, 1, 3, 2}},
        {"a nested-canvas placeholder is a barrier",
         {Item(0, 0, 50, 50, M), Placeholder(Item(0, 0, 50, 50, 0)), Item(0, 0, 50, 50, M)},
         {0, 1, 2},
         {0, 1, 2}},
        {"two items 1000 units apart",
         {Item(0, 0, 50, 50, N), Item(1000, 0, 1050, 50, M)},
         {0, 0},
         {1, 0}},
        // Over two items of depth 0, one it matches and one it does not: it
        // must draw over the second too, so it goes one above.
        {"A (M) and B (N) apart, C (M) over both",
         {Item(0, 0, 100, 100, M), Item(200, 0, 300, 100, N), Item(50, 0, 250, 100, M)},
         {0, 0, 1},
         {0, 1, 2}},
    };
    for (const OrderingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Depths(c.items), c.depths);
        EXPECT_EQ(Order(c.items), c.order);
    }
}

TEST(CanvasItemOrdering, ItemsApartShareNoCell)
{
    UI::CanvasCellRange a, b;
    ASSERT_TRUE(UI::CanvasDepthGrid::GetCellRange(Item(0, 0, 50, 50, M), a));
    ASSERT_TRUE(UI::CanvasDepthGrid::GetCellRange(Item(1000, 0, 1050, 50, M), b));
    EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0);
}

// An item covers the cells from floor(min / 120) to ceil(max / 120), on
// either side of 0, on cell borders and near the 32-bit limit.
TEST(CanvasItemOrdering, CellRangesRoundOutwardsToWholeCells)
{
    struct Case
    {
        const char* name;
        CanvasRenderItem item;
        UI::CanvasCellRange range;
    };
    const Case cases[] = {
        {"inside one cell", Item(0, 0, 50, 50, M), {0, 1, 0, 1}},
        {"on cell borders", Item(120, 0, 240, 120, M), {1, 2, 0, 1}},
        {"across 0", Item(-0.5f, -120, 119.99f, -0.25f, M), {-1, 1, -1, 0}},
        {"below 0", Item(-240, -361, -120, -359, M), {-2, -1, -4, -2}},
        {"zero size on a border", Item(120, 120, 120, 120, M), {1, 1, 1, 1}},
        {"near the limit", Item(2.5e11f, -2.5e11f, 2.5e11f, -2.5e11f, M),
         {2083333324, 2083333325, -2083333325, -2083333324}},
        {"at the limit", Item(-2147483648.0f * 120, 0, -2147483648.0f * 120, 50, M),
         {INT32_MIN, INT32_MIN, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::CanvasCellRange range;
        ASSERT_TRUE(UI::CanvasDepthGrid::GetCellRange(c.item, range));
        EXPECT_EQ((std::vector<int32_t>{range.x0, range.x1, range.y0, range.y1}),
                  (std::vector<int32_t>{c.range.x0, c.range.x1, c.range.y0, c.range.y1}));
    }
}

// Rectangles that cannot be placed on the grid (not finite, beyond 32-bit
// cells, more than 4096 cells) are barriers; the grid items around them then
// sit apart. Between two matching images, a matching grid item keeps depth 0.
TEST(CanvasItemOrdering, RectanglesThatCannotBePlacedAreBarriers)
{
    const float cells64 = 64 * UI::CanvasDepthGrid::kCellSize;
    struct Case
    {
        const char* name;
        CanvasRenderItem middle;
        bool barrier;
    };
    const Case cases[] = {
        {"4096 cells", Item(0, 0, cells64, cells64, M), false},
        {"4160 cells", Item(0, 0, cells64, cells64 + 1, M), true},
        {"infinite", Item(0, 0, kInf, 50, M), true},
        {"minus infinite", Item(-kInf, 0, 50, 50, M), true},
        {"not a number", Item(kNaN, 0, 50, 50, M), true},
        {"1e30 wide", Item(-1e30f, -1e30f, 1e30f, 1e30f, M), true},
        {"at 1e30", Item(1e30f, 0, 1e30f, 50, M), true},
        {"zero size on a cell border", Item(120, 120, 120, 120, N), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<CanvasRenderItem> items = {Item(0, 0, 50, 50, M), c.middle, Item(10, 10, 60, 60, M)};
        EXPECT_EQ(Depths(items), c.barrier ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(Order(items).size(), 3u);
    }
}

// Every overlapping pair keeps its hierarchy order, whatever the mix.
TEST(CanvasItemOrdering, OverlappingItemsKeepTheirOrder)
{
    std::vector<CanvasRenderItem> items;
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < 400; ++i)
    {
        const float x = float(next(900)), y = float(next(900));
        const float w = float(10 + next(150)), h = float(10 + next(150));
        CanvasRenderItem item = Item(x, y, x + w, y + h, int(1 + next(3)));
        item.textureID = 1 + next(2);
        items.push_back(next(40) == 0 ? NotFlat(item) : item);
    }
    const std::vector<int> order = Order(items);
    ASSERT_EQ(order.size(), items.size());
    std::vector<int> place(items.size());
    for (size_t p = 0; p < order.size(); ++p)
        place[size_t(order[p])] = int(p);
    auto overlap = [](const CanvasRenderItem& a, const CanvasRenderItem& b) {
        return a.rectMaxNegMin[0] > b.rectMinNegMax[0] && a.rectMaxNegMin[1] > b.rectMinNegMax[1] &&
               a.rectMaxNegMin[2] > b.rectMinNegMax[2] && a.rectMaxNegMin[3] > b.rectMinNegMax[3];
    };
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
        {
            if (overlap(items[i], items[j]) || !items[i].isFlat || !items[j].isFlat)
            {
                ASSERT_LT(place[i], place[j]) << i << " before " << j;
            }
        }
}

namespace
{
// Random items over a small area (width x height): overlaps, barriers (out
// of the plane, nested canvases, infinite), items of no size, clipped items.
std::vector<CanvasRenderItem> MixedItems(int count, unsigned width = 700, unsigned height = 700)
{
    std::vector<CanvasRenderItem> items;
    unsigned seed = 777;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < count; ++i)
    {
        const float x = float(next(width)), y = float(next(height));
        const float w = next(20) == 0 ? 0.0f : float(5 + next(200)), h = float(5 + next(200));
        CanvasRenderItem item = Item(x, y, x + w, y + h, int(1 + next(2)));
        item.textureID = 1 + next(2);
        item.rectClipping = uint8_t(next(4) == 0);
        item.clipRect = Rectf(0, 0, 100, float(100 + next(2)));
        switch (next(60))
        {
        case 0: item = NotFlat(item); break;
        case 1: item = Placeholder(item); break;
        case 2: item = Item(0, 0, kInf, 10, M); break;
        default: break;
        }
        items.push_back(item);
    }
    return items;
}

// Each grid item's depth by comparing it with every earlier item of its run.
std::vector<int> DepthsComparingEveryPair(const std::vector<CanvasRenderItem>& items)
{
    std::vector<int> depths(items.size()), above(items.size());
    std::vector<UI::CanvasCellRange> ranges(items.size());
    std::vector<bool> grid(items.size());
    int highest = 0, base = 0;
    size_t runStart = 0;
    bool afterBarrier = false;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const CanvasRenderItem& item = items[i];
        grid[i] = item.isFlat && !item.isNestedCanvas && UI::CanvasDepthGrid::GetCellRange(item, ranges[i]);
        if (!grid[i])
        {
            depths[i] = ++highest;
            afterBarrier = true;
            runStart = i + 1;
            continue;
        }
        if (afterBarrier)
            base = highest + 1, afterBarrier = false;
        for (size_t j = runStart; j < i && !ranges[i].IsEmpty(); ++j)
        {
            const CanvasRenderItem& earlier = items[j];
            bool overlap = !ranges[j].IsEmpty();
            for (int k = 0; k < 4; ++k)
                overlap = overlap && item.rectMaxNegMin[k] > earlier.rectMinNegMax[k];
            if (overlap)
                above[i] = std::max(above[i], above[j] + (UI::ItemsMatch(earlier, item) ? 0 : 1));
        }
        depths[i] = base + above[i];
        highest = std::max(highest, depths[i]);
    }
    return depths;
}

// The depths the grid gives with the items in `slices` slices: listed at
// once on one thread, or slice by slice (last first) as jobs may run them.
std::vector<int> DepthsInSlices(UI::CanvasDepthGrid& grid, const std::vector<CanvasRenderItem>& items, int slices,
                                bool oneThread)
{
    const std::vector<const CanvasRenderItem*> pointers = Pointers(items);
    if (oneThread)
        grid.Index(pointers.data(), int32_t(items.size()), slices);
    else
    {
        grid.BeginSlices(slices);
        for (int slice = slices - 1; slice >= 0; --slice)
        {
            const size_t begin = items.size() * size_t(slice) / size_t(slices);
            const size_t end = items.size() * size_t(slice + 1) / size_t(slices);
            grid.ListSliceCells(slice, pointers.data() + begin, int32_t(end - begin));
        }
        grid.JoinSlices();
    }
    std::vector<UI::CanvasItemKey> keys(items.size());
    for (int slice = slices - 1; slice >= 0; --slice)
        grid.FindPredecessors(slice, keys.data());
    grid.AssignKeys(keys.data());
    std::vector<int> depths;
    for (const UI::CanvasItemKey& key : keys)
        depths.push_back(key.depth);
    return depths;
}

// The item's rectangle moved by (dx, dy).
CanvasRenderItem Moved(CanvasRenderItem item, float dx, float dy)
{
    const float shift[4] = {dx, dy, -dx, -dy};
    for (int k = 0; k < 4; ++k)
    {
        item.rectMinNegMax[k] += shift[k];
        item.rectMaxNegMin[k] += shift[k];
    }
    return item;
}
} // namespace

// The cells listed and the overlaps found in slices side by side, in any
// order, give the depths that comparing every pair gives, for any number of
// slices; so does the grid listed on one thread.
TEST(CanvasItemOrdering, SlicedOverlapSearchGivesTheDepthsOfEveryPairCompared)
{
    const std::vector<CanvasRenderItem> items = MixedItems(600);
    const std::vector<int> expected = DepthsComparingEveryPair(items);
    ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 20);
    UI::CanvasDepthGrid grid;
    for (const int slices : {1, 2, 3, 7, 16, 600, 700})
    {
        SCOPED_TRACE(slices);
        for (const bool oneThread : {true, false})
        {
            SCOPED_TRACE(oneThread ? "listed at once" : "listed in slices");
            EXPECT_EQ(DepthsInSlices(grid, items, slices, oneThread), expected);
        }
    }
    EXPECT_EQ(Depths(items), expected);
}

// Wherever the items lie the depths are those that comparing every pair
// gives: packed into a band of cells far wider than high (whose cells are
// numbered over their box), or in clusters far apart, out to the ends of
// the 32-bit cell coordinates (whose box would be too large for that).
// One grid orders every layout in turn, as a canvas's grid does when its
// items move.
TEST(CanvasItemOrdering, DepthsDoNotDependOnWhereTheItemsLie)
{
    const float farX[] = {0.0f, 3.0e6f, -7.0e6f, 2.4e11f, -2.4e11f};
    const float farY[] = {0.0f, -5.0e6f, 9.0e6f, -2.4e11f, 2.4e11f};
    std::vector<CanvasRenderItem> band = MixedItems(600, 2400, 240), apart = MixedItems(600);
    for (size_t i = 0; i < apart.size(); ++i)
        apart[i] = Moved(apart[i], farX[i * 5 / apart.size()], farY[i * 5 / apart.size()]);
    const struct
    {
        const char* name;
        std::vector<CanvasRenderItem> items;
    } layouts[] = {{"a band", band}, {"clusters far apart", apart}, {"a band again", band}};
    UI::CanvasDepthGrid grid;
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        const std::vector<int> expected = DepthsComparingEveryPair(layout.items);
        ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 10);
        for (const int slices : {1, 3, 8})
        {
            SCOPED_TRACE(slices);
            EXPECT_EQ(DepthsInSlices(grid, layout.items, slices, false), expected);
        }
    }
}

namespace
{
// count keys in item order with depths below depthRange and a few
// materials (negative ones too) and textures (above 2^31 too). With
// meanRun above 1 a key repeats the depth, material and texture of the one
// before it but for one in meanRun, as items side by side do.
std::vector<UI::CanvasItemKey> KeysOverDepths(int32_t count, uint32_t depthRange, uint32_t meanRun = 1)
{
    const int32_t materials[] = {-3, 1, 70000};
    const uint32_t textures[] = {7, 0xFFFFFFF0u};
    std::vector<UI::CanvasItemKey> keys;
    uint32_t state = 12345;
    for (int32_t i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        if (i != 0 && (state >> 12) % meanRun != 0)
            keys.push_back({i, keys.back().depth, keys.back().materialID, keys.back().textureID});
        else
            keys.push_back({i, int32_t((state >> 8) % depthRange), materials[(state >> 4) % 3], textures[state >> 31]});
    }
    return keys;
}
} // namespace

// Whether the keys fall into a few groups of equal depth, material and
// texture (a counting sort over them) or into many (a sort of the whole
// keys), the items come out in the order of their keys.
TEST(CanvasItemOrdering, ItemsComeOutInTheOrderOfTheirKeys)
{
    const struct
    {
        const char* name;
        std::vector<UI::CanvasItemKey> keys;
    } cases[] = {
        {"a few groups", KeysOverDepths(5000, 3)},
        {"a few groups in runs of side-by-side keys", KeysOverDepths(5000, 3, 20)},
        {"many groups in runs", KeysOverDepths(5000, 300, 6)},
        {"more groups than the counting sort takes", KeysOverDepths(5000, 2000)},
        {"one key", KeysOverDepths(1, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t count = int32_t(c.keys.size());
        std::vector<int32_t> order(c.keys.size());
        UI::OrderItemIndicesByKeys(c.keys.data(), count, order.data());
        std::vector<UI::CanvasItemKey> sorted = c.keys;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> expected;
        for (const UI::CanvasItemKey& key : sorted)
            expected.push_back(key.itemIndex);
        EXPECT_EQ(order, expected);
    }
}
