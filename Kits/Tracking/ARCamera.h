#pragma once
// The AR camera: runs the kit. Started with a frame source, it creates the
// CameraDevice, and each Update takes the frame that is due, lets the object
// tracker find the targets of the active data sets, calls the trackables'
// status handlers on changes, then runs the trackables-updated callbacks.
// When the source ends, its last frame goes on being tracked (a page in
// view stays found); only Stop loses every target.
// The managed layer's AR camera behaviour wraps one of these ("enabled"
// there is IsEnabled() here).
//
// Thread rule: main thread only; Update once per engine frame. Everything
// the kit calls back (status handlers, trackables-updated callbacks) runs
// inside Update on that thread. At most one ARCamera runs at a time.

#include <functional>
#include <memory>

#include "Kits/Tracking/CallbackList.h"
#include "Kits/Tracking/Camera/CameraDevice.h"
#include "Kits/Tracking/ObjectTracker.h"

namespace tracking
{
class ARCamera
{
public:
    explicit ARCamera(ObjectTracker& tracker);
    ARCamera();  // on TrackerManager's object tracker
    ~ARCamera();
    ARCamera(const ARCamera&) = delete;
    ARCamera& operator=(const ARCamera&) = delete;

    // False (and logged) when another ARCamera runs or source is null. An
    // empty clock means the steady clock (only real-time pacing reads it).
    bool Start(std::unique_ptr<FrameSource> source, FramePacing pacing, CameraDevice::Clock clock = {});
    // Every target becomes not found (handlers are called) and the camera goes.
    void Stop();
    bool IsEnabled() const { return m_Camera != nullptr; }

    void Update();

    int RegisterTrackablesUpdatedCallback(std::function<void()> callback);
    bool UnregisterTrackablesUpdatedCallback(int id);

    // Whether the kit can run on this machine: always.
    static bool IsReady() { return true; }

private:
    ObjectTracker& m_Tracker;
    std::unique_ptr<CameraDevice> m_Camera;
    CallbackList<> m_Callbacks;
};
}  // namespace tracking
