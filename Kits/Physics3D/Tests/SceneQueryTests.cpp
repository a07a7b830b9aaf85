/*
 * Casts rays and box overlaps through a scene and checks which shapes come back, in which order
 * and under which hit kind. The fixture lays four boxes along +x and gives each a query word, and
 * the filter callback turns that word into block, touch or none. The tests share the fixture's
 * touch array, which a raycast buffer only points to, so a later cast through it may overwrite
 * earlier hits. The last test expects malformed input to give no result and one recorded error per
 * call.
 */
#include <cmath>
#include <vector>

#include "Kits/Physics3D/SceneQuery.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{

// Sorts shapes by their query word0: 0 block, 1 touch, 2 none.
class WordFilter : public QueryFilterCallback
{
public:
    int32_t preFilter(const FilterData&, const Shape& shape, const RigidActor&) override
    {
        // Counted so that a test can tell whether the query consulted the callback at all.
        ++preCalls;
        return Type(shape.getQueryFilterData().word0);
    }
    int32_t postFilter(const FilterData&, const RaycastHit& hit) override
    {
        ++postCalls;
        // With postResult at -1 the shape's own word decides; a value of 0 or more overrides it
        // for every hit.
        return postResult >= 0 ? postResult : Type(hit.shape->getQueryFilterData().word0);
    }
    // Any word above 1 gives none, not just 2.
    static int32_t Type(uint32_t word) { return word == 0 ? kQueryHitBlock : word == 1 ? kQueryHitTouch : kQueryHitNone; }
    int preCalls = 0, postCalls = 0;
    int32_t postResult = -1;
};

class SceneQueryFixture : public KitTest
{
protected:
    // Boxes along +x at x = 2, 4, 6, 8 with query words 1 (touch), 2 (none), 1, 0 (block).
    void SetUp() override
    {
        KitTest::SetUp();
        const uint32_t words[] = {1, 2, 1, 0};
        for (int i = 0; i < 4; ++i)
        {
            // A half extent of 0.5 puts the near faces at x = 1.5, 3.5, 5.5 and 7.5, the distances
            // a ray from the origin meets.
            RigidStatic* box = Add(physics->createRigidStatic(At(2.0f + 2.0f * i, 0, 0)), Geometry::Box({0.5f, 0.5f, 0.5f}),
                                   0, kShapeSimulation | kShapeSceneQuery);
            box->getShapes(&shapes[i], 1);
            FilterData data;
            data.word0 = words[i];
            shapes[i]->setQueryFilterData(data);
        }
    }
    // Indexed in the order a ray along +x meets them, so an expected hit can be named by its
    // index.
    Shape* shapes[4];
    RaycastHit touchBuffer[8];
};

TEST_F(SceneQueryFixture, ClosestHitWithoutFilters)
{
    RaycastBuffer hits;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hits));
    ASSERT_TRUE(hits.hasBlock);
    EXPECT_EQ(shapes[0], hits.block.shape);
    EXPECT_EQ(shapes[0]->getActor(), hits.block.actor);
    EXPECT_NEAR(1.5f, hits.block.distance, 1e-3f);
    EXPECT_NEAR(1.5f, hits.block.position.x, 1e-3f);
    EXPECT_NEAR(-1.0f, hits.block.normal.x, 1e-4f);
    EXPECT_EQ(0u, hits.nbTouches);
    // The nearest face is 1.5 away, so a ray of length 1 ends before it and reports nothing.
    EXPECT_FALSE(scene->raycast({0, 0, 0}, {1, 0, 0}, 1.0f, hits));
}

TEST_F(SceneQueryFixture, PreAndPostFiltersSortHitsIntoNoneTouchAndBlock)
{
    WordFilter filter;
    QueryFilterData filterData;
    // Or-ed in, so the flags that the filter data starts with stay set.
    filterData.flags |= kQueryPrefilter;
    RaycastBuffer hits;
    hits.touches = touchBuffer;
    hits.maxTouches = 8;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hits, filterData, &filter));
    // The boxes at 2 and 6 touch, the one at 4 is dropped and the one at 8 blocks, with touches
    // ordered by distance.
    ASSERT_EQ(2u, hits.nbTouches);
    EXPECT_EQ(shapes[0], hits.touches[0].shape);
    EXPECT_EQ(shapes[2], hits.touches[1].shape);
    ASSERT_TRUE(hits.hasBlock);
    EXPECT_EQ(shapes[3], hits.block.shape);
    // Passing a callback is not enough: without kQueryPostfilter its postFilter is not called.
    EXPECT_EQ(0, filter.postCalls);

    // A post-filter that blocks everything ends the ray at the first hit.
    filter.postResult = kQueryHitBlock;
    filterData.flags |= kQueryPostfilter;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hits, filterData, &filter));
    // The pre-filter still calls the first box a touch, but the post-filter's block wins, and the
    // two touches of the earlier cast are gone from the reused buffer.
    EXPECT_EQ(0u, hits.nbTouches);
    EXPECT_EQ(shapes[0], hits.block.shape);

    // Only static actors asked for: a dynamic box in front is not seen.
    Box(At(1, 0, 0), 0.25f)->setActorFlag(kActorDisableGravity, true);
    // The dynamic box spans x = 0.75 to 1.25, ahead of the first static face at 1.5. No callback
    // is passed here, so the first box blocks although its word says touch.
    QueryFilterData staticOnly;
    staticOnly.flags = kQueryStatic;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hits, staticOnly));
    EXPECT_EQ(shapes[0], hits.block.shape);
}

// Keeps every batch of touches the ray hands over.
struct CollectingBuffer : RaycastBuffer
{
    bool processTouches(const RaycastHit* buffer, uint32_t count) override
    {
        batches.push_back(count);
        // Copied at once, because the query refills the same array for the next batch.
        collected.insert(collected.end(), buffer, buffer + count);
        // True lets the query carry on after a full batch.
        return true;
    }
    void finalizeQuery() override { ++finalized; }
    std::vector<uint32_t> batches;
    std::vector<RaycastHit> collected;
    int finalized = 0;
};

TEST_F(SceneQueryFixture, AFullTouchBufferIsHandedOverAndTheQueryGoesOn)
{
    // Everything touches: 4 boxes, 3 more behind them.
    for (int i = 0; i < 3; ++i)
        Add(physics->createRigidStatic(At(10.0f + 2.0f * i, 0, 0)), Geometry::Sphere(0.5f), 0, kShapeSceneQuery);
    WordFilter filter;
    // Only the post-filter is switched on, so the boxes with words 2 and 0 become touches too.
    filter.postResult = kQueryHitTouch;
    QueryFilterData filterData;
    filterData.flags |= kQueryPostfilter;
    CollectingBuffer hits;
    hits.touches = touchBuffer;
    hits.maxTouches = 3;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hits, filterData, &filter));
    // Seven touches with room for three: two full batches are handed over and one hit stays in the
    // buffer.
    EXPECT_EQ((std::vector<uint32_t>{3, 3}), hits.batches);
    EXPECT_EQ(1u, hits.nbTouches);  // the last, partial batch
    EXPECT_EQ(1, hits.finalized);
    EXPECT_FALSE(hits.hasBlock);
    EXPECT_EQ(shapes[0], hits.collected.front().shape);

    // A plain buffer keeps its first full batch and drops the rest.
    RaycastBuffer plain;
    plain.touches = touchBuffer;
    plain.maxTouches = 3;
    ASSERT_TRUE(scene->raycast({0, 0, 0}, {1, 0, 0}, 100.0f, plain, filterData, &filter));
    EXPECT_EQ(3u, plain.nbTouches);
    // The first three of the seven are the boxes at 2, 4 and 6, so the last slot holds shapes[2].
    EXPECT_EQ(shapes[2], plain.touches[2].shape);
}

TEST_F(SceneQueryFixture, BoxOverlapReturnsEveryShapeWithoutACap)
{
    for (int i = 0; i < 300; ++i)
        Add(physics->createRigidStatic(At(0, 10.0f + 0.1f * (i % 10), 0.1f * (i / 10))), Geometry::Sphere(0.05f), 0,
            kShapeSceneQuery);
    std::vector<Shape*> found;
    // The spheres' centres run from y = 10 to 10.9 and z = 0 to 2.9, well inside the box, while
    // the fixture's boxes at y = 0 lie outside it.
    EXPECT_EQ(300u, scene->overlapBox({1, 1, 3}, At(0, 10.5f, 1.5f), found));
    EXPECT_EQ(300u, found.size());
    found.clear();
    // The box covers x = 0 to 6, which takes in the boxes at 2 and 4 and the near half of the one
    // at 6. No filter applies, so the box with word 2 counts as well.
    EXPECT_EQ(3u, scene->overlapBox({3, 1, 1}, At(3, 0, 0), found));
}

TEST_F(SceneQueryFixture, InvalidQueriesAreRefused)
{
    RaycastBuffer hits;
    const float nan = std::nanf("");
    EXPECT_FALSE(scene->raycast({nan, 0, 0}, {1, 0, 0}, 10.0f, hits));
    // A direction must have unit length; it is not normalized for the caller.
    EXPECT_FALSE(scene->raycast({0, 0, 0}, {2, 0, 0}, 10.0f, hits));
    EXPECT_FALSE(scene->raycast({0, 0, 0}, {1, 0, 0}, INFINITY, hits));
    EXPECT_FALSE(scene->raycast({0, 0, 0}, {1, 0, 0}, 0.0f, hits));
    std::vector<Shape*> found;
    EXPECT_EQ(0u, scene->overlapBox({-1, 1, 1}, At(0, 0, 0), found));
    // One code for each of the four raycasts and the overlap.
    EXPECT_EQ(5u, errors.codes.size());
}
} // namespace
} // namespace physics3d::testing
