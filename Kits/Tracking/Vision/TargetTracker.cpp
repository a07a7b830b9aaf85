#include "Kits/Tracking/Vision/TargetTracker.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/video/tracking.hpp>

#include "Kits/Tracking/Vision/HomographyRefinement.h"
#include "Kits/Tracking/Vision/WholePageAlignment.h"

namespace tracking
{
namespace
{
constexpr double kDetectRansacPixels = 4.0;
constexpr int kMinFollowInliers = 12;      // fewer surviving points ends following
constexpr double kFollowRansacPixels = 2.5;
constexpr float kMaxFlowRoundTrip = 1.0f;  // pixels between a point and its backward-tracked self
constexpr int kMaxFollowPoints = 100;
constexpr int kRedetectInterval = 15;      // frames
constexpr int kAlignPasses = 2;
constexpr float kSettledAlignedShare = 0.6f;  // an alignment reaching this share is not repeated
constexpr double kMaxRoughCornerGap = 3.0;  // pixels between two estimates of a roughly placed page's corners
constexpr int kMaxRoughFrames = 5;         // frames in a row with a poor fit before the page counts as lost
constexpr double kMinPageCorrelation = 0.8;  // of a page aligned whole with the frame
constexpr double kMinPageArea = 400.0;     // pixels^2 in the frame
constexpr double kMinSide = 8.0;           // pixels
// How far a rough placement moves toward the page's predicted place: most
// of the way when the prediction continues two sure placements (a rough
// alignment of a smeared frame is off by some 4 px at the corners, such a
// prediction by under 2), halfway when it continues rough ones.
constexpr float kSurePredictionShare = 0.85f;
constexpr float kRoughPredictionShare = 0.5f;

double SignedArea(const std::vector<cv::Point2f>& quad)
{
    double area = 0;
    for (size_t i = 0; i < quad.size(); ++i)
    {
        const cv::Point2f& a = quad[i];
        const cv::Point2f& b = quad[(i + 1) % quad.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area * 0.5;
}

std::vector<cv::Point2f> Transform(const std::vector<cv::Point2f>& points, const cv::Matx33d& h)
{
    std::vector<cv::Point2f> out;
    cv::perspectiveTransform(points, out, cv::Mat(h));
    return out;
}

// Largest distance between where two homographies put the page's corners.
double LargestCornerGap(const cv::Matx33d& a, const cv::Matx33d& b, const TargetModel& model)
{
    std::vector<cv::Point2f> byA = Transform(ModelCorners(model), a), byB = Transform(ModelCorners(model), b);
    double gap = 0;
    for (size_t i = 0; i < byA.size(); ++i)
        gap = std::max(gap, double(cv::norm(byA[i] - byB[i])));
    return gap;
}

// The fit of aligned points to a homography: RMS distance, in frame pixels.
FitQuality FitOf(const Correspondences& points, const cv::Matx33d& homography, FitQuality fit)
{
    std::vector<cv::Point2f> fitted = Transform(points.model, homography);
    double squares = 0;
    for (size_t i = 0; i < fitted.size(); ++i)
        squares += std::pow(cv::norm(fitted[i] - points.frame[i]), 2);
    fit.error = fitted.empty() ? 0.0f : float(std::sqrt(squares / double(fitted.size())));
    return fit;
}

// The model's alignment corners that the homography puts inside the frame, with where it puts them.
Correspondences PointsInView(const TargetModel& model, const cv::Matx33d& homography, cv::Size frameSize)
{
    Correspondences inView;
    std::vector<cv::Point2f> projected = Transform(model.corners, homography);
    const cv::Rect frame(0, 0, frameSize.width, frameSize.height);
    for (size_t i = 0; i < projected.size(); ++i)
    {
        if (frame.contains(projected[i]))
        {
            inView.model.push_back(model.corners[i]);
            inView.frame.push_back(projected[i]);
        }
    }
    return inView;
}

// Keeps at most kMaxFollowPoints, spread evenly over the list.
void Thin(std::vector<cv::Point2f>& a, std::vector<cv::Point2f>& b)
{
    if (a.size() <= size_t(kMaxFollowPoints))
        return;
    std::vector<cv::Point2f> ta, tb;
    double step = double(a.size()) / kMaxFollowPoints;
    for (int i = 0; i < kMaxFollowPoints; ++i)
    {
        size_t k = size_t(i * step);
        ta.push_back(a[k]);
        tb.push_back(b[k]);
    }
    a.swap(ta);
    b.swap(tb);
}

// The homography through the corners the share towardB of the way from
// where a puts them to where b does.
cv::Matx33d Between(const cv::Matx33d& a, const cv::Matx33d& b, float towardB, const TargetModel& model)
{
    std::vector<cv::Point2f> byA = Transform(ModelCorners(model), a), byB = Transform(ModelCorners(model), b);
    for (size_t i = 0; i < byA.size(); ++i)
        byA[i] += (byB[i] - byA[i]) * towardB;
    return cv::Matx33d(cv::getPerspectiveTransform(ModelCorners(model), byA));
}

// Fits the homography and keeps only its inliers in both lists.
bool FitHomography(std::vector<cv::Point2f>& modelPoints, std::vector<cv::Point2f>& framePoints, double ransacPixels,
                   int minInliers, cv::Matx33d* homography)
{
    if (int(modelPoints.size()) < minInliers)
        return false;
    std::vector<unsigned char> inlierMask;
    cv::Mat h = cv::findHomography(modelPoints, framePoints, cv::RANSAC, ransacPixels, inlierMask, 2000, 0.995);
    if (h.empty())
        return false;
    std::vector<cv::Point2f> keptModel, keptFrame;
    for (size_t i = 0; i < inlierMask.size(); ++i)
    {
        if (inlierMask[i])
        {
            keptModel.push_back(modelPoints[i]);
            keptFrame.push_back(framePoints[i]);
        }
    }
    if (int(keptModel.size()) < minInliers)
        return false;
    modelPoints.swap(keptModel);
    framePoints.swap(keptFrame);
    *homography = cv::Matx33d(h);
    return true;
}
}  // namespace

bool IsPlausiblePage(const cv::Matx33d& homography, const TargetModel& model, cv::Size frameSize)
{
    std::vector<cv::Point2f> quad = Transform(ModelCorners(model), homography);
    double area = SignedArea(quad);
    // The model's corners run clockwise on screen (y down), so a page seen
    // from the front has positive area; negative means mirrored.
    if (!(area >= kMinPageArea) || area > 64.0 * frameSize.area())
        return false;
    for (size_t i = 0; i < 4; ++i)
    {
        const cv::Point2f& a = quad[i];
        const cv::Point2f& b = quad[(i + 1) % 4];
        const cv::Point2f& c = quad[(i + 2) % 4];
        if (cv::norm(b - a) < kMinSide)
            return false;
        double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        if (cross <= 0)
            return false;  // not convex
    }
    return true;
}

bool FitDetection(const TargetModel& model, cv::Size frameSize, Correspondences candidates, Detection* detection)
{
    if (!FitHomography(candidates.model, candidates.frame, kDetectRansacPixels, kMinDetectInliers,
                       &detection->homography) ||
        !IsPlausiblePage(detection->homography, model, frameSize))
        return false;
    detection->inliers = std::move(candidates);
    return true;
}

bool TargetTracker::WantsDetection() const
{
    return m_Following && (m_RoughFrames > 0 || m_FramesSinceDetection >= kRedetectInterval);
}

TargetObservation TargetTracker::Follow(FrameContext& frame)
{
    TargetObservation observation;
    if (!m_Following)
        return observation;
    if (!FollowPoints(frame, &observation.homography))
    {
        // A page aligned whole in the last frame is looked for where its
        // motion puts it, else where it was: its few crowded points are
        // easily lost to blur or a steep view.
        if (!m_HasWholePagePlace)
        {
            Reset();
            return observation;
        }
        if (!m_Motion.Predict(&observation.homography))
            observation.homography = m_WholePagePlace;
    }
    observation.found = true;
    observation.followed = true;
    ++m_FramesSinceDetection;
    bool hadWholePagePlace = m_HasWholePagePlace;
    cv::Matx33d wholePagePlace = m_WholePagePlace;
    cv::Matx33d followed = observation.homography;
    Align(frame, &observation);
    if (hadWholePagePlace && !observation.fit.good && !observation.roughlyPlaced && followed != wholePagePlace)
    {
        // Points followed out of a blurred frame may mislead; the page's last whole alignment is the other guess.
        observation.homography = wholePagePlace;
        Align(frame, &observation);
    }
    if (observation.fit.good)
        m_RoughFrames = 0;
    else if (++m_RoughFrames > kMaxRoughFrames)
    {
        Reset();
        return {};
    }
    return observation;
}

TargetObservation TargetTracker::AcceptDetection(FrameContext& frame, const Detection& detection)
{
    const TargetTracker followed = *this;
    m_FramesSinceDetection = 0;
    TargetObservation observation;
    observation.found = true;
    observation.homography = detection.homography;
    Align(frame, &observation);  // on a good fit, follows the aligned points from here
    if (observation.fit.good)
    {
        m_RoughFrames = 0;
        return observation;
    }
    if (followed.m_Following)
    {
        // A rough detection does not replace a page already followed.
        *this = followed;
        m_FramesSinceDetection = 0;
        return {};
    }
    // A detection that does not align is followed but not yet trusted: from
    // where the whole page aligned if it did, else from the detection's points.
    if (!m_Following)
        Adopt(detection.inliers);
    m_RoughFrames = 1;
    return observation;
}

void TargetTracker::Align(FrameContext& frame, TargetObservation* observation)
{
    cv::Matx33d aligned = observation->homography;
    Correspondences points;
    FitQuality fit;
    bool pointsAligned = true;
    // A guess far off at one end of the page (a detection resting on features
    // from one region) aligns only near them at first; a second pass from the
    // better guess reaches the rest.
    for (int pass = 0; pass < kAlignPasses && fit.alignedShare < kSettledAlignedShare; ++pass)
    {
        if (!RefineHomography(*m_Model, frame, &aligned, &points.model, &points.frame, &fit) ||
            !IsPlausiblePage(aligned, *m_Model, frame.Gray().size()))
        {
            pointsAligned = false;
            break;
        }
    }
    if (m_Model->alignsWholePage)
    {
        AlignWholePage(frame, pointsAligned ? &aligned : nullptr, points, fit, observation);
        return;
    }
    if (!pointsAligned)
        return;
    Conclude(aligned, points, fit, observation);
}

void TargetTracker::Conclude(const cv::Matx33d& aligned, const Correspondences& points, FitQuality fit,
                             TargetObservation* observation)
{
    fit.good = fit.error <= FitQuality::kMaxGoodError && fit.alignedShare >= FitQuality::kMinGoodAlignedShare &&
               fit.alignedPoints >= FitQuality::kMinGoodAlignedPoints;
    observation->fit = fit;
    if (!fit.good)
    {
        observation->roughlyPlaced = LargestCornerGap(aligned, observation->homography, *m_Model) <= kMaxRoughCornerGap;
        return;
    }
    observation->homography = aligned;
    if (!m_Model->alignsWholePage)
        observation->points = points;  // where the whole page fixed the pose, its crowded points would not
    Adopt(points);  // the aligned corners are the best points to follow
}

void TargetTracker::AlignWholePage(FrameContext& frame, const cv::Matx33d* pointsAligned,
                                   const Correspondences& points, FitQuality fit, TargetObservation* observation)
{
    cv::Matx33d whole = pointsAligned ? *pointsAligned : observation->homography;
    if (!tracking::AlignWholePage(*m_Model, frame, kMinPageCorrelation, &whole) ||
        !IsPlausiblePage(whole, *m_Model, frame.Gray().size()))
    {
        // The points alone cannot fix the far parts of this page: never a good fit.
        if (pointsAligned)
        {
            fit.good = false;
            observation->fit = fit;
            observation->roughlyPlaced =
                LargestCornerGap(*pointsAligned, observation->homography, *m_Model) <= kMaxRoughCornerGap;
        }
        return;
    }
    m_HasWholePagePlace = true;
    m_WholePagePlace = whole;
    if (pointsAligned)
    {
        // The fit is that of the aligned points to the whole page's homography.
        Conclude(whole, points, FitOf(points, whole, fit), observation);
        if (observation->fit.good)
            return;
    }
    // Aligned whole but not confirmed by its points (blur, say): the place is
    // known roughly, and the next frame follows the page from it.
    observation->homography = whole;
    observation->roughlyPlaced = true;
    Adopt(PointsInView(*m_Model, whole, frame.Gray().size()));
}

TargetObservation TargetTracker::Settle(TargetObservation observation)
{
    cv::Matx33d predicted;
    if (observation.found && !observation.fit.good && observation.roughlyPlaced && m_Motion.Predict(&predicted))
    {
        if (LargestCornerGap(observation.homography, predicted, *m_Model) > kMaxPredictionGap)
            observation.roughlyPlaced = false;
        else
        {
            const float towardPrediction = m_Motion.IsSure() ? kSurePredictionShare : kRoughPredictionShare;
            observation.homography = Between(observation.homography, predicted, towardPrediction, *m_Model);
        }
    }
    const bool placed = observation.found && (observation.fit.good || observation.roughlyPlaced);
    m_Motion.Record(placed ? &observation.homography : nullptr, observation.fit.good);
    return observation;
}

void TargetTracker::Reset()
{
    m_Motion.Reset();
    m_HasWholePagePlace = false;
    m_Following = false;
    m_RoughFrames = 0;
    m_FramesSinceDetection = 0;
    m_Points = {};
}

void TargetTracker::Adopt(const Correspondences& points)
{
    m_Points = points;
    Thin(m_Points.model, m_Points.frame);
    m_Following = true;
}

bool TargetTracker::FollowPoints(FrameContext& frame, cv::Matx33d* homography)
{
    if (!frame.HasPrevious() || m_Points.frame.empty())
        return false;
    std::vector<cv::Point2f> next, back;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    // The points start where the page's recent motion puts them, when it is known.
    cv::Matx33d predicted;
    int flags = 0;
    if (m_Motion.Predict(&predicted))
    {
        next = Transform(m_Points.model, predicted);
        flags = cv::OPTFLOW_USE_INITIAL_FLOW;
    }
    const std::vector<cv::Mat>& previous = frame.PreviousFlowPyramid();
    const std::vector<cv::Mat>& current = frame.FlowPyramid();
    cv::calcOpticalFlowPyrLK(previous, current, m_Points.frame, next, status, error, kFlowWindow, kFlowLevels, stop,
                             flags);
    cv::calcOpticalFlowPyrLK(current, previous, next, back, backStatus, error, kFlowWindow, kFlowLevels, stop);

    Correspondences kept;
    for (size_t i = 0; i < next.size(); ++i)
    {
        if (status[i] && backStatus[i] && cv::norm(back[i] - m_Points.frame[i]) <= kMaxFlowRoundTrip)
        {
            kept.model.push_back(m_Points.model[i]);
            kept.frame.push_back(next[i]);
        }
    }
    if (!FitHomography(kept.model, kept.frame, kFollowRansacPixels, kMinFollowInliers, homography) ||
        !IsPlausiblePage(*homography, *m_Model, frame.Gray().size()))
        return false;
    m_Points = std::move(kept);
    return true;
}
}  // namespace tracking
