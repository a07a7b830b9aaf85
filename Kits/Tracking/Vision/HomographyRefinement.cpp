#include "Kits/Tracking/Vision/HomographyRefinement.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking
{
namespace
{
constexpr int kMinAligned = 12;
constexpr double kRansacPixels = 2.0;
constexpr float kMaxRoundTrip = 0.5f;  // pixels
constexpr int kMargin = 8;             // pixels kept clear of the frame border

// Level of the model pyramid whose scale is closest to the page in the frame.
int PyramidLevelFor(const TargetModel& model, const cv::Matx33d& homography)
{
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(ModelCorners(model), quad, cv::Mat(homography));
    double pageArea = std::abs(cv::contourArea(quad));
    double scale = std::sqrt(pageArea / double(model.image.size().area()));
    int level = scale > 0 ? int(std::floor(std::log2(1.0 / scale) + 0.3)) : 0;
    return std::clamp(level, 0, int(model.pyramid.size()) - 1);
}

// Maps level-L pixel coordinates to model coordinates (pyrDown keeps pixel centres).
cv::Matx33d LevelToModel(int level)
{
    double s = double(1 << level);
    return cv::Matx33d(s, 0, (s - 1) * 0.5, 0, s, (s - 1) * 0.5, 0, 0, 1);
}

// Matches the drawn model's brightness to the frame inside the page.
void MatchBrightness(cv::Mat& drawn, const cv::Mat& gray, const cv::Mat& mask)
{
    cv::Scalar drawnMean, drawnDev, frameMean, frameDev;
    cv::meanStdDev(drawn, drawnMean, drawnDev, mask);
    cv::meanStdDev(gray, frameMean, frameDev, mask);
    if (drawnDev[0] < 1e-3)
        return;
    double gain = frameDev[0] / drawnDev[0];
    drawn.convertTo(drawn, -1, gain, frameMean[0] - gain * drawnMean[0]);
}
}  // namespace

bool RefineHomography(const TargetModel& model, const cv::Mat& gray, cv::Matx33d* homography)
{
    if (model.corners.size() < size_t(kMinAligned))
        return false;
    int level = PyramidLevelFor(model, *homography);
    cv::Matx33d fromLevel = *homography * LevelToModel(level);
    cv::Mat drawn, mask;
    cv::warpPerspective(model.pyramid[level], drawn, cv::Mat(fromLevel), gray.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    cv::warpPerspective(cv::Mat(model.pyramid[level].size(), CV_8UC1, cv::Scalar(255)), mask, cv::Mat(fromLevel),
                        gray.size(), cv::INTER_NEAREST);
    MatchBrightness(drawn, gray, mask);

    std::vector<cv::Point2f> predicted, modelPoints;
    cv::perspectiveTransform(model.corners, predicted, cv::Mat(*homography));
    cv::Rect inside(kMargin, kMargin, gray.cols - 2 * kMargin, gray.rows - 2 * kMargin);
    std::vector<cv::Point2f> starts;
    for (size_t i = 0; i < predicted.size(); ++i)
    {
        if (inside.contains(predicted[i]))
        {
            starts.push_back(predicted[i]);
            modelPoints.push_back(model.corners[i]);
        }
    }
    if (starts.size() < size_t(kMinAligned))
        return false;

    std::vector<cv::Point2f> aligned = starts, back = starts;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::Size window(11, 11);
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01);
    cv::calcOpticalFlowPyrLK(drawn, gray, starts, aligned, status, error, window, 1, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    cv::calcOpticalFlowPyrLK(gray, drawn, aligned, back, backStatus, error, window, 1, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);

    std::vector<cv::Point2f> from, to;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        if (status[i] && backStatus[i] && cv::norm(back[i] - starts[i]) <= kMaxRoundTrip)
        {
            from.push_back(modelPoints[i]);
            to.push_back(aligned[i]);
        }
    }
    if (from.size() < size_t(kMinAligned))
        return false;
    std::vector<unsigned char> inliers;
    cv::Mat refined = cv::findHomography(from, to, cv::RANSAC, kRansacPixels, inliers, 2000, 0.995);
    if (refined.empty() || cv::countNonZero(inliers) < kMinAligned)
        return false;
    *homography = cv::Matx33d(refined);
    return true;
}
}  // namespace tracking
