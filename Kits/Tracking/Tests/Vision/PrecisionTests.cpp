// Scores the tracker on synthetic sequences of a moving page under the
// conditions a camera meets, and prints the numbers next to the thresholds.

#include <gtest/gtest.h>

#include "Kits/Tracking/Tests/Support/SequenceRunner.h"

namespace tracking::testing
{
namespace
{
struct Condition
{
    const char* name;
    Effects effects;
    double scaleSwing;
};

TEST(TrackingPrecision, MovingPageStaysTrackedWithin5PixelsUnderEachCondition)
{
    const Condition conditions[] = {
        {"clean", {}, 0.1},
        {"noise", {.noiseSigma = 8}, 0.1},
        {"blur", {.blurKernel = 5}, 0.1},
        {"lighting", {.gain = 0.6, .offset = 20}, 0.1},
        {"occlusion", {.occludedShare = 0.3}, 0.1},
        {"scale change", {}, 0.2},
        {"all at once", {.noiseSigma = 5, .blurKernel = 3, .gain = 0.8, .offset = 10, .occludedShare = 0.3}, 0.15},
    };
    cv::Mat page = MakePage(1);
    for (const Condition& c : conditions)
    {
        SequenceScore score = RunSequence({page}, MovingPageSequence(page, 40, {320, 240}, c.effects, c.scaleSwing));
        std::printf("[ precision ] %-12s %s\n", c.name, score.Summary().c_str());
        EXPECT_GE(score.Precision(), 0.95) << c.name << ": " << score.Summary();
        EXPECT_EQ(score.falsePositives, 0) << c.name;
    }
}
}  // namespace
}  // namespace tracking::testing
