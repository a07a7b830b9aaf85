#pragma once
// Local contrast normalisation of a grey image: each pixel minus the mean of
// its neighbourhood, divided by their spread, mapped back to 8 bits around
// 128. Optical flow between a page's model and a camera frame then no longer
// sees lighting (gain and offset, even when they vary slowly over the page)
// or the brightness of whatever hides part of the page. Any thread.

#include <opencv2/core.hpp>

namespace tracking
{
cv::Mat NormalizeContrast(const cv::Mat& gray);
}  // namespace tracking
