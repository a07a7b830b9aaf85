#include "Kits/Tracking/Vision/FrameContext.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking
{
namespace
{
constexpr int kFrameFeatures = 1000;  // per frame at any size; enough for several pages in view
// On the stretched frame the flat parts of the background gain detail (and
// noise) as well and take their share of the features; twice as many keep
// a low-contrast page's, where it is small in the frame too.
constexpr int kStretchedFrameFeatures = 2000;

// Pixels a quarter is read beyond its edges: the detector's border and patch.
constexpr int kPartMargin = 32;

cv::Ptr<cv::ORB> MakeDetector(int features)
{
    return cv::ORB::create(features, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}
}  // namespace

FrameContext::FrameContext() : m_Orb(MakeDetector(kFrameFeatures)), m_StretchedOrb(MakeDetector(kStretchedFrameFeatures))
{
}

void FrameContext::NewFrame(const cv::Mat& image)
{
    std::swap(m_PreviousGray, m_Gray);
    std::swap(m_PreviousFlowPyramid, m_FlowPyramid);
    m_HasPreviousFlowPyramid = m_HasFlowPyramid;
    m_HasFlowPyramid = false;
    if (image.channels() == 3)
        cv::cvtColor(image, m_Gray, cv::COLOR_RGB2GRAY);
    else
        image.copyTo(m_Gray);
    m_LevelsBuilt = 1;
    m_NormalizedPart = {};
    for (auto& byImage : m_Features)
        for (Features& features : byImage)
            features.made = false;
}

void FrameContext::Clear()
{
    m_Gray.release();
    m_PreviousGray.release();
    m_HasFlowPyramid = m_HasPreviousFlowPyramid = false;
    m_LevelsBuilt = 1;
    m_NormalizedPart = {};
    for (auto& byImage : m_Features)
        for (Features& features : byImage)
            features.made = false;
}

const std::vector<cv::Mat>& FrameContext::FlowPyramid()
{
    if (!m_HasFlowPyramid)
        cv::buildOpticalFlowPyramid(m_Gray, m_FlowPyramid, kFlowWindow, kFlowLevels, true);
    m_HasFlowPyramid = true;
    return m_FlowPyramid;
}

const std::vector<cv::Mat>& FrameContext::PreviousFlowPyramid()
{
    if (!m_HasPreviousFlowPyramid)
        cv::buildOpticalFlowPyramid(m_PreviousGray, m_PreviousFlowPyramid, kFlowWindow, kFlowLevels, true);
    m_HasPreviousFlowPyramid = true;
    return m_PreviousFlowPyramid;
}

const cv::Mat& FrameContext::GrayLevel(int level)
{
    if (level <= 0)
        return m_Gray;
    m_Levels.resize(kFrameLevels);
    for (; m_LevelsBuilt <= level; ++m_LevelsBuilt)
        cv::pyrDown(GrayLevel(m_LevelsBuilt - 1), m_Levels[size_t(m_LevelsBuilt)]);
    return m_Levels[size_t(level)];
}

const cv::Mat& FrameContext::Normalized(const cv::Rect& needed)
{
    const cv::Rect frame(0, 0, m_Gray.cols, m_Gray.rows);
    const cv::Rect wanted = needed & frame;
    if ((wanted & m_NormalizedPart) == wanted)
        return m_Normalized;
    // The part asked for before stays made; the normaliser reads its window
    // around each pixel, so the grey image is taken that much wider (the
    // frame's own border is treated as the whole frame's normalisation does).
    const cv::Rect part = m_NormalizedPart.empty() ? wanted : (wanted | m_NormalizedPart);
    constexpr int kReach = ContrastNormalizer::kReach;
    const cv::Rect read = cv::Rect(part.x - kReach, part.y - kReach, part.width + 2 * kReach, part.height + 2 * kReach) & frame;
    const cv::Mat& normalized = m_Normalizer.Apply(m_Gray(read));
    m_Normalized.create(m_Gray.size(), CV_8UC1);
    normalized(part - read.tl()).copyTo(m_Normalized(part));
    m_NormalizedPart = part;
    return m_Normalized;
}

const std::vector<cv::Point2f>& FrameContext::Keypoints(FeatureImage image, FeatureSpread spread)
{
    return ComputeFeatures(image, spread).keypoints;
}

const cv::Mat& FrameContext::Descriptors(FeatureImage image, FeatureSpread spread)
{
    return ComputeFeatures(image, spread).descriptors;
}

FrameContext::Features& FrameContext::ComputeFeatures(FeatureImage image, FeatureSpread spread)
{
    Features& features = m_Features[int(image)][int(spread)];
    if (features.made)
        return features;
    const bool stretched = image == FeatureImage::kStretched;
    const cv::Mat& source = stretched ? m_Stretcher.Apply(m_Gray) : m_Gray;
    cv::ORB& orb = *(stretched ? m_StretchedOrb : m_Orb);
    const int budget = stretched ? kStretchedFrameFeatures : kFrameFeatures;
    const int parts = spread == FeatureSpread::kQuarters ? 2 : 1;  // along each side
    orb.setMaxFeatures(budget / (parts * parts));
    features.keypoints.clear();
    features.descriptors.release();
    const cv::Rect frame(0, 0, source.cols, source.rows);
    for (int row = 0; row < parts; ++row)
    {
        for (int column = 0; column < parts; ++column)
        {
            cv::Rect part(column * source.cols / parts, row * source.rows / parts, 0, 0);
            part.width = (column + 1) * source.cols / parts - part.x;
            part.height = (row + 1) * source.rows / parts - part.y;
            // Read wider than the part, so that its features near the cut are
            // found as in the whole frame; each part keeps only its own.
            const cv::Rect read = cv::Rect(part.x - kPartMargin, part.y - kPartMargin, part.width + 2 * kPartMargin,
                                           part.height + 2 * kPartMargin) & frame;
            std::vector<cv::KeyPoint> keypoints;
            cv::Mat descriptors;
            orb.detectAndCompute(source(read), cv::noArray(), keypoints, descriptors);
            if (parts == 1)
            {
                for (const cv::KeyPoint& k : keypoints)
                    features.keypoints.push_back(k.pt);
                features.descriptors = descriptors;
                continue;
            }
            for (size_t i = 0; i < keypoints.size(); ++i)
            {
                const cv::Point2f at = keypoints[i].pt + cv::Point2f(read.tl());
                if (!part.contains(cv::Point(at)))
                    continue;
                features.keypoints.push_back(at);
                features.descriptors.push_back(descriptors.row(int(i)));
            }
        }
    }
    features.made = true;
    return features;
}
}  // namespace tracking
