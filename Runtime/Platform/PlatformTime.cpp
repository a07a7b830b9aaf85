#include "Runtime/Platform/PlatformTime.h"

#include <cstdint>

#include "Kits/HostOS/Core/SystemInfo.h"

namespace
{
struct ClockBase
{
  uint64_t originTicks = 0;
  double secondsPerTick = 1e-9;
};

ClockBase MakeClockBase()
{
  ClockBase base;
  base.originTicks = hostos::absoluteTime();
  const hostos::Timebase ratio = hostos::timebase();
  if (ratio.denom != 0)
    base.secondsPerTick = ratio.numer * 1e-9 / ratio.denom;
  return base;
}

// Made by the first call on any thread (a function-local static: after that
// one acquire load, where a call_once went through pthread_once every time).
const ClockBase& GetClockBase()
{
  static const ClockBase base = MakeClockBase();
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
