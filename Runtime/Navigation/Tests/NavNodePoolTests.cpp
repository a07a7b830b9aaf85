// The search node pool and its open list.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Navigation/Runtime/NavNodePool.h"

namespace
{
TEST(NavNodePool, AFullPoolStillFindsItsNodes)
{
    dtSearchNodePool pool;
    ASSERT_TRUE(pool.create(4, 2));
    std::vector<dtSearchNode*> nodes;
    for (dtPolygonRef ref = 1; ref <= 4; ++ref)
    {
        dtSearchNode* node = pool.nodeFor(ref << 20);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->reference, ref << 20);
        EXPECT_EQ(node->state, 0u);
        EXPECT_EQ(pool.indexOf(node), int(ref - 1));
        node->cost = float(ref);
        nodes.push_back(node);
    }
    // With all four nodes taken, a fifth reference gets null, yet references 3, 2 and 4 are still
    // found. A full pool must therefore search its buckets before it gives up for lack of room.
    EXPECT_EQ(pool.nodeFor(dtPolygonRef(5) << 20), nullptr);
    EXPECT_EQ(pool.nodeFor(dtPolygonRef(3) << 20), nodes[2]);
    EXPECT_EQ(pool.lookupNode(dtPolygonRef(2) << 20), nodes[1]);
    EXPECT_FLOAT_EQ(pool.lookupNode(dtPolygonRef(4) << 20)->cost, 4.0f) << "found, not reset";

    pool.clear();
    EXPECT_EQ(pool.count(), 0);
    for (dtPolygonRef ref = 1; ref <= 5; ++ref)
        EXPECT_EQ(pool.lookupNode(ref << 20), nullptr);
    // Reference 5 was refused above. It gets a node now because clear() frees the nodes as well as
    // emptying the buckets.
    EXPECT_NE(pool.nodeFor(dtPolygonRef(5) << 20), nullptr);

    EXPECT_FALSE(dtSearchNodePool().create(0x10000, 1024)) << "node indices are 16-bit";
    EXPECT_FALSE(dtSearchNodePool().create(64, 24)) << "buckets come in powers of two";
    // 4096 / 4 = 1024 is already a power of two and comes back unchanged, while 1000 / 4 = 250 is
    // rounded up to 256.
    EXPECT_EQ(NavNextPowerOfTwo(4096 / 4), 1024);
    EXPECT_EQ(NavNextPowerOfTwo(1000 / 4), 256);
}

TEST(NavNodePool, ParentIndicesShareTheStateWithTheFlags)
{
    dtSearchNode node = {};
    node.state = kNavNodeOpen;
    node.setParentIndex(12);
    EXPECT_EQ(node.parentIndex(), 12u);
    EXPECT_TRUE(node.state & kNavNodeOpen);
    // Moving a node from open to closed rewrites only the flag bits, so index 12 has to survive in
    // the remaining bits of the same word.
    node.state = (node.state & ~kNavNodeOpen) | kNavNodeClosed;
    EXPECT_EQ(node.parentIndex(), 12u);
}

TEST(NavOpenList, PopsTheLowestTotalAndTheFirstPushedAmongEquals)
{
    dtSearchNode nodes[8] = {};
    const float totals[8] = {5, 3, 3, 9, 1, 3, 7, 0.5f};
    dtSearchOpenList open;
    ASSERT_TRUE(open.create(8));
    for (int i = 0; i < 8; ++i)
    {
        nodes[i].total = totals[i];
        open.push(&nodes[i]);
    }
    EXPECT_EQ(open.size(), 8);
    // Indices in order of total: 0.5 is node 7 and 1 is node 4, then the three totals of 3 come in
    // push order as 1, 2, 5, followed by 5, 7 and 9 as nodes 0, 6 and 3.
    const int order[8] = {7, 4, 1, 2, 5, 0, 6, 3};
    for (int expected : order)
        EXPECT_EQ(open.pop(), &nodes[expected]);
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(open.pop(), nullptr);

    dtSearchNode a = {}, b = {};
    open.push(&a);
    open.push(&b);
    EXPECT_EQ(open.pop(), &a) << "two equal totals: the first pushed comes first";
}

TEST(NavOpenList, RaiseMovesALoweredNodeUp)
{
    dtSearchNode nodes[5] = {};
    dtSearchOpenList open;
    ASSERT_TRUE(open.create(5));
    for (int i = 0; i < 5; ++i)
    {
        nodes[i].total = float(10 + i);
        open.push(&nodes[i]);
    }
    // The list holds pointers, so the total is lowered in the node itself and raise() then
    // restores the order. 10.5 puts node 4 between node 0 (10) and node 1 (11).
    nodes[4].total = 10.5f;
    open.raise(&nodes[4]);
    EXPECT_EQ(open.pop(), &nodes[0]);
    EXPECT_EQ(open.pop(), &nodes[4]);
    nodes[3].total = 1.0f;
    open.raise(&nodes[3]);
    EXPECT_EQ(open.pop(), &nodes[3]);
    // Its total of 0 is below those of nodes 1 and 2, so it would pop first if raise() inserted
    // it.
    dtSearchNode stranger = {};
    open.raise(&stranger);
    EXPECT_EQ(open.size(), 2) << "a node not in the list is left alone";
    EXPECT_EQ(open.pop(), &nodes[1]);
    EXPECT_EQ(open.pop(), &nodes[2]);
}
}  // namespace
