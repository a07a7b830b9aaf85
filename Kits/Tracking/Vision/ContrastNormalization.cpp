#include "Kits/Tracking/Vision/ContrastNormalization.h"

#include <opencv2/imgproc.hpp>

namespace tracking
{
namespace
{
constexpr double kMinSpread = 4.0;     // grey levels; flat areas are not blown up into noise
constexpr double kOutputScale = 40.0;  // grey levels per spread unit in the result
}  // namespace

const cv::Mat& ContrastNormalizer::Apply(const cv::Mat& gray)
{
    const cv::Size window(ContrastNormalizer::kWindow, ContrastNormalizer::kWindow);
    gray.convertTo(m_Value, CV_32F);
    cv::boxFilter(m_Value, m_Mean, CV_32F, window);
    cv::multiply(m_Value, m_Value, m_Square);
    cv::boxFilter(m_Square, m_Spread, CV_32F, window);  // mean of squares
    cv::multiply(m_Mean, m_Mean, m_Square);
    cv::subtract(m_Spread, m_Square, m_Spread);         // variance
    cv::max(m_Spread, kMinSpread * kMinSpread, m_Spread);
    cv::sqrt(m_Spread, m_Spread);
    cv::subtract(m_Value, m_Mean, m_Value);
    cv::divide(m_Value, m_Spread, m_Value);
    m_Value.convertTo(m_Result, CV_8U, kOutputScale, 128.0);
    return m_Result;
}
}  // namespace tracking
