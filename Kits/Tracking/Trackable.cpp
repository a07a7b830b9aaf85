/*
 * Stores each frame's result for one target and tells the handlers when its status changes.
 */
#include "Kits/Tracking/Trackable.h"

namespace tracking
{
Trackable::Trackable(std::string name, float width, float height)
    : m_Name(std::move(name)), m_Width(width), m_Height(height)
{
}

int Trackable::RegisterStatusHandler(StatusHandler handler)
{
    int id = m_Handlers.Add(handler);
    handler(kStatusNotFound, m_Status);
    return id;
}

bool Trackable::UnregisterStatusHandler(int id)
{
    return m_Handlers.Remove(id);
}

void Trackable::SetFound(const Pose& pose, const std::array<Point2, 4>& corners, const FitQuality& fit, int status)
{
    m_Pose = pose;
    m_ImageCorners = corners;
    m_Fit = fit;
    // Comes last, so handlers called from here already read the new pose, corners and fit.
    SetStatus(status);
}

void Trackable::SetStatus(int status)
{
    if (status == m_Status)
        return;
    // The new status is stored before the call, so GetStatus inside a handler agrees with its
    // second argument.
    int previous = m_Status;
    m_Status = status;
    m_Handlers.Invoke(previous, status);
}
}  // namespace tracking
