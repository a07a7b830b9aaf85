// What a frame's context makes once and shares: the contrast-normalised
// frame made only where asked is what the whole frame's normalisation is
// there (at the frame's edges too, and for every part asked for in the
// frame), a new frame forgets the parts; and a frame's flow pyramid is kept
// as the next frame's previous one rather than built again.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/Vision/FrameContext.h"

namespace tracking::testing
{
namespace
{
const cv::Size kSmallFrame(160, 120);

cv::Mat SmallGrayFrame(int seed)
{
    cv::Mat gray;
    cv::cvtColor(MakeBackground(seed, kSmallFrame), gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// Largest difference within `part` between what the context made and the
// whole frame normalised at once (float sums taken from another start may
// round one level apart).
double DifferenceFromWhole(const cv::Mat& made, const cv::Mat& gray, const cv::Rect& part)
{
    ContrastNormalizer whole;
    return cv::norm(made(part), whole.Apply(gray)(part), cv::NORM_INF);
}

TEST(FrameContext, ANormalizedPartIsTheWholeFramesNormalizationThere)
{
    const cv::Mat gray = SmallGrayFrame(3);
    const struct
    {
        const char* name;
        cv::Rect part;
    } cases[] = {
        {"inside", {40, 30, 50, 40}},
        {"at the top left corner", {0, 0, 30, 20}},
        {"at the bottom right corner", {130, 100, 30, 20}},
        {"reaching past the frame", {150, -10, 40, 50}},
        {"the whole frame", {0, 0, kSmallFrame.width, kSmallFrame.height}},
    };
    for (const auto& c : cases)
    {
        FrameContext context;
        context.NewFrame(gray);
        const cv::Rect inFrame = c.part & cv::Rect(cv::Point(), kSmallFrame);
        EXPECT_LE(DifferenceFromWhole(context.Normalized(c.part), gray, inFrame), 1.0) << c.name;
    }
}

TEST(FrameContext, EveryPartAskedForInAFrameStaysMadeAndANewFrameForgetsThem)
{
    const cv::Mat first = SmallGrayFrame(3), second = SmallGrayFrame(4);
    const cv::Rect left(5, 10, 40, 40), right(110, 60, 40, 40);
    FrameContext context;
    context.NewFrame(first);
    context.Normalized(left);
    const cv::Mat& made = context.Normalized(right);
    EXPECT_LE(DifferenceFromWhole(made, first, left), 1.0) << "the part asked for first";
    EXPECT_LE(DifferenceFromWhole(made, first, right), 1.0);

    context.NewFrame(second);
    EXPECT_LE(DifferenceFromWhole(context.Normalized(left), second, left), 1.0) << "the next frame's, not the last";
}

TEST(FrameContext, AFramesFlowPyramidBecomesTheNextFramesPreviousOne)
{
    const cv::Mat first = SmallGrayFrame(3), second = SmallGrayFrame(4);
    FrameContext context;
    context.NewFrame(first);
    const uchar* built = context.FlowPyramid()[0].data;
    context.NewFrame(second);
    ASSERT_TRUE(context.HasPrevious());
    const std::vector<cv::Mat>& previous = context.PreviousFlowPyramid();
    EXPECT_EQ(previous[0].data, built) << "kept, not built again";

    std::vector<cv::Mat> expected;
    cv::buildOpticalFlowPyramid(first, expected, kFlowWindow, kFlowLevels, true);
    ASSERT_EQ(previous.size(), expected.size());
    for (size_t level = 0; level < expected.size(); ++level)
        EXPECT_EQ(cv::norm(previous[level], expected[level], cv::NORM_INF), 0.0) << "level " << level;
}
}  // namespace
}  // namespace tracking::testing
