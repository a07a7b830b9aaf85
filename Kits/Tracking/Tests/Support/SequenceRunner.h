#pragma once
// Runs a synthetic sequence through the kit frame by frame and scores it:
// precision at 5 px over the frames that show a page of the data set, and
// the frames in which a page was reported where none of it was shown.

#include <functional>
#include <string>
#include <vector>

#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace tracking::testing
{
struct SequenceFrame
{
    cv::Mat bgr;
    bool pageShown = false;               // the data set's page is in the frame
    std::array<cv::Point2f, 4> truth{};  // its true corners when shown
};

struct SequenceScore
{
    int framesWithPage = 0;
    int framesWithin5px = 0;  // page shown, reported found, all corners within 5 px
    int falsePositives = 0;   // page not shown but reported found
    double worstError = 0;    // pixels, over frames within the count above and beyond

    double Precision() const { return framesWithPage ? double(framesWithin5px) / framesWithPage : 0; }
    std::string Summary() const;
};

// Loads one data set holding the given pages (page i named "page<i>"), plays the
// frames one per update and scores the first target.
SequenceScore RunSequence(const std::vector<cv::Mat>& pages, const std::vector<SequenceFrame>& frames);

// A sequence of n frames of page 0 under moderate motion with the effects.
std::vector<SequenceFrame> MovingPageSequence(const cv::Mat& page, int n, cv::Size frameSize, const Effects& effects,
                                              double scaleSwing = 0.1);
}  // namespace tracking::testing
