#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Logging/Log.h"

#include <string>
#include <vector>

namespace
{

std::vector<std::string> gErrors;
void RecordError(const char* message, const char*, LogType type)
{
    if (type == kLogTypeError)
        gErrors.push_back(message);
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// A 200 x 100 target seen by a 90 degree camera at the origin looking down
// world +z (its view space -z), near 1, far 100: aspect 2.
struct CameraMaths : testing::Test
{
    Camera camera;
    CameraMaths()
    {
        camera.SetTargetSurfaceSize(200, 100);
        camera.SetFov(90.0f);
        camera.SetNearClipPlane(1.0f);
        camera.SetFarClipPlane(100.0f);
    }
};

TEST(CameraSettings, CheckConsistencyClampsLoadedValues)
{
    struct Case
    {
        int path, eye;
        float nearClip, farClip;
        int expectedPath, expectedEye;
        float expectedNear, expectedFar;
    } cases[] = {
        {7, 0, 0.3f, 1000.0f, 3, 3, 0.3f, 1000.0f},
        {-4, 5, 0.3f, 1000.0f, -1, 3, 0.3f, 1000.0f},
        {1, 2, 0.001f, 0.005f, 1, 2, 0.01f, 0.02f},
    };
    for (const Case& c : cases)
    {
        Camera camera;
        camera.SetRenderingPath(c.path);
        camera.SetNearClipPlane(c.nearClip);
        camera.SetFarClipPlane(c.farClip);
        camera.CheckConsistency();
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath);
        EXPECT_NEAR(camera.GetNear(), c.expectedNear, 1e-6f);
        EXPECT_NEAR(camera.GetFar(), c.expectedFar, 1e-6f);
    }
    // A path set from script is clamped as a loaded one is.
    Camera camera;
    camera.SetRenderingPath(7);
    EXPECT_EQ(camera.GetRenderingPath(), 3);
}

TEST_F(CameraMaths, ImplicitMatricesFollowTheSettingsAndThePose)
{
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    Matrix4x4f expected;
    expected.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    expected.SetOrtho(-10.0f, 10.0f, -5.0f, 5.0f, 1.0f, 100.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected);

    camera.SetWorldPose(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf());
    // World (1, 2, 13) is 10 in front of the camera: view (0, 0, -10).
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(1.0f, 2.0f, 13.0f)), Vector3f(0, 0, -10));
}

TEST_F(CameraMaths, ExplicitMatricesAreNotRecomputed)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -7.0f));
    camera.SetWorldToCameraMatrix(view);
    camera.SetWorldPose(Vector3f(5.0f, 5.0f, 5.0f), Quaternionf());
    ExpectMatrixNear(camera.GetWorldToCameraMatrix(), view);

    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -1, 1, 2, 20);
    camera.SetProjectionMatrix(projection);
    camera.SetFov(30.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), projection);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f); // read from the matrix
    EXPECT_NEAR(camera.GetProjectionFar(), 20.0f, 1e-3f);
    ExpectMatrixNear(camera.GetWorldToClipMatrix(), projection * view);

    camera.ResetProjectionMatrix();
    Matrix4x4f implicit;
    implicit.SetPerspective(30.0f, 2.0f, 1.0f, 100.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), implicit);
}

TEST_F(CameraMaths, ObliqueProjectionLeavesTheSkyboxOnThePreviousOne)
{
    Matrix4x4f straight;
    straight.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    camera.SetProjectionMatrix(straight);
    ExpectMatrixNear(camera.GetProjectionMatrixWithNear(1.0f), straight);

    Matrix4x4f oblique = camera.CalculateObliqueMatrix(Vector4f(0.3f, 0.0f, -1.0f, -2.0f));
    ASSERT_NE(oblique[2], 0.0f);
    camera.SetProjectionMatrix(oblique);
    ExpectMatrixNear(camera.GetProjectionMatrix(), oblique);
    Matrix4x4f atTwo;
    atTwo.SetFrustum(-4.0f, 4.0f, 2.0f, -2.0f, 2.0f, 100.0f);
    ExpectMatrixNear(camera.GetProjectionMatrixWithNear(2.0f), atTwo);
}

TEST_F(CameraMaths, RestoredMatricesAreImplicitAgainAndRecomputed)
{
    Camera::SavedMatrices saved = camera.SaveMatrices();
    Matrix4x4f explicitProjection;
    explicitProjection.SetOrtho(-1, 1, -1, 1, 1, 10);
    camera.SetProjectionMatrix(explicitProjection);
    camera.RestoreMatrices(saved);
    camera.SetFov(60.0f); // implicit again: follows the settings
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 2.0f, 1.0f, 100.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected);
    ExpectMatrixNear(camera.GetProjectionMatrixWithNear(1.0f), expected);
}

TEST_F(CameraMaths, WorldAndScreenConversions)
{
    bool visible = true;
    ExpectNear(camera.WorldToScreenPoint(Vector3f(10.0f, 5.0f, 10.0f), &visible), Vector3f(150.0f, 75.0f, 10.0f));
    EXPECT_TRUE(visible);
    // On the camera plane w = 0.
    ExpectNear(camera.WorldToScreenPoint(Vector3f(5.0f, 0.0f, 0.0f), &visible), Vector3f(0, 0, 0));
    EXPECT_FALSE(visible);

    ExpectNear(camera.ScreenToWorldPoint(Vector3f(150.0f, 75.0f, 10.0f)), Vector3f(10.0f, 5.0f, 10.0f));
    ExpectNear(camera.WorldToViewportPoint(Vector3f(10.0f, 5.0f, 10.0f)), Vector3f(0.75f, 0.75f, 10.0f));
    ExpectNear(camera.ViewportToWorldPoint(Vector3f(0.75f, 0.75f, 10.0f)), Vector3f(10.0f, 5.0f, 10.0f));
    // The near-plane corner of the viewport, in camera space.
    ExpectNear(camera.ViewportToCameraPoint(Vector3f(1.0f, 1.0f, 1.0f)), Vector3f(2.0f, 1.0f, 1.0f));
    // Further away the corner lies proportionally further out.
    ExpectNear(camera.ViewportToCameraPoint(Vector3f(1.0f, 1.0f, 10.0f)), Vector3f(20.0f, 10.0f, 10.0f));
    ExpectNear(camera.ViewportToCameraPoint(Vector3f(0.5f, 0.25f, 40.0f)), Vector3f(0.0f, -20.0f, 40.0f));

    Ray ray = camera.ScreenPointToRay(Vector2f(100.0f, 50.0f));
    ExpectNear(ray.origin, Vector3f(0.0f, 0.0f, 1.0f));
    ExpectNear(ray.direction, Vector3f(0.0f, 0.0f, 1.0f));

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(150.0f, 75.0f, 3.0f)), Vector3f(5.0f, 2.5f, 3.0f));
    ray = camera.ScreenPointToRay(Vector2f(150.0f, 75.0f));
    ExpectNear(ray.origin, Vector3f(5.0f, 2.5f, 1.0f));
    ExpectNear(ray.direction, Vector3f(0.0f, 0.0f, 1.0f));
}

TEST_F(CameraMaths, FailedRayStartsAtTheCameraLookingAlongZ)
{
    camera.SetWorldPose(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    Matrix4x4f degenerate;
    degenerate.SetZero();
    camera.SetProjectionMatrix(degenerate);
    bool ok = true;
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(10.0f, 10.0f, 5.0f), &ok), Vector3f(0, 0, 0));
    EXPECT_FALSE(ok);
    Ray ray = camera.ScreenPointToRay(Vector2f(10.0f, 10.0f));
    ExpectNear(ray.origin, Vector3f(1.0f, 2.0f, 3.0f));
    ExpectNear(ray.direction, Vector3f(0.0f, 0.0f, 1.0f));
}

TEST_F(CameraMaths, ZeroHeightViewportHasAspectOneAndIsNotValid)
{
    EXPECT_TRUE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    EXPECT_FALSE(camera.IsValidToRender());
}

TEST_F(CameraMaths, CopyFromTakesSettingsAndRejectsNull)
{
    Camera copy;
    gErrors.clear();
    SetLogEntryHandler(RecordError);
    copy.CopyFrom(nullptr);
    SetLogEntryHandler(nullptr);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("Camera to copy from must not be null"), std::string::npos);
    EXPECT_FLOAT_EQ(copy.GetFov(), 60.0f);
    camera.SetDepth(4.0f);
    copy.CopyFrom(&camera);
    EXPECT_FLOAT_EQ(copy.GetFov(), 90.0f);
    EXPECT_FLOAT_EQ(copy.GetDepth(), 4.0f);
    ExpectMatrixNear(copy.GetProjectionMatrix(), camera.GetProjectionMatrix());
}

} // namespace
