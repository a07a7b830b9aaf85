#include "Kits/Tracking/ObjectTracker.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/DataSets/DataSetTarget.h"
#include "Kits/Tracking/TrackingLog.h"
#include "Kits/Tracking/Vision/DescriptorIndex.h"
#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/PoseEstimation.h"

namespace tracking
{
namespace
{
constexpr int kMinFrameSide = 32;  // pixels; smaller frames cannot show a findable page
constexpr int kSearchInterval = 4; // frames between searches while some page is followed well
// Second looks (by quarters) in a row that may find nothing before the
// next waits kSecondLookInterval searches.
constexpr int kSecondLookTries = 3;
constexpr int kSecondLookInterval = 12;

bool SameModel(const TargetModel& a, const TargetModel& b)
{
    return a.descriptors.size() == b.descriptors.size() && a.keypoints == b.keypoints &&
           (a.descriptors.empty() || cv::norm(a.descriptors, b.descriptors, cv::NORM_HAMMING) == 0);
}

bool AllInside(const std::array<Point2, 4>& corners, const CameraIntrinsics& intrinsics)
{
    return std::all_of(corners.begin(), corners.end(), [&](const Point2& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= intrinsics.width && p.y <= intrinsics.height;
    });
}

// Runs one target's vision step; a frame the vision code cannot take counts
// as one without the page.
template <typename Step>
auto Guarded(DataSetTarget& target, Step step) -> decltype(step())
{
    try
    {
        return step();
    }
    catch (const cv::Exception& e)
    {
        Log(LogLevel::kError, "Tracking target '" + target.trackable.GetName() + "' failed on a frame: " + e.what());
        target.tracker.Reset();
        return {};
    }
}
}  // namespace

ObjectTracker::ObjectTracker()
    : m_Frame(std::make_unique<FrameContext>()), m_Index(std::make_unique<DescriptorIndex>())
{
}
ObjectTracker::~ObjectTracker() = default;

DataSet* ObjectTracker::CreateDataSet()
{
    m_DataSets.push_back(std::make_unique<DataSet>());
    return m_DataSets.back().get();
}

bool ObjectTracker::Owns(const DataSet* dataSet) const
{
    return std::any_of(m_DataSets.begin(), m_DataSets.end(), [&](const auto& d) { return d.get() == dataSet; });
}

bool ObjectTracker::DestroyDataSet(DataSet* dataSet)
{
    if (!Owns(dataSet) || dataSet->IsActive())
    {
        Log(LogLevel::kError, "Cannot destroy a data set that is active or not created by this tracker");
        return false;
    }
    std::erase_if(m_DataSets, [&](const auto& d) { return d.get() == dataSet; });
    m_IndexStale = true;
    return true;
}

bool ObjectTracker::ActivateDataSet(DataSet* dataSet)
{
    if (!Owns(dataSet) || !dataSet->IsLoaded())
    {
        Log(LogLevel::kError, "Cannot activate a data set that is not loaded or not created by this tracker");
        return false;
    }
    dataSet->m_Active = true;
    m_IndexStale = true;
    return true;
}

bool ObjectTracker::DeactivateDataSet(DataSet* dataSet)
{
    if (!Owns(dataSet) || !dataSet->IsActive())
        return false;
    dataSet->m_Active = false;
    m_IndexStale = true;
    for (auto& target : dataSet->m_Targets)
        target->tracker.Reset();
    return true;
}

std::vector<DataSet*> ObjectTracker::GetActiveDataSets() const
{
    std::vector<DataSet*> active;
    for (const auto& d : m_DataSets)
    {
        if (d->IsActive())
            active.push_back(d.get());
    }
    return active;
}

void ObjectTracker::Reset()
{
    m_DataSets.clear();
    m_Frame->Clear();
    m_IndexStale = true;
}

void ObjectTracker::ProcessFrame(const Image& frame, const CameraIntrinsics& intrinsics)
{
    LoseInactive();
    if (frame.width < kMinFrameSide || frame.height < kMinFrameSide)
    {
        LoseAll();  // too small to hold a page
        return;
    }
    m_Frame->NewFrame(cv::Mat(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.pixels.data())));

    std::vector<DataSetTarget*> targets = ActiveTargets();
    if (m_IndexStale)
        RebuildIndex(targets);
    std::vector<TargetObservation> observations(targets.size());
    bool lostOne = false, anyGood = false;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (!targets[i]->tracker.IsFollowing())
            continue;
        observations[i] = Guarded(*targets[i], [&] { return targets[i]->tracker.Follow(*m_Frame); });
        lostOne |= !observations[i].found;
        anyGood |= observations[i].fit.good;
    }
    if (SearchIsDue(targets, lostOne, anyGood))
        Search(targets, observations);
    for (size_t i = 0; i < targets.size(); ++i)
        Report(*targets[i], targets[i]->tracker.Settle(observations[i]), intrinsics);
}

std::vector<DataSetTarget*> ObjectTracker::ActiveTargets() const
{
    std::vector<DataSetTarget*> targets;
    for (DataSet* dataSet : GetActiveDataSets())
    {
        for (auto& target : dataSet->m_Targets)
            targets.push_back(target.get());
    }
    return targets;
}

void ObjectTracker::RebuildIndex(const std::vector<DataSetTarget*>& targets)
{
    m_IndexedGroups.clear();
    std::vector<const TargetModel*> models;
    for (DataSetTarget* target : targets)
    {
        auto same = std::find_if(m_IndexedGroups.begin(), m_IndexedGroups.end(),
                                 [&](const auto& group) { return SameModel(group[0]->model, target->model); });
        if (same != m_IndexedGroups.end())
        {
            same->push_back(target);
            continue;
        }
        m_IndexedGroups.push_back({target});
        models.push_back(&target->model);
    }
    m_Index->Build(models);
    m_IndexStale = false;
    m_SearchNow = true;
}

bool ObjectTracker::SearchIsDue(const std::vector<DataSetTarget*>& targets, bool lostOne, bool anyGood)
{
    bool wanted = std::any_of(targets.begin(), targets.end(), [](const DataSetTarget* t) {
        return !t->tracker.IsFollowing() || t->tracker.WantsDetection();
    });
    ++m_FramesSinceSearch;
    if (!wanted || !(m_SearchNow || lostOne || !anyGood || m_FramesSinceSearch >= kSearchInterval))
        return false;
    m_SearchNow = false;
    m_FramesSinceSearch = 0;
    return true;
}

void ObjectTracker::Search(const std::vector<DataSetTarget*>& targets, std::vector<TargetObservation>& observations)
{
    // The whole frame's strongest features find most pages. Where they gave
    // some page many matches but no fit (a page beside a larger, bolder one
    // printed in the same type, whose words match the page's), the frame is
    // searched again by quarters for the pages not yet found (see
    // FeatureSpread). Twice the matches a fit needs keeps the second look
    // from the many frames that smear or cut off a page, where it would
    // rarely find more and would cost as much again; after kSecondLookTries
    // running that find nothing, each waits kSecondLookInterval searches
    // before the next, so that a page of the same print that is no target,
    // held in view, costs little more than any other frame.
    std::vector<char> detected(m_IndexedGroups.size(), 0);
    if (m_SearchesToSecondLook > 0)
        --m_SearchesToSecondLook;
    if (!SearchWith(FeatureSpread::kWholeFrame, targets, observations, detected))
    {
        m_FailedSecondLooks = 0;  // nothing page-like left unplaced: a new view
        return;
    }
    if (m_SearchesToSecondLook > 0)
        return;
    const auto found = [&] { return std::count(detected.begin(), detected.end(), 1); };
    const auto before = found();
    SearchWith(FeatureSpread::kQuarters, targets, observations, detected);
    if (found() > before)
        m_FailedSecondLooks = 0;
    else if (++m_FailedSecondLooks >= kSecondLookTries)
        m_SearchesToSecondLook = kSecondLookInterval;
}

bool ObjectTracker::SearchWith(FeatureSpread spread, const std::vector<DataSetTarget*>& targets,
                               std::vector<TargetObservation>& observations, std::vector<char>& detected)
{
    std::vector<Correspondences> candidates;
    try
    {
        candidates = m_Index->Match(*m_Frame, spread);
    }
    catch (const cv::Exception& e)
    {
        Log(LogLevel::kError, std::string("Searching a frame for targets failed: ") + e.what());
        return false;
    }
    bool unplaced = false;
    for (size_t g = 0; g < m_IndexedGroups.size(); ++g)
    {
        const std::vector<DataSetTarget*>& group = m_IndexedGroups[g];
        bool wanted = std::any_of(group.begin(), group.end(), [](const DataSetTarget* t) {
            return !t->tracker.IsFollowing() || t->tracker.WantsDetection();
        });
        if (detected[g] || !wanted || int(candidates[g].model.size()) < kMinDetectInliers)
            continue;
        Detection detection;
        const bool many = int(candidates[g].model.size()) >= 2 * kMinDetectInliers;
        if (!Guarded(*group[0], [&] {
                return FitDetection(group[0]->model, m_Frame->Gray().size(), std::move(candidates[g]), &detection);
            }))
        {
            unplaced |= many;
            continue;
        }
        // Detected by the whole frame's features, or by the second look's when it placed the page well.
        detected[g] = spread == FeatureSpread::kWholeFrame;
        for (DataSetTarget* target : group)
        {
            if (target->tracker.IsFollowing() && !target->tracker.WantsDetection())
                continue;
            size_t i = size_t(std::find(targets.begin(), targets.end(), target) - targets.begin());
            const TargetTracker before = target->tracker;
            TargetObservation seen =
                Guarded(*target, [&] { return target->tracker.AcceptDetection(*m_Frame, detection); });
            if (spread == FeatureSpread::kQuarters && !seen.fit.good)
            {
                // Only a page placed well by the second look is taken; a rough
                // one is left to the next frame's search by the whole frame.
                target->tracker = before;
                continue;
            }
            detected[g] = 1;
            if (seen.found)
                observations[i] = seen;
        }
    }
    return unplaced;
}

void ObjectTracker::Report(DataSetTarget& target, const TargetObservation& seen, const CameraIntrinsics& intrinsics)
{
    Trackable& trackable = target.trackable;
    Pose pose;
    bool found = seen.found && EstimatePose(seen.homography, target.model, trackable.GetWidth(),
                                            trackable.GetHeight(), intrinsics, &pose, seen.points.model,
                                            seen.points.frame);
    // A rough fit is never passed off as a confident pose: a page that was
    // found and is still roughly placed stays extended-tracked; one whose
    // place is unsure is reported lost (it is still followed, and comes back
    // as detected), and a new page is not announced on a rough fit.
    if (!found || (!seen.fit.good && !(trackable.IsFound() && seen.roughlyPlaced)))
    {
        if (!found)
            target.tracker.Reset();
        trackable.SetStatus(kStatusNotFound);
        return;
    }
    std::array<Point2, 4> corners = ProjectPageCorners(pose, trackable.GetWidth(), trackable.GetHeight(), intrinsics);
    int status = !seen.fit.good                  ? kStatusExtendedTracked
                 : !trackable.IsFound()           ? kStatusDetected
                 : AllInside(corners, intrinsics) ? kStatusTracked
                                                  : kStatusExtendedTracked;
    trackable.SetFound(pose, corners, seen.fit, status);
}

std::vector<DataSet*> ObjectTracker::AllDataSets() const
{
    std::vector<DataSet*> all;
    for (const auto& d : m_DataSets)
        all.push_back(d.get());
    return all;
}

void ObjectTracker::LoseAll()
{
    m_Frame->Clear();
    for (DataSet* dataSet : AllDataSets())
    {
        for (auto& target : dataSet->m_Targets)
        {
            target->tracker.Reset();
            target->trackable.SetStatus(kStatusNotFound);
        }
    }
}

void ObjectTracker::LoseInactive()
{
    for (DataSet* dataSet : AllDataSets())
    {
        if (dataSet->IsActive())
            continue;
        for (auto& target : dataSet->m_Targets)
            target->trackable.SetStatus(kStatusNotFound);
    }
}
}  // namespace tracking
