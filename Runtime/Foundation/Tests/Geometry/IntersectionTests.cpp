/*
 * Checks ray, segment, box, sphere and plane tests on small shapes whose answers can be worked out
 * by hand. Several tests walk a table of named cases and pass each one to more than one function,
 * which must then agree. Much of the checking is about exact contact, which counts as a hit in
 * some functions and as a miss in others. Outputs are preset to unlikely values where a failed
 * call must leave them alone. The plane-set tests share BoxPlanes, whose order matters because
 * cases and masks refer to planes by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Foundation/Tests/Geometry/GeometryTestSupport.h"

TEST(Intersection, TriangleAreaAndRays)
{
    Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 2.0f);

    struct Case { const char* name; Ray ray; bool hit; float t; };
    // The hit parameter counts in lengths of the ray's direction, not in world units: from z = 1
    // with direction (0, 0, -2) the triangle at z = 0 is reached at t = 0.5.
    const Case cases[] = {
        {"through the middle", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -2)), true, 0.5f},
        {"from behind (two-sided)", Ray(Vector3f(0.5f, 0.5f, -1), Vector3f(0, 0, 1)), true, 1.0f},
        {"through a vertex", Ray(Vector3f(2, 0, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"through an edge", Ray(Vector3f(1, 1, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"beside", Ray(Vector3f(1.5f, 1.5f, 1), Vector3f(0, 0, -1)), false, 0.0f},
        {"pointing away", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, 1)), false, 0.0f},
        {"parallel", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(1, 0, 0)), false, 0.0f},
    };
    for (const Case& k : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c, t), k.hit) << k.name;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c), k.hit) << k.name;
        if (k.hit)
        {
            EXPECT_FLOAT_EQ(t, k.t) << k.name;
        }
    }
}

TEST(Intersection, RayAgainstBox)
{
    float tNear, tFar;
    // The origin is inside the box, so the entry lies behind it and the exit ahead. A negative
    // tNear is therefore a valid result of a hit.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kUnitBox, tNear, tFar));
    EXPECT_LT(tNear, 0.0f);
    EXPECT_GT(tFar, 0.0f);

    // The x faces are at -1 and 1, so the entry is at (-1 + 5) / 2 = 2. The y offset of 0.5 stays
    // within the box.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)), kUnitBox, tNear));
    EXPECT_FLOAT_EQ(tNear, 2.0f);

    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), kUnitBox, tNear)); // behind
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), kUnitBox, tNear)); // beside

    // Parallel to a face and lying in its plane: touching, as on any boundary.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), kUnitBox, tNear));
    EXPECT_FLOAT_EQ(tNear, 4.0f);
}

TEST(Intersection, RayAndSegmentAgainstPlane)
{
    Plane ground(Vector3f(0, 1, 0), 0.0f);
    float t = 42.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 3, 0), Vector3f(0, -1.5f, 0)), ground, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    t = 42.0f;
    // The direction has a tiny y part that still counts as parallel. Dividing by it would give t =
    // -3 / 0.0000005 = -6000000, so the unchanged 42 shows that the division result is not
    // written.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 3, 0), Vector3f(1, 0.0000005f, 0)), ground, t));
    EXPECT_EQ(t, 42.0f); // untouched when parallel
    // A false result does not always leave t alone: here the distance 0 is written, but a hit
    // needs t above 0.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), ground, t)); // starts on it
    EXPECT_EQ(t, 0.0f);

    Vector3f point;
    // Unlike the ray, which must not start on the plane, a segment that ends on it is a hit. The
    // next two miss, one by stopping at y = 1 and one by running parallel to the plane.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 2, 0), Vector3f(1, 0, 0), ground, point));
    EXPECT_EQ(point, Vector3f(1, 0, 0)); // ending exactly on the plane
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 2, 0), Vector3f(1, 1, 0), ground, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), ground, point));
}

TEST(Intersection, BoxTouchRules)
{
    // All extents are 1, so boxes touch when their centres are 2 apart on an axis. The three boxes
    // sit at 2, 1.5 and 2.5 along x.
    AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    AABB overlapping(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1));
    AABB apart(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1));
    struct Case { const char* name; AABB other; bool strict, inclusive; };
    const Case cases[] = {
        {"touching", touching, false, true},
        {"overlapping", overlapping, true, true},
        {"apart", apart, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, c.other), c.strict) << c.name;
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, c.other), c.inclusive) << c.name;
        // The min/max form follows the inclusive rule, so swapping it for IntersectAABBAABB would
        // change the answer for touching boxes.
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(c.other)), c.inclusive) << c.name;
    }

    MinMaxAABB overlap(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    ASSERT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(overlapping), overlap));
    // Per axis, the overlap runs from the larger minimum to the smaller maximum: x from max(-1,
    // 0.5) to min(1, 2.5), y from max(-1, -0.5) to min(1, 1.5).
    EXPECT_EQ(overlap.m_Min, Vector3f(0.5f, -0.5f, -1));
    EXPECT_EQ(overlap.m_Max, Vector3f(1, 1, 1));
    MinMaxAABB untouched(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(IntersectionMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(apart), untouched));
    EXPECT_EQ(untouched.m_Min, Vector3f(9, 9, 9));
}

TEST(Intersection, SphereTouchingAFaceDoesNotIntersect)
{
    // The closest point of the box is (1, 0, 0), at distance 2. The comparison is strict, so a
    // radius of exactly 2 misses and 2.001 hits.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(0, 0, 0), 0.1f)));
}

TEST(Intersection, TransformedBoxAgainstSphere)
{
    // The same placed box tested through each kind's path against spheres
    // clearly in, clearly out and just beyond a face.
    AABB box(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    // A quarter turn keeps the box aligned with the world axes, so the world bounds computed below
    // match the placed box itself and their +x face can serve as its real face.
    Quaternionf rotation = AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f);
    struct Case { const char* name; Vector3f scale; int kind; };
    const Case cases[] = {
        {"no scale", Vector3f(1, 1, 1), 0},
        {"uniform", Vector3f(2, 2, 2), 1},
        {"non-uniform", Vector3f(2, 1, 3), kNonUniformScaleBit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 0, 0), rotation, c.scale);
        AABB world;
        TransformAABBByMatrix(box, m, world);
        // Half a unit beyond the +x face, so radius 0.6 reaches the box and 0.4 does not. In the
        // uniform case the box is centred at (5, 2, 0) with extent 2, which puts the face at x = 7
        // and this point at x = 7.5. The radius is in world units whatever the scale.
        Vector3f faceOutside = world.m_Center + Vector3f(world.m_Extent.x + 0.5f, 0, 0);
        EXPECT_TRUE(IntersectTransformedAABBSphere(box, m, c.kind, Sphere(world.m_Center, 0.1f)));
        EXPECT_TRUE(IntersectTransformedAABBSphere(box, m, c.kind, Sphere(faceOutside, 0.6f)));
        EXPECT_FALSE(IntersectTransformedAABBSphere(box, m, c.kind, Sphere(faceOutside, 0.4f)));
        EXPECT_FALSE(IntersectTransformedAABBSphere(box, m, c.kind, Sphere(Vector3f(100, 0, 0), 1.0f)));
    }
}

TEST(Intersection, SkewedBoxAgainstSphere)
{
    // A sheared placement uses the face normals as separating axes.
    Matrix4x4f shear;
    shear.Get(0, 1) = 1.0f; // y axis leans into x
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectTransformedAABBSphere(box, shear, kNonUniformScaleBit, Sphere(Vector3f(0, 0, 0), 0.5f)));
    // Beside the slanted face (x - y = 1 plane), 0.5 away along its normal.
    Vector3f normal = Normalize(Vector3f(1, -1, 0));
    Vector3f onFace(1, 0, 0);
    // The sphere's centre is about (1.35, -0.35, 0), inside the sheared box's world bounds, which
    // reach from -2 to 2 in x. The world axes alone cannot separate the two; the slanted face
    // normal does.
    EXPECT_FALSE(IntersectTransformedAABBSphere(box, shear, kNonUniformScaleBit, Sphere(onFace + normal * 0.5f, 0.4f)));
    EXPECT_TRUE(IntersectTransformedAABBSphere(box, shear, kNonUniformScaleBit, Sphere(onFace + normal * 0.5f, 0.6f)));
}

namespace
{
// The six planes of the box (-1..1)^3 facing inwards.
void BoxPlanes(Plane planes[6])
{
    // A point is on the inner side when dot(normal, point) + d is not negative. This plane gives x
    // + 1 >= 0, the next one 1 - x >= 0.
    planes[0] = Plane(Vector3f(1, 0, 0), 1);
    planes[1] = Plane(Vector3f(-1, 0, 0), 1);
    planes[2] = Plane(Vector3f(0, 1, 0), 1);
    planes[3] = Plane(Vector3f(0, -1, 0), 1);
    planes[4] = Plane(Vector3f(0, 0, 1), 1);
    planes[5] = Plane(Vector3f(0, 0, -1), 1);
}
}

TEST(PlaneSets, BoxAgainstPlanes)
{
    Plane planes[6];
    BoxPlanes(planes);
    PackedPlanes4 packed[2];
    // Planes are packed in fours, so 6 are padded to 8 lanes in two packs. The tests below still
    // take the real count, 6.
    int padded = TransposePlanes(planes, 6, packed);
    EXPECT_EQ(padded, 8);

    struct Case { const char* name; AABB box; bool inside; };
    // A box is rejected when its corner furthest along a plane's normal is behind that plane. With
    // centre -1.5 that corner is at x = -1, distance 0, and passes; with -1.6 the distance is
    // -0.1. The last case is rejected by plane 5, which is in the second pack.
    const Case cases[] = {
        {"inside", AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"straddling", AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"most positive corner exactly on a plane", AABB(Vector3f(-1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"outside", AABB(Vector3f(-1.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"outside the last plane", AABB(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f)), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBFrustum(c.box, planes), c.inside) << c.name;
        EXPECT_EQ(IntersectAABBPlaneBounds(c.box, planes, 6), c.inside) << c.name;
        EXPECT_EQ(IntersectAABBPackedPlanes(c.box, packed, 6), c.inside) << c.name;
    }
    AABB far(Vector3f(10, 10, 10), Vector3f(1, 1, 1));
    // With no planes nothing can reject the box, so even one far outside passes.
    EXPECT_TRUE(IntersectAABBPlaneBounds(far, planes, 0));
    EXPECT_TRUE(IntersectAABBPackedPlanes(far, packed, 0));
}

TEST(PlaneSets, MaskSelectsPlanes)
{
    Plane planes[6];
    BoxPlanes(planes);
    AABB outsideOnlyPlane1(Vector3f(3, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); // behind plane 1 only
    AABB outsideOnlyPlane2(Vector3f(0, -3, 0), Vector3f(0.5f, 0.5f, 0.5f)); // behind plane 2 only
    struct Case { uint32_t mask; bool plane1Box, plane2Box; };
    // Bit i selects planes[i]. Each box is behind a single plane, so it fails exactly when that
    // plane's bit is set, and mask 0 passes both.
    const Case cases[] = {
        {0b101, true, false}, // planes 0 and 2
        {0b010, false, true},
        {0, true, true},
        {0b111111, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlaneMask(outsideOnlyPlane1, planes, c.mask), c.plane1Box) << c.mask;
        EXPECT_EQ(IntersectAABBPlaneMask(outsideOnlyPlane2, planes, c.mask), c.plane2Box) << c.mask;
    }
}

TEST(PlaneSets, TransposeRepeatsTheLastPlane)
{
    Plane planes[5];
    // Every component is a different multiple of the index, so a value in the wrong lane or axis
    // shows up.
    for (int i = 0; i < 5; ++i)
        planes[i] = Plane(Vector3f(float(i), float(i * 10), float(i * 100)), float(-i));
    PackedPlanes4 packed[2];
    EXPECT_EQ(TransposePlanes(planes, 5, packed), 8);
    EXPECT_EQ(packed[0].x[3], 3.0f);
    EXPECT_EQ(packed[0].z[1], 100.0f);
    // Plane 4 fills the whole second pack. Testing a plane again cannot change the answer, so the
    // spare lanes need no special handling.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(packed[1].x[lane], 4.0f);
        EXPECT_EQ(packed[1].y[lane], 40.0f);
        EXPECT_EQ(packed[1].d[lane], -4.0f);
    }
    EXPECT_EQ(TransposePlanes(planes, 0, packed), 0);
}

TEST(PlaneSets, SphereAgainstPackedPlanes)
{
    Plane planes[6];
    BoxPlanes(planes);
    PackedPlanes4 packed[2];
    TransposePlanes(planes, 6, packed);
    EXPECT_TRUE(IntersectSpherePackedPlanes(Sphere(Vector3f(0, 0, 0), 0.1f), packed, 6));
    // The centre is 2 behind plane 5, equal to the radius. Touching counts here, unlike in
    // IntersectAABBSphere.
    EXPECT_TRUE(IntersectSpherePackedPlanes(Sphere(Vector3f(0, 0, 3), 2.0f), packed, 6)); // exactly touching
    EXPECT_FALSE(IntersectSpherePackedPlanes(Sphere(Vector3f(0, 0, 3), 1.9f), packed, 6));
    EXPECT_TRUE(IntersectSpherePackedPlanes(Sphere(Vector3f(0, 0, 30), 1.0f), packed, 0));
}

TEST(PlaneSets, PointBehindPlanesDepth)
{
    const Plane planes[3] = {Plane(Vector3f(1, 0, 0), -5), Plane(Vector3f(0, 1, 0), -1), Plane(Vector3f(0, 0, 1), 10)};
    // The signed distances are -5, -1 and 10. The result is the smaller depth, 1, and the plane
    // the point is in front of does not pull it to 0.
    EXPECT_EQ(PointBehindPlanesDepth(Vector3f(0, 0, 0), planes, 3), 1.0f); // 5 behind one, 1 behind another
    EXPECT_EQ(PointBehindPlanesDepth(Vector3f(6, 2, 0), planes, 3), 0.0f);
    EXPECT_EQ(PointBehindPlanesDepth(Vector3f(0, 0, 0), planes, 0), 0.0f);
}
