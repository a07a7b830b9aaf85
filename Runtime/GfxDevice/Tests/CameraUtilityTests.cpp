/*
 * Checks the camera helpers against values worked out by hand: rectangle rounding, frustum planes,
 * full-screen and pixel matrices, half-texel shifts, and the guards that save and restore device
 * matrices. The matrix tests load state into a test device and read it back or push points through
 * it. The half-texel capability is shared by the whole process, so tests that depend on it set it
 * through a scope object that restores it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

TEST(CameraUtility, RoundRectToIntRoundsEdgesToWholePixels)
{
    // Edges are rounded first and the size is their difference. In the first row x runs from 0.4
    // to 10.6, giving 0 to 11 and width 11, while y runs from 0.6 to 10.5, giving 1 to 11 and
    // height 10. Rounding the height 9.9 by itself would also give 10, but rounding the width 10.2
    // would give 10, not 11.
    struct Case
    {
        Rectf in;
        RectInt out;
    } cases[] = {
        {{0.4f, 0.6f, 10.2f, 9.9f}, {0, 1, 11, 10}},
        {{-1.2f, 0.0f, 2.0f, 2.0f}, {-1, 0, 2, 2}},
        {{-3.0f, -3.0f, 1.0f, 1.0f}, {-3, -3, 3, 3}}, // far edges below zero clamp to 0
        {{-1.5f, 0.0f, 3.0f, 1.0f}, {-1, 0, 3, 1}},   // a negative half rounds up like a positive one
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRectToInt(c.in), c.out) << c.in.x << " " << c.in.y;
}

TEST(CameraUtility, ProjectionPlanesOfAKnownFrustum)
{
    Matrix4x4f projection;
    // The planes come out as left, right, bottom, top, near, far. A point is inside when
    // dot(normal, point) + distance is not negative: at z = -1 the near plane gives 1 - 1 = 0, and
    // at z = -11 the far plane gives -11 + 11 = 0.
    projection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 11.0f);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    // Inside-facing normals at x = -2 / 2, y = -1 / 1, z = -1 / -11 (view looks down -z).
    const float expected[6][4] = {{1, 0, 0, 2}, {-1, 0, 0, 2}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, -1}, {0, 0, 1, 11}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(planes[i].normal.x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.y, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.z, expected[i][2], 1e-5f) << i;
        EXPECT_NEAR(planes[i].distance, expected[i][3], 1e-4f) << i;
    }

    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    ExtractProjectionPlanes(perspective, planes);
    // With a 90 degree field of view and aspect 1 the left side is the plane x = z, so its inward
    // normal is (1, 0, -1) scaled to unit length. It passes through the eye, hence distance 0.
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(planes[0].normal.x, s, 1e-5f); // left plane leans at 45 degrees
    EXPECT_NEAR(planes[0].normal.z, -s, 1e-5f);
    EXPECT_NEAR(planes[0].distance, 0.0f, 1e-5f);
    EXPECT_NEAR(planes[4].distance, -1.0f, 1e-4f);
    EXPECT_NEAR(planes[5].distance, 100.0f, 1e-2f);
}

// Overrides the half-texel capability for one scope. The destructor puts the old value back even
// when a fatal assertion leaves the test early, so later tests see the real setting.
struct HalfTexelScope
{
    // Member initializers run before the constructor body, so this reads the old value before it
    // is overwritten.
    bool saved = GetGpuCaps().usesHalfTexelOffset;
    explicit HalfTexelScope(bool value) { GetGpuCaps().usesHalfTexelOffset = value; }
    ~HalfTexelScope() { GetGpuCaps().usesHalfTexelOffset = saved; }
};

TEST(CameraUtility, FullScreenOrthoMapsZeroToOneExactlyWithoutHalfTexel)
{
    HalfTexelScope scope(false);
    TestGfxDevice device;
    device.SetViewport({0, 0, 200, 100});
    LoadFullScreenOrthoMatrix(false, device);
    const Matrix4x4f& p = device.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(p.MultiplyPoint3(Vector3f(0, 0, 0)).x, -1.0f);
    EXPECT_FLOAT_EQ(p.MultiplyPoint3(Vector3f(1, 1, 0)).x, 1.0f);
    EXPECT_FLOAT_EQ(p.MultiplyPoint3(Vector3f(1, 1, 0)).y, 1.0f);
    EXPECT_TRUE(device.GetViewMatrix().IsIdentity());
}

TEST(CameraUtility, HalfTexelOffsetShiftsTowardsTheScreenOrTheTexture)
{
    HalfTexelScope scope(true);
    TestGfxDevice device;
    device.SetViewport({0, 0, 200, 100});
    LoadFullScreenOrthoMatrix(false, device); // to the screen: shifted by -half a pixel
    // Half a pixel is 0.5 / 200 of the width and 0.5 / 100 of the height in the 0..1 space, so the
    // point that far below zero is the one that must land on -1.
    EXPECT_NEAR(device.GetProjectionMatrix().MultiplyPoint3(Vector3f(-0.5f / 200, -0.5f / 100, 0)).x, -1.0f, 1e-6f);
    EXPECT_NEAR(device.GetProjectionMatrix().MultiplyPoint3(Vector3f(-0.5f / 200, -0.5f / 100, 0)).y, -1.0f, 1e-6f);
    LoadFullScreenOrthoMatrix(true, device); // no offset asked
    EXPECT_FLOAT_EQ(device.GetProjectionMatrix().MultiplyPoint3(Vector3f(0, 0, 0)).x, -1.0f);

    EXPECT_EQ(GetHalfTexelOffset(device).x, -0.5f);
    Matrix4x4f m = RectToOrthoMatrix(Rectf(0, 0, 10, 20));
    // The translation terms are copied first because the call below changes the matrix in place.
    const float m12 = m[12], m13 = m[13];
    ApplyHalfTexelOffset(device, true, m); // flip negates y
    // The offset is -0.5 and is subtracted after scaling by m[0], so a scale of 0.2 would move the
    // translation by +0.1.
    EXPECT_FLOAT_EQ(m[12], m12 + 0.5f * m[0]);
    EXPECT_FLOAT_EQ(m[13], m13 - 0.5f * m[5]);
}

TEST(CameraUtility, SavedMatricesComeBackAndClipPlanesArePublished)
{
    TestGfxDevice device;
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetOrtho(-1, 1, -1, 1, 1, 10);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    {
        // Restores at the closing brace, so the pixel matrix and the identity world set inside
        // must leave no trace afterwards.
        SavedDeviceMatrices saved(device);
        LoadPixelMatrix(Rectf(0, 0, 64, 32), device, true, false);
        device.SetWorldMatrix(Matrix4x4f());
        EXPECT_TRUE(device.GetViewMatrix().IsIdentity());
    }
    EXPECT_EQ(std::memcmp(device.GetWorldMatrix().m_Data, world.m_Data, sizeof world.m_Data), 0);
    EXPECT_EQ(std::memcmp(device.GetViewMatrix().m_Data, view.m_Data, sizeof view.m_Data), 0);
    EXPECT_EQ(std::memcmp(device.GetProjectionMatrix().m_Data, projection.m_Data, sizeof projection.m_Data), 0);

    // Near plane: view z = -1 is world z = 4, the normal faces -z: (0, 0, -1, 4).
    EXPECT_STREQ(GetBuiltinVectorName(kBuiltinVectorCameraWorldClipPlanes0 + 4), "kyvex_CameraWorldClipPlanes4");
    // Read after the guard has restored the matrices, so the plane must match the restored view
    // and projection and not the pixel matrix. Entry 4 is the near plane, as in the order of
    // ExtractProjectionPlanes.
    const BuiltinVector& nearPlane = device.GetBuiltinParamValues().Vector(kBuiltinVectorCameraWorldClipPlanes0 + 4);
    EXPECT_NEAR(nearPlane.z, -1.0f, 1e-5f);
    EXPECT_NEAR(nearPlane.w, 4.0f, 1e-4f);

    {
        SavedViewProjection saved(device);
        device.SetViewMatrix(Matrix4x4f());
    }
    EXPECT_EQ(std::memcmp(device.GetViewMatrix().m_Data, view.m_Data, sizeof view.m_Data), 0);
}

} // namespace
