#pragma once
// Finds one target in successive frames and follows it. Detection matches
// the frame's ORB features against the model (nearest two, ratio test) and
// fits a homography by RANSAC; tracking follows the previous frame's points
// with pyramidal optical flow (checked forwards and backwards) and refits the
// homography. Every result is then aligned on the model's own appearance
// (HomographyRefinement), and the aligned corners are what the next frame
// follows, so errors do not build up. A followed page that does not align
// is searched for afresh; a detection every kRedetectInterval followed frames
// guards against settling on a wrong alignment.
// Range: a page is detected from about 130 pixels across in the frame; once
// found it is followed down to about 80.
// One tracker per target; main thread only; reads the model, never owns it.

#include <opencv2/core.hpp>

#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking
{
struct TargetObservation
{
    bool found = false;
    bool followed = false;  // found by following the previous frame's points rather than detected afresh
    cv::Matx33d homography;  // model coordinates -> frame pixels, valid when found
};

class TargetTracker
{
public:
    explicit TargetTracker(const TargetModel& model) : m_Model(&model) {}

    TargetObservation Process(FrameContext& frame);
    // Forgets the followed points, so the next frame starts with a detection.
    void Reset();

    // Detection alone, without any state (the benchmark times it separately).
    static bool Detect(const TargetModel& model, FrameContext& frame, cv::Matx33d* homography,
                       std::vector<cv::Point2f>* modelPoints, std::vector<cv::Point2f>* framePoints);

private:
    bool DetectAndAlign(FrameContext& frame, cv::Matx33d* homography);
    // Refines against the model; on success the aligned corners become the followed points.
    bool Align(FrameContext& frame, cv::Matx33d* homography);
    bool Follow(FrameContext& frame, cv::Matx33d* homography);
    void Adopt(const std::vector<cv::Point2f>& modelPoints, const std::vector<cv::Point2f>& framePoints);

    const TargetModel* m_Model;
    bool m_Following = false;
    int m_FramesSinceDetection = 0;
    std::vector<cv::Point2f> m_ModelPoints;  // model coordinates of the followed points
    std::vector<cv::Point2f> m_FramePoints;  // their positions in the previous frame
};

// True when the homography maps the model onto a plausible page in the
// frame: a convex, not mirrored quad of reasonable size.
bool IsPlausiblePage(const cv::Matx33d& homography, const TargetModel& model, cv::Size frameSize);
}  // namespace tracking
