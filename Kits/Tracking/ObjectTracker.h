#pragma once
// The tracker of image targets: owns the data sets, keeps which of them are
// active, and searches every frame for the targets of the active ones. Any
// number of data sets may be active at once; a target is reported by every
// active data set that holds it.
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
class FrameContext;
struct DataSetTarget;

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

    // Kit-internal, from ARCamera::Update: one new camera frame, or the end of
    // the camera (every target is lost).
    void ProcessFrame(const Image& frame, const CameraIntrinsics& intrinsics);
    void LoseAll();

private:
    bool Owns(const DataSet* dataSet) const;
    // A snapshot, so handlers called during a walk may add data sets.
    std::vector<DataSet*> AllDataSets() const;
    void LoseInactive();
    void ProcessTarget(DataSetTarget& target, const CameraIntrinsics& intrinsics);

    std::vector<std::unique_ptr<DataSet>> m_DataSets;
    std::unique_ptr<FrameContext> m_Frame;
};
}  // namespace tracking
