#pragma once
// How many processors the device offers; the job scheduler starts one worker
// fewer than this (at most 128).
#include <cstdint>

int32_t GetProcessorCountForJobs();
