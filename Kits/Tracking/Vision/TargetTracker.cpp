#include "Kits/Tracking/Vision/TargetTracker.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/video/tracking.hpp>

#include "Kits/Tracking/Vision/HomographyRefinement.h"

namespace tracking
{
namespace
{
constexpr float kRatioTest = 0.8f;         // best match must beat the second best by this factor
constexpr int kMinDetectInliers = 15;      // fewer RANSAC inliers is no detection
constexpr double kDetectRansacPixels = 4.0;
constexpr int kMinFollowInliers = 12;      // fewer surviving points ends following
constexpr double kFollowRansacPixels = 2.5;
constexpr float kMaxFlowRoundTrip = 1.0f;  // pixels between a point and its backward-tracked self
constexpr int kMaxFollowPoints = 200;
constexpr int kRedetectInterval = 15;      // frames
constexpr double kMinPageArea = 400.0;     // pixels^2 in the frame
constexpr double kMinSide = 8.0;           // pixels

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

bool TargetTracker::Detect(const TargetModel& model, FrameContext& frame, cv::Matx33d* homography,
                           std::vector<cv::Point2f>* modelPoints, std::vector<cv::Point2f>* framePoints)
{
    if (model.descriptors.rows < kMinDetectInliers || frame.Descriptors().rows < kMinDetectInliers)
        return false;
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> matches;
    matcher.knnMatch(frame.Descriptors(), model.descriptors, matches, 2);

    // Ratio test, then at most one frame point per model point (the closest).
    std::vector<int> bestForModel(model.descriptors.rows, -1);
    std::vector<float> bestDistance(model.descriptors.rows, 0);
    for (const std::vector<cv::DMatch>& m : matches)
    {
        if (m.size() < 2 || m[0].distance >= kRatioTest * m[1].distance)
            continue;
        int t = m[0].trainIdx;
        if (bestForModel[t] < 0 || m[0].distance < bestDistance[t])
        {
            bestForModel[t] = m[0].queryIdx;
            bestDistance[t] = m[0].distance;
        }
    }
    modelPoints->clear();
    framePoints->clear();
    for (int t = 0; t < model.descriptors.rows; ++t)
    {
        if (bestForModel[t] >= 0)
        {
            modelPoints->push_back(model.keypoints[t]);
            framePoints->push_back(frame.Keypoints()[bestForModel[t]]);
        }
    }
    return FitHomography(*modelPoints, *framePoints, kDetectRansacPixels, kMinDetectInliers, homography) &&
           IsPlausiblePage(*homography, model, frame.Gray().size());
}

TargetObservation TargetTracker::Process(FrameContext& frame)
{
    TargetObservation observation;
    if (m_Following)
    {
        if (Follow(frame, &observation.homography) && Align(frame, &observation.homography))
        {
            observation.found = true;
            observation.followed = true;
            if (++m_FramesSinceDetection < kRedetectInterval)
                return observation;
            // Re-anchor on a fresh detection now and then; keep following when it fails.
            m_FramesSinceDetection = 0;
            cv::Matx33d detected;
            if (DetectAndAlign(frame, &detected))
                observation.homography = detected;
            return observation;
        }
        m_Following = false;
    }
    observation.found = DetectAndAlign(frame, &observation.homography);
    return observation;
}

bool TargetTracker::DetectAndAlign(FrameContext& frame, cv::Matx33d* homography)
{
    std::vector<cv::Point2f> modelPoints, framePoints;
    if (!Detect(*m_Model, frame, homography, &modelPoints, &framePoints))
        return false;
    Adopt(modelPoints, framePoints);
    Align(frame, homography);  // a detection stands even where alignment fails (heavy blur)
    return true;
}

bool TargetTracker::Align(FrameContext& frame, cv::Matx33d* homography)
{
    cv::Matx33d aligned = *homography;
    std::vector<cv::Point2f> modelPoints, framePoints;
    if (!RefineHomography(*m_Model, frame.Normalized(), &aligned, &modelPoints, &framePoints) ||
        !IsPlausiblePage(aligned, *m_Model, frame.Gray().size()))
        return false;
    *homography = aligned;
    int sinceDetection = m_FramesSinceDetection;
    Adopt(modelPoints, framePoints);  // the aligned corners are the best points to follow
    m_FramesSinceDetection = sinceDetection;
    return true;
}

void TargetTracker::Reset()
{
    m_Following = false;
    m_ModelPoints.clear();
    m_FramePoints.clear();
}

void TargetTracker::Adopt(const std::vector<cv::Point2f>& modelPoints, const std::vector<cv::Point2f>& framePoints)
{
    m_ModelPoints = modelPoints;
    m_FramePoints = framePoints;
    Thin(m_ModelPoints, m_FramePoints);
    m_Following = true;
    m_FramesSinceDetection = 0;
}

bool TargetTracker::Follow(FrameContext& frame, cv::Matx33d* homography)
{
    if (!frame.HasPrevious() || m_FramePoints.empty())
        return false;
    std::vector<cv::Point2f> next, back;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::Size window(21, 21);
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    cv::calcOpticalFlowPyrLK(frame.PreviousGray(), frame.Gray(), m_FramePoints, next, status, error, window, 3, stop);
    cv::calcOpticalFlowPyrLK(frame.Gray(), frame.PreviousGray(), next, back, backStatus, error, window, 3, stop);

    std::vector<cv::Point2f> modelPoints, framePoints;
    for (size_t i = 0; i < next.size(); ++i)
    {
        if (status[i] && backStatus[i] && cv::norm(back[i] - m_FramePoints[i]) <= kMaxFlowRoundTrip)
        {
            modelPoints.push_back(m_ModelPoints[i]);
            framePoints.push_back(next[i]);
        }
    }
    if (!FitHomography(modelPoints, framePoints, kFollowRansacPixels, kMinFollowInliers, homography) ||
        !IsPlausiblePage(*homography, *m_Model, frame.Gray().size()))
        return false;
    m_ModelPoints.swap(modelPoints);
    m_FramePoints.swap(framePoints);
    return true;
}
}  // namespace tracking
