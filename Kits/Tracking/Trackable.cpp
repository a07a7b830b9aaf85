#include "Kits/Tracking/Trackable.h"

#include <algorithm>

namespace tracking
{
Trackable::Trackable(std::string name, float width, float height)
    : m_Name(std::move(name)), m_Width(width), m_Height(height)
{
}

int Trackable::RegisterStatusHandler(StatusHandler handler)
{
    int id = m_NextHandlerId++;
    m_Handlers.push_back({id, handler});
    handler(kStatusNotFound, m_Status);
    return id;
}

bool Trackable::UnregisterStatusHandler(int id)
{
    auto it = std::find_if(m_Handlers.begin(), m_Handlers.end(), [id](const Registration& r) { return r.id == id; });
    if (it == m_Handlers.end())
        return false;
    m_Handlers.erase(it);
    return true;
}

void Trackable::SetFound(const Pose& pose, const std::array<Point2, 4>& corners, int status)
{
    m_Pose = pose;
    m_ImageCorners = corners;
    SetStatus(status);
}

void Trackable::SetStatus(int status)
{
    if (status == m_Status)
        return;
    int previous = m_Status;
    m_Status = status;
    // A copy, so handlers may change the list while it is being walked.
    std::vector<Registration> handlers = m_Handlers;
    for (const Registration& r : handlers)
        r.handler(previous, status);
}
}  // namespace tracking
