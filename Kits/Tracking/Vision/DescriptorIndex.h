#pragma once
// One index over the ORB descriptors of every target being searched for, so
// that a frame's features are matched once against all targets instead of
// once per target. Matching goes through locality-sensitive hashing (several
// hash tables keyed on bits of the binary descriptors, buckets one bit away
// searched too), so a search costs about the same for one target as for
// dozens, where a brute-force search grows with every target's features.
// Pages described on their grey image and low-contrast pages described on
// their contrast-stretched one (TargetModel::featureImage) sit in separate
// tables, each matched with the frame's features on the same image; the
// frame's stretched features are made only while such a page is indexed.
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

    // Candidate matches of the frame's features (picked as spread says) for each model, in Build's
    // order: each frame feature goes to the model holding its nearest
    // descriptor among those described on the same image, when that beats
    // the second nearest clearly (ratio test);
    // each model feature keeps at most its closest frame feature.
    std::vector<Correspondences> Match(FrameContext& frame, FeatureSpread spread = FeatureSpread::kWholeFrame) const;

private:
    // The descriptors of the models described on one feature image.
    struct Table
    {
        std::vector<int> rowModel;     // per row: which model
        std::vector<int> rowKeypoint;  // per row: which of its keypoints
        cv::Ptr<cv::DescriptorMatcher> matcher;  // null while empty
    };
    void Build(Table& table, FeatureImage image);
    void Match(const Table& table, FeatureImage image, FeatureSpread spread, FrameContext& frame,
               std::vector<Correspondences>& out) const;

    std::vector<const TargetModel*> m_Models;
    Table m_Tables[kFeatureImages];  // indexed by FeatureImage
};
}  // namespace tracking
