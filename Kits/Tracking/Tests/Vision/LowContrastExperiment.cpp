/*
 * Prints how often and how precisely the tracker finds photographs of reduced contrast; it asserts
 * nothing, so the figures are there to be read. Nine pages, the first at full contrast for
 * comparison, each run alone in their data set through three sequences. Steady renders two of
 * them, in brighter and in dull light, and SteepHandHeldSequence the third; RunSequence then
 * scores the frames against the true corners stored in them.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Kits/Tracking/Tests/Support/SequenceRunner.h"
namespace tracking::testing {
namespace {
std::vector<SequenceFrame> Steady(const cv::Mat& page, int n, double gainBase, bool blur)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    cv::Mat background = MakeBackground(17, {640, 480});
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i) {
        // Gain and offset drift at different rates, so brightness and contrast don't move in step:
        // a base of 0.6 swings between 0.5 and 0.7, the offset between -5 and 5.
        Effects e{.noiseSigma = 4, .gain = gainBase + 0.1 * std::sin(i * 0.21), .offset = 5 * std::sin(i * 0.13)};
        // Every sixth frame is smeared, each time in another direction: frame 5 at 5 degrees,
        // frame 11 at 47.
        if (blur && i % 6 == 5) { e.motionBlur = 6 + (i * 7) % 7; e.motionAngle = (i * 37) % 180; }
        Placement p = HeldByHand(i);
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{page, p}}, k, e, i);
        f.pageShown = true;
        f.truth = TrueCorners(p, k);
        f.sharp = e.motionBlur == 0;
        frames.push_back(std::move(f));
    }
    // Background alone, to provoke false finds; numbering from 1000 keeps clear of the page
    // frames' indices.
    for (int i = 0; i < 8; ++i) { SequenceFrame f; f.bgr = RenderFrame(background, {}, k, {.noiseSigma = 4}, 1000 + i); frames.push_back(std::move(f)); }
    return frames;
}
TEST(LowContrastExperiment, Measure)
{
    struct Case { const char* name; cv::Mat page; };
    const Case cases[] = {
        {"photo", MakePhotograph(3, 0)},
        {"photo 60-200", LowContrast(MakePhotograph(3, 0), 60, 200)},
        {"photo 90-190", LowContrast(MakePhotograph(3, 0), 90, 190)},
        {"photo 110-180", LowContrast(MakePhotograph(3, 0), 110, 180)},
        {"foggy 140-200", LowContrast(MakePhotograph(3, 0), 140, 200)},
        {"dim 30-90", LowContrast(MakePhotograph(4, 0), 30, 90)},
        {"pastel matt 120-170 s2", LowContrast(MakePhotograph(5, 2), 120, 170)},
        {"flat 100-140", LowContrast(MakePhotograph(6, 0), 100, 140)},
        {"flat matt 100-150 s3", LowContrast(MakePhotograph(7, 3), 100, 150)},
    };
    for (const Case& c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            std::vector<SequenceFrame> frames = variant == 0 ? Steady(c.page, 90, 0.9, false)
                : variant == 1 ? Steady(c.page, 90, 0.6, true)
                : SteepHandHeldSequence(c.page, 90, {640, 480}, 2.5, 2.5);
            SequenceScore s = RunSequence({c.page}, frames);
            std::printf("%-24s %-6s found %5.1f%% P@5(found) %5.1f%% false %d worst %.1f\n", c.name,
                        variant == 0 ? "steady" : variant == 1 ? "dull" : "steep", s.FoundShare() * 100,
                        s.PrecisionOfFound() * 100, s.falsePositives, s.worstError);
        }
    }
}
}
}
