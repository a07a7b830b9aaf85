/*
 * Tests the life of a trail: laying points as the object moves, dropping them with age, fading the
 * colours, growing and shrinking the bounds, and destroying the object at the end. Time is set by
 * hand, so a test moves the object, sets the clock, updates the trail and then looks at its points
 * or at the recorded draw. With the default settings a point lives for 5 seconds, and a new one
 * needs a move of more than 0.1 units, which explains most of the times and distances used.
 */
#include <gtest/gtest.h>

#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
class TrailRendererTest : public DynamicRendererTest
{
protected:
    TrailRenderer& NewTrail()
    {
        auto& trail = Get<TrailRenderer>(NewGameObject("TrailRenderer"));
        trail.ResetToDefaults();
        return trail;
    }
    // Sets the transform and then tells the trail about the move. This lays no point yet; that
    // happens in the next update.
    static void MoveTo(TrailRenderer& trail, const Vector3f& position)
    {
        static_cast<Transform*>(trail.GetGameObject()->QueryTransform())->SetPosition(position);
        trail.TransformMoved();
    }
    void Update(TrailRenderer& trail, double time)
    {
        // The clock has to be set first, because the update uses it to age the points.
        SetTime(time);
        trail.UpdateRenderer();
    }
};

// Five keys are spread evenly over 21 points, so point p lies at t = p / 20 and the last two keys
// at 0.75 and 1. Point 16 is at 0.8, a fifth of the way into the fade, so alpha is 255 x 0.8 =
// 204.
TEST_F(TrailRendererTest, DefaultKeysFadeOverTheLastQuarter)
{
    TrailRenderer& trail = NewTrail();
    std::vector<Vector3f> points;
    for (int i = 0; i < 21; ++i)
        points.emplace_back(float(i), 0.0f, 5.0f);
    // The strip has two vertices per point, one on each side of the line, so 21 points need 42.
    std::vector<uint8_t> vertices(42 * kLineVertexStride);
    LineParameters parameters;
    parameters.outVertices = vertices.data();
    parameters.colorKeys = trail.GetColorKeys();
    BuildLineStrip(parameters, points.data(), 21);
    auto colorAt = [&](int point) {
        ColorRGBA32 color;
        // Point p starts at vertex 2p, and its colour follows the 12 bytes of position.
        std::memcpy(&color, vertices.data() + 2 * point * kLineVertexStride + 12, 4);
        return color;
    };
    const std::pair<int, uint8_t> rows[] = {{0, 255}, {10, 255}, {15, 255}, {16, 204}, {18, 102}, {20, 0}};
    for (auto [point, alpha] : rows)
        EXPECT_EQ(colorAt(point), ColorRGBA32(255, 255, 255, alpha)) << "t = " << point / 20.0;
}

TEST_F(TrailRendererTest, AStillObjectGetsOnePointAndDrawsNothing)
{
    TrailRenderer& trail = NewTrail();
    // The first update lays a point and the others add none, since the object has not moved. The
    // times stay within the point's lifetime, and a single point is not enough for a ribbon.
    for (double time : {1.0, 2.0, 3.0})
        Update(trail, time);
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    trail.Render(device, 0, channels);
    EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(TrailRendererTest, APointNeedsMoreThanTheMinimumDistance)
{
    TrailRenderer& trail = NewTrail();
    Update(trail, 1.0);
    MoveTo(trail, Vector3f(0.1f, 0, 0));
    Update(trail, 1.1);
    EXPECT_EQ(trail.GetPoints().size(), 1u) << "exactly the minimum distance";
    // The distance is measured from the last point laid, which is still the one at the origin. The
    // newest point is at the front of the list.
    MoveTo(trail, Vector3f(0.2f, 0, 0));
    Update(trail, 1.2);
    ASSERT_EQ(trail.GetPoints().size(), 2u);
    EXPECT_EQ(trail.GetPoints().front(), Vector3f(0.2f, 0, 0));
}

TEST_F(TrailRendererTest, PointsExpireStrictlyAfterTheirLifetime)
{
    TrailRenderer& trail = NewTrail();
    Update(trail, 10.0);
    // At 15.0 the point is exactly 5 seconds old and stays; one millisecond later it goes. The
    // update that drops it does not lay a new one at the same spot.
    Update(trail, 15.0);
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    Update(trail, 15.001);
    EXPECT_TRUE(trail.GetPoints().empty());
}

TEST_F(TrailRendererTest, ExpiryHoldsAfterALongUptime)
{
    TrailRenderer& trail = NewTrail();
    trail.SetTime(0.5f);
    Update(trail, 1.0e8);
    // Floats near 1e8 are 8 apart, so an age worked out in single precision would be 0 and the
    // point would never pass its 0.5 seconds. The times must be subtracted as doubles.
    Update(trail, 1.0e8 + 1.0); // the same as 1e8 in single precision
    EXPECT_TRUE(trail.GetPoints().empty());
}

TEST_F(TrailRendererTest, AutodestructWaitsUntilTwoPointsExisted)
{
    auto* calls = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
    ManagerContext& context = GetManagerContext();
    Object* saved = context.GetManager(kDelayedCallManagerSlot);
    // A private call manager takes the slot, so the test can count the scheduled calls and decide
    // when they run.
    context.SetManager(kDelayedCallManagerSlot, calls);
    TrailRenderer& trail = NewTrail();
    trail.SetAutodestruct(true);
    // The ID is taken now because the trail reference is no longer valid once the object has been
    // destroyed.
    const int gameObjectID = trail.GetGameObject()->GetInstanceID();
    Update(trail, 1.0);
    Update(trail, 20.0); // the only point expired, but two never existed
    EXPECT_EQ(calls->GetCallCount(), 0u);
    MoveTo(trail, Vector3f(1, 0, 0));
    Update(trail, 21.0);
    MoveTo(trail, Vector3f(2, 0, 0));
    Update(trail, 22.0);
    EXPECT_EQ(calls->GetCallCount(), 0u);
    // The point from 21.0 is 5.5 seconds old and expires, while the one from 22.0 is 4.5 and
    // stays. Dropping below two points after having had two schedules the destruction.
    Update(trail, 26.5); // down to one point
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    EXPECT_EQ(calls->GetCallCount(), 1u);
    // The destruction is a delayed call, so the object exists until the manager runs it.
    calls->Update(kDelayedCallFrame);
    EXPECT_EQ(FindLoadedObject(gameObjectID), nullptr);
    // The slot gets its old manager back before this one is deleted, so the context never points
    // at a dead object.
    context.SetManager(kDelayedCallManagerSlot, saved);
    DeleteSingleObject(calls);
}

// A disabled trail is left out of the update, so its points do not age away even at time 100. The
// first update after enabling finds them far past their lifetime and drops all three.
TEST_F(TrailRendererTest, ADisabledTrailKeepsItsPointsUntilEnabled)
{
    TrailRenderer& trail = NewTrail();
    Renderer::UpdateAllRenderers(true);
    for (int step = 0; step < 3; ++step)
    {
        MoveTo(trail, Vector3f(float(step), 0, 0));
        SetTime(1.0 + step);
        Renderer::UpdateAllRenderers(true);
    }
    ASSERT_EQ(trail.GetPoints().size(), 3u);
    trail.SetEnabled(false);
    SetTime(100.0);
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(trail.GetPoints().size(), 3u);
    trail.SetEnabled(true);
    Renderer::UpdateAllRenderers(true);
    EXPECT_TRUE(trail.GetPoints().empty());
}

// The box starts as the zero box, so a trail that begins away from the
// origin still reaches back to it until its first draw tightens the box.
TEST_F(TrailRendererTest, BoundsHoldTheOriginUntilTheFirstDraw)
{
    TrailRenderer& trail = NewTrail();
    trail.SetWidth(2.0f, 0.0f);
    MoveTo(trail, Vector3f(10, 0, 0));
    Update(trail, 1.0);
    MoveTo(trail, Vector3f(20, 0, 0));
    Update(trail, 2.0);
    AABB bounds;
    trail.GetWorldAABB(bounds);
    // Half the width of 2 pads each point by 1, so the newest point at 20 reaches 21. The minimum
    // on x is 0 because of the starting box and not because of a point.
    EXPECT_EQ(bounds.GetMin(), Vector3f(0, -1, -1));
    EXPECT_EQ(bounds.GetMax(), Vector3f(21, 1, 1));
    SetCameraView(Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)));
    trail.Render(device, 0, channels);
    trail.GetWorldAABB(bounds);
    // The draw rebuilds the box from the points alone: 10 - 1 = 9.
    EXPECT_EQ(bounds.GetMin().x, 9.0f);
}

TEST_F(TrailRendererTest, BoundsShrinkOneDrawAfterPointsExpire)
{
    TrailRenderer& trail = NewTrail();
    trail.SetWidth(2.0f, 0.0f);
    Update(trail, 1.0);
    AABB bounds;
    trail.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(1, 1, 1)) << "the newest point and half the widest width";
    MoveTo(trail, Vector3f(10, 0, 0));
    Update(trail, 2.0);
    MoveTo(trail, Vector3f(20, 0, 0));
    // The origin point is now 5.5 seconds old and goes, while the one at 10 is 4.5 and stays.
    // Updates only grow the box, so its old edge at -1 remains until the draw.
    Update(trail, 6.5); // the point at the origin expires
    trail.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.GetMin().x, -1.0f) << "still the old box until a draw";
    SetCameraView(Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)));
    trail.Render(device, 0, channels);
    trail.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.GetMin().x, 9.0f);
    EXPECT_EQ(bounds.GetMax().x, 21.0f);
    // The ribbon starts at the object: its first point is the transform's.
    EXPECT_EQ(Drawn(0).Position(0).x, 20.0f);
}
} // namespace

namespace
{
// Before any reset or load the trail has its default keys and the line
// takes world-space points.
TEST_F(RendererTest, ConstructedTrailsAndLinesHaveTheirDefaults)
{
    // Created without a game object and without ResetToDefaults, so the values checked come from
    // construction alone. The fixture does not know these objects, so the test deletes them
    // itself.
    auto* trail = static_cast<TrailRenderer*>(Object::CreateByClassID(TrailRenderer::kClassID, 0, kMemDefault));
    const ColorRGBA32 white(255, 255, 255, 255);
    const ColorRGBA32 expected[kLineColorKeyCount] = {white, white, white, white, {255, 255, 255, 0}};
    for (int i = 0; i < kLineColorKeyCount; ++i)
        EXPECT_EQ(trail->GetColorKeys()[i], expected[i]) << i;
    DeleteSingleObject(trail);
    auto* line = static_cast<LineRenderer*>(Object::CreateByClassID(LineRenderer::kClassID, 0, kMemDefault));
    EXPECT_TRUE(line->GetUseWorldSpace());
    EXPECT_TRUE(line->GetPositions().empty());
    DeleteSingleObject(line);
}
} // namespace
