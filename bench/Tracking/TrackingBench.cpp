// Frames per second and precision of the kit on a 640x480 tour of four
// printed pages (hand-held motion, tilt, scale change, noise, lighting drift,
// a hand over part of the page now and then, motion blur on every sixth
// frame), on one core, against a plain OpenCV loop on the same frames in the
// same run: ORB on the frame, brute-force ratio-tested matches against each
// target in turn, RANSAC homography for each target with enough matches.
// The data set holds the four shown pages (one with its texture crowded in a
// corner, one washed out) plus other pages up to 4, 16 or 64 targets.
// One iteration is one frame, and one run is the whole tour, so items per
// second is frames per second. Counters: the share of frames with the page
// found, precision at 5 px of found frames (overall and page by page,
// page1 being the crowded one), median corner error on sharp frames, worst
// error of a frame reported as a sure pose (detected or tracked; every
// plain-loop result counts as sure), and pages reported that the frame does
// not show.
// Both run on one thread, so CPU time is the time on one core; items per
// second (frames per second) is counted on it too. The machine may be
// shared: compare the kit with the plain loop of the same run (make bench
// prints the ratio), not raw frame rates across runs.
// KitSoftPage measures the kit alone on a soft photograph, KitEachPage on
// each kind of page the kit's tests use (see there), and
// KitSteadyLowContrastPage on low-contrast photographs held steadily.

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

#include "Kits/Tracking/ObjectTracker.h"
#include "Kits/Tracking/Tests/Support/SequenceRunner.h"
#include "Kits/Tracking/Vision/TargetTracker.h"

namespace tracking::testing
{
namespace
{
constexpr int kFramesPerPage = 30;
constexpr int kShownPages = 4;
constexpr int kSoftPageFrames = 300;
constexpr int kHeldPageFrames = 120;

std::vector<cv::Mat> Pages(int count)
{
    std::vector<cv::Mat> pages = {MakePage(1), MakeConcentratedPage(2), LowContrast(MakePage(3), 90, 170), MakePage(4)};
    for (int i = kShownPages; i < count; ++i)
        pages.push_back(MakePage(100 + i));
    return pages;
}

struct Fixture
{
    std::vector<SequenceFrame> frames = TourSequence(Pages(kShownPages), kFramesPerPage, {640, 480});
    std::vector<Image> images;

    Fixture()
    {
        cv::setNumThreads(1);
        for (const SequenceFrame& f : frames)
            images.push_back(ToImage(f.bgr));
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

struct Score
{
    int shown = 0, found = 0, within = 0, falseReports = 0;
    double worstConfident = 0;
    std::vector<double> sharp;
    std::vector<int> foundOfPage, withinOfPage;  // indexed by the shown page

    explicit Score(size_t shownPages) : foundOfPage(shownPages), withinOfPage(shownPages) {}

    // reported: corners where the page was found (null when not), confident:
    // reported as a sure pose; others: pages reported that the frame does not show.
    void Add(const SequenceFrame& f, const std::array<Point2, 4>* reported, bool confident, int others)
    {
        ++shown;
        falseReports += others;
        if (!reported)
            return;
        double error = CornerError(*reported, f.truth);
        ++found;
        within += error <= 5;
        ++foundOfPage[size_t(f.target)];
        withinOfPage[size_t(f.target)] += error <= 5;
        if (confident)
            worstConfident = std::max(worstConfident, error);
        if (f.sharp)
            sharp.push_back(error);
    }

    void Report(benchmark::State& state)
    {
        std::nth_element(sharp.begin(), sharp.begin() + sharp.size() / 2, sharp.end());
        state.counters["found_share"] = double(found) / shown;
        state.counters["precision_5px"] = found ? double(within) / found : 0;
        for (size_t p = 0; p < foundOfPage.size() && foundOfPage.size() > 1; ++p)
        {
            if (foundOfPage[p])
                state.counters["page" + std::to_string(p) + "_precision_5px"] = double(withinOfPage[p]) / foundOfPage[p];
        }
        state.counters["median_sharp_px"] = sharp.empty() ? 0 : sharp[sharp.size() / 2];
        state.counters["worst_sure_px"] = worstConfident;
        state.counters["false_reports"] = falseReports;
    }
};

// Plays the frames through the kit with the pages loaded, one frame an iteration.
void RunKit(benchmark::State& state, const std::vector<cv::Mat>& pages, const std::vector<SequenceFrame>& frames,
            const std::vector<Image>& images)
{
    ObjectTracker tracker;
    DataSet* dataSet = LoadPages(tracker, pages);

    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    Score score(std::min(pages.size(), size_t(kShownPages)));
    size_t i = 0;
    for (auto _ : state)
    {
        const SequenceFrame& frame = frames[i % frames.size()];
        tracker.ProcessFrame(images[i++ % frames.size()], k);
        state.PauseTiming();
        Trackable* page = frame.pageShown ? dataSet->GetTrackable(size_t(frame.target)) : nullptr;
        int others = 0;
        for (size_t t = 0; t < dataSet->GetTrackableCount(); ++t)
            others += dataSet->GetTrackable(t) != page && dataSet->GetTrackable(t)->IsFound();
        if (page)
        {
            int status = page->GetStatus();
            score.Add(frame, page->IsFound() ? &page->GetImageCorners() : nullptr,
                      status == kStatusDetected || status == kStatusTracked, others);
        }
        else
            score.falseReports += others;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    score.Report(state);
}

void KitTour(benchmark::State& state)
{
    Fixture& f = Shared();
    RunKit(state, Pages(int(state.range(0))), f.frames, f.images);
}

// A photograph with a shallow depth of field (Gaussian blur of sigma
// state.range(0) pixels at 560 x 420 over all but a small subject and a thin
// stem) alone in its data set, over a steep hand-held sequence: tilt up to
// 50 degrees, scale 0.5 to 1.5, motion blur on every sixth frame, a few
// frames without the page at the end. The kit only: the plain loop has no
// means to place such a page.
// Plays the steep hand-held sequence over the page, alone in its data set, through the kit.
void RunSteep(benchmark::State& state, const cv::Mat& page, double reach)
{
    cv::setNumThreads(1);
    std::vector<SequenceFrame> frames = SteepHandHeldSequence(page, kSoftPageFrames, {640, 480}, 1, reach);
    std::vector<Image> images;
    for (const SequenceFrame& f : frames)
        images.push_back(ToImage(f.bgr));
    RunKit(state, {page}, frames, images);
}

void KitSoftPage(benchmark::State& state)
{
    RunSteep(state, MakeSoftPage(3, double(state.range(0))), 1);
}

// One page alone in its data set over the soft page's steep hand-held
// sequence, drifting far enough to leave the view in part now and then: the
// tour's pages, printed photographs sharp and soft, and shallow
// depth-of-field photographs whose only detail is a small subject (blur
// sigma 8 to 20 pixels), as the kit's precision tests make them, over a
// longer sequence. The label names the page.
struct PageKind
{
    const char* name;
    cv::Mat (*make)();
};
const PageKind kPageKinds[] = {
    {"printed", [] { return MakePage(1); }},
    {"crowded", [] { return MakeConcentratedPage(2); }},
    {"washed out", [] { return LowContrast(MakePage(3), 90, 170); }},
    {"photograph", [] { return MakePhotograph(1, 0); }},
    {"soft photograph", [] { return MakePhotograph(2, 3); }},
    {"shallow focus, sigma 8", [] { return MakeSoftPage(3, 8); }},
    {"shallow focus, sigma 15", [] { return MakeSoftPage(5, 15); }},
    {"shallow focus, sigma 20", [] { return MakeSoftPage(5, 20); }},
    {"shallow focus, sigma 20, another", [] { return MakeSoftPage(4, 20); }},
    {"low contrast, foggy", [] { return LowContrast(MakePhotograph(3, 0), 140, 200); }},
    {"low contrast, dim", [] { return LowContrast(MakePhotograph(4, 0), 30, 90); }},
    {"low contrast, flat", [] { return LowContrast(MakePhotograph(6, 0), 100, 140); }},
    {"low contrast, matt", [] { return LowContrast(MakePhotograph(8, 2), 90, 170); }},
    {"low contrast, pastel, matt", [] { return LowContrast(MakePhotograph(5, 2), 120, 170); }},
};
constexpr int kLowContrastKinds = 5;  // the last kinds above
constexpr double kEachPageReach = 2.5;

void KitEachPage(benchmark::State& state)
{
    const PageKind& kind = kPageKinds[state.range(0)];
    state.SetLabel(kind.name);
    RunSteep(state, kind.make(), kEachPageReach);
}

// Each low-contrast photograph of kPageKinds alone in its data set, held
// steadily by hand (SteadyHandHeldSequence) for 300 frames, in good light
// (range 1 = 0) or dull light (1: the light's gain 0.6 instead of 0.9).
void KitSteadyLowContrastPage(benchmark::State& state)
{
    const PageKind& kind = kPageKinds[std::size(kPageKinds) - kLowContrastKinds + size_t(state.range(0))];
    const bool dull = state.range(1) != 0;
    state.SetLabel(std::string(kind.name) + (dull ? ", dull light" : ""));
    cv::setNumThreads(1);
    const cv::Mat page = kind.make();
    std::vector<SequenceFrame> frames = SteadyHandHeldSequence(page, 0, kSoftPageFrames, {640, 480}, dull ? 0.6 : 0.9);
    std::vector<Image> images;
    for (const SequenceFrame& f : frames)
        images.push_back(ToImage(f.bgr));
    RunKit(state, {page}, frames, images);
}

// The page of the app's frame benchmark held by hand in front of the
// camera, 640 x 480, alone in its data set: the kit's share of the AR frame
// while it follows a page (a detection now and then to check it).
void KitHeldPage(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat page = MakePage(11);
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    cv::Mat background = MakeBackground(5, {640, 480});
    std::vector<SequenceFrame> frames;
    std::vector<Image> images;
    for (int i = 0; i < kHeldPageFrames; ++i)
    {
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{page, HeldByHand(i)}}, k, {.noiseSigma = 2}, i);
        f.pageShown = true;
        f.truth = TrueCorners(HeldByHand(i), k);
        images.push_back(ToImage(f.bgr));
        frames.push_back(std::move(f));
    }
    RunKit(state, {page}, frames, images);
}

// The plain loop: every frame, every target, no following.
void PlainLoopTour(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<cv::Mat> pages = Pages(int(state.range(0)));
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::KeyPoint>> pageKeypoints(pages.size());
    std::vector<cv::Mat> pageDescriptors(pages.size());
    for (size_t p = 0; p < pages.size(); ++p)
        orb->detectAndCompute(pages[p], cv::noArray(), pageKeypoints[p], pageDescriptors[p]);

    Score score(std::min(pages.size(), size_t(kShownPages)));
    size_t i = 0;
    for (auto _ : state)
    {
        const SequenceFrame& frame = f.frames[i % f.frames.size()];
        const Image& image = f.images[i++ % f.frames.size()];
        cv::Mat rgb(image.height, image.width, CV_8UC3, const_cast<std::uint8_t*>(image.pixels.data())), gray;
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        orb->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
        std::vector<cv::Mat> found(pages.size());
        for (size_t p = 0; p < pages.size(); ++p)
        {
            std::vector<std::vector<cv::DMatch>> matches;
            matcher.knnMatch(descriptors, pageDescriptors[p], matches, 2);
            std::vector<cv::Point2f> from, to;
            for (const auto& m : matches)
            {
                if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
                {
                    from.push_back(pageKeypoints[p][size_t(m[0].trainIdx)].pt);
                    to.push_back(keypoints[size_t(m[0].queryIdx)].pt);
                }
            }
            std::vector<unsigned char> inliers;
            if (from.size() >= size_t(kMinDetectInliers))
                found[p] = cv::findHomography(from, to, cv::RANSAC, 4.0, inliers);
            if (!found[p].empty() && cv::countNonZero(inliers) < kMinDetectInliers)
                found[p].release();
        }
        state.PauseTiming();
        size_t shown = size_t(frame.target);
        int others = 0;
        for (size_t p = 0; p < pages.size(); ++p)
            others += p != shown && !found[p].empty();
        std::array<Point2, 4> corners{};
        if (!found[shown].empty())
        {
            const cv::Mat& page = pages[shown];
            std::vector<cv::Point2f> quad = {{0, 0}, {float(page.cols), 0}, {float(page.cols), float(page.rows)},
                                             {0, float(page.rows)}};
            cv::perspectiveTransform(quad, quad, found[shown]);
            for (size_t c = 0; c < 4; ++c)
                corners[c] = {quad[c].x, quad[c].y};
        }
        score.Add(frame, found[shown].empty() ? nullptr : &corners, true, others);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    score.Report(state);
}

const int kTourFrames = kShownPages * kFramesPerPage;
BENCHMARK(KitTour)->Arg(4)->Arg(16)->Arg(64)->Iterations(kTourFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoopTour)->Arg(4)->Arg(16)->Arg(64)->Iterations(kTourFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(KitSoftPage)->Arg(8)->Arg(12)->Arg(15)->Iterations(kSoftPageFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(KitEachPage)->DenseRange(0, int(std::size(kPageKinds)) - 1)->Iterations(kSoftPageFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(KitSteadyLowContrastPage)->ArgsProduct({benchmark::CreateDenseRange(0, kLowContrastKinds - 1, 1), {0, 1}})->Iterations(kSoftPageFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(KitHeldPage)->Iterations(kHeldPageFrames)->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace tracking::testing

BENCHMARK_MAIN();
