#include "Kits/Tracking/ObjectTracker.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/DataSets/DataSetTarget.h"
#include "Kits/Tracking/TrackingLog.h"
#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/PoseEstimation.h"

namespace tracking
{
namespace
{
constexpr int kMinFrameSide = 32;  // pixels; smaller frames cannot show a findable page

bool AllInside(const std::array<Point2, 4>& corners, const CameraIntrinsics& intrinsics)
{
    return std::all_of(corners.begin(), corners.end(), [&](const Point2& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= intrinsics.width && p.y <= intrinsics.height;
    });
}
}  // namespace

ObjectTracker::ObjectTracker() : m_Frame(std::make_unique<FrameContext>()) {}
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
    return true;
}

bool ObjectTracker::DeactivateDataSet(DataSet* dataSet)
{
    if (!Owns(dataSet) || !dataSet->IsActive())
        return false;
    dataSet->m_Active = false;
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
}

void ObjectTracker::ProcessFrame(const Image& frame, const CameraIntrinsics& intrinsics)
{
    LoseInactive();
    if (frame.width < kMinFrameSide || frame.height < kMinFrameSide)
    {
        LoseAll();  // too small to hold a page
        return;
    }
    cv::Mat rgb(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.pixels.data()));
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    m_Frame->NewFrame(gray);

    for (DataSet* dataSet : GetActiveDataSets())
    {
        for (auto& target : dataSet->m_Targets)
            ProcessTarget(*target, intrinsics);
    }
}

void ObjectTracker::ProcessTarget(DataSetTarget& target, const CameraIntrinsics& intrinsics)
{
    Trackable& trackable = target.trackable;
    Pose pose;
    bool found = false;
    try
    {
        TargetObservation seen = target.tracker.Process(*m_Frame);
        found = seen.found && EstimatePose(seen.homography, target.model, trackable.GetWidth(),
                                           trackable.GetHeight(), intrinsics, &pose);
    }
    catch (const cv::Exception& e)
    {
        // A frame the vision code cannot take counts as one without the page.
        Log(LogLevel::kError, "Tracking target '" + trackable.GetName() + "' failed on a frame: " + e.what());
    }
    if (!found)
    {
        target.tracker.Reset();
        trackable.SetStatus(kStatusNotFound);
        return;
    }
    std::array<Point2, 4> corners = ProjectPageCorners(pose, trackable.GetWidth(), trackable.GetHeight(), intrinsics);
    int status = !trackable.IsFound()            ? kStatusDetected
                 : AllInside(corners, intrinsics) ? kStatusTracked
                                                  : kStatusExtendedTracked;
    trackable.SetFound(pose, corners, status);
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
