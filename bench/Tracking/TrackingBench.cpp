// Frames per second and precision of the kit on a 640x480 tour of four
// printed pages (hand-held motion, tilt, scale change, noise, lighting drift,
// a hand over part of the page now and then, motion blur on every sixth
// frame), on one core, against a plain OpenCV loop on the same frames in the
// same run: ORB on the frame, brute-force ratio-tested matches against each
// target in turn, RANSAC homography for each target with enough matches.
// The data set holds the four shown pages (one with its texture crowded in a
// corner, one washed out) plus other pages up to 4, 16 or 64 targets.
// Counters: fps of both, their ratio, and for both the share of frames with
// the page found, precision at 5 px of found frames (overall and for the
// crowded page), median corner error on sharp frames, worst error of a frame
// reported detected or tracked, and frames where a page not shown was
// reported. The machine may be shared: read the ratio, not the raw fps.
// KYVEX_BENCH_KIT_ONLY=1 in the environment skips the plain loop (quick runs
// while tuning; the plain counters then read zero).

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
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
constexpr int kCrowdedPage = 1;  // its texture sits in one corner
constexpr int kPasses = 2;       // kit and plain loop alternate; the fastest pass of each counts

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
    int shown = 0, found = 0, within = 0, crowdedFound = 0, crowdedWithin = 0, falseReports = 0;
    double worstConfident = 0;
    std::vector<double> sharp;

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
        crowdedFound += f.target == kCrowdedPage;
        crowdedWithin += f.target == kCrowdedPage && error <= 5;
        if (confident)
            worstConfident = std::max(worstConfident, error);
        if (f.sharp)
            sharp.push_back(error);
    }

    void Report(benchmark::State& state, const std::string& prefix)
    {
        std::nth_element(sharp.begin(), sharp.begin() + sharp.size() / 2, sharp.end());
        state.counters[prefix + "found_share"] = double(found) / shown;
        state.counters[prefix + "precision_5px"] = found ? double(within) / found : 0;
        state.counters[prefix + "crowded_precision_5px"] = crowdedFound ? double(crowdedWithin) / crowdedFound : 0;
        state.counters[prefix + "median_sharp_px"] = sharp.empty() ? 0 : sharp[sharp.size() / 2];
        state.counters[prefix + "worst_confident_px"] = worstConfident;
        state.counters[prefix + "false_reports"] = falseReports;
    }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The kit through the object tracker, as the AR camera drives it.
double RunKit(const std::vector<cv::Mat>& pages, Score* score)
{
    Fixture& f = Shared();
    std::string folder = MakeTempFolder("bench");
    std::vector<TargetRecord> records;
    for (size_t i = 0; i < pages.size(); ++i)
        records.push_back(MakeTargetRecord("page" + std::to_string(i), pages[i]));
    std::string error;
    WriteDataSetFiles(folder + "/pages.xml", records, &error);
    ObjectTracker tracker;
    DataSet* dataSet = tracker.CreateDataSet();
    dataSet->Load(folder + "/pages.xml", kStorageAbsolute);
    tracker.ActivateDataSet(dataSet);
    std::filesystem::remove_all(folder);

    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(640, 480);
    double busy = 0;
    for (size_t i = 0; i < f.frames.size(); ++i)
    {
        auto start = std::chrono::steady_clock::now();
        tracker.ProcessFrame(f.images[i], k);
        busy += Seconds(start);
        Trackable* page = dataSet->GetTrackable(size_t(f.frames[i].target));
        int others = 0;
        for (size_t t = 0; t < dataSet->GetTrackableCount(); ++t)
            others += dataSet->GetTrackable(t) != page && dataSet->GetTrackable(t)->IsFound();
        int status = page->GetStatus();
        score->Add(f.frames[i], page->IsFound() ? &page->GetImageCorners() : nullptr,
                   status == kStatusDetected || status == kStatusTracked, others);
    }
    return busy;
}

// The plain loop: every frame, every target, no following.
double RunPlain(const std::vector<cv::Mat>& pages, Score* score)
{
    Fixture& f = Shared();
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::KeyPoint>> pageKeypoints(pages.size());
    std::vector<cv::Mat> pageDescriptors(pages.size());
    for (size_t p = 0; p < pages.size(); ++p)
        orb->detectAndCompute(pages[p], cv::noArray(), pageKeypoints[p], pageDescriptors[p]);

    double busy = 0;
    for (size_t i = 0; i < f.frames.size(); ++i)
    {
        auto start = std::chrono::steady_clock::now();
        cv::Mat rgb(f.images[i].height, f.images[i].width, CV_8UC3, f.images[i].pixels.data()), gray;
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
        busy += Seconds(start);

        int shown = f.frames[i].target, others = 0;
        for (size_t p = 0; p < pages.size(); ++p)
            others += int(p) != shown && !found[p].empty();
        std::array<Point2, 4> corners{};
        if (!found[size_t(shown)].empty())
        {
            const cv::Mat& page = pages[size_t(shown)];
            std::vector<cv::Point2f> quad = {{0, 0}, {float(page.cols), 0}, {float(page.cols), float(page.rows)},
                                             {0, float(page.rows)}};
            cv::perspectiveTransform(quad, quad, found[size_t(shown)]);
            for (int c = 0; c < 4; ++c)
                corners[size_t(c)] = {quad[size_t(c)].x, quad[size_t(c)].y};
        }
        score->Add(f.frames[i], found[size_t(shown)].empty() ? nullptr : &corners, true, others);
    }
    return busy;
}

void TourKitAgainstPlainLoop(benchmark::State& state)
{
    std::vector<cv::Mat> pages = Pages(int(state.range(0)));
    double kitSeconds = 1e9, plainSeconds = 1e9;
    Score kit, plain;
    for (auto _ : state)
    {
        for (int pass = 0; pass < kPasses; ++pass)
        {
            kit = {};
            plain = {};
            kitSeconds = std::min(kitSeconds, RunKit(pages, &kit));
            if (!std::getenv("KYVEX_BENCH_KIT_ONLY"))
                plainSeconds = std::min(plainSeconds, RunPlain(pages, &plain));
        }
        state.SetIterationTime(kitSeconds);
    }
    double frames = double(Shared().frames.size());
    state.counters["kit_fps"] = frames / kitSeconds;
    state.counters["plain_fps"] = frames / plainSeconds;
    state.counters["kit_to_plain_speed"] = plainSeconds / kitSeconds;
    kit.Report(state, "kit_");
    plain.Report(state, "plain_");
}

BENCHMARK(TourKitAgainstPlainLoop)->Arg(4)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace tracking::testing

BENCHMARK_MAIN();
