#include "Kits/Tracking/Vision/ContrastNormalization.h"

#include <opencv2/imgproc.hpp>

namespace tracking
{
namespace
{
constexpr int kWindow = 15;            // pixels, side of the neighbourhood
constexpr double kMinSpread = 4.0;     // grey levels; flat areas are not blown up into noise
constexpr double kOutputScale = 40.0;  // grey levels per spread unit in the result
}  // namespace

cv::Mat NormalizeContrast(const cv::Mat& gray)
{
    cv::Mat value, mean, meanOfSquares;
    gray.convertTo(value, CV_32F);
    cv::boxFilter(value, mean, CV_32F, cv::Size(kWindow, kWindow));
    cv::boxFilter(value.mul(value), meanOfSquares, CV_32F, cv::Size(kWindow, kWindow));
    cv::Mat variance = meanOfSquares - mean.mul(mean);
    cv::Mat spread;
    cv::sqrt(cv::max(variance, kMinSpread * kMinSpread), spread);
    cv::Mat normalized = (value - mean) / spread;
    cv::Mat out;
    normalized.convertTo(out, CV_8U, kOutputScale, 128.0);
    return out;
}
}  // namespace tracking
