// Scores the tracker on synthetic sequences of a moving page under the
// conditions a camera meets, and prints the numbers next to the thresholds.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include <opencv2/imgproc.hpp>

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
TEST(TrackingPrecision, TourOfHardPagesIsPreciseWhereverAPageIsReported)
{
    // Four pages in one data set: ordinary, texture crowded in a corner,
    // washed out, ordinary; the camera visits each in turn at 640x480.
    std::vector<cv::Mat> pages = {MakePage(1), MakeConcentratedPage(2), LowContrast(MakePage(3), 90, 170),
                                  MakePage(4)};
    SequenceScore score = RunSequence(pages, TourSequence(pages, 8, {640, 480}));
    std::printf("[ precision ] tour         %s, found in %.0f%% of frames\n", score.Summary().c_str(),
                score.FoundShare() * 100);
    for (int page = 0; page < int(pages.size()); ++page)
    {
        std::printf("[ precision ] tour page %d  %d found, %.1f%% of them within 5 px\n", page,
                    score.foundOfPage[size_t(page)], score.PrecisionOfFound(page) * 100);
        EXPECT_GE(score.PrecisionOfFound(page), 0.95) << "page " << page << ": " << score.Summary();
    }
    EXPECT_LE(score.MedianSharpError(), 1.0) << score.Summary();
    EXPECT_LE(score.worstTrackedError, 5.0) << score.Summary();
    EXPECT_GE(score.FoundShare(), 0.7) << score.Summary();
}

TEST(TrackingPrecision, PageWithItsTextureInOneCornerIsPlacedWithinAPixel)
{
    cv::Mat page = MakeConcentratedPage(2);
    SequenceScore score = RunSequence({page}, MovingPageSequence(page, 16, {640, 480}, {.noiseSigma = 3}));
    std::printf("[ precision ] crowded page %s\n", score.Summary().c_str());
    EXPECT_GE(score.Precision(), 0.95) << score.Summary();
    EXPECT_LE(score.MedianSharpError(), 1.0) << score.Summary();
}

TEST(TrackingPrecision, SoftPhotographIsPlacedByTheWholePageUnderSteepTiltAndScaleChange)
{
    // A shallow depth-of-field photograph: the features crowd into a small
    // subject and a thin stem, the rest of the page is smooth (the strongest
    // blur the kit is meant for; the benchmark runs a longer sequence at
    // several blurs).
    cv::Mat page = MakeSoftPage(3, 15);
    SequenceScore score = RunSequence({page}, SteepHandHeldSequence(page, 64, {640, 480}, 2));
    std::printf("[ precision ] soft page    %s, found in %.1f%% of frames\n", score.Summary().c_str(),
                score.FoundShare() * 100);
    EXPECT_GE(score.PrecisionOfFound(), 0.95) << score.Summary();
    EXPECT_LE(score.MedianSharpError(), 1.0) << score.Summary();
    EXPECT_LE(score.worstTrackedError, 5.0) << score.Summary();
    EXPECT_GE(score.FoundShare(), 0.95) << score.Summary();
    EXPECT_EQ(score.falsePositives, 0);
}

TEST(TrackingPrecision, EveryPhotographIsHeldWithin5PixelsHandHeldAndPartlyOutOfView)
{
    // Printed photographs, sharp and soft, and shallow depth-of-field ones
    // whose only detail is a small subject, each alone in its data set,
    // filmed hand-held: steep tilt, scale change, a drift that takes the page
    // partly out of the view, noise, lighting drift and motion blur on every
    // sixth frame, then frames of the background alone. The frames with
    // motion blur or most of the page out of view are where a pose goes
    // wrong: a found page must still be within 5 px at every corner in 95%
    // of the frames, and none may be reported where no page is.
    struct Case
    {
        const char* name;
        cv::Mat page;
        double minFoundShare;  // of the frames showing the page; the rest are not reported
    };
    const Case cases[] = {
        {"photograph", MakePhotograph(1, 0), 0.8},
        {"soft photograph", MakePhotograph(2, 3), 0.8},
        {"shallow focus, sigma 8", MakeSoftPage(3, 8), 0.9},
        {"shallow focus, sigma 15", MakeSoftPage(5, 15), 0.7},
        {"shallow focus, sigma 20", MakeSoftPage(5, 20), 0.6},
        {"shallow focus, sigma 20, another", MakeSoftPage(4, 20), 0.9},
    };
    for (const Case& c : cases)
    {
        SequenceScore score = RunSequence({c.page}, SteepHandHeldSequence(c.page, 48, {640, 480}, 2.5, 2.5));
        std::printf("[ precision ] %-32s %s, found in %.1f%% of frames\n", c.name, score.Summary().c_str(),
                    score.FoundShare() * 100);
        EXPECT_GE(score.PrecisionOfFound(), 0.95) << c.name << ": " << score.Summary();
        EXPECT_GE(score.FoundShare(), c.minFoundShare) << c.name << ": " << score.Summary();
        EXPECT_EQ(score.falsePositives, 0) << c.name;
    }
}

// A sheet that is no page of the data set: blank paper, or lines of print.
cv::Mat Sheet(bool printed)
{
    cv::Mat sheet(420, 560, CV_8UC1, cv::Scalar(228));
    for (int line = 0; printed && line < 14; ++line)
        cv::putText(sheet, "Lorem ipsum dolor sit amet, " + std::to_string(line * 7919 % 10007), {24, 30 + 28 * line},
                    cv::FONT_HERSHEY_SIMPLEX, 0.7, cv::Scalar(40), 2);
    return sheet;
}

TEST(TrackingPrecision, LowContrastPhotographsAreFoundHeldSteadily)
{
    // Printed photographs with little contrast (foggy, dim, flat, pastel on
    // matt paper: their grey levels squeezed into 40 to 80 levels, the matt
    // ones softened too), all in one data set, each held steadily by hand
    // under a camera's noise and gently drifting light, two of them under
    // dull light; then blank paper, a page of print and a photograph of
    // ordinary contrast held the same way, which are no page of the data set.
    struct Case
    {
        const char* name;
        cv::Mat page;
        double gain;  // of the light on the page, about which it drifts
    };
    const Case cases[] = {
        {"foggy", LowContrast(MakePhotograph(3, 0), 140, 200), 0.9},
        {"dim", LowContrast(MakePhotograph(4, 0), 30, 90), 0.9},
        {"flat", LowContrast(MakePhotograph(6, 0), 100, 140), 0.9},
        {"flat, dull light", LowContrast(MakePhotograph(9, 0), 110, 180), 0.6},
        {"matt", LowContrast(MakePhotograph(8, 2), 90, 170), 0.6},
        {"pastel, matt", LowContrast(MakePhotograph(5, 2), 120, 170), 0.9},
    };
    std::vector<cv::Mat> pages;
    std::vector<SequenceFrame> frames;
    for (const Case& c : cases)
    {
        std::vector<SequenceFrame> held = SteadyHandHeldSequence(c.page, int(pages.size()), 30, {640, 480}, c.gain);
        std::move(held.begin(), held.end(), std::back_inserter(frames));
        pages.push_back(c.page);
    }
    for (const cv::Mat& other : {Sheet(false), Sheet(true), MakePhotograph(1, 0)})
    {
        for (SequenceFrame& f : SteadyHandHeldSequence(other, 0, 15, {640, 480}))
        {
            f.pageShown = false;
            frames.push_back(std::move(f));
        }
    }
    SequenceScore score = RunSequence(pages, frames);
    for (size_t page = 0; page < pages.size(); ++page)
    {
        const double found = score.foundOfPage[page] / 30.0;
        std::printf("[ precision ] low contrast, %-16s found in %.0f%% of frames, %.1f%% of them within 5 px\n",
                    cases[page].name, found * 100, score.PrecisionOfFound(int(page)) * 100);
        EXPECT_GE(found, 0.8) << cases[page].name << ": " << score.Summary();
        EXPECT_GE(score.PrecisionOfFound(int(page)), 0.95) << cases[page].name << ": " << score.Summary();
    }
    EXPECT_EQ(score.falsePositives, 0) << score.Summary();
}

// The page glides from one placement to the other over the first two thirds
// of the frames and stays at the second for the rest.
std::vector<SequenceFrame> Glide(const cv::Mat& page, int n, const Placement& from, const Placement& to)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    cv::Mat background = MakeBackground(5, {640, 480});
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i)
    {
        double a = std::min(1.0, 1.5 * i / (n - 1));
        auto mix = [a](double x, double y) { return x + (y - x) * a; };
        Placement p{.tiltX = mix(from.tiltX, to.tiltX), .tiltY = mix(from.tiltY, to.tiltY) + 3 * std::sin(i * 0.5),
                    .x = mix(from.x, to.x), .y = mix(from.y, to.y), .z = mix(from.z, to.z)};
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{page, p}}, k, {.noiseSigma = 3}, i);
        f.pageShown = true;
        f.truth = TrueCorners(p, k);
        frames.push_back(std::move(f));
    }
    return frames;
}

TEST(TrackingPrecision, SmallLowContrastPagesAndSteepTiltStayTracked)
{
    struct Case
    {
        const char* name;
        cv::Mat page;
        Placement from, to;
    };
    const Case cases[] = {
        // 0.2 m wide at 1.28 m under a 640-pixel focal length: 100 pixels across.
        {"100 px wide", LowContrast(MakePage(3), 110, 150), {.z = 0.45}, {.z = 1.28}},
        {"55 deg tilt", MakePage(1), {.tiltX = 20}, {.tiltX = 55}},
    };
    for (const Case& c : cases)
    {
        SequenceScore score = RunSequence({c.page}, Glide(c.page, 18, c.from, c.to));
        std::printf("[ precision ] %-12s %s\n", c.name, score.Summary().c_str());
        EXPECT_GE(score.Precision(), 0.95) << c.name << ": " << score.Summary();  // with 18 frames: every one
    }
}
}  // namespace
}  // namespace tracking::testing
