/*
 * Picks a job count from the index count and the workers, then cuts the indices into contiguous
 * ranges of equal size with a shorter last one. A separate path cuts list after list into blocks
 * of fixed size, carrying the fill of the last block from one call to the next.
 */
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"

#include <algorithm>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
constexpr int64_t kMaxJobsPerLoop = 16;

uint64_t DivideRoundingUp(uint64_t value, uint64_t divisor)
{
  return (value + divisor - 1) / divisor;
}
} // namespace

int32_t CalculateJobCountForWorkers(int32_t indexCount, int32_t minIndicesPerJob, int32_t workerCount)
{
  if (workerCount <= 0)
    return 1;
  // 64-bit arithmetic keeps the sums below from overflowing. 1000 indices with a minimum of 256 on
  // 4 workers: min(10, 4, 16) = 4 jobs.
  int64_t minimum = std::max(minIndicesPerJob, 1);
  int64_t byIndices = (std::max<int64_t>(indexCount, 0) + minimum - 1) / minimum;
  return static_cast<int32_t>(std::min({2 * static_cast<int64_t>(workerCount) + 2, byIndices, kMaxJobsPerLoop}));
}

int32_t CalculateJobCountWithMinIndicesPerJob(int32_t indexCount, int32_t minIndicesPerJob)
{
  return CalculateJobCountForWorkers(indexCount, minIndicesPerJob, GetJobWorkerThreadCount());
}

uint32_t ConfigureJobBlockRangesWithJobCount(JobBlockRange* ranges, uint64_t indexCount, int32_t jobCount)
{
  // Without this return perJob would be 0 and the second division would divide by it.
  if (indexCount == 0)
    return 0;
  uint64_t perJob = DivideRoundingUp(indexCount, static_cast<uint64_t>(std::max(jobCount, 1)));
  // Rounding perJob up can leave fewer ranges than jobs: 10 indices over 6 jobs give 2 per job and
  // 5 ranges, over 4 jobs ranges of 3, 3, 3 and 1.
  uint64_t count = DivideRoundingUp(indexCount, perJob);
  for (uint64_t i = 0; i < count; ++i)
  {
    ranges[i].startIndex = i * perJob;
    ranges[i].indexCount = i + 1 < count ? perJob : indexCount - (count - 1) * perJob;
    ranges[i].rangeCount = count;
  }
  return static_cast<uint32_t>(count);
}

uint32_t ConfigureJobBlockRanges(JobBlockRange* ranges, uint64_t indexCount, int32_t minIndicesPerJob)
{
  // The clamp affects only the job count; the ranges still cover the full 64-bit index count.
  int32_t jobCount = CalculateJobCountWithMinIndicesPerJob(
    static_cast<int32_t>(std::min<uint64_t>(indexCount, INT32_MAX)), minIndicesPerJob);
  return ConfigureJobBlockRangesWithJobCount(ranges, indexCount, jobCount);
}

JobListRanges AppendListToJobBlocks(JobBlockPartition& partition, uint64_t indexCount,
                                    dynamic_array<JobBlockRange>& ranges, dynamic_array<uint32_t>& owners)
{
  // A block size of 0 would make take 0 and the loop endless.
  uint64_t blockSize = std::max<uint64_t>(partition.blockSize, 1);
  JobListRanges result{ranges.size(), 0};
  // With blocks of 4, lists of 6 and 3 indices give ranges of 4 | 2 + 2 | 1; start indices count
  // from the head of their own list.
  for (uint64_t start = 0; start < indexCount;)
  {
    if (partition.blockFill >= blockSize)
    {
      ++partition.currentBlock;
      // The block's first range is the one pushed just below, so all lists of a partition must
      // append to the same ranges array.
      partition.blocks.push_back(JobBlock{ranges.size(), 0});
      partition.blockFill = 0;
    }
    uint64_t take = std::min(blockSize - partition.blockFill, indexCount - start);
    ranges.push_back(JobBlockRange{start, take, 0});
    owners.push_back(partition.listIndex);
    ++partition.blocks[partition.currentBlock].rangeCount;
    ++result.rangeCount;
    partition.blockFill += take;
    start += take;
  }
  // An empty list also uses up a number, so owners match the order of calls.
  ++partition.listIndex;
  return result;
}
