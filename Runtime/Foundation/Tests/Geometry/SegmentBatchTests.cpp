/*
 * Checks the helpers for batches of segments: a guarded reciprocal, the bounds around all
 * segments, and a test of one segment against the first boxes of an array. The cases centre on
 * input that breaks plain arithmetic, such as zero, NaN, empty lists and segments of no length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Geometry/SegmentBatch.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
}

TEST(SegmentBatch, SafeReciprocal)
{
    struct Case { float x, expected; };
    // Only values above a small positive threshold are inverted; the rest give 1. That covers
    // negative values too, so -2 gives 1 and not -0.5.
    const Case cases[] = {
        {0.00001f, 1.0f}, // strict comparison
        {0.5f, 2.0f},
        {-2.0f, 1.0f},
        {0.0f, 1.0f},
        {kNaN, 1.0f},
        {0.0001f, 1.0f / 0.0001f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeReciprocal(c.x), c.expected) << c.x;
}

TEST(SegmentBatch, BoundsOfSegments)
{
    dynamic_array<RaySegment> segments;
    MinMaxAABB empty = ComputeSegmentBounds(segments);
    // Empty bounds are inverted, so the first point added replaces both ends.
    EXPECT_EQ(empty.m_Min, Vector3f(kInf, kInf, kInf));
    EXPECT_EQ(empty.m_Max, Vector3f(-kInf, -kInf, -kInf));

    segments.push_back({7, Vector3f(1, 5, -2), Vector3f(3, -1, 0)});
    MinMaxAABB one = ComputeSegmentBounds(segments);
    EXPECT_EQ(one.m_Min, Vector3f(1, -1, -2));
    EXPECT_EQ(one.m_Max, Vector3f(3, 5, 0));

    // A NaN coordinate is left out; the segment's other coordinates count.
    segments.push_back({8, Vector3f(kNaN, 9, 0), Vector3f(2, 0, -4)});
    MinMaxAABB withNaN = ComputeSegmentBounds(segments);
    // The NaN drops only that x. The same point's y = 9 still raises the maximum, and the other
    // end's z = -4 lowers the minimum.
    EXPECT_EQ(withNaN.m_Min, Vector3f(1, -1, -4));
    EXPECT_EQ(withNaN.m_Max, Vector3f(3, 9, 0));
}

TEST(SegmentBatch, SegmentAgainstBoxes)
{
    const AABB unitAtOrigin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB farAway(Vector3f(10, 10, 10), Vector3f(1, 1, 1));
    // The far box comes first, so a count of 1 hides the box that the segment crosses.
    const AABB boxes[] = {farAway, unitAtOrigin};
    struct Case { const char* name; RaySegment segment; unsigned int count; bool expected; };
    const Case cases[] = {
        {"crosses the second box", {0, Vector3f(-3, 0, 0), Vector3f(3, 0, 0)}, 2, true},
        {"no boxes", {0, Vector3f(-3, 0, 0), Vector3f(3, 0, 0)}, 0, false},
        {"only the far box checked", {0, Vector3f(-3, 0, 0), Vector3f(3, 0, 0)}, 1, false},
        {"touches a face", {0, Vector3f(3, 0, 0), Vector3f(1, 0.5f, 0)}, 2, true},
        {"just misses", {0, Vector3f(3, 0, 0), Vector3f(1.01f, 0, 0)}, 2, false},
        {"point on a face", {0, Vector3f(1, 1, 0), Vector3f(1, 1, 0)}, 2, true},
        {"point inside", {0, Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0)}, 2, true},
        {"point outside", {0, Vector3f(1.5f, 0, 0), Vector3f(1.5f, 0, 0)}, 2, false},
        {"reversed segment", {0, Vector3f(0, 3, 0), Vector3f(0, -3, 0)}, 2, true},
        {"NaN coordinate", {0, Vector3f(kNaN, 0, 0), Vector3f(0, 0, 0)}, 2, false},
    };
    // Contact counts as overlap, also for a segment of zero length, which has no direction to
    // divide by. A NaN coordinate gives false even though the other end is inside the box.
    for (const Case& c : cases)
        EXPECT_EQ(SegmentOverlapsAnyBox(c.segment, boxes, c.count), c.expected) << c.name;
}
