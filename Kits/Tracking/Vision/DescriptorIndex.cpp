#include "Kits/Tracking/Vision/DescriptorIndex.h"

#include <opencv2/flann.hpp>

#include <algorithm>
#include <cmath>

namespace tracking
{
namespace
{
constexpr float kRatioTest = 0.8f;      // best match must beat the second best by this factor
// Each table hashes on its own random choice of bits; a page with few
// features (a soft photograph's small sharp subject) is found only when
// enough tables keep its descriptors' neighbours in the query's buckets.
constexpr int kHashTables = 16;
constexpr int kHashProbeLevel = 1;  // buckets one bit away from the query's are searched as well
constexpr uint64_t kHashSeed = 0x4b797665;  // the tables' bits are the same in every run

// Key bits grow with the set so that buckets stay nearly empty: a few
// descriptors per bucket keep lookups cheap without losing neighbours.
int HashKeyBits(int rows)
{
    return std::clamp(int(std::ceil(std::log2(std::max(rows, 1)))) + 2, 12, 24);
}
}  // namespace

void DescriptorIndex::Build(const std::vector<const TargetModel*>& models)
{
    m_Models = models;
    m_RowModel.clear();
    m_RowKeypoint.clear();
    cv::Mat all;
    for (size_t m = 0; m < models.size(); ++m)
    {
        if (models[m]->descriptors.empty())
            continue;
        all.push_back(models[m]->descriptors);
        for (int k = 0; k < models[m]->descriptors.rows; ++k)
        {
            m_RowModel.push_back(int(m));
            m_RowKeypoint.push_back(k);
        }
    }
    m_Matcher.release();
    if (all.empty())
        return;
    m_Matcher = cv::makePtr<cv::FlannBasedMatcher>(
        cv::makePtr<cv::flann::LshIndexParams>(kHashTables, HashKeyBits(all.rows), kHashProbeLevel));
    m_Matcher->add(std::vector<cv::Mat>{all});
    // The index draws its bits from the thread's OpenCV random numbers: a
    // fixed seed makes what it finds the same whatever ran before it, and the
    // caller's sequence of random numbers goes on unchanged.
    const uint64_t callersState = cv::theRNG().state;
    cv::theRNG().state = kHashSeed;
    m_Matcher->train();
    cv::theRNG().state = callersState;
}

std::vector<Correspondences> DescriptorIndex::Match(FrameContext& frame) const
{
    std::vector<Correspondences> out(m_Models.size());
    if (m_RowModel.empty() || frame.Descriptors().rows < 2)
        return out;
    std::vector<std::vector<cv::DMatch>> matches;
    m_Matcher->knnMatch(frame.Descriptors(), matches, 2);

    // Ratio test, then at most one frame feature per index row (the closest).
    std::vector<int> bestFrameFeature(m_RowModel.size(), -1);
    std::vector<float> bestDistance(m_RowModel.size(), 0);
    for (const std::vector<cv::DMatch>& m : matches)
    {
        if (m.size() < 2 || m[0].distance >= kRatioTest * m[1].distance)
            continue;
        int row = m[0].trainIdx;
        if (bestFrameFeature[row] < 0 || m[0].distance < bestDistance[row])
        {
            bestFrameFeature[row] = m[0].queryIdx;
            bestDistance[row] = m[0].distance;
        }
    }
    for (size_t row = 0; row < m_RowModel.size(); ++row)
    {
        if (bestFrameFeature[row] < 0)
            continue;
        Correspondences& c = out[size_t(m_RowModel[row])];
        c.model.push_back(m_Models[size_t(m_RowModel[row])]->keypoints[size_t(m_RowKeypoint[row])]);
        c.frame.push_back(frame.Keypoints()[size_t(bestFrameFeature[row])]);
    }
    return out;
}
}  // namespace tracking
