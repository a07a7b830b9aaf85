/*
 * Ties a camera device to the object tracker: Start creates the device, Update feeds it through
 * the tracker and then notifies listeners, and Stop undoes it. Without a device, Update and Stop
 * do nothing, so the destructor can call Stop at any time.
 */
#include "Kits/Tracking/ARCamera.h"

#include <chrono>

#include "Kits/Tracking/TrackerManager.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ARCamera::ARCamera(ObjectTracker& tracker) : m_Tracker(tracker) {}
ARCamera::ARCamera() : ARCamera(TrackerManager::Instance().GetObjectTracker()) {}

ARCamera::~ARCamera()
{
    Stop();
}

bool ARCamera::Start(std::unique_ptr<FrameSource> source, FramePacing pacing, CameraDevice::Clock clock)
{
    if (!source)
    {
        Log(LogLevel::kError, "AR camera cannot start without a frame source");
        return false;
    }
    if (CameraDevice::Instance())
    {
        Log(LogLevel::kError, "AR camera cannot start: another AR camera is running");
        return false;
    }
    m_Camera = std::make_unique<CameraDevice>(std::move(source), pacing, clock ? std::move(clock) : SteadySeconds);
    return true;
}

void ARCamera::Stop()
{
    if (!m_Camera)
        return;
    // Targets are lost first, while the camera device still exists; the device goes only
    // afterwards.
    m_Tracker.LoseAll();
    m_Camera.reset();
}

void ARCamera::Update()
{
    if (!m_Camera)
        return;
    // The tracker runs only when the device advances to a frame, but the callbacks below run on
    // every Update while started.
    if (m_Camera->AdvanceFrame())
        m_Tracker.ProcessFrame(m_Camera->CurrentFrame(), m_Camera->GetIntrinsics());
    m_Callbacks.Invoke();
}

int ARCamera::RegisterTrackablesUpdatedCallback(std::function<void()> callback)
{
    return m_Callbacks.Add(std::move(callback));
}

bool ARCamera::UnregisterTrackablesUpdatedCallback(int id)
{
    return m_Callbacks.Remove(id);
}
}  // namespace tracking
