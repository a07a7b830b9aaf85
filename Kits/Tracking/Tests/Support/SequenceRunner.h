#pragma once
// Runs a synthetic sequence through the kit frame by frame and scores it:
// precision at 5 px over the frames that show a page of the data set (also
// page by page), and the frames in which a page was reported where none of
// it was shown.

#include <functional>
#include <string>
#include <vector>

#include "Kits/Tracking/ObjectTracker.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace tracking::testing
{
struct SequenceFrame
{
    cv::Mat bgr;
    bool pageShown = false;               // a page of the data set is in the frame
    int target = 0;                       // which one (index in the data set) when shown
    std::array<cv::Point2f, 4> truth{};  // its true corners when shown
    bool sharp = true;                    // no motion blur in this frame
};

struct SequenceScore
{
    int framesWithPage = 0;
    int framesFound = 0;      // page shown and reported found (any found status)
    int framesWithin5px = 0;  // page shown, reported found, all corners within 5 px
    int falsePositives = 0;   // page not shown but reported found
    double worstError = 0;    // pixels, over found frames
    double worstTrackedError = 0;  // pixels, over frames reported detected or tracked
    double worstFitError = 0;      // pixels, the kit's own fit error of those frames
    std::vector<double> sharpErrors;  // pixels, of found frames without motion blur
    // Pixels: how far the reported corners moved against the true ones from
    // one found frame to the next (largest of the four corners), over pairs
    // of consecutive frames both found; a steady pose keeps this small even
    // where its error is not.
    std::vector<double> jitters;
    // Indexed by target: frames that showed it and reported it found, and of those the ones within 5 px.
    std::vector<int> foundOfPage, within5pxOfPage;

    double Precision() const { return framesWithPage ? double(framesWithin5px) / framesWithPage : 0; }
    double PrecisionOfFound() const { return framesFound ? double(framesWithin5px) / framesFound : 0; }
    // Of the frames showing target page in which it was found; 1 when it never was.
    double PrecisionOfFound(int page) const;
    double FoundShare() const { return framesWithPage ? double(framesFound) / framesWithPage : 0; }
    double MedianSharpError() const;
    double MedianJitter() const;
    double WorstJitter() const;
    std::string Summary() const;
};

// Writes the pages (page i named "page<i>") as one data set, loads it into
// the tracker and activates it; the files are gone again on return.
DataSet* LoadPages(ObjectTracker& tracker, const std::vector<cv::Mat>& pages);

// Loads one data set holding the given pages (page i named "page<i>"), plays the
// frames one per update and scores the target each frame shows.
SequenceScore RunSequence(const std::vector<cv::Mat>& pages, const std::vector<SequenceFrame>& frames);

// A camera touring the pages in turn, framesPerPage frames each, at the given
// frame size: hand-held motion with tilt up to 35 degrees and scale change,
// noise, drifting lighting, a hand over part of the page now and then, and
// motion blur of 12 to 30 pixels on every sixth frame.
std::vector<SequenceFrame> TourSequence(const std::vector<cv::Mat>& pages, int framesPerPage, cv::Size frameSize);

// A camera over one page for n frames at the given frame size, steeper and
// wider than the tour: tilt up to 50 degrees about the page's horizontal axis
// (10 about its vertical), the page from half to one and a half times its
// size at 0.45 m, with the tour's noise, lighting drift and motion blur on
// every sixth frame but no hand. The last kSteepEmptyFrames frames show only
// the background, for false reports. At pace 1 the tilt swings through its
// range every 100 frames and the scale every 130; pace 2 moves twice as fast,
// which a short sequence needs to reach both ends of each. Reach multiplies
// the page's sideways drift: at 3 it leaves the view in part now and then.
constexpr int kSteepEmptyFrames = 8;
std::vector<SequenceFrame> SteepHandHeldSequence(const cv::Mat& page, int n, cv::Size frameSize, double pace = 1,
                                                 double reach = 1);

// A page held steadily by hand (HeldByHand) for n frames at the given frame
// size, with a camera's noise and a gentle lighting drift about the given
// gain (below 1 for dull light); no motion blur.
std::vector<SequenceFrame> SteadyHandHeldSequence(const cv::Mat& page, int target, int n, cv::Size frameSize,
                                                  double gain = 0.9);

// A sequence of n frames of page 0 under moderate motion with the effects.
std::vector<SequenceFrame> MovingPageSequence(const cv::Mat& page, int n, cv::Size frameSize, const Effects& effects,
                                              double scaleSwing = 0.1);
}  // namespace tracking::testing
