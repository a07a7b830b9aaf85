#pragma once
// The state code every cloud service part shares (the event queue, the
// dispatcher): start, pause and stop answer false when the current state
// does not allow the change.
#include <cstdint>

namespace KyvexEngine::CloudWebService
{
enum CloudServiceState : int32_t
{
    kCloudServiceOff = 0,
    kCloudServiceRunning = 1,
    kCloudServicePaused = 2,
    kCloudServiceReady = 3, // initialized, not running
};

// Running or paused: the states in which a part takes work.
inline bool IsCloudServiceActive(int32_t state)
{
    return state == kCloudServiceRunning || state == kCloudServicePaused;
}
}
