#pragma once
// How many jobs a loop over n indices gets, and how its indices are cut into
// contiguous blocks, also across several lists at once.
//
// Typical use: count = CalculateJobCountWithMinIndicesPerJob(n, 256);
// ConfigureJobBlockRangesWithJobCount(ranges, n, count); then one for-each
// group with one job per range. Empty loops give 0 ranges, never a division
// by zero.
//
// Threading: pure functions; a partition state belongs to its caller.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

struct JobBlockRange
{
  uint64_t startIndex;
  uint64_t indexCount;
  uint64_t rangeCount; // ranges of the split this range belongs to; 0 for list blocks
};

// min(2 x workers + 2, ceil(n / minimum), 16) jobs; 1 job without workers.
// The minimum counts as at least 1.
int32_t CalculateJobCountWithMinIndicesPerJob(int32_t indexCount, int32_t minIndicesPerJob);
int32_t CalculateJobCountForWorkers(int32_t indexCount, int32_t minIndicesPerJob, int32_t workerCount);

// Writes up to jobCount ranges (the array must hold that many) and answers
// how many it wrote: ceil(n / ceil(n / jobCount)) ranges of equal size, the
// last taking the rest. 0 indices give 0 ranges; a job count below 1 counts
// as 1.
uint32_t ConfigureJobBlockRangesWithJobCount(JobBlockRange* ranges, uint64_t indexCount, int32_t jobCount);
uint32_t ConfigureJobBlockRanges(JobBlockRange* ranges, uint64_t indexCount, int32_t minIndicesPerJob);

// One block of several lists' ranges: a job handles ranges
// [firstRange, firstRange + rangeCount).
struct JobBlock
{
  uint64_t firstRange;
  uint64_t rangeCount;
};

// The state of cutting consecutive lists into blocks of blockSize indices.
struct JobBlockPartition
{
  explicit JobBlockPartition(uint64_t indicesPerBlock) : blockSize(indicesPerBlock) {}

  int64_t currentBlock = -1;
  uint64_t blockFill = UINT64_MAX; // full, so the first range opens block 0
  uint32_t listIndex = 0;
  dynamic_array<JobBlock> blocks;
  uint64_t blockSize; // indices, >= 1
};

struct JobListRanges
{
  uint64_t firstRange;
  uint64_t rangeCount;
};

// Cuts one list of n indices into ranges that fill the partition's blocks;
// each range's list index goes to owners. A block may span the tail of one
// list and the head of the next.
JobListRanges AppendListToJobBlocks(JobBlockPartition& partition, uint64_t indexCount,
                                    dynamic_array<JobBlockRange>& ranges, dynamic_array<uint32_t>& owners);
