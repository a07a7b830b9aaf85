/*
 * Checks EstimatePose against synthetic placements whose true pose and corners are known.
 * HomographyOnto supplies exact homographies from the model to a quad in the frame. The first test
 * wants the pose back from such a homography, the second compares homography and pose when only
 * noisy points near one corner are known, and the third feeds in a quad that must be refused.
 */
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/PoseEstimation.h"

namespace tracking::testing
{
namespace
{
// The quad must list its corners in the order of ModelCorners, since they are paired by index;
// four pairs fix the homography exactly, with nothing left to average.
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
    // Checked twice: in pixels through the projected corners, then below in the pose's own
    // numbers, so that an error in one can't hide behind the other.
    EXPECT_LT(CornerError(ProjectPageCorners(pose, kPageWidth, kPageHeight, k), truth), 0.01);
    Pose expected = PoseOf(placement);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pose.translation[i], expected.translation[i], 1e-3);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pose.rotation[i], expected.rotation[i], 1e-3);
}

TEST(PoseEstimation, APageMostlyOutOfViewIsPlacedByItsPointsInView)
{
    // An eighth of the page shows in the frame's corner; its points are
    // found with a third of a pixel of noise. A homography fitted to them
    // alone throws the far corners about more than the rigid page through
    // the same points does, over twenty such views.
    TargetModel model = BuildTargetModel(MakeTargetRecord("page", MakePage(1)).image);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    // The fixed seed makes the twenty views repeatable; an extra draw anywhere in the loop changes
    // all views after it.
    cv::RNG rng(7);
    double homographyErrors = 0, poseErrors = 0, worstPose = 0;
    const int views = 20;
    for (int view = 0; view < views; ++view)
    {
        Placement placement{.tiltX = rng.uniform(10.0, 35.0), .tiltY = rng.uniform(-15.0, 15.0),
                            .roll = rng.uniform(-10.0, 10.0), .x = 0.16, .y = 0.12, .z = 0.45};
        std::array<cv::Point2f, 4> truth = TrueCorners(placement, k);
        cv::Matx33d exact = HomographyOnto(model, {truth.begin(), truth.end()});
        std::vector<cv::Point2f> modelPoints, framePoints;
        for (int i = 0; i < 60; ++i)
        {
            // 0.35 of the width times 0.35 of the height is 0.1225 of the area, the eighth of the
            // page that shows.
            const cv::Point2f onPage(rng.uniform(0.0f, model.image.cols * 0.35f),
                                     rng.uniform(0.0f, model.image.rows * 0.35f));
            std::vector<cv::Point2f> seen;
            cv::perspectiveTransform(std::vector<cv::Point2f>{onPage}, seen, cv::Mat(exact));
            modelPoints.push_back(onPage);
            framePoints.push_back(seen[0] + cv::Point2f(float(rng.gaussian(0.3)), float(rng.gaussian(0.3))));
        }
        // Method 0 is a plain least-squares fit over all sixty points; the noise has no outliers,
        // so none need rejecting.
        cv::Matx33d fitted(cv::findHomography(modelPoints, framePoints, 0));
        const double homographyError = CornerError(fitted, model, truth);
        Pose pose;
        // Here the point pairs go in beside the homography, unlike in the other tests, so the pose
        // can be fitted to what was seen.
        ASSERT_TRUE(EstimatePose(fitted, model, kPageWidth, kPageHeight, k, &pose, modelPoints, framePoints)) << view;
        const double poseError = CornerError(ProjectPageCorners(pose, kPageWidth, kPageHeight, k), truth);
        homographyErrors += homographyError;
        poseErrors += poseError;
        worstPose = std::max(worstPose, poseError);
    }
    std::printf("[ pose ] far corners off by %.2f px on average from the homography, %.2f from the rigid page\n",
                homographyErrors / views, poseErrors / views);
    // Both sums cover the same views, so comparing them is comparing the averages: 4 px from the
    // homography would demand less than 3 from the pose.
    EXPECT_LT(poseErrors, 0.75 * homographyErrors);
    EXPECT_LT(worstPose, 5.0);
}

TEST(PoseEstimation, AQuadNoRigidPageCouldMakeIsRefused)
{
    TargetModel model = BuildTargetModel(MakeTargetRecord("page", MakePage(1)).image);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    // The quad's left edge is 300 px tall and its right edge 10, which would put the right side
    // thirty times as far away as the left.
    Pose pose;
    // Convex, but one corner pulled far out: no 4:3 page under this camera casts it.
    EXPECT_FALSE(EstimatePose(HomographyOnto(model, {{100, 100}, {300, 100}, {300, 110}, {100, 400}}), model,
                              kPageWidth, kPageHeight, k, &pose));
}
}  // namespace
}  // namespace tracking::testing
