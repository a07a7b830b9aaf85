#include "Runtime/Platform/PlatformTime.h"

#include <cstdint>
#include <mutex>

#include "Kits/HostOS/Core/SystemInfo.h"

namespace
{
struct ClockBase
{
  uint64_t originTicks = 0;
  double secondsPerTick = 1e-9;
};

const ClockBase& GetClockBase()
{
  static ClockBase base;
  static std::once_flag once;
  std::call_once(once, [] {
    base.originTicks = hostos::absoluteTime();
    const hostos::Timebase ratio = hostos::timebase();
    if (ratio.denom != 0)
      base.secondsPerTick = ratio.numer * 1e-9 / ratio.denom;
  });
  return base;
}
} // namespace

double GetTimeSinceStartup()
{
  const ClockBase& base = GetClockBase();
  return double(hostos::absoluteTime() - base.originTicks) * base.secondsPerTick;
}

uint64_t GetHostAbsoluteTime()
{
  return hostos::absoluteTime();
}
