#pragma once
// The tracker of image targets: owns the data sets, keeps which of them are
// active, and searches the frames for the targets of the active ones. Any
// number of data sets may be active at once; a target is reported by every
// active data set that holds it.
// Found pages are followed every frame. Pages not found are searched for all
// at once through one index over every active target's features: every
// frame while nothing is followed well, and every kSearchInterval frames
// while some page is, so a large data set costs little while the camera
// looks at one of its pages. A search also runs at once when a followed page
// is lost or the active data sets change. A search matches the whole
// frame's strongest features; where they give some page many matches but no
// fit, it matches each quarter's strongest too (FeatureSpread), which finds
// a page beside a larger, bolder one; a page it finds is taken only when it
// aligns well, and one that finds nothing is not repeated for some searches.
//
// Thread rule: main thread only; ARCamera::Update feeds it frames. Reached
// through TrackerManager::Instance().GetObjectTracker(). Status handlers may
// create, load, activate and deactivate data sets (the change counts from
// the next update) but must not destroy one or reset the tracker.

#include <memory>
#include <vector>

#include "Kits/Tracking/DataSets/DataSet.h"
#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
class DescriptorIndex;
class FrameContext;
enum class FeatureSpread;
struct DataSetTarget;
struct TargetObservation;

class ObjectTracker
{
public:
    ObjectTracker();
    ~ObjectTracker();

    // An empty data set owned by the tracker; load it, then activate it.
    DataSet* CreateDataSet();
    // Refuses an active data set or one the tracker does not own.
    bool DestroyDataSet(DataSet* dataSet);
    // Refuses a data set that is not loaded or not owned.
    bool ActivateDataSet(DataSet* dataSet);
    // Its targets become not found at the next update.
    bool DeactivateDataSet(DataSet* dataSet);
    std::vector<DataSet*> GetActiveDataSets() const;
    // Deactivates and destroys every data set (shut-down, tests).
    void Reset();

    // Kit-internal, from ARCamera: the camera's frame that is due (a new one,
    // or the last one again once the camera's source has ended), or the
    // camera stopping (every target is lost).
    void ProcessFrame(const Image& frame, const CameraIntrinsics& intrinsics);
    void LoseAll();

private:
    bool Owns(const DataSet* dataSet) const;
    // A snapshot, so handlers called during a walk may add data sets.
    std::vector<DataSet*> AllDataSets() const;
    void LoseInactive();
    std::vector<DataSetTarget*> ActiveTargets() const;
    void RebuildIndex(const std::vector<DataSetTarget*>& targets);
    bool SearchIsDue(const std::vector<DataSetTarget*>& targets, bool lostOne, bool anyGood);
    void Search(const std::vector<DataSetTarget*>& targets, std::vector<TargetObservation>& observations);
    // One pass of a search, on the frame's features picked as spread says,
    // for the index groups not yet detected in this frame (marked as they
    // are: on the whole frame's features when they fit, on a second look's
    // only when a page was taken); true when some wanted group had at least
    // twice the matches a fit needs but no fit.
    bool SearchWith(FeatureSpread spread, const std::vector<DataSetTarget*>& targets,
                    std::vector<TargetObservation>& observations, std::vector<char>& detected);
    void Report(DataSetTarget& target, const TargetObservation& seen, const CameraIntrinsics& intrinsics);

    std::vector<std::unique_ptr<DataSet>> m_DataSets;
    std::unique_ptr<FrameContext> m_Frame;
    std::unique_ptr<DescriptorIndex> m_Index;
    // Active targets by model, in index order: a page held by several active
    // data sets has one model in the index and is detected for all of them.
    std::vector<std::vector<DataSetTarget*>> m_IndexedGroups;
    bool m_IndexStale = true;  // the active data sets changed since the index was built
    bool m_SearchNow = true;
    int m_FramesSinceSearch = 0;
    int m_SearchesToSecondLook = 0;  // searches to make before a second look may be had again
    int m_FailedSecondLooks = 0;     // second looks in a row that found nothing
};
}  // namespace tracking
