#pragma once
// Follows one target from frame to frame once it has been detected.
// Detection itself runs for all targets at once (DescriptorIndex matches the
// frame's ORB features against every target's, FitDetection fits each
// candidate page by RANSAC); a detection handed to AcceptDetection starts
// the following. Following tracks the previous frame's points with
// pyramidal optical flow (checked forwards and backwards) and refits the
// homography. Every result is then aligned on the model's own appearance
// (HomographyRefinement) and its fit measured: the aligned points are what
// the next frame follows, so errors do not build up, and a result whose fit
// is poor (blur, say) is returned as found but not good, so it is never
// passed off as a confident pose. A page that fits poorly for
// kMaxRoughFrames frames in a row is lost; one followed for
// kRedetectInterval frames asks for a fresh detection, which guards
// against settling on a wrong alignment.
// A page whose detail crowds into one region (TargetModel::alignsWholePage)
// is then also aligned by its whole appearance (WholePageAlignment), which
// fixes the far parts its points cannot: the pose is the whole page's, and
// its fit is that of the aligned points to it. Where the points do not
// confirm the whole page (blur), the page is roughly placed, never good; a
// frame whose points cannot be followed is looked for where the page's
// recent motion puts it (else where the whole page last was).
// A rough placement is finally weighed against the page's recent motion
// (Settle, MotionPrior): far from where that motion puts the page it is not
// reported; near it, the two estimates are averaged, weighted toward the
// motion's when it continues sure placements.
// Range at 640x480: a page is detected from about 130 pixels across in the
// frame (from about 250 beside a larger page printed in the same type); once found it is followed down to about 80, a washed-out one too,
// and up to about 60 degrees of tilt. A low-contrast photograph (grey levels
// within some 40 to 80 levels; see TargetModel::featureImage) is detected
// from about 220 pixels across and is lost in a frame smeared by motion.
// One tracker per target; main thread only; reads the model, never owns it.

#include <opencv2/core.hpp>

#include "Kits/Tracking/TrackingTypes.h"
#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/MotionPrior.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking
{
// Matched points of one target in one frame: model coordinates and frame pixels, pairwise.
struct Correspondences
{
    std::vector<cv::Point2f> model;
    std::vector<cv::Point2f> frame;
};

struct TargetObservation
{
    bool found = false;
    bool followed = false;   // found by following the previous frame's points rather than detected afresh
    cv::Matx33d homography;  // model coordinates -> frame pixels, valid when found
    FitQuality fit;          // of the homography; fit.good only when it aligned within the limits
    // With a poor fit: part of the page aligned, and where it puts the page
    // agrees with where following or detection put it, so the place is
    // roughly known even though the fit is not good.
    bool roughlyPlaced = false;
    // With a good fit of a page aligned by its points (not whole): the
    // aligned points the homography was fitted to (model coordinates and
    // frame pixels), which fix the page's pose.
    Correspondences points;
};

// A page found by detection: its homography and the RANSAC inliers it rests on.
struct Detection
{
    cv::Matx33d homography;
    Correspondences inliers;
};

constexpr int kMinDetectInliers = 15;  // fewer RANSAC inliers is no detection

// Fits a page to a target's candidate matches; false when none plausible.
bool FitDetection(const TargetModel& model, cv::Size frameSize, Correspondences candidates, Detection* detection);

class TargetTracker
{
public:
    explicit TargetTracker(const TargetModel& model) : m_Model(&model) {}

    bool IsFollowing() const { return m_Following; }
    // Following and either fitting poorly or followed long enough that a fresh detection should check it.
    bool WantsDetection() const;

    // Follows the page into this frame; not found when not following or the page was lost (then reset).
    TargetObservation Follow(FrameContext& frame);
    // Aligns a detection made in this frame and follows the page from here.
    TargetObservation AcceptDetection(FrameContext& frame, const Detection& detection);
    // The frame's final observation of the page, once following and
    // detection are done (once a frame, found or not): a rough placement
    // more than kMaxPredictionGap from where the page's recent motion puts
    // it is no longer roughly placed; a nearer one moves toward it (most of
    // the way when the motion continues two good fits, else halfway). The
    // result is what the motion is continued from.
    TargetObservation Settle(TargetObservation observation);
    // Forgets the followed points, so the page must be detected again.
    void Reset();

private:
    // Aligns on the model and measures the fit; on a good fit the aligned points become the followed ones.
    void Align(FrameContext& frame, TargetObservation* observation);
    // Judges the fit of points aligned to a homography and keeps the result.
    void Conclude(const cv::Matx33d& aligned, const Correspondences& points, FitQuality fit,
                  TargetObservation* observation);
    // Align for a page whose points crowd: the whole page fixes the pose,
    // the points (when they aligned) check it.
    void AlignWholePage(FrameContext& frame, const cv::Matx33d* pointsAligned, const Correspondences& points,
                        FitQuality fit, TargetObservation* observation);
    bool FollowPoints(FrameContext& frame, cv::Matx33d* homography);
    void Adopt(const Correspondences& points);

    const TargetModel* m_Model;
    bool m_Following = false;
    int m_FramesSinceDetection = 0;
    int m_RoughFrames = 0;  // consecutive frames with a poor fit
    Correspondences m_Points;  // model coordinates and positions in the previous frame of the followed points
    bool m_HasWholePagePlace = false;  // the page was aligned whole since it was last lost
    cv::Matx33d m_WholePagePlace;      // the latest such alignment
    MotionPrior m_Motion;              // of the settled placements
};

constexpr double kMaxPredictionGap = 6.0;  // pixels between a rough placement's corners and the motion's

// True when the homography maps the model onto a plausible page in the
// frame: a convex, not mirrored quad of reasonable size.
bool IsPlausiblePage(const cv::Matx33d& homography, const TargetModel& model, cv::Size frameSize);
}  // namespace tracking
