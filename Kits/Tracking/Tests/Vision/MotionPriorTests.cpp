// The page's recent motion continued: nothing until two frames in a row
// placed the page, then the same step again; a frame without the page
// starts over. The guess is sure only while both placements were.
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
    motion.Record(&first, true);
    EXPECT_FALSE(motion.Predict(&predicted)) << "one frame shows no motion";
    motion.Record(&second, true);
    ASSERT_TRUE(motion.Predict(&predicted));
    EXPECT_TRUE(motion.IsSure());
    // The step from the first to the second (x 1.1 about the origin, then
    // moved) applied to the second once more.
    const cv::Matx33d step = second * first.inv();
    EXPECT_LT(cv::norm(predicted - step * second), 1e-9);
    EXPECT_NEAR(predicted(0, 0), 1.21, 1e-9);

    motion.Record(nullptr, false);
    EXPECT_FALSE(motion.Predict(&predicted)) << "a frame without the page";
    EXPECT_FALSE(motion.IsSure());
    motion.Record(&first, true);
    EXPECT_FALSE(motion.Predict(&predicted));
}

TEST(MotionPrior, AGuessIsSureOnlyWhileBothPlacementsItContinuesFittedWell)
{
    MotionPrior motion;
    const cv::Matx33d a = Placed(100, 50, 1.0), b = Placed(104, 50, 1.0), c = Placed(108, 50, 1.0);
    motion.Record(&a, true);
    motion.Record(&b, false);
    EXPECT_FALSE(motion.IsSure()) << "the last placement was rough";
    motion.Record(&c, true);
    EXPECT_FALSE(motion.IsSure()) << "the one before was rough";
    motion.Record(&a, true);
    EXPECT_TRUE(motion.IsSure());
}
}  // namespace
}  // namespace tracking
