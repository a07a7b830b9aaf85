#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/PoseEstimation.h"

namespace tracking::testing
{
namespace
{
cv::Matx33d HomographyOnto(const TargetModel& model, const std::vector<cv::Point2f>& quad)
{
    return cv::Matx33d(cv::getPerspectiveTransform(ModelCorners(model), quad));
}

TEST(PoseEstimation, APageSeenThroughTheCameraGivesItsPoseBack)
{
    TargetModel model = BuildTargetModel(MakeTargetRecord("page", MakePage(1)).image);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    Placement placement{.tiltX = 20, .tiltY = -15, .roll = 40, .x = 0.02, .y = -0.01, .z = 0.5};
    std::array<cv::Point2f, 4> truth = TrueCorners(placement, k);
    Pose pose;
    ASSERT_TRUE(EstimatePose(HomographyOnto(model, {truth.begin(), truth.end()}), model, kPageWidth, kPageHeight, k,
                             &pose));
    EXPECT_LT(CornerError(ProjectPageCorners(pose, kPageWidth, kPageHeight, k), truth), 0.01);
    Pose expected = PoseOf(placement);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pose.translation[i], expected.translation[i], 1e-3);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pose.rotation[i], expected.rotation[i], 1e-3);
}

TEST(PoseEstimation, AQuadNoRigidPageCouldMakeIsRefused)
{
    TargetModel model = BuildTargetModel(MakeTargetRecord("page", MakePage(1)).image);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    Pose pose;
    // Convex, but one corner pulled far out: no 4:3 page under this camera casts it.
    EXPECT_FALSE(EstimatePose(HomographyOnto(model, {{100, 100}, {300, 100}, {300, 110}, {100, 400}}), model,
                              kPageWidth, kPageHeight, k, &pose));
}
}  // namespace
}  // namespace tracking::testing
