/*
 * Renders synthetic sequences of pages in front of a camera and scores the tracker on them. The
 * sequence builders store each image together with the true corners of the page it shows.
 * RunSequence loads the pages, plays the images through an ARCamera at one per update and compares
 * the corners reported with the true ones. It fills the counts and lists of a SequenceScore, which
 * works out medians and ratios from them on demand.
 */
#include "Kits/Tracking/Tests/Support/SequenceRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/ObjectTracker.h"

namespace tracking::testing
{
namespace
{
// Takes a copy because nth_element reorders its input. With an even count the upper of the two
// middle values is returned: 3 for {1, 2, 3, 4}.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
}  // namespace

double SequenceScore::MedianSharpError() const
{
    return Median(sharpErrors);
}

double SequenceScore::MedianJitter() const
{
    return Median(jitters);
}

double SequenceScore::WorstJitter() const
{
    return jitters.empty() ? 0 : *std::max_element(jitters.begin(), jitters.end());
}

// With 20 frames found and 18 of them within 5 px this is 0.9. A page that was never found, or an
// index out of range, gives 1, so misses do not lower it. A negative index becomes huge in the
// cast and counts as out of range.
double SequenceScore::PrecisionOfFound(int page) const
{
    const size_t i = size_t(page);
    return i < foundOfPage.size() && foundOfPage[i] ? double(within5pxOfPage[i]) / foundOfPage[i] : 1;
}

std::string SequenceScore::Summary() const
{
    std::ostringstream out;
    out << "precision@5px " << framesWithin5px << "/" << framesWithPage << " = " << Precision() * 100
        << "% (of found " << PrecisionOfFound() * 100 << "%), false positives " << falsePositives
        << ", worst corner error " << worstError << " px (detected/tracked " << worstTrackedError
        << " px, its fit error " << worstFitError << " px), median sharp " << MedianSharpError() << " px";
    return out.str();
}

DataSet* LoadPages(ObjectTracker& tracker, const std::vector<cv::Mat>& pages)
{
    std::string folder = MakeTempFolder("pages");
    std::vector<TargetRecord> records;
    // Targets are written in page order, because RunSequence uses a frame's target number as the
    // index of the trackable.
    for (size_t i = 0; i < pages.size(); ++i)
        records.push_back(MakeTargetRecord("page" + std::to_string(i), pages[i]));
    std::string error;
    WriteDataSetFiles(folder + "/pages.xml", records, &error);
    DataSet* dataSet = tracker.CreateDataSet();
    dataSet->Load(folder + "/pages.xml", kStorageAbsolute);
    tracker.ActivateDataSet(dataSet);
    // The files are needed only while loading; the data set goes on working from memory.
    std::filesystem::remove_all(folder);
    return dataSet;
}

SequenceScore RunSequence(const std::vector<cv::Mat>& pages, const std::vector<SequenceFrame>& frames)
{
    // Declared before the camera that is built on it, so it is destroyed after the camera.
    ObjectTracker tracker;
    DataSet* dataSet = LoadPages(tracker, pages);

    std::vector<Image> images;
    for (const SequenceFrame& f : frames)
        images.push_back(ToImage(f.bgr));
    ARCamera camera(tracker);
    // One image per update, whatever the clock says, keeps the camera in step with the loop over
    // frames below.
    camera.Start(std::make_unique<MemoryFrameSource>(std::move(images)), FramePacing::kOnePerTick);

    SequenceScore score;
    score.foundOfPage.assign(pages.size(), 0);
    score.within5pxOfPage.assign(pages.size(), 0);
    // The reported corners' offsets from the true ones in the previous frame, when it found its page.
    std::optional<std::array<cv::Point2f, 4>> lastOffsets;
    int lastTarget = 0;
    for (const SequenceFrame& f : frames)
    {
        camera.Update();
        bool anyFound = false;
        for (size_t i = 0; i < dataSet->GetTrackableCount(); ++i)
            anyFound |= dataSet->GetTrackable(i)->IsFound();
        Trackable* page = dataSet->GetTrackable(size_t(f.target));
        // Jitter compares neighbouring frames of the same page, so a blank frame or a change of
        // page starts afresh.
        if (!f.pageShown || (lastOffsets && f.target != lastTarget))
            lastOffsets.reset();
        lastTarget = f.target;
        if (!f.pageShown)
        {
            // Adds at most one for an empty frame, however many pages claim to be found in it.
            score.falsePositives += anyFound;
            continue;
        }
        ++score.framesWithPage;
        if (!page->IsFound())
        {
            // A miss breaks the chain too, so the next found frame adds no jitter.
            lastOffsets.reset();
            continue;
        }
        ++score.framesFound;
        const std::array<Point2, 4> reported = page->GetImageCorners();
        std::array<cv::Point2f, 4> offsets;
        double jitter = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            offsets[c] = cv::Point2f(reported[c].x, reported[c].y) - f.truth[c];
            // Jitter is the change of the error, not its size: a steady offset of 3 px gives 0,
            // while (1, 0) followed by (1, 2) gives 2. The worst of the four corners counts.
            if (lastOffsets)
                jitter = std::max(jitter, double(cv::norm(offsets[c] - (*lastOffsets)[c])));
        }
        if (lastOffsets)
            score.jitters.push_back(jitter);
        lastOffsets = offsets;
        double error = CornerError(reported, f.truth);
        score.worstError = std::max(score.worstError, error);
        // Exactly 5 px still counts as within.
        score.framesWithin5px += error <= 5.0;
        ++score.foundOfPage[size_t(f.target)];
        score.within5pxOfPage[size_t(f.target)] += error <= 5.0;
        if (f.sharp)
            score.sharpErrors.push_back(error);
        // Extended tracking is left out of this figure. The fit error is taken in the same step,
        // so it belongs to the frame with the worst corner error and is not a maximum of its own.
        if (page->GetStatus() != kStatusExtendedTracked && error > score.worstTrackedError)
        {
            score.worstTrackedError = error;
            score.worstFitError = page->GetFitQuality().error;
        }
    }
    camera.Stop();
    tracker.Reset();
    return score;
}

std::vector<SequenceFrame> MovingPageSequence(const cv::Mat& page, int n, cv::Size frameSize, const Effects& effects,
                                              double scaleSwing)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(frameSize.width, frameSize.height);
    cv::Mat background = MakeBackground(7, frameSize);
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i)
    {
        Placement p = ModerateMotion(i, scaleSwing);
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{page, p}}, k, effects, i);
        f.pageShown = true;
        // The truth must come from the same placement and intrinsics as the picture, or the score
        // would measure their difference.
        f.truth = TrueCorners(p, k);
        frames.push_back(std::move(f));
    }
    return frames;
}

namespace
{
// The tour's camera effects for frame n: noise, lighting drift and motion
// blur of 12 to 30 pixels on every sixth frame.
Effects HandHeldEffects(int n)
{
    // The gain swings between 0.5 and 1.1 and the offset between -10 and 10, at different rates so
    // that they drift apart.
    Effects e{.noiseSigma = 4, .gain = 0.8 + 0.3 * std::sin(n * 0.21), .offset = 10 * std::sin(n * 0.13)};
    if (n % 6 == 5)
    {
        // Frame 5 gets 12 + 35 % 19 = 28 pixels of blur at 185 % 180 = 5 degrees.
        e.motionBlur = 12 + (n * 7) % 19;
        e.motionAngle = (n * 37) % 180;
    }
    return e;
}

SequenceFrame ShowPage(const cv::Mat& background, const cv::Mat& page, int target, const Placement& p,
                       const Effects& e, const CameraIntrinsics& k, int seed)
{
    SequenceFrame f;
    f.bgr = RenderFrame(background, {{page, p}}, k, e, seed);
    f.pageShown = true;
    f.target = target;
    f.truth = TrueCorners(p, k);
    // Only frames without motion blur feed the median sharp error.
    f.sharp = e.motionBlur == 0;
    return f;
}
}  // namespace

std::vector<SequenceFrame> TourSequence(const std::vector<cv::Mat>& pages, int framesPerPage, cv::Size frameSize)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(frameSize.width, frameSize.height);
    cv::Mat background = MakeBackground(11, frameSize);
    std::vector<SequenceFrame> frames;
    for (size_t page = 0; page < pages.size(); ++page)
    {
        for (int i = 0; i < framesPerPage; ++i)
        {
            // The count runs on across pages, so the motion continues when the page changes: with
            // 60 frames per page, page 2 starts at 120.
            int n = int(page) * framesPerPage + i;
            Placement p = ModerateMotion(n, 0.15);
            p.tiltX *= 1.75;  // up to 35 degrees
            Effects e = HandHeldEffects(n);
            // A quarter is hidden in the last three of every ten frames. Some of them are blurred
            // as well, such as frame 17.
            if (n % 10 >= 7)
                e.occludedShare = 0.25;
            frames.push_back(ShowPage(background, pages[page], int(page), p, e, k, n));
        }
    }
    return frames;
}

std::vector<SequenceFrame> SteepHandHeldSequence(const cv::Mat& page, int n, cv::Size frameSize, double pace,
                                                 double reach)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(frameSize.width, frameSize.height);
    cv::Mat background = MakeBackground(13, frameSize);
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i)
    {
        // The sequence ends with background only, so a page still reported there counts as a false
        // positive. With n no larger than kSteepEmptyFrames there is no page at all.
        if (i >= n - kSteepEmptyFrames)
        {
            SequenceFrame f;
            f.bgr = RenderFrame(background, {}, k, HandHeldEffects(i), i);
            frames.push_back(std::move(f));
            continue;
        }
        // Periods counted in frames, not seconds, so that the pace sets how
        // soon both ends of the tilt and of the scale are reached.
        double a = 2 * CV_PI * i * pace;
        Placement p = ModerateMotion(i);
        p.x *= reach;
        p.y *= reach;
        // Tilt and distance replace those of ModerateMotion. Their periods of 100, 140 and 130
        // frames differ, so steep, near and far views meet in changing combinations.
        p.tiltX = 50 * std::sin(a / 100);
        p.tiltY = 10 * std::sin(a / 140 + 1.0);
        p.z = 0.6 + 0.3 * std::sin(a / 130 - 0.52);  // from 0.45 m, 0.3 to 0.9 m: scale 1.5 to 0.5
        frames.push_back(ShowPage(background, page, 0, p, HandHeldEffects(i), k, i));
    }
    return frames;
}

std::vector<SequenceFrame> SteadyHandHeldSequence(const cv::Mat& page, int target, int n, cv::Size frameSize,
                                                  double gain)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(frameSize.width, frameSize.height);
    cv::Mat background = MakeBackground(17, frameSize);
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i)
    {
        // The light varies by only 0.1 around the given gain and there is no blur, so every frame
        // counts as sharp.
        const Effects e{.noiseSigma = 4, .gain = gain + 0.1 * std::sin(i * 0.21), .offset = 5 * std::sin(i * 0.13)};
        frames.push_back(ShowPage(background, page, target, HeldByHand(i), e, k, i));
    }
    return frames;
}
}  // namespace tracking::testing
