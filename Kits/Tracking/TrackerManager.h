#pragma once
// Process-wide entry to the trackers. There is one tracker, for image
// targets. Main thread only.

#include "Kits/Tracking/ObjectTracker.h"

namespace tracking
{
class TrackerManager
{
public:
    static TrackerManager& Instance();
    ObjectTracker& GetObjectTracker() { return m_ObjectTracker; }

private:
    TrackerManager() = default;
    ObjectTracker m_ObjectTracker;
};
}  // namespace tracking
