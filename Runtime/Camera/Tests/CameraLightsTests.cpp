#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraLights.h"
#include "Runtime/Lighting/LightCulling.h"

namespace
{
TEST(CameraLights, LightCullingSeesTheCamerasView)
{
    Camera camera;
    camera.SetTargetSurfaceSize(100, 100);
    camera.SetFov(90.0f);
    camera.SetNearClipPlane(1.0f);
    camera.SetFarClipPlane(50.0f);
    camera.SetCullingMask(0x5u);
    camera.SetWorldPose(Vector3f(0, 0, -5), Quaternionf::identity());
    LightCullingCamera view;
    GetLightCullingCamera(camera, view);
    EXPECT_FLOAT_EQ(view.forward.z, 1.0f); // the camera looks down world +z
    EXPECT_FLOAT_EQ(view.position.z, -5.0f);
    EXPECT_EQ(view.cullingMask, 0x5u);
    EXPECT_FLOAT_EQ(view.farClip, 50.0f);
    // A point in front is inside every plane, one behind is not.
    for (int i = 0; i < view.planeCount; ++i)
        EXPECT_GT(view.planes[i].GetDistanceToPoint(Vector3f(0, 0, 5)), 0.0f) << i;
    EXPECT_LT(view.planes[4].GetDistanceToPoint(Vector3f(0, 0, -10)), 0.0f);
}
} // namespace
