#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"

namespace
{
// A 200 x 100 target seen by a 90 degree camera, far 100: the far plane is
// 200 high and 400 wide.
TEST(CameraShadowDistance, FarPlaneWidthAndShadowDistance)
{
    Camera camera;
    camera.SetTargetSurfaceSize(200, 100);
    camera.SetFov(90.0f);
    camera.SetNearClipPlane(1.0f);
    camera.SetFarClipPlane(100.0f);
    EXPECT_NEAR(camera.GetFarPlaneWorldWidth(), 400.0f, 0.05f);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    camera.ResetAspect();
    EXPECT_NEAR(camera.GetFarPlaneWorldWidth(), 200.0f, 0.05f);

    // Without quality settings there is no shadow distance.
    float shadowDistance = -1.0f, farDistance = -1.0f;
    camera.GetShadowDistanceAndFar(shadowDistance, farDistance);
    EXPECT_EQ(shadowDistance, 0.0f);
    EXPECT_EQ(farDistance, 100.0f);
}
} // namespace
