// Leaflets the kit's other tests never use, held by hand in front of the
// camera in the situations a reader meets: the page small in the frame
// beside a larger one, under a bright lamp, smeared by motion, turned over
// and tilted, under a hand. Each case prints how often the page is found,
// how precisely and how steadily, and the frames that show no page of the
// data set (nothing, or another leaflet in the same situations) must find
// nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Tracking/Tests/Support/SequenceRunner.h"

namespace tracking::testing
{
namespace
{
constexpr int kConditionsFrames = 24;
const cv::Size kConditionsView(640, 480);

// What else is in view: nothing, or a larger leaflet beside the page
// (closer to the camera, partly out of view), of the data set or not.
enum class Neighbour
{
    kNone,
    kOther,
    kInDataSet,
};

struct Scene
{
    Placement at{};        // of the page, about which the hand moves it
    double rollSweep = 0;  // degrees the page turns in the image plane over the sequence, on top of at.roll
    Neighbour neighbour = Neighbour::kNone;
    Effects effects{};
};

// The share of a 640 x 480 frame a page at distance z (metres) covers face on.
double FrameShare(double z)
{
    const CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kConditionsView.width, kConditionsView.height);
    return (k.fx * kPageWidth / z) * (k.fy * kPageHeight / z) / kConditionsView.area();
}

// The page drifts and tilts a little as a held page does (half HeldByHand's motion about the placement).
Placement Held(const Scene& scene, int i)
{
    const Placement hand = HeldByHand(i);
    Placement p = scene.at;
    p.x += 0.5 * hand.x;
    p.y += 0.5 * hand.y;
    p.tiltX += 0.5 * hand.tiltX;
    p.tiltY += 0.5 * hand.tiltY;
    p.roll += 0.5 * hand.roll + scene.rollSweep * i / (kConditionsFrames - 1);
    return p;
}

// The frames of a scene showing `page` (target 0 of the data set; shown false: no page of it).
std::vector<SequenceFrame> Frames(const Scene& scene, const cv::Mat& page, const cv::Mat& neighbour, bool shown)
{
    const CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kConditionsView.width, kConditionsView.height);
    const cv::Mat background = MakeBackground(23, kConditionsView);
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < kConditionsFrames; ++i)
    {
        const Placement p = Held(scene, i);
        std::vector<std::pair<cv::Mat, Placement>> pages;
        if (!page.empty())
            pages.push_back({page, p});
        if (scene.neighbour != Neighbour::kNone)
            pages.push_back({neighbour, {.tiltY = -8, .roll = p.roll - scene.at.roll, .x = 0.115, .y = 0.005, .z = 0.33}});
        Effects e = scene.effects;
        e.noiseSigma = 4;
        e.motionAngle = 20 + 15 * std::sin(i * 0.4);  // a hand sweeping the camera one way, unsteadily
        SequenceFrame f;
        f.bgr = RenderFrame(background, pages, k, e, i);
        f.pageShown = shown;
        f.truth = TrueCorners(p, k);
        f.sharp = e.motionBlur == 0;
        frames.push_back(std::move(f));
    }
    return frames;
}

struct Case
{
    const char* name;
    Scene scene;
    // Share of the frames in which the page must be found; 0 where the kit
    // does not find it yet (a page smeared in every frame, or washed out to
    // white), which must then not be found wrongly either.
    double minFound;
};

// The page at the left of the frame at distance z, a larger leaflet at its right.
Scene BesideALargerOne(double z, Neighbour neighbour)
{
    return {.at = {.x = -0.22 * z, .z = z}, .neighbour = neighbour};
}

const Case kCases[] = {
    {"alone, face on", {}, 0.95},
    {"15% of the frame beside a larger one", BesideALargerOne(0.52, Neighbour::kOther), 0.9},
    {"20% of the frame beside a larger one", BesideALargerOne(0.45, Neighbour::kOther), 0.9},
    {"25% of the frame beside a larger one", BesideALargerOne(0.41, Neighbour::kOther), 0.9},
    {"20% beside a larger one of the data set", BesideALargerOne(0.45, Neighbour::kInDataSet), 0.9},
    {"bright lamp", {.effects = {.lamp = 0.7}}, 0.9},
    {"bright lamp, hot spot", {.effects = {.lamp = 0.85}}, 0.9},
    {"bright lamp, overexposed", {.effects = {.gain = 1.3, .lamp = 0.6}}, 0},
    {"bright lamp, glare", {.effects = {.lamp = 0.9}}, 0.9},
    {"bright lamp, glare washing the print out", {.effects = {.lamp = 0.95}}, 0},
    {"bright lamp, 15% of the frame beside a larger one", {.at = {.x = -0.114, .z = 0.52},
                                                           .neighbour = Neighbour::kOther, .effects = {.lamp = 0.8}}, 0},
    {"bright lamp, small beside a larger one", {.at = {.x = -0.09, .z = 0.45}, .neighbour = Neighbour::kOther,
                                               .effects = {.lamp = 0.7}}, 0.9},
    {"motion blur 8 px", {.effects = {.motionBlur = 8}}, 0},
    {"motion blur 12 px", {.effects = {.motionBlur = 12}}, 0},
    {"motion blur 16 px", {.effects = {.motionBlur = 16}}, 0},
    {"upside down, tilted 45 degrees", {.at = {.tiltX = 45, .roll = 180}}, 0.9},
    {"turned 90 degrees, tilted 45 about the other axis", {.at = {.tiltY = 45, .roll = 90}}, 0.9},
    {"turning through 180 degrees, tilted 45", {.at = {.tiltX = 45}, .rollSweep = 180}, 0.9},
    {"a hand over a quarter", {.effects = {.hand = true}}, 0.9},
    {"a hand over a quarter, tilted 30 and turned", {.at = {.tiltX = 30, .roll = 60}, .effects = {.hand = true}}, 0.9},
};

TEST(CameraConditions, LeafletIsFoundPreciselyAndSteadilyInEachSituation)
{
    const cv::Mat page = MakeLeaflet(31), neighbour = MakeLeaflet(32);
    for (const Case& c : kCases)
    {
        const std::vector<cv::Mat> dataSet =
            c.scene.neighbour == Neighbour::kInDataSet ? std::vector<cv::Mat>{page, neighbour} : std::vector<cv::Mat>{page};
        SequenceScore score = RunSequence(dataSet, Frames(c.scene, page, neighbour, true));
        std::printf("[ conditions ] %-50s %3.0f%% of the frame, found %5.1f%%, of them within 5 px %5.1f%%, "
                    "median error %.2f px, worst %.1f px, jitter median %.2f px, worst %.1f px\n",
                    c.name, FrameShare(c.scene.at.z) * 100, score.FoundShare() * 100, score.PrecisionOfFound() * 100,
                    score.MedianSharpError(), score.worstError, score.MedianJitter(), score.WorstJitter());
        EXPECT_GE(score.FoundShare(), c.minFound) << c.name << ": " << score.Summary();
        EXPECT_GE(score.framesWithin5px, 0.95 * score.framesFound) << c.name << ": " << score.Summary();
        EXPECT_LE(score.worstTrackedError, 5.0) << c.name << ": " << score.Summary();
        EXPECT_LE(score.MedianJitter(), 0.5) << c.name << ": " << score.Summary();
    }
}

TEST(CameraConditions, NothingIsFoundWhereNoPageOfTheDataSetIsShown)
{
    // The same situations with another leaflet in the page's place, or no page at all.
    const cv::Mat page = MakeLeaflet(31), other = MakeLeaflet(33), neighbour = MakeLeaflet(32);
    for (const Case& c : kCases)
    {
        for (const cv::Mat& shown : {other, cv::Mat()})
        {
            const std::vector<cv::Mat> dataSet = {page};
            SequenceScore score = RunSequence(dataSet, Frames(c.scene, shown, neighbour, false));
            EXPECT_EQ(score.falsePositives, 0) << c.name << (shown.empty() ? ", no page" : ", another leaflet");
        }
    }
}
}  // namespace
}  // namespace tracking::testing
