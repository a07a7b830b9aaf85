#pragma once
// One image target of a loaded data set as callers see it: its name and
// physical size, its current status and pose, and the handlers told of each
// status change. The managed layer's trackable behaviour wraps one of these.
//
// Thread rule: main thread only. Status changes happen only inside
// ARCamera::Update, which calls every handler with (previous, new) on that
// thread. Registering a handler calls it at once with (kStatusNotFound,
// current status). A handler may register or unregister handlers; those take
// effect from the next change. Owned by its DataSet.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Kits/Tracking/CallbackList.h"
#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
class Trackable
{
public:
    using StatusHandler = std::function<void(int previousStatus, int newStatus)>;

    Trackable(std::string name, float width, float height);

    const std::string& GetName() const { return m_Name; }
    float GetWidth() const { return m_Width; }    // physical size from the data set
    float GetHeight() const { return m_Height; }
    int GetStatus() const { return m_Status; }
    bool IsFound() const { return IsFoundStatus(m_Status); }

    // Pose and projected corners of the last frame in which the page was found.
    const Pose& GetPose() const { return m_Pose; }
    const std::array<Point2, 4>& GetImageCorners() const { return m_ImageCorners; }
    // Of that frame; see FitQuality. Not good when the page was only roughly
    // followed (status extended-tracked).
    const FitQuality& GetFitQuality() const { return m_Fit; }

    // Returns an id for UnregisterStatusHandler.
    int RegisterStatusHandler(StatusHandler handler);
    bool UnregisterStatusHandler(int id);

    // Kit-internal: applies one frame's result and calls handlers on a change.
    void SetFound(const Pose& pose, const std::array<Point2, 4>& corners, const FitQuality& fit, int status);
    void SetStatus(int status);

private:
    std::string m_Name;
    float m_Width;
    float m_Height;
    int m_Status = kStatusNotFound;
    Pose m_Pose;
    std::array<Point2, 4> m_ImageCorners{};
    FitQuality m_Fit;
    CallbackList<int, int> m_Handlers;
};
}  // namespace tracking
