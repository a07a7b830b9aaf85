// An agent's surroundings: its nearby walls, the proximity grid, and the
// velocity sampler that scores candidate velocities against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Navigation/Runtime/NearbyWalls.h"
#include "Runtime/Navigation/Runtime/ProximityGrid.h"
#include "Runtime/Navigation/Runtime/VelocitySampler.h"
#include "Runtime/Navigation/Tests/UCorridorFixture.h"

namespace
{
// Checks three parts of crowd steering on their own: the list of nearest walls, the grid that
// finds neighbours and the sampler that picks a velocity. The wall list keeps up to eight segments
// sorted by distance. The grid is initialized with a pool size and cleared before items go in and
// boxes are queried. The sampler starts with beginAgent and takes walls, circles and obstacles;
// chooseVelocity then tries candidates against them, and scoreCandidate compares single velocities
// afterwards. The inputs are set by hand, except for the walls read from the UCorridor mesh.
TEST(NearbyWalls, ANinthNearerWallPushesOutTheFarthest)
{
    dtNearbyWalls walls;
    EXPECT_EQ(walls.count(), 0);
    // Farthest first, so each new wall has to go in at the front.
    for (int i = 8; i >= 1; --i)
    {
        const float segment[6] = {float(i), 0, 0, float(i), 0, 1};
        walls.insertWall(segment, float(i));
    }
    ASSERT_EQ(walls.count(), 8);
    const float far[6] = {9, 0, 0, 9, 0, 1};
    walls.insertWall(far, 9.0f);
    EXPECT_EQ(walls.segment(7).d, 8.0f) << "no room for a farther one";
    const float near[6] = {0, 0, 0, 0, 0, 1};
    // 0.5 goes to the front, the others move back by one and the wall at 8 falls off, which leaves
    // 7 as the last distance.
    walls.insertWall(near, 0.5f);
    ASSERT_EQ(walls.count(), 8);
    EXPECT_EQ(walls.segment(0).d, 0.5f);
    EXPECT_EQ(walls.segment(7).d, 7.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(walls.segment(i - 1).d, walls.segment(i).d);
}

TEST_F(UCorridor, NearbyWallsAreTheWallsWithinRange)
{
    dtNearbyWalls walls;
    const float at[3] = {3, 0, 1};
    walls.refresh(P(3), at, query, filter, 1.2f);
    ASSERT_EQ(walls.count(), 2) << "the bottom's two long sides; portals and farther walls are left out";
    EXPECT_FLOAT_EQ(walls.segment(0).d, 1.0f);
    EXPECT_FLOAT_EQ(walls.segment(1).d, 1.0f);
    EXPECT_FLOAT_EQ(walls.center()[0], 3.0f);
    // A polygon reference of 0 empties the list instead of keeping the walls of the previous
    // refresh.
    walls.refresh(0, at, query, filter, 1.2f);
    EXPECT_EQ(walls.count(), 0);
}

TEST(ProximityGrid, QueriesGiveIdsOncePerItemOrOncePerId)
{
    dtSpatialHashGrid grid;
    ASSERT_TRUE(grid.initialize(64));
    grid.clear(1.0f, 1.0f);
    grid.insertItem(1, 0.2f, 0.2f, 0.4f, 0.4f);
    grid.insertItem(1, 0.5f, 0.5f, 0.6f, 0.6f);  // the same id again in the same cell
    grid.insertItem(2, 0.1f, 0.1f, 2.5f, 0.9f);  // three cells
    uint16_t ids[16];
    // Within one cell each stored item is reported, so id 1 comes twice and id 2 once. A query
    // over several cells gives an id once, although id 2 sits in three of them.
    const int single = grid.itemsInBox(0.1f, 0.1f, 0.9f, 0.9f, ids, 16);
    EXPECT_EQ(single, 3) << "one cell: every item";
    const int multi = grid.itemsInBox(-0.5f, 0.1f, 2.5f, 0.9f, ids, 16);
    ASSERT_EQ(multi, 2);
    std::sort(ids, ids + multi);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(grid.itemsInBox(10, 10, 11, 11, ids, 16), 0) << "outside every item";
}

TEST(ProximityGrid, NearerCellsComeFirst)
{
    dtSpatialHashGrid grid;
    ASSERT_TRUE(grid.initialize(64));
    grid.clear(1.0f, 1.0f);
    grid.insertItem(7, 4.5f, 4.5f, 4.5f, 4.5f);  // far corner
    grid.insertItem(5, 2.5f, 2.5f, 2.5f, 2.5f);  // center
    grid.insertItem(6, 3.5f, 2.5f, 3.5f, 2.5f);  // next to it
    grid.insertItem(8, 0.5f, 0.5f, 0.5f, 0.5f);  // the other far corner
    uint16_t ids[8];
    // The box covers cells 0 to 4 both ways, so (2, 2) is the center, (3, 2) is one ring out and
    // (4, 4) and (0, 0) are two. A far item went in first, so plain insertion order would not
    // pass.
    ASSERT_EQ(grid.itemsInBox(0.5f, 0.5f, 4.5f, 4.5f, ids, 8), 4);
    EXPECT_EQ(ids[0], 5) << "the center cell (2, 2)";
    EXPECT_EQ(ids[1], 6) << "the first ring";
    EXPECT_TRUE((ids[2] == 7 && ids[3] == 8) || (ids[2] == 8 && ids[3] == 7)) << "the second ring";
    EXPECT_EQ(grid.itemsInBox(0.5f, 0.5f, 4.5f, 4.5f, ids, 2), 2) << "at most max";
}

// A range of 4 x 2 cells: the spiral turns around the center cell (1, 0)
// and its outer rings leave the range on three sides.
TEST(ProximityGrid, AWideRangeIsVisitedInSpiralOrder)
{
    dtSpatialHashGrid grid;
    ASSERT_TRUE(grid.initialize(64));
    grid.clear(1.0f, 1.0f);
    // An id names its cell as 10 * y + x: 12 is the cell (2, 1).
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 4; ++x)
            grid.insertItem(uint16_t(10 * y + x), float(x) + 0.5f, float(y) + 0.5f, float(x) + 0.5f, float(y) + 0.5f);
    }
    grid.compact();
    uint16_t ids[16];
    // The box is far wider than the items, yet the visit starts in the middle of the occupied
    // cells, x 0 to 3 and y 0 to 1 with halves rounded down. It goes on to (2, 0), (2, 1), (1, 1),
    // (0, 1) and (0, 0), and the next ring adds (3, 0) and (3, 1).
    const int n = grid.itemsInBox(-5.0f, -5.0f, 9.0f, 9.0f, ids, 16);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + n), (std::vector<uint16_t>{1, 2, 12, 11, 10, 0, 3, 13}));
    const int cut = grid.itemsInBox(0.5f, 0.5f, 3.5f, 1.5f, ids, 5);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + cut), (std::vector<uint16_t>{1, 2, 12, 11, 10}));
}

TEST(ProximityGrid, AFullPoolDropsLaterInsertions)
{
    dtSpatialHashGrid grid;
    // The pool holds one entry per item and cell. The insertions below ask for 2 + 2 + 1, so the
    // last free entry goes to id 2 and id 3 gets none.
    ASSERT_TRUE(grid.initialize(3));
    grid.clear(1.0f, 1.0f);
    grid.insertItem(1, 0.5f, 0.5f, 1.5f, 0.5f);  // two cells
    grid.insertItem(2, 0.5f, 1.5f, 1.5f, 1.5f);  // room for one of its two
    grid.insertItem(3, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(grid.itemCount(), 3);
    uint16_t ids[8];
    const int n = grid.itemsInBox(0.5f, 0.5f, 1.5f, 1.5f, ids, 8);
    EXPECT_EQ(std::count(ids, ids + n, uint16_t(3)), 0);
    EXPECT_EQ(std::count(ids, ids + n, uint16_t(2)), 1);
    grid.clear(1.0f, 1.0f);
    grid.insertItem(3, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(grid.itemsInBox(0.5f, 0.5f, 0.5f, 0.5f, ids, 8), 1) << "only for that update";
    EXPECT_FALSE(dtSpatialHashGrid().initialize(0x10000));
}

// Overlapping items on few buckets (cells share chains), queried over one
// cell, many cells and up to a small max: compacting changes no answer, and
// an insertion after it is found as in a grid never compacted.
TEST(ProximityGrid, CompactKeepsEveryAnswer)
{
    auto fill = [](dtSpatialHashGrid& grid, int items) {
        grid.clear(1.0f, 1.0f);
        for (int i = 0; i < items; ++i)
        {
            // Items i and i + 6 start in the same cell, and an item spans up to 3 x 2 cells. Six
            // items in a row take 18 entries, so 80 take 239 and fit the pool of 256; a dropped
            // insertion would change the answers being compared.
            const float x = float((i * 7) % 6), z = float((i * 5) % 6);
            grid.insertItem(uint16_t(i), x + 0.2f, z + 0.2f, x + 0.2f + float(i % 3), z + 0.2f + float(i % 2));
        }
    };
    struct Box
    {
        float minX, minZ, maxX, maxZ;
        int max;
    };
    const Box boxes[] = {{0.5f, 0.5f, 0.5f, 0.5f, 64}, {0, 0, 6, 6, 64}, {1.5f, 0.5f, 4.5f, 5.5f, 64},
                         {0, 0, 6, 6, 5}, {3.5f, 3.5f, 3.5f, 3.5f, 2}};
    // Ids stay in the order reported, so the comparison also fails if compacting merely reorders
    // them.
    auto answers = [&](const dtSpatialHashGrid& grid) {
        std::vector<std::vector<uint16_t>> all;
        for (const Box& box : boxes)
        {
            uint16_t ids[64];
            const int n = grid.itemsInBox(box.minX, box.minZ, box.maxX, box.maxZ, ids, box.max);
            all.emplace_back(ids, ids + n);
        }
        return all;
    };
    dtSpatialHashGrid grid, plain;
    ASSERT_TRUE(grid.initialize(256));
    ASSERT_TRUE(plain.initialize(256));
    // A larger earlier update leaves both pool buffers holding items.
    fill(grid, 80);
    grid.compact();
    fill(grid, 40);
    const auto before = answers(grid);
    EXPECT_GT(before[1].size(), 30u);
    grid.compact();
    EXPECT_EQ(answers(grid), before);
    grid.insertItem(40, 0.2f, 0.2f, 1.2f, 0.2f);
    fill(plain, 40);
    plain.insertItem(40, 0.2f, 0.2f, 1.2f, 0.2f);
    EXPECT_EQ(answers(grid), answers(plain)) << "an insertion after compacting";
}

class SamplerTest : public ::testing::Test
{
protected:
    // beginAgent drops the walls, circles and segments added before, which the tests that call it
    // again rely on for their counts.
    void SetUp() override { sampler.beginAgent(pos, 0.5f, 2.0f); }
    dtVelocitySampler sampler;
    dtVelocitySamplerParams params;
    const float pos[3] = {0, 0, 0};
    const float vel[3] = {1, 0, 0};
    const float dvel[3] = {1, 0, 0};
};

TEST_F(SamplerTest, NothingAroundGivesTheDesiredVelocity)
{
    float out[3];
    // The return value is the number of candidates scored; 0 means the result was reached without
    // sampling.
    EXPECT_EQ(sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out), 0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 0.0f);
    const float other[3] = {5, 0, 0}, still[3] = {0, 0, 0};
    // With a circle present, the next two early results come from the speed limit and the horizon,
    // not from empty surroundings. Without speed the result is zero; without a horizon it is the
    // desired velocity.
    sampler.addMovingCircle(other, still, 0.5f, 0.5f);
    EXPECT_EQ(sampler.chooseVelocity(vel, dvel, params, 0.000001f, 2.0f, out), 0);
    EXPECT_EQ(out[0], 0.0f) << "no speed allowed";
    EXPECT_EQ(sampler.chooseVelocity(vel, dvel, params, 2.0f, 0.0f, out), 0);
    EXPECT_EQ(out[0], 1.0f) << "no horizon";
}

TEST_F(SamplerTest, ATouchingWallGivesTheLargestTimePenalty)
{
    // The order of the endpoints decides which way a wall faces. Ahead in +x, running from z = 1
    // to -1 faces the agent; the wall added at the end runs the other way and is refused.
    const float p[3] = {0.02f, 0, 1}, q[3] = {0.02f, 0, -1};  // just ahead in +x, facing the agent
    sampler.addWall(p, q);
    ASSERT_EQ(sampler.wallCount(), 1);
    float out[3];
    // scoreCandidate is given no params, so chooseVelocity has to run first to provide the weights
    // it scores with.
    sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out);
    // The desired (and current) velocity runs into it: only the time term
    // is left, at its largest.
    const float into[3] = {1, 0, 0}, away[3] = {-1, 0, 0};
    EXPECT_FLOAT_EQ(sampler.scoreCandidate(into, vel, dvel), params.weightToi / 0.1f);
    EXPECT_LT(sampler.scoreCandidate(away, vel, dvel), params.weightToi / 0.1f);
    // A pattern centred on zero reaches candidates that back away.
    params.velBias = 0.0f;
    sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out);
    EXPECT_LE(out[0], 0.0f) << "the chosen velocity does not run into the wall";

    // A wall the agent stands behind is not added.
    sampler.beginAgent(pos, 0.5f, 2.0f);
    const float back[3] = {1, 0, -1}, front[3] = {1, 0, 1};
    sampler.addWall(back, front);
    EXPECT_EQ(sampler.wallCount(), 0);
}

TEST_F(SamplerTest, OverlapPenaltiesShrinkAsCirclesSeparate)
{
    // The centers are 0.3 apart, less than the circle's radius of 0.5, so the two overlap from the
    // start and backing away has to be cheaper.
    const float other[3] = {0.3f, 0, 0}, still[3] = {0, 0, 0};
    sampler.addMovingCircle(other, still, 0.5f, 1.0f);
    float out[3];
    sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out);
    const float toward[3] = {1, 0, 0}, away[3] = {-1, 0, 0};
    EXPECT_LT(sampler.scoreCandidate(away, vel, dvel), sampler.scoreCandidate(toward, vel, dvel));
    EXPECT_LT(out[0], 0.0f) << "moves away from the overlap";
}

TEST_F(SamplerTest, CandidateCountsAndTheDesiredVelocityFirst)
{
    const float other[3] = {3, 0, 0}, still[3] = {0, 0, 0};
    sampler.addMovingCircle(other, still, 0.5f, 0.5f);
    float out[3];
    struct Case
    {
        uint8_t divisions, rings, depth;
    };
    const Case cases[] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {0, 0, 2}, {9, 9, 1}};
    for (const Case& c : cases)
    {
        params.divisions = c.divisions;
        params.rings = c.rings;
        params.depth = c.depth;
        const int n = std::clamp(int(c.divisions), 1, 7), r = std::clamp(int(c.rings), 1, 3);
        const int scored = sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out);
        EXPECT_GT(scored, 0);
        // Each depth step scores at most one center and n * r ring points: {7, 3, 3} allows (1 +
        // 21) * 3 = 66, and {0, 0, 2}, clamped to one division and one ring, allows 4. Points
        // beyond the speed limit are skipped, so this is a bound.
        EXPECT_LE(scored, (1 + n * r) * c.depth) << int(c.divisions) << " " << int(c.rings) << " " << int(c.depth);
    }
    params.depth = 0;
    EXPECT_EQ(sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out), 0);
    EXPECT_FLOAT_EQ(out[0], 0.7f) << "depth 0: the biased center";
    EXPECT_FLOAT_EQ(out[2], -0.04f);

    // Far longer than the speed limit, the desired velocity is still scored
    // first; every ring point around the center lies beyond the limit.
    params.divisions = 1;
    params.rings = 1;
    params.depth = 1;
    const float fast[3] = {5, 0, 0};
    // The one candidate scored is the desired velocity, and it is returned at its full length of 5
    // despite the limit of 1.
    EXPECT_EQ(sampler.chooseVelocity(vel, fast, params, 1.0f, 2.0f, out), 1);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
}

TEST_F(SamplerTest, ObstaclesAddTheirSlices)
{
    const float still[3] = {0, 0, 0};
    const float capsule[3] = {2, 1, 0};
    sampler.addCapsuleObstacle(capsule, Vector3f(0.5f, 1.0f, 0.5f), Vector3f(0, 1, 0), still);
    EXPECT_EQ(sampler.circleCount(), 2);
    EXPECT_EQ(sampler.segmentCount(), 1);
    const float high[3] = {2, 10, 0};
    sampler.addCapsuleObstacle(high, Vector3f(0.5f, 1.0f, 0.5f), Vector3f(0, 1, 0), still);
    EXPECT_EQ(sampler.circleCount(), 2) << "above the agent's height band";

    // An agent whose height band [0.5, 1.5] cuts the box's sides.
    const float raised[3] = {0, 0.5f, 0};
    sampler.beginAgent(raised, 0.5f, 1.0f);
    const float box[3] = {3, 1, 0};
    // The box spans x 2 to 4 and y 0 to 2, so the height band passes through its upright sides.
    // The side at x = 2 faces the agent and adds a segment with a circle at each end.
    sampler.addBoxObstacle(box, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), still);
    EXPECT_EQ(sampler.segmentCount(), 1) << "only the side facing the agent";
    EXPECT_EQ(sampler.circleCount(), 2) << "its two corners";
    float out[3];
    sampler.chooseVelocity(vel, dvel, params, 2.0f, 2.0f, out);
    const float straight[3] = {1, 0, 0}, aside[3] = {0, 0, 1};
    EXPECT_GT(sampler.scoreCandidate(straight, vel, dvel) - sampler.scoreCandidate(aside, vel, dvel), 0.0f)
        << "heading into the box costs more than stepping aside";
}
}  // namespace
