#pragma once
// One index over the ORB descriptors of every target being searched for, so
// that a frame's features are matched once against all targets instead of
// once per target. Matching goes through locality-sensitive hashing (several
// hash tables keyed on bits of the binary descriptors, buckets one bit away
// searched too), so a search costs about the same for one target as for
// dozens, where a brute-force search grows with every target's features.
// Built by the object tracker when the active data sets change; main thread
// only; reads the models, never owns them.

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/TargetModel.h"
#include "Kits/Tracking/Vision/TargetTracker.h"

namespace tracking
{
class DescriptorIndex
{
public:
    // Replaces the index's content with these models' descriptors. Models with
    // identical descriptors must be given once (the ratio test would refuse
    // every feature of a model present twice).
    void Build(const std::vector<const TargetModel*>& models);

    // Candidate matches of the frame's features for each model, in Build's
    // order: each frame feature goes to the model holding its nearest
    // descriptor when that beats the second nearest clearly (ratio test);
    // each model feature keeps at most its closest frame feature.
    std::vector<Correspondences> Match(FrameContext& frame) const;

private:
    std::vector<const TargetModel*> m_Models;
    std::vector<int> m_RowModel;     // per index row: which model
    std::vector<int> m_RowKeypoint;  // per index row: which of its keypoints
    cv::Ptr<cv::DescriptorMatcher> m_Matcher;  // null while empty
};
}  // namespace tracking
