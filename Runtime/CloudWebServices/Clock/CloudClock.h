#pragma once
// The one clock of the cloud services: seconds since start-up for the flush
// and retry timers, and seconds since the Unix epoch for the ids of event
// blocks. By default these are GetTimeSinceStartup and time(); a test puts
// a clock of its own in their place so that minutes pass at once.
//
// Threading: read from any thread; SetCloudClock while no service runs.
// Ownership: the clock given to SetCloudClock is not copied and must live
// until it is replaced.
#include <cstdint>

namespace KyvexEngine::CloudWebService
{
class CloudClock
{
public:
    virtual ~CloudClock() = default;
    virtual double SecondsSinceStartup() const = 0;
    virtual uint32_t SecondsSinceEpoch() const = 0;
};

// Null puts the real clock back.
void SetCloudClock(const CloudClock* clock);
double CloudTimeSinceStartup();
uint32_t CloudUnixTime();
}
