/*
 * Draws lines into a recording test device and reads back the vertices, to pin down how points
 * become a camera-facing triangle strip. The tests build a line with NewLine, render it and fetch
 * the recorded chunk, in which each point has two neighbouring vertices. Camera, device and
 * channels come from the base fixture and keep their state within a test, so the order of calls
 * matters there. Bounds, loading under an older field name and the colour table lookup are checked
 * without drawing.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
class LineRendererTest : public DynamicRendererTest
{
protected:
    // Width, colours and world-space use stay at their defaults; a test that depends on other
    // values sets them before rendering.
    LineRenderer& NewLine(std::vector<Vector3f> points)
    {
        auto& line = Get<LineRenderer>(NewGameObject("LineRenderer"));
        line.SetPositions(points.data(), int(points.size()));
        return line;
    }
    // Half the distance between the two vertices of point i.
    static float HalfWidthAt(const DrawnChunk& chunk, size_t i)
    {
        const Vector3f a = chunk.Position(2 * i), b = chunk.Position(2 * i + 1);
        return std::sqrt(SqrMagnitude(b - a)) * 0.5f;
    }
};

TEST_F(LineRendererTest, ColoursAndWidthsRunFromFirstToLastPoint)
{
    LineRenderer& line = NewLine({Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(2, 0, 5)});
    line.SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    line.SetWidth(1.0f, 0.0f);
    line.Render(device, 0, channels);
    const DrawnChunk chunk = Drawn(0);
    // 24 bytes a vertex: the position in bytes 0 to 11, the colour at 12 and the texture
    // coordinate at 16. The reads below use these offsets.
    ASSERT_EQ(chunk.stride, 24u);
    ASSERT_EQ(chunk.VertexCount(), 6u);
    EXPECT_EQ(chunk.topology, kPrimitiveTriangleStrip);
    // The middle point lies halfway, and 127.5 is rounded up to 128.
    const ColorRGBA32 expected[3] = {{255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 255, 255}};
    const float halves[3] = {0.5f, 0.25f, 0.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(chunk.Read<ColorRGBA32>(2 * i, 12), expected[i]) << i;
        EXPECT_EQ(chunk.Read<ColorRGBA32>(2 * i + 1, 12), expected[i]) << i;
        EXPECT_FLOAT_EQ(HalfWidthAt(chunk, i), halves[i]) << i;
        // The first coordinate runs from 0 to 1 along the points, here 0, 0.5 and 1. The second
        // tells the two edges of the strip apart.
        EXPECT_EQ(chunk.Read<Vector2f>(2 * i, 16), Vector2f(float(i) / 2, 1));
        EXPECT_EQ(chunk.Read<Vector2f>(2 * i + 1, 16), Vector2f(float(i) / 2, 0));
    }
    // Along x seen from the origin the strip spreads in y: (0, 0.5) and (0, -0.5) at the first point.
    EXPECT_EQ(chunk.Position(0), Vector3f(0, 0.5f, 5));
    EXPECT_EQ(chunk.Position(1), Vector3f(0, -0.5f, 5));
    // Drawn back through the camera-to-world matrix (the identity view's).
    EXPECT_EQ(device.world.GetPosition(), Vector3f(0, 0, 0));
}

TEST_F(LineRendererTest, DegenerateSegmentsCollapseWithoutDividingByZero)
{
    struct Row
    {
        const char* what;
        std::vector<Vector3f> points;
    };
    // Both rows leave no sideways direction to spread along: the first segment has no length, and
    // the second runs along the line of sight. Both vertices of a point must then fall on the
    // point itself, not turn into NaN.
    for (const Row& row : {Row{"coincident", {Vector3f(1, 1, 5), Vector3f(1, 1, 5)}},
                           Row{"aimed at the camera", {Vector3f(0, 0, 2), Vector3f(0, 0, 4)}}})
    {
        // The device is shared by both rows. Without clearing the records, Drawn(0) would return
        // the first row's chunk again.
        device.drawnRanges.clear(), device.drawnStreams.clear(), device.drawnIndexBuffers.clear();
        NewLine(row.points).Render(device, 0, channels);
        const DrawnChunk chunk = Drawn(0);
        for (size_t v = 0; v < 4; ++v)
            EXPECT_EQ(chunk.Position(v), row.points[v / 2]) << row.what << " vertex " << v;
    }
}

TEST_F(LineRendererTest, BoundsOfALineAlongXHaveNoHeightOrDepth)
{
    LineRenderer& line = NewLine({Vector3f(-1, 0, 0), Vector3f(3, 0, 0)});
    // Even a width of 4 adds nothing to the bounds, which enclose the points alone: from -1 to 3
    // in x gives centre 1 and extent 2.
    line.SetWidth(4, 4);
    AABB bounds;
    line.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2, 0, 0));
}

TEST_F(LineRendererTest, LocalPointsFollowTheScaleButWidthsStayInWorldUnits)
{
    LineRenderer& line = NewLine({Vector3f(0, 0, 1), Vector3f(1, 0, 1)});
    line.SetUseWorldSpace(false);
    Get<Transform>(*line.GetGameObject()).SetLocalScale(Vector3f(10, 10, 10));
    line.Render(device, 0, channels);
    const DrawnChunk chunk = Drawn(0);
    // Vertex 2 is the first one of point 1. The scale takes (1, 0, 1) to (10, 0, 10), but the
    // offset of half the width stays 0.5 instead of growing to 5.
    EXPECT_EQ(chunk.Position(2), Vector3f(10, 0.5f, 10));
    EXPECT_FLOAT_EQ(HalfWidthAt(chunk, 1), 0.5f);
}

TEST_F(LineRendererTest, NothingIsDrawnWithoutTwoPointsOrACamera)
{
    // The single point is tried while there is still a camera and the full line after it is gone,
    // so each call has just one reason to draw nothing.
    NewLine({Vector3f(0, 0, 1)}).Render(device, 0, channels);
    SetNoCamera();
    NewLine({Vector3f(0, 0, 1), Vector3f(1, 0, 1)}).Render(device, 0, channels);
    EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(LineRendererTest, UpTo165PointsStayOnTheStack)
{
    // The limit is inclusive: exactly kLineStackPoints points still fit, one more goes to the
    // heap.
    EXPECT_TRUE(LinePointScratch(kLineStackPoints).IsOnStack());
    EXPECT_FALSE(LinePointScratch(kLineStackPoints + 1).IsOnStack());
    std::vector<Vector3f> many;
    for (int i = 0; i < 200; ++i)
        many.emplace_back(float(i), 0.0f, 5.0f);
    NewLine(many).Render(device, 0, channels);
    // 200 points are past the stack limit, and all of them must still be drawn with two vertices
    // each.
    EXPECT_EQ(Drawn(0).VertexCount(), 400u);
}

TEST_F(LineRendererTest, OldWorldSpaceNameLoads)
{
    LineRenderer& stored = NewLine({Vector3f(0, 0, 0), Vector3f(0, 1, 0)});
    stored.SetUseWorldSpace(false);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_UseWorldSpace");
    ASSERT_FALSE(field.IsNull());
    // Only the name in the type tree changes, not the stored bytes, so the stream looks like one
    // written under the older field name.
    tree.SetName(field.Index(), "m_WorldSpace");
    LineRenderer& loaded = Get<LineRenderer>(NewGameObject("LineRenderer"));
    // The default is true, so the false checked below can only have come from the stream.
    ASSERT_TRUE(loaded.GetUseWorldSpace());
    SafeReadObject(tree, WriteStream(stored), loaded);
    EXPECT_FALSE(loaded.GetUseWorldSpace());
    EXPECT_EQ(loaded.GetPositions().size(), 2u);
}

TEST(SampleColorTable, InterpolatesInWrappingPairArithmetic)
{
    struct Row
    {
        ColorRGBA32 key3, key4, expected;
    };
    for (const Row& row : {Row{{255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0}},
                           Row{{0, 0, 0, 255}, {255, 255, 255, 255}, {254, 254, 254, 255}}})
    {
        const ColorRGBA32 table[5] = {{}, {}, {}, row.key3, row.key4};
        // The position is fixed point with 16 fraction bits: 0x3FFFF is key 3 plus almost a whole
        // step towards key 4. Results round down, so a channel rising from 0 to 255 stops at 254,
        // while one falling from 255 reaches 0.
        EXPECT_EQ(SampleColorTable(table, 0x3FFFF), row.expected);
        // With a zero fraction the key comes back unchanged.
        EXPECT_EQ(SampleColorTable(table, 0x30000), row.key3);
    }
}
} // namespace
