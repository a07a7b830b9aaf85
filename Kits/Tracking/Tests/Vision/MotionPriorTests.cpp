// The page's recent motion continued: nothing until two frames in a row
// placed the page, then the same step again; a frame without the page
// starts over.
#include <gtest/gtest.h>

#include "Kits/Tracking/Vision/MotionPrior.h"

namespace tracking
{
namespace
{
cv::Matx33d Placed(double x, double y, double scale)
{
    return cv::Matx33d(scale, 0, x, 0, scale, y, 0, 0, 1);
}

TEST(MotionPrior, ContinuesTheLastStepOnceTwoFramesInARowPlacedThePage)
{
    MotionPrior motion;
    cv::Matx33d predicted;
    EXPECT_FALSE(motion.Predict(&predicted));
    const cv::Matx33d first = Placed(100, 50, 1.0), second = Placed(110, 48, 1.1);
    motion.Record(&first);
    EXPECT_FALSE(motion.Predict(&predicted)) << "one frame shows no motion";
    motion.Record(&second);
    ASSERT_TRUE(motion.Predict(&predicted));
    // The step from the first to the second (x 1.1 about the origin, then
    // moved) applied to the second once more.
    const cv::Matx33d step = second * first.inv();
    EXPECT_LT(cv::norm(predicted - step * second), 1e-9);
    EXPECT_NEAR(predicted(0, 0), 1.21, 1e-9);

    motion.Record(nullptr);
    EXPECT_FALSE(motion.Predict(&predicted)) << "a frame without the page";
    motion.Record(&first);
    EXPECT_FALSE(motion.Predict(&predicted));
}
}  // namespace
}  // namespace tracking
