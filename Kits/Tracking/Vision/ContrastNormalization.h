#pragma once
// Two remappings of a grey image by its own local contrast (the spread of
// grey levels in a square window around each pixel):
// - ContrastNormalizer: each pixel minus the mean of its neighbourhood,
//   divided by their spread, mapped back to 8 bits around 128. Optical flow
//   between a page's model and a camera frame then no longer sees lighting
//   (gain and offset, even when they vary slowly over the page) or the
//   brightness of whatever hides part of the page.
// - ContrastStretcher: parts of the image whose spread is below a target
//   are stretched about their local mean up to it; parts already that
//   contrasted are left as they are. A low-contrast page (a foggy, pastel or
//   matt photograph, or one under dull light) then shows corners over the
//   feature detector's fixed threshold, in its model and in the camera frame
//   alike, while the detail around it keeps its own contrast.
// Each keeps its scratch images between calls, so a frame-rate caller
// allocates nothing after the first frame. One object per thread.

#include <opencv2/core.hpp>

namespace tracking
{
// The image a page's features (and the frame's features it is matched
// with) are detected and described on: the grey image itself, or that image
// through a ContrastStretcher.
enum class FeatureImage
{
    kGrey,
    kStretched,
};
constexpr int kFeatureImages = 2;

// The mean and spread (standard deviation, at least a floor) of the grey
// levels in a square window around each pixel, as float images.
struct LocalContrast
{
    cv::Mat value;   // the image itself, as floats
    cv::Mat mean;
    cv::Mat spread;  // grey levels, >= the floor given
    cv::Mat scratch;

    void Measure(const cv::Mat& gray, int window, double minSpread);
};

class ContrastNormalizer
{
public:
    static constexpr int kWindow = 15;           // pixels, side of the neighbourhood
    static constexpr int kReach = kWindow / 2;   // pixels around a result pixel that it reads

    // The result stays valid until the next call.
    const cv::Mat& Apply(const cv::Mat& gray);

private:
    LocalContrast m_Local;
    cv::Mat m_Result;
};

class ContrastStretcher
{
public:
    static constexpr int kWindow = 47;              // pixels: about the detector's patch and a half
    static constexpr double kTargetSpread = 24.0;   // grey levels a stretched part is brought up to
    static constexpr double kMinSpread = 4.0;       // grey levels; flat parts gain at most 6x, so
                                                    // a camera's noise on them stays below the detail

    // The result stays valid until the next call.
    const cv::Mat& Apply(const cv::Mat& gray);

private:
    LocalContrast m_Local;
    cv::Mat m_Result;
};
}  // namespace tracking
