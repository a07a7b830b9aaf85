/*
 * Tests the broad phase's pair reports and the dynamic tree on its own. Small recorder structs are
 * passed as callbacks and collect what is reported. Several broad-phase tests call UpdatePairs
 * once right after creating proxies, which empties the move buffer so that later results come from
 * later moves alone. The randomised test compares tree queries and ray casts with a plain scan
 * over the fat boxes of all live proxies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Physics2D/World/BroadPhase.h"
#include "Runtime/Physics2D/World/DynamicTree.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace
{
using physics2d_test::WorldTest;
using Pair = std::pair<intptr_t, intptr_t>;

class DynamicTreeTest : public WorldTest
{
};

b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB box;
    box.lowerBound.Set(x0, y0);
    box.upperBound.Set(x1, y1);
    return box;
}

void* Tag(intptr_t value)
{
    // The integer only travels as a pointer value and is never dereferenced here; PairRecorder
    // casts it back.
    return reinterpret_cast<void*>(value);
}

// Records the pairs of the broad phase's update, in the order reported.
struct PairRecorder
{
    void AddPair(void* userDataA, void* userDataB)
    {
        pairs.emplace_back(reinterpret_cast<intptr_t>(userDataA), reinterpret_cast<intptr_t>(userDataB));
    }
    // A vector keeps duplicates and order, so comparing it with an exact list catches a pair
    // reported twice or out of order.
    std::vector<Pair> pairs;
};

std::vector<Pair> UpdatePairs(b2BroadPhase& broadPhase)
{
    // A fresh recorder for each call means the result holds the pairs of this update only.
    PairRecorder recorder;
    broadPhase.UpdatePairs(&recorder);
    return recorder.pairs;
}

TEST_F(DynamicTreeTest, AProxyMovedWithinItsMarginKeepsItsFatBoxAndIsNotBuffered)
{
    b2BroadPhase broadPhase;
    const int proxy = broadPhase.CreateProxy(Box(0, 0, 1, 1), Tag(1));
    UpdatePairs(broadPhase);
    // Taken by value, so it still holds the old box for the comparison after the move.
    const b2AABB fat = broadPhase.GetFatAABB(proxy);
    EXPECT_EQ(b2Vec2(-0.1f, -0.1f), fat.lowerBound);
    EXPECT_EQ(b2Vec2(1.1f, 1.1f), fat.upperBound);

    // The moved box spans [0.05, 1.05] by [-0.05, 0.95], inside the fat box from -0.1 to 1.1, so
    // the tree has nothing to change.
    broadPhase.MoveProxy(proxy, Box(0.05f, -0.05f, 1.05f, 0.95f), b2Vec2(0.05f, -0.05f));
    EXPECT_EQ(0, broadPhase.GetMoveCount());
    EXPECT_EQ(fat.lowerBound, broadPhase.GetFatAABB(proxy).lowerBound);
    EXPECT_EQ(fat.upperBound, broadPhase.GetFatAABB(proxy).upperBound);
}

TEST_F(DynamicTreeTest, AMoveStretchesTheFatBoxTwiceTheDisplacementAhead)
{
    struct Case
    {
        b2Vec2 displacement;
        b2AABB expected; // around the new box [d, d + 1]
    };
    // Only the leading side is stretched. For a displacement of 1 in x the new box is [1, 2], the
    // margin makes it [0.9, 2.1], and twice the displacement moves the upper end to 4.1.
    const Case cases[] = {
        {{1.0f, 0.0f}, Box(1.0f - 0.1f, -0.1f, 2.0f + 0.1f + 2.0f, 1.1f)},
        {{-1.0f, 0.0f}, Box(-1.0f - 0.1f - 2.0f, -0.1f, 0.0f + 0.1f, 1.1f)},
        {{0.0f, -0.5f}, Box(-0.1f, -0.5f - 0.1f - 1.0f, 1.1f, 0.5f + 0.1f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.displacement.x + 10 * c.displacement.y);
        b2BroadPhase broadPhase;
        const int proxy = broadPhase.CreateProxy(Box(0, 0, 1, 1), Tag(1));
        // A new proxy is buffered too, so without this update the move count below would not be
        // due to the move alone.
        UpdatePairs(broadPhase);
        const b2Vec2 d = c.displacement;
        broadPhase.MoveProxy(proxy, Box(d.x, d.y, d.x + 1, d.y + 1), d);
        EXPECT_EQ(1, broadPhase.GetMoveCount());
        const b2AABB& fat = broadPhase.GetFatAABB(proxy);
        EXPECT_FLOAT_EQ(c.expected.lowerBound.x, fat.lowerBound.x);
        EXPECT_FLOAT_EQ(c.expected.lowerBound.y, fat.lowerBound.y);
        EXPECT_FLOAT_EQ(c.expected.upperBound.x, fat.upperBound.x);
        EXPECT_FLOAT_EQ(c.expected.upperBound.y, fat.upperBound.y);
    }
}

TEST_F(DynamicTreeTest, TwoProxiesCreatedOverlappingInOneStepGiveExactlyOnePair)
{
    b2BroadPhase broadPhase;
    broadPhase.CreateProxy(Box(0, 0, 1, 1), Tag(10));
    broadPhase.CreateProxy(Box(0.5f, 0.5f, 1.5f, 1.5f), Tag(20));
    broadPhase.CreateProxy(Box(5, 5, 6, 6), Tag(30));
    // Both overlapping proxies are in the buffer, so the pair can be found from either side and
    // must still come out once.
    EXPECT_EQ((std::vector<Pair>{{10, 20}}), UpdatePairs(broadPhase));
    // Nothing moved since: no pairs.
    EXPECT_TRUE(UpdatePairs(broadPhase).empty());
}

TEST_F(DynamicTreeTest, AProxyDestroyedBeforeTheUpdateGivesNoPair)
{
    b2BroadPhase broadPhase;
    const int a = broadPhase.CreateProxy(Box(0, 0, 1, 1), Tag(1));
    const int b = broadPhase.CreateProxy(Box(0.5f, 0, 1.5f, 1), Tag(2));
    broadPhase.DestroyProxy(b);
    EXPECT_TRUE(UpdatePairs(broadPhase).empty());
    EXPECT_EQ(1, broadPhase.GetProxyCount());

    // A proxy touched against a new one that is destroyed again.
    broadPhase.TouchProxy(a);
    // The touched proxy is buffered again and would pair with this one, so an empty result depends
    // on the destruction being honoured.
    const int c = broadPhase.CreateProxy(Box(0.5f, 0, 1.5f, 1), Tag(3));
    broadPhase.DestroyProxy(c);
    EXPECT_TRUE(UpdatePairs(broadPhase).empty());
}

TEST_F(DynamicTreeTest, PairsAreReportedOnceInAscendingProxyOrderAndTouchingBoxesOverlap)
{
    b2BroadPhase broadPhase;
    // Fat boxes of [0, 1] and [1.2, 2.2] touch exactly (1.1 and 1.1).
    const int a = broadPhase.CreateProxy(Box(0, 0, 1, 1), Tag(1));
    const int b = broadPhase.CreateProxy(Box(1.2f, 0, 2.2f, 1), Tag(2));
    // A thin strip across both other boxes, so all three proxies overlap one another.
    const int c = broadPhase.CreateProxy(Box(0, 0.5f, 2, 0.6f), Tag(3));
    EXPECT_TRUE(broadPhase.TestOverlap(a, b));
    EXPECT_EQ((std::vector<Pair>{{1, 2}, {1, 3}, {2, 3}}), UpdatePairs(broadPhase));

    // Touching buffers a proxy that has not moved, so its pairs are reported again. The pair {1,
    // 2} is absent because neither of its proxies was touched, and the lower proxy still comes
    // first although the strip is the one searched from.
    broadPhase.TouchProxy(c);
    EXPECT_EQ((std::vector<Pair>{{1, 3}, {2, 3}}), UpdatePairs(broadPhase));
}

TEST_F(DynamicTreeTest, ABoxRowOf1000StaysOfLogarithmicHeight)
{
    b2DynamicTree tree;
    // Inserting along a line in sorted order would turn a tree without rebalancing into a long
    // chain.
    for (int i = 0; i < 1000; ++i)
        tree.CreateProxy(Box(2.0f * i, 0, 2.0f * i + 1, 1), Tag(i));
    EXPECT_TRUE(tree.Validate());
    // A binary tree with 1000 leaves has 999 inner nodes.
    EXPECT_EQ(1999, tree.GetNodeCount());
    // log2(1000) ~ 10: a balanced tree is within a small factor of it.
    EXPECT_LE(tree.GetHeight(), 15);
    // Nine levels hold at most 512 leaves, so no binary tree of 1000 can be lower than 10.
    EXPECT_GE(tree.GetHeight(), 10);
}

// Exact segment-box intersection (slabs), for the brute-force ray cast.
bool SegmentHitsBox(const b2Vec2& p1, const b2Vec2& p2, float maxFraction, const b2AABB& box)
{
    // The range of fractions along the segment that lies inside the slabs handled so far; each
    // axis can only narrow it.
    float lower = 0.0f, upper = maxFraction;
    const b2Vec2 d = p2 - p1;
    for (int axis = 0; axis < 2; ++axis)
    {
        const float p = p1(axis), dir = d(axis);
        const float lo = box.lowerBound(axis), hi = box.upperBound(axis);
        // A segment parallel to this slab is inside it for its whole length or not at all, and
        // dividing by zero would give no usable fractions.
        if (dir == 0.0f)
        {
            if (p < lo || p > hi)
                return false;
            continue;
        }
        // Going from -1 with a direction of 22, the slab [2, 3] is entered at 3/22 and left at
        // 4/22. A negative direction yields them in reverse, hence the swap.
        float t1 = (lo - p) / dir, t2 = (hi - p) / dir;
        if (t1 > t2)
            std::swap(t1, t2);
        lower = std::max(lower, t1);
        upper = std::min(upper, t2);
        // The comparison is strict, so a segment that just touches the box counts as a hit.
        if (lower > upper)
            return false;
    }
    return true;
}

struct QueryRecorder
{
    bool QueryCallback(int proxyId)
    {
        found.insert(proxyId);
        // True asks the tree to go on, so that the query collects each overlapping leaf.
        return true;
    }
    std::set<int> found;
};

struct RayRecorder
{
    float RayCastCallback(const b2RayCastInput& input, int proxyId)
    {
        // Leaves that the exact test rejects are dropped, so the comparison shows that no hit leaf
        // is missed, not that no extra leaf is visited.
        if (SegmentHitsBox(input.p1, input.p2, input.maxFraction, tree->GetFatAABB(proxyId)))
            hit.insert(proxyId);
        return -1.0f; // go on with the whole segment
    }
    // Has no default, so it must be set before the cast starts.
    const b2DynamicTree* tree;
    std::set<int> hit;
};

TEST_F(DynamicTreeTest, RandomInsertMoveAndRemoveKeepTheTreeValidAndItsQueriesExact)
{
    std::mt19937 random(161);
    std::uniform_real_distribution<float> position(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.1f, 4.0f);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    auto randomBox = [&]() {
        const float x = position(random), y = position(random);
        return Box(x, y, x + size(random), y + size(random));
    };

    b2DynamicTree tree;
    std::vector<int> live;
    for (int round = 0; round < 400; ++round)
    {
        // Two of four outcomes insert, one moves and one removes, so the tree grows by about one
        // proxy every four rounds. An empty list always inserts, which keeps the modulo by its
        // size below from dividing by zero.
        const int action = static_cast<int>(random() % 4);
        if (action <= 1 || live.empty())
        {
            live.push_back(tree.CreateProxy(randomBox(), Tag(round)));
        }
        else if (action == 2)
        {
            const int proxy = live[random() % live.size()];
            const b2AABB old = tree.GetFatAABB(proxy);
            const b2Vec2 d(step(random), step(random));
            b2AABB moved;
            // Taking the margin of 0.1 off each side of the fat box and shifting it gives a new
            // tight box. Fat boxes are wider than two margins, so it never turns inside out.
            moved.lowerBound = old.lowerBound + d + b2Vec2(0.1f, 0.1f);
            moved.upperBound = old.upperBound + d - b2Vec2(0.1f, 0.1f);
            tree.MoveProxy(proxy, moved, d);
            EXPECT_TRUE(tree.GetFatAABB(proxy).Contains(moved));
        }
        else
        {
            const size_t index = random() % live.size();
            tree.DestroyProxy(live[index]);
            live.erase(live.begin() + index);
        }
        ASSERT_TRUE(tree.Validate()) << round;
        // The tree's structure is validated in each round, the costlier comparison with a full
        // scan only in every twentieth.
        if (round % 20 != 0)
            continue;

        for (int query = 0; query < 10; ++query)
        {
            const b2AABB box = randomBox();
            QueryRecorder recorder;
            tree.Query(&recorder, box);
            std::set<int> expected;
            // The scan uses fat boxes because those are what the tree stores and tests.
            for (int proxy : live)
                if (b2TestOverlap(tree.GetFatAABB(proxy), box))
                    expected.insert(proxy);
            EXPECT_EQ(expected, recorder.found);

            const b2RayCastInput ray{b2Vec2(position(random), position(random)),
                                     b2Vec2(position(random), position(random)), 0.75f};
            RayRecorder rays;
            rays.tree = &tree;
            tree.RayCast(&rays, ray);
            std::set<int> hits;
            for (int proxy : live)
                if (SegmentHitsBox(ray.p1, ray.p2, ray.maxFraction, tree.GetFatAABB(proxy)))
                    hits.insert(proxy);
            EXPECT_EQ(hits, rays.hit);
        }
    }
    // Guards against a run that stayed too small to exercise the tree.
    EXPECT_GT(live.size(), 50u);
}

// Returns a fixed answer at each leaf, to show how the cast follows it.
struct ClippingRay
{
    explicit ClippingRay(float answerIn) : answer(answerIn) {}
    float RayCastCallback(const b2RayCastInput& input, int proxyId)
    {
        // Records the limit in force at this visit, before the answer below can change it.
        fractions.push_back(input.maxFraction);
        ++calls;
        return answer;
    }
    float answer;
    int calls = 0;
    std::vector<float> fractions;
};

TEST_F(DynamicTreeTest, ARayCastEndsOnZeroAndClipsToAPositiveAnswer)
{
    b2DynamicTree tree;
    for (int i = 0; i < 10; ++i)
        tree.CreateProxy(Box(2.0f * i, -1, 2.0f * i + 1, 1), Tag(i));
    const b2RayCastInput ray{b2Vec2(-1, 0), b2Vec2(21, 0), 1.0f};

    // Zero ends the cast at the first leaf, a negative answer leaves the limit alone, and a
    // positive one becomes the new limit.
    ClippingRay stop(0.0f);
    tree.RayCast(&stop, ray);
    EXPECT_EQ(1, stop.calls);

    ClippingRay all(-1.0f);
    tree.RayCast(&all, ray);
    EXPECT_EQ(10, all.calls);

    // Clipped to the first half of the segment, which reaches the boxes up
    // to x = 10 (and their fat margins).
    ClippingRay half(0.5f);
    tree.RayCast(&half, ray);
    EXPECT_LT(half.calls, 10);
    // Starts at 1 because the first leaf is visited with the full fraction of 1.0, before there is
    // any answer. The fraction refers to the whole segment, so repeating 0.5 does not halve it
    // again.
    for (size_t i = 1; i < half.fractions.size(); ++i)
        EXPECT_EQ(0.5f, half.fractions[i]);
}
} // namespace
