#include "Runtime/Platform/ProcessorCount.h"

#include <unistd.h>

int32_t GetProcessorCountForJobs()
{
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int32_t>(online) : 1;
}
