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
constexpr int kLevels = 2;             // pyramid levels above the frame: aligns guesses up to ~20 px off
const cv::Size kAlignWindow(11, 11);
// Pixels of frame around the corners that the alignment reads: at the top
// level the window, the ~20 pixels a guess may be off and the rows the
// pyramid's smoothing takes from beyond them, each twice the size per level
// down. Only this part of the frame is drawn and searched; what the corners'
// search sees is the same as in the whole frame.
constexpr int kReach = (11 / 2 + 2 + 3) * (1 << kLevels) + 24;
// Pixels around a part of the frame that its optical-flow pyramid reads: the
// window's border and the first reduction's kernel.
constexpr int kPyramidBorder = 11 + 2;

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

// Maps level-L pixel coordinates to model coordinates: pyrDown centres
// level pixel x on model pixel 2x.
cv::Matx33d LevelToModel(int level)
{
    double s = double(1 << level);
    return cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1);
}

}  // namespace

bool RefineHomography(const TargetModel& model, FrameContext& frame, cv::Matx33d* homography,
                      std::vector<cv::Point2f>* modelPoints, std::vector<cv::Point2f>* framePoints,
                      FitQuality* fit)
{
    if (model.corners.size() < size_t(kMinAligned))
        return false;
    std::vector<cv::Point2f> predicted, visible;
    cv::perspectiveTransform(model.corners, predicted, cv::Mat(*homography));
    const cv::Size frameSize = frame.Gray().size();
    cv::Rect inside(kMargin, kMargin, frameSize.width - 2 * kMargin, frameSize.height - 2 * kMargin);
    std::vector<cv::Point2f> starts;
    for (size_t i = 0; i < predicted.size(); ++i)
    {
        if (inside.contains(predicted[i]))
        {
            starts.push_back(predicted[i]);
            visible.push_back(model.corners[i]);
        }
    }
    if (starts.size() < size_t(kMinAligned))
        return false;

    // The model drawn, and the frame searched, only around the corners;
    // both as pyramids built once for the two directions.
    // Its corner on the pyramid's grid, so that its levels sample the frame
    // where the whole frame's would.
    const cv::Rect box = cv::boundingRect(starts);
    constexpr int kGrid = 1 << kLevels;
    const int left = std::max(0, (box.x - kReach) / kGrid * kGrid), top = std::max(0, (box.y - kReach) / kGrid * kGrid);
    const cv::Rect region = cv::Rect(left, top, box.br().x + kReach - left, box.br().y + kReach - top) &
                            cv::Rect(0, 0, frameSize.width, frameSize.height);
    const cv::Point2f offset(float(region.x), float(region.y));
    int level = PyramidLevelFor(model, *homography);
    cv::Matx33d fromLevel = cv::Matx33d(1, 0, -offset.x, 0, 1, -offset.y, 0, 0, 1) * *homography * LevelToModel(level);
    cv::Mat drawn;
    cv::warpPerspective(model.pyramid[level], drawn, cv::Mat(fromLevel), region.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(128));
    std::vector<cv::Mat> drawnPyramid, framePyramid;
    cv::buildOpticalFlowPyramid(drawn, drawnPyramid, kAlignWindow, kLevels, true);
    // The pyramid's borders read the frame around the region as well.
    const cv::Rect read(region.x - kPyramidBorder, region.y - kPyramidBorder, region.width + 2 * kPyramidBorder,
                        region.height + 2 * kPyramidBorder);
    cv::buildOpticalFlowPyramid(frame.Normalized(read)(region), framePyramid, kAlignWindow, kLevels, true);

    for (cv::Point2f& p : starts)
        p -= offset;
    std::vector<cv::Point2f> aligned = starts, back = starts;
    std::vector<unsigned char> status, backStatus;
    std::vector<float> error;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01);
    cv::calcOpticalFlowPyrLK(drawnPyramid, framePyramid, starts, aligned, status, error, kAlignWindow, kLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    cv::calcOpticalFlowPyrLK(framePyramid, drawnPyramid, aligned, back, backStatus, error, kAlignWindow, kLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);

    std::vector<cv::Point2f> from, to;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        if (status[i] && backStatus[i] && cv::norm(back[i] - starts[i]) <= kMaxRoundTrip)
        {
            from.push_back(visible[i]);
            to.push_back(aligned[i] + offset);
        }
    }
    if (from.size() < size_t(kMinAligned))
        return false;
    std::vector<unsigned char> inliers;
    cv::Mat refined = cv::findHomography(from, to, cv::RANSAC, kRansacPixels, inliers, 2000, 0.995);
    if (refined.empty() || cv::countNonZero(inliers) < kMinAligned)
        return false;
    *homography = cv::Matx33d(refined);
    modelPoints->clear();
    framePoints->clear();
    for (size_t i = 0; i < inliers.size(); ++i)
    {
        if (inliers[i])
        {
            modelPoints->push_back(from[i]);
            framePoints->push_back(to[i]);
        }
    }
    std::vector<cv::Point2f> fitted;
    cv::perspectiveTransform(*modelPoints, fitted, refined);
    double squares = 0;
    for (size_t i = 0; i < fitted.size(); ++i)
        squares += std::pow(cv::norm(fitted[i] - (*framePoints)[i]), 2);
    fit->alignedPoints = int(fitted.size());
    fit->alignedShare = float(fitted.size()) / float(starts.size());
    fit->error = float(std::sqrt(squares / double(fitted.size())));
    return true;
}
}  // namespace tracking
