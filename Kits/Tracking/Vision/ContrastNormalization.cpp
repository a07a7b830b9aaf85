/*
 * Both remappings measure local mean and spread as float images, then overwrite those images in
 * place on the way to an 8-bit result.
 */
#include "Kits/Tracking/Vision/ContrastNormalization.h"

#include <opencv2/imgproc.hpp>

namespace tracking
{
namespace
{
constexpr double kMinSpread = 4.0;     // grey levels; flat areas are not blown up into noise
constexpr double kOutputScale = 40.0;  // grey levels per spread unit in the result
}  // namespace

void LocalContrast::Measure(const cv::Mat& gray, int window, double minSpread)
{
    const cv::Size box(window, window);
    gray.convertTo(value, CV_32F);
    cv::boxFilter(value, mean, CV_32F, box);
    cv::multiply(value, value, scratch);
    cv::boxFilter(scratch, spread, CV_32F, box);  // mean of squares
    cv::multiply(mean, mean, scratch);
    cv::subtract(spread, scratch, spread);        // variance
    // The floor is squared because spread still holds the variance here; it also lifts values that
    // rounding left below zero before the root.
    cv::max(spread, minSpread * minSpread, spread);
    cv::sqrt(spread, spread);
}

const cv::Mat& ContrastNormalizer::Apply(const cv::Mat& gray)
{
    m_Local.Measure(gray, kWindow, kMinSpread);
    cv::subtract(m_Local.value, m_Local.mean, m_Local.value);
    cv::divide(m_Local.value, m_Local.spread, m_Local.value);
    // A pixel one spread above its mean becomes 168; beyond about 3.2 spreads the result
    // saturates.
    m_Local.value.convertTo(m_Result, CV_8U, kOutputScale, 128.0);
    return m_Result;
}

const cv::Mat& ContrastStretcher::Apply(const cv::Mat& gray)
{
    // The class's own kMinSpread applies here, hiding the file's constant.
    m_Local.Measure(gray, kWindow, kMinSpread);
    cv::Mat& gain = m_Local.spread;
    // Spread 8 gives gain 3, so a pixel 10 below its mean ends 30 below.
    cv::divide(kTargetSpread, m_Local.spread, gain);
    cv::max(gain, 1.0, gain);  // never flattened
    cv::subtract(m_Local.value, m_Local.mean, m_Local.value);
    cv::multiply(m_Local.value, gain, m_Local.value);
    cv::add(m_Local.value, m_Local.mean, m_Local.value);
    m_Local.value.convertTo(m_Result, CV_8U);
    return m_Result;
}
}  // namespace tracking
