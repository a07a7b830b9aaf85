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
    Build(m_Tables[int(FeatureImage::kGrey)], FeatureImage::kGrey);
    Build(m_Tables[int(FeatureImage::kStretched)], FeatureImage::kStretched);
}

void DescriptorIndex::Build(Table& table, FeatureImage image)
{
    table.rowModel.clear();
    table.rowKeypoint.clear();
    cv::Mat all;
    for (size_t m = 0; m < m_Models.size(); ++m)
    {
        if (m_Models[m]->featureImage != image || m_Models[m]->descriptors.empty())
            continue;
        all.push_back(m_Models[m]->descriptors);
        for (int k = 0; k < m_Models[m]->descriptors.rows; ++k)
        {
            table.rowModel.push_back(int(m));
            table.rowKeypoint.push_back(k);
        }
    }
    table.matcher.release();
    if (all.empty())
        return;
    table.matcher = cv::makePtr<cv::FlannBasedMatcher>(
        cv::makePtr<cv::flann::LshIndexParams>(kHashTables, HashKeyBits(all.rows), kHashProbeLevel));
    table.matcher->add(std::vector<cv::Mat>{all});
    // The index draws its bits from the thread's OpenCV random numbers: a
    // fixed seed makes what it finds the same whatever ran before it, and the
    // caller's sequence of random numbers goes on unchanged.
    const uint64_t callersState = cv::theRNG().state;
    cv::theRNG().state = kHashSeed;
    table.matcher->train();
    cv::theRNG().state = callersState;
}

std::vector<Correspondences> DescriptorIndex::Match(FrameContext& frame, FeatureSpread spread) const
{
    std::vector<Correspondences> out(m_Models.size());
    Match(m_Tables[int(FeatureImage::kGrey)], FeatureImage::kGrey, spread, frame, out);
    Match(m_Tables[int(FeatureImage::kStretched)], FeatureImage::kStretched, spread, frame, out);
    return out;
}

void DescriptorIndex::Match(const Table& table, FeatureImage image, FeatureSpread spread, FrameContext& frame,
                            std::vector<Correspondences>& out) const
{
    if (table.rowModel.empty() || frame.Descriptors(image, spread).rows < 2)
        return;
    std::vector<std::vector<cv::DMatch>> matches;
    table.matcher->knnMatch(frame.Descriptors(image, spread), matches, 2);

    // Ratio test, then at most one frame feature per index row (the closest).
    std::vector<int> bestFrameFeature(table.rowModel.size(), -1);
    std::vector<float> bestDistance(table.rowModel.size(), 0);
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
    for (size_t row = 0; row < table.rowModel.size(); ++row)
    {
        if (bestFrameFeature[row] < 0)
            continue;
        const size_t model = size_t(table.rowModel[row]);
        out[model].model.push_back(m_Models[model]->keypoints[size_t(table.rowKeypoint[row])]);
        out[model].frame.push_back(frame.Keypoints(image, spread)[size_t(bestFrameFeature[row])]);
    }
}
}  // namespace tracking
