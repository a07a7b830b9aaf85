#pragma once
// One camera frame as the trackers see it: its grey image, the previous
// frame's grey image for optical flow, and what is computed from them only
// when some target asks, once a frame, then shared by all targets: the
// frame's ORB features (for a detection; on its grey image, and on its
// contrast-stretched image when a low-contrast page is searched for), its grey pyramid, its
// contrast-normalised image, and the pyramids optical flow follows points
// with (the frame's is kept as the previous one for the next frame, so each
// frame's is built once). Owned by the object tracker; main thread only.

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "Kits/Tracking/Vision/ContrastNormalization.h"

namespace tracking
{
constexpr int kFrameLevels = 4;  // levels of the frame's grey pyramid, the frame itself included
// The optical flow that follows points from frame to frame: its window (pixels) and pyramid levels above the frame.
const cv::Size kFlowWindow(21, 21);
constexpr int kFlowLevels = 3;

// How a frame's feature budget is spent: on the strongest features of the
// whole frame, or a quarter of it on the strongest of each quarter of the
// frame. A page beside a larger, bolder one (two pages of a spread, the
// other nearer) gets few of the whole frame's strongest features, and those
// at the scales where the other page's print is bolder still; by quarters
// its own part of the frame keeps its best features at every scale. A page
// alone in one quarter gets fewer by quarters, so neither spread serves
// every frame.
enum class FeatureSpread
{
    kWholeFrame,
    kQuarters,
};
constexpr int kFeatureSpreads = 2;

class FrameContext
{
public:
    FrameContext();

    // Makes the current frame the previous one and takes the new frame: an
    // 8-bit grey image, or an RGB one turned grey (into the storage of the
    // frame before the previous).
    void NewFrame(const cv::Mat& image);
    void Clear();

    const cv::Mat& Gray() const { return m_Gray; }
    const cv::Mat& PreviousGray() const { return m_PreviousGray; }
    bool HasPrevious() const { return !m_PreviousGray.empty() && m_PreviousGray.size() == m_Gray.size(); }

    // The current frame's grey image halved level times (0 <= level <
    // kFrameLevels), built on first use in each frame.
    const cv::Mat& GrayLevel(int level);

    // The current frame contrast-normalised (see ContrastNormalization.h),
    // frame-sized but made only where asked: exact within `needed` (frame
    // pixels) and any part asked for earlier in this frame, as the whole
    // frame normalised would be there; undefined elsewhere.
    const cv::Mat& Normalized(const cv::Rect& needed);

    // The current and the previous frame as cv::buildOpticalFlowPyramid
    // makes them for kFlowWindow and kFlowLevels (with derivatives), for
    // calcOpticalFlowPyrLK. PreviousFlowPyramid needs HasPrevious().
    const std::vector<cv::Mat>& FlowPyramid();
    const std::vector<cv::Mat>& PreviousFlowPyramid();

    // ORB keypoint positions and descriptors of the current frame, detected
    // on the given image of it and picked as the spread says.
    const std::vector<cv::Point2f>& Keypoints(FeatureImage image = FeatureImage::kGrey,
                                              FeatureSpread spread = FeatureSpread::kWholeFrame);
    const cv::Mat& Descriptors(FeatureImage image = FeatureImage::kGrey,
                               FeatureSpread spread = FeatureSpread::kWholeFrame);

private:
    struct Features
    {
        bool made = false;  // for the current frame
        std::vector<cv::Point2f> keypoints;
        cv::Mat descriptors;
    };
    Features& ComputeFeatures(FeatureImage image, FeatureSpread spread);

    cv::Ptr<cv::ORB> m_Orb, m_StretchedOrb;  // for the grey and the stretched frame
    cv::Mat m_Gray;
    cv::Mat m_PreviousGray;
    std::vector<cv::Mat> m_FlowPyramid, m_PreviousFlowPyramid;
    bool m_HasFlowPyramid = false, m_HasPreviousFlowPyramid = false;  // built for the frames they belong to
    std::vector<cv::Mat> m_Levels;  // m_Levels[0] unused: level 0 is m_Gray
    int m_LevelsBuilt = 1;          // levels below this are of the current frame
    ContrastNormalizer m_Normalizer;
    cv::Mat m_Normalized;
    cv::Rect m_NormalizedPart;  // frame pixels of m_Normalized made for this frame; empty: none
    ContrastStretcher m_Stretcher;
    Features m_Features[kFeatureImages][kFeatureSpreads];  // indexed by FeatureImage, FeatureSpread
};
}  // namespace tracking
