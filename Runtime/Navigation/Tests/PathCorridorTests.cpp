// The path corridor on the U-shaped corridor: moves, splices, corners,
// off-mesh links and staleness.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Navigation/Runtime/PathCorridor.h"
#include "Runtime/Navigation/Tests/UCorridorFixture.h"

namespace
{
// Fixture with a corridor that starts in P2 at the top of the left arm and runs round the whole U
// to the goal in P6. Tests that need another path reset the corridor themselves.
class CorridorTest : public UCorridor
{
protected:
    void SetUp() override
    {
        // The base SetUp builds the mesh and the tile reference, which allocatePath and P() below
        // depend on.
        UCorridor::SetUp();
        // Room for 4 polygons is deliberately less than the 7 of the path below, so replacePath
        // has to grow the array.
        ASSERT_TRUE(corridor.allocatePath(&mesh, 4));
        const float at[3] = {1, 0, 5};
        // The corridor is placed in P2 first, and the path set next begins with that same polygon.
        corridor.resetTo(P(2), at);
        const std::vector<dtPolygonRef> path = Path({2, 1, 0, 3, 4, 5, 6});
        corridor.replacePath(goal, query, path.data(), int(path.size()), false);
    }
    std::vector<dtPolygonRef> CorridorPath() const
    {
        return std::vector<dtPolygonRef>(corridor.path(), corridor.path() + corridor.pathCount());
    }
    dtAgentCorridor corridor;
};

TEST_F(CorridorTest, APathLongerThanTheArrayGrowsItByItsStep)
{
    EXPECT_EQ(corridor.capacity(), 8);
    EXPECT_EQ(CorridorPath(), Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_TRUE(corridor.isValid());
    EXPECT_FALSE(corridor.isPartial());
    EXPECT_FLOAT_EQ(corridor.target()[1], 0.0f) << "the target's height comes from its polygon";
}

TEST_F(CorridorTest, MovingWithinOnePolygonOnlyMovesThePosition)
{
    // The point stays inside P2, which spans x 0..2 and z 4..6. The height of 7 is ignored in
    // favour of the polygon's 0.
    const float step[3] = {1.5f, 7, 5.5f};
    ASSERT_TRUE(corridor.advancePosition(step, query, filter));
    EXPECT_EQ(CorridorPath(), Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(corridor.position()[0], 1.5f);
    EXPECT_FLOAT_EQ(corridor.position()[1], 0.0f) << "height from the polygon";
    EXPECT_FLOAT_EQ(corridor.position()[2], 5.5f);
}

TEST_F(CorridorTest, ASlideIntoTheThirdPolygonDropsThoseBehind)
{
    // From z 5 down to z 1 the move leaves P2, crosses P1 and ends in P0, so the first two entries
    // are dropped.
    const float down[3] = {1, 0, 1};
    ASSERT_TRUE(corridor.advancePosition(down, query, filter));
    EXPECT_EQ(CorridorPath(), Path({0, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(corridor.position()[2], 1.0f);
}

TEST_F(CorridorTest, SplicesKeepTheRestOfThePath)
{
    dtPolygonRef path[8] = {10, 11, 12, 13, 14};
    const dtPolygonRef moved[] = {10, 11, 12};
    // The last visited polygon that is also on the path is 12. The path is cut to start there, and
    // 3 is the new count.
    EXPECT_EQ(spliceMovedPrefix(path, 5, 8, moved, 3), 3);
    EXPECT_EQ(std::vector<dtPolygonRef>(path, path + 3), (std::vector<dtPolygonRef>{12, 13, 14}));
    // A slide that went back: visited 12, 20, 13 — the path goes on from 13.
    const dtPolygonRef detour[] = {12, 20, 13};
    EXPECT_EQ(spliceMovedPrefix(path, 3, 8, detour, 3), 2);
    EXPECT_EQ(std::vector<dtPolygonRef>(path, path + 2), (std::vector<dtPolygonRef>{13, 14}));
    const dtPolygonRef unrelated[] = {30};
    // With no polygon in common there is no place to join, so the count stays at 2.
    EXPECT_EQ(spliceMovedPrefix(path, 2, 8, unrelated, 1), 2);

    dtPolygonRef longer[8] = {1, 2, 3, 4, 5};
    const dtPolygonRef shortcut[] = {1, 9, 4};
    // The shortcut meets the path again at 4, so 9 takes the place of 2 and 3 and the tail 5 is
    // kept: 5 entries become 4.
    EXPECT_EQ(spliceShortcutPrefix(longer, 5, 8, shortcut, 3), 4);
    EXPECT_EQ(std::vector<dtPolygonRef>(longer, longer + 4), (std::vector<dtPolygonRef>{1, 9, 4, 5}));
    const dtPolygonRef sameStart[] = {1};
    EXPECT_EQ(spliceShortcutPrefix(longer, 4, 8, sameStart, 1), 4) << "nothing to cut";
}

TEST_F(CorridorTest, CornersAheadAndShortcuts)
{
    float corners[4 * 3];
    uint8_t flags[4];
    dtPolygonRef refs[4];
    int count = 0;
    ASSERT_EQ(corridor.cornersAhead(corners, flags, refs, count, 4, query), NAV_SUCCESS);
    // The path bends at the inner corners (2, 2) and (4, 2) and ends at the goal (5, 5), which
    // makes three corners.
    ASSERT_EQ(count, 3) << "the start point is the position and is dropped";
    EXPECT_FLOAT_EQ(corners[0], 2.0f);
    EXPECT_FLOAT_EQ(corners[2], 2.0f);
    EXPECT_EQ(flags[2], kNavStraightPathEnd);

    // From P0 the ray to the second corner crosses P0, P3 and P4.
    const float down[3] = {1, 0, 1};
    ASSERT_TRUE(corridor.advancePosition(down, query, filter));
    const float ahead[3] = {5, 0, 1};
    // The ray's polygons are already the start of the path, so the shortcut succeeds and changes
    // nothing.
    EXPECT_TRUE(corridor.shortcutByRay(ahead, query, filter));
    EXPECT_EQ(CorridorPath(), Path({0, 3, 4, 5, 6}));
    // The search reaches P6 within its 8 iterations and agrees.
    EXPECT_TRUE(corridor.shortcutBySearch(query, filter));
    EXPECT_EQ(CorridorPath(), Path({0, 3, 4, 5, 6}));

    // Two polygons are too few for a search.
    const dtPolygonRef pair[] = {P(0), P(3)};
    corridor.replacePath(ahead, query, pair, 2, false);
    EXPECT_FALSE(corridor.shortcutBySearch(query, filter));
}

TEST_F(CorridorTest, AnOffMeshLinkIsTheLastCorner)
{
    // The link jumps the gap between the arms, from (1.5, 5) in P2 to (4.5, 5) in P6.
    dtOffMeshLinkParams params = {};
    params.start[0] = 1.5f;
    params.start[2] = 5;
    params.end[0] = 4.5f;
    params.end[2] = 5;
    params.radius = 0.5f;
    params.costOverride = -1;
    params.flags = 1;
    const dtPolygonRef link = mesh.addOffMeshLink(params);
    ASSERT_NE(link, 0u);
    const dtPolygonRef path[] = {P(1), P(2), link, P(6)};
    const float at[3] = {1, 0, 3};
    corridor.resetTo(P(1), at);
    corridor.replacePath(goal, query, path, 4, false);
    float corners[4 * 3];
    uint8_t flags[4];
    dtPolygonRef refs[4];
    int count = 0;
    ASSERT_EQ(corridor.cornersAhead(corners, flags, refs, count, 4, query), NAV_SUCCESS);
    ASSERT_LE(count, 3);
    // The corners stop at the link although P6 follows it on the path: what lies beyond is reached
    // only by entering the link.
    EXPECT_EQ(flags[count - 1], kNavStraightPathOffMeshLink);
    EXPECT_EQ(refs[count - 1], link);

    float start[3], end[3];
    // An element can only be entered if a polygon follows it to land on, and P6 has none after it.
    EXPECT_FALSE(corridor.enterOffMeshLink(P(6), start, end, query)) << "the last element";
    ASSERT_TRUE(corridor.enterOffMeshLink(link, start, end, query));
    EXPECT_FLOAT_EQ(start[0], 1.5f);
    EXPECT_FLOAT_EQ(end[0], 4.5f);
    // Entering moves the position to the link's far end and drops everything up to and including
    // the link, leaving P6.
    EXPECT_FLOAT_EQ(corridor.position()[0], 4.5f);
    EXPECT_EQ(CorridorPath(), Path({6}));
    EXPECT_FALSE(corridor.enterOffMeshLink(link, start, end, query)) << "no longer on the path";
}

TEST_F(CorridorTest, RetargetFailsOnceTheLinksChanged)
{
    const float nearby[3] = {5.5f, 0, 5.5f};
    // Clears staleness so that the refusal below can only come from the wrong polygon.
    corridor.markStale(false);
    EXPECT_FALSE(corridor.isStale());
    // Retargeting moves the target within the path's last polygon; it doesn't extend or shorten
    // the path, so P5 is refused.
    EXPECT_FALSE(corridor.retarget(P(5), nearby)) << "not the last polygon";
    EXPECT_TRUE(corridor.retarget(P(6), nearby));
    EXPECT_FLOAT_EQ(corridor.target()[0], 5.5f);

    dtOffMeshLinkParams params = {};
    params.start[0] = 1;
    params.start[2] = 1;
    params.end[0] = 5;
    params.end[2] = 1;
    params.costOverride = -1;
    params.flags = 1;
    // Adding a link anywhere in the mesh makes the corridor stale without a call on the corridor
    // itself.
    ASSERT_NE(mesh.addOffMeshLink(params), 0u);
    EXPECT_TRUE(corridor.isStale());
    EXPECT_FALSE(corridor.retarget(P(6), goal));
    // The refused retarget must leave the earlier target of 5.5 in place, not the goal's 5.
    EXPECT_FLOAT_EQ(corridor.target()[0], 5.5f);
    corridor.markStale(true);
    EXPECT_TRUE(corridor.isStale());

    corridor.invalidate();
    EXPECT_FALSE(corridor.isValid());
    // Invalidating leaves one zero reference rather than an empty path.
    EXPECT_EQ(CorridorPath(), std::vector<dtPolygonRef>{0});
    EXPECT_FALSE(corridor.isStale()) << "an invalidated corridor takes the current stamp";
}
}  // namespace
