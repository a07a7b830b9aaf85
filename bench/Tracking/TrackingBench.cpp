// Frames per second of the kit on 640x480 frames of a moving page, one core:
//   KitDetection   - every frame searched afresh (the page is not yet tracked)
//   KitTracking    - the page followed from frame to frame, as while it stays in view
//   PlainOrbHomography - ORB on the frame, ratio-tested matches, RANSAC homography
// Items per second is frames per second. The sequence's precision at 5 px and
// false positives (frames with another page) are reported as counters.

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/Tests/Support/SequenceRunner.h"
#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/TargetModel.h"
#include "Kits/Tracking/Vision/TargetTracker.h"

namespace tracking::testing
{
namespace
{
constexpr int kFrames = 90;

struct Fixture
{
    cv::Mat page = MakePage(1);
    std::vector<SequenceFrame> sequence = MovingPageSequence(page, kFrames, {640, 480}, {.noiseSigma = 3});
    std::vector<cv::Mat> gray;
    TargetModel model;

    Fixture()
    {
        cv::setNumThreads(1);
        for (const SequenceFrame& f : sequence)
        {
            cv::Mat g;
            cv::cvtColor(f.bgr, g, cv::COLOR_BGR2GRAY);
            gray.push_back(g);
        }
        model = BuildTargetModel(MakeTargetRecord("page", page).image);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void KitDetection(benchmark::State& state)
{
    Fixture& f = Shared();
    FrameContext frame;
    TargetTracker tracker(f.model);
    size_t i = 0, found = 0;
    for (auto _ : state)
    {
        tracker.Reset();
        frame.NewFrame(f.gray[i++ % f.gray.size()]);
        found += tracker.Process(frame).found;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = double(found) / double(state.iterations());
}

void KitTracking(benchmark::State& state)
{
    Fixture& f = Shared();
    FrameContext frame;
    TargetTracker tracker(f.model);
    size_t i = 0, found = 0, followed = 0;
    for (auto _ : state)
    {
        frame.NewFrame(f.gray[i++ % f.gray.size()]);
        TargetObservation seen = tracker.Process(frame);
        found += seen.found;
        followed += seen.followed;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = double(found) / double(state.iterations());
    state.counters["followed_share"] = double(followed) / double(state.iterations());
}

void PlainOrbHomography(benchmark::State& state)
{
    Fixture& f = Shared();
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    size_t i = 0, found = 0;
    for (auto _ : state)
    {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        orb->detectAndCompute(f.gray[i++ % f.gray.size()], cv::noArray(), keypoints, descriptors);
        std::vector<std::vector<cv::DMatch>> matches;
        matcher.knnMatch(descriptors, f.model.descriptors, matches, 2);
        std::vector<cv::Point2f> from, to;
        for (const auto& m : matches)
        {
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
            {
                from.push_back(f.model.keypoints[m[0].trainIdx]);
                to.push_back(keypoints[m[0].queryIdx].pt);
            }
        }
        if (from.size() >= 4)
            found += !cv::findHomography(from, to, cv::RANSAC, 4.0).empty();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = double(found) / double(state.iterations());
}

// The whole kit (colour conversion, pose, statuses) over the sequence, scored.
void KitSequenceScore(benchmark::State& state)
{
    Fixture& f = Shared();
    cv::setNumThreads(1);
    SequenceScore score;
    for (auto _ : state)
        score = RunSequence({f.page}, f.sequence);
    std::vector<SequenceFrame> others = MovingPageSequence(MakePage(9), 30, {640, 480}, {.noiseSigma = 3});
    for (SequenceFrame& o : others)
        o.pageShown = false;
    SequenceScore negative = RunSequence({f.page}, others);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["precision_5px"] = score.Precision();
    state.counters["worst_px"] = score.worstError;
    state.counters["false_positive_frames"] = negative.falsePositives;
}

BENCHMARK(KitDetection)->Unit(benchmark::kMillisecond);
BENCHMARK(KitTracking)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainOrbHomography)->Unit(benchmark::kMillisecond);
BENCHMARK(KitSequenceScore)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
}  // namespace tracking::testing

BENCHMARK_MAIN();
