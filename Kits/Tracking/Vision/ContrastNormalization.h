#pragma once
// Local contrast normalisation of a grey image: each pixel minus the mean of
// its neighbourhood, divided by their spread, mapped back to 8 bits around
// 128. Optical flow between a page's model and a camera frame then no longer
// sees lighting (gain and offset, even when they vary slowly over the page)
// or the brightness of whatever hides part of the page.
// Keeps its scratch images between calls, so a frame-rate caller allocates
// nothing after the first frame. One normaliser per thread.

#include <opencv2/core.hpp>

namespace tracking
{
class ContrastNormalizer
{
public:
    static constexpr int kWindow = 15;           // pixels, side of the neighbourhood
    static constexpr int kReach = kWindow / 2;   // pixels around a result pixel that it reads

    // The result stays valid until the next call.
    const cv::Mat& Apply(const cv::Mat& gray);

private:
    cv::Mat m_Value;
    cv::Mat m_Mean;
    cv::Mat m_Square;
    cv::Mat m_Spread;
    cv::Mat m_Result;
};
}  // namespace tracking
