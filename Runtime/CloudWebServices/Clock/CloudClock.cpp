/*
 * Answers time queries through one atomic pointer, which is the real clock until SetCloudClock
 * swaps it.
 */
#include "Runtime/CloudWebServices/Clock/CloudClock.h"

#include <atomic>
#include <ctime>

#include "Runtime/Platform/PlatformTime.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
class RealClock final : public CloudClock
{
public:
    double SecondsSinceStartup() const override { return GetTimeSinceStartup(); }
    uint32_t SecondsSinceEpoch() const override { return static_cast<uint32_t>(std::time(nullptr)); }
};

const RealClock g_RealClock;
// Never null: SetCloudClock stores the real clock in place of null, so readers need no check.
std::atomic<const CloudClock*> g_Clock{&g_RealClock};
}

void SetCloudClock(const CloudClock* clock)
{
    g_Clock.store(clock ? clock : &g_RealClock);
}

double CloudTimeSinceStartup()
{
    return g_Clock.load()->SecondsSinceStartup();
}

uint32_t CloudUnixTime()
{
    return g_Clock.load()->SecondsSinceEpoch();
}
}
