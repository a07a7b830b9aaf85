#include "Kits/Tracking/Vision/WholePageAlignment.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking
{
namespace
{
constexpr int kMaxIterations = 20;
constexpr double kCorrelationStep = 1e-5;  // a smaller gain in correlation ends the iterations
constexpr int kSmoothing = 5;              // pixels, Gaussian window the alignment smooths both images with
constexpr int kRoiMargin = 6;              // pixels around the page's box at the working level
constexpr int kMinRoiSide = 16;            // pixels

// Maps level-L pixel coordinates to level 0: pyrDown centres level pixel x
// on base pixel 2x.
cv::Matx33d LevelToBase(int level)
{
    double s = double(1 << level);
    return cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1);
}

cv::Matx33d Translation(double x, double y)
{
    return cv::Matx33d(1, 0, x, 0, 1, y, 0, 0, 1);
}

// One alignment at the levels where the page spans about span pixels.
bool AlignAtSpan(const TargetModel& model, FrameContext& frame, int span, double minCorrelation,
                 cv::Matx33d* homography)
{
    std::vector<cv::Point2f> quad;
    cv::perspectiveTransform(ModelCorners(model), quad, cv::Mat(*homography));
    double pageSide = std::sqrt(std::abs(cv::contourArea(quad)));
    double modelSide = std::sqrt(double(model.image.size().area()));
    if (!(pageSide > 1))
        return false;
    int frameLevel = std::clamp(int(std::ceil(std::log2(pageSide / span))), 0, kFrameLevels - 1);
    double pageSideAtLevel = pageSide / double(1 << frameLevel);
    int modelLevel = std::clamp(int(std::floor(std::log2(modelSide / pageSideAtLevel))), 0,
                                int(model.grayPyramid.size()) - 1);

    const cv::Mat& input = frame.GrayLevel(frameLevel);
    cv::Matx33d toLevel = LevelToBase(frameLevel).inv();
    std::vector<cv::Point2f> quadAtLevel;
    cv::perspectiveTransform(quad, quadAtLevel, cv::Mat(toLevel));
    cv::Rect roi = cv::boundingRect(quadAtLevel);
    roi = cv::Rect(roi.x - kRoiMargin, roi.y - kRoiMargin, roi.width + 2 * kRoiMargin, roi.height + 2 * kRoiMargin) &
          cv::Rect(0, 0, input.cols, input.rows);
    if (roi.width < kMinRoiSide || roi.height < kMinRoiSide)
        return false;

    cv::Matx33d warp = Translation(-roi.x, -roi.y) * toLevel * *homography * LevelToBase(modelLevel);
    cv::Mat warp32;
    cv::Mat(warp * (1.0 / warp(2, 2))).convertTo(warp32, CV_32F);
    double correlation = 0;
    try
    {
        const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, kMaxIterations,
                                    kCorrelationStep);
        correlation = cv::findTransformECC(model.grayPyramid[size_t(modelLevel)], input(roi), warp32,
                                           cv::MOTION_HOMOGRAPHY, stop, cv::noArray(), kSmoothing);
    }
    catch (const cv::Exception&)
    {
        return false;  // diverged: the images do not correlate from this guess
    }
    if (!(correlation >= minCorrelation))
        return false;
    cv::Matx33d aligned = LevelToBase(frameLevel) * Translation(roi.x, roi.y) * cv::Matx33d(cv::Mat_<double>(warp32)) *
                          LevelToBase(modelLevel).inv();
    *homography = aligned * (1.0 / aligned(2, 2));
    return true;
}
}  // namespace

bool AlignWholePage(const TargetModel& model, FrameContext& frame, double minCorrelation, cv::Matx33d* homography)
{
    cv::Matx33d aligned = *homography;
    for (int span : {kCoarseSpan, kFineSpan})
    {
        if (!AlignAtSpan(model, frame, span, minCorrelation, &aligned))
            return false;
    }
    *homography = aligned;
    return true;
}
}  // namespace tracking
