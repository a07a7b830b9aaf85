/*
 * Builds the one manager on first use and returns it.
 */
#include "Kits/Tracking/TrackerManager.h"

namespace tracking
{
TrackerManager& TrackerManager::Instance()
{
    static TrackerManager instance;
    return instance;
}
}  // namespace tracking
