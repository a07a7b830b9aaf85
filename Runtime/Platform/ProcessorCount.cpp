/*
 * Asks the system for processor counts and turns failed or zero answers into a usable number, at
 * least 1.
 */
#include "Runtime/Platform/ProcessorCount.h"

#include <sched.h>
#include <unistd.h>

int32_t GetProcessorCountForJobs()
{
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int32_t>(online) : 1;
}

int32_t GetProcessorCountOfThisThread()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's mask does not fit cpu_set_t; the online count then stands in.
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return GetProcessorCountForJobs();
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}
