#pragma once
// How many processors the device offers; the job scheduler starts one worker
// fewer than this (at most 128).
#include <cstdint>

int32_t GetProcessorCountForJobs();
// How many of them the calling thread may run on (its affinity), at least 1:
// work handed to another thread overlaps with the caller's only when this
// is above 1.
int32_t GetProcessorCountOfThisThread();
