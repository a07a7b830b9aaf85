// Sorting 100,000 forward pass entries (material, distance, index) with the
// render loops' parallel sort on 0 and 4 workers against std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Camera/RenderLoops/ParallelSort.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"

namespace
{

// Times two sorts of the same entries with the same comparison: the engine's job-based sort, which
// returns a fence to wait on, and std::sort. The entries are generated once from a fixed seed, and
// each iteration sorts a fresh copy made while the clock is paused, since sorting an already
// sorted array would measure something else.
struct PassEntry
{
    int material;
    float distance;
    int index;
};

// Entry indices are unique, so no two entries compare equal and the sorted order is the same
// whichever algorithm runs. With material 3 and distance 1.5 in both, index 7 precedes index 9.
struct PassLess
{
    bool operator()(const PassEntry& a, const PassEntry& b) const
    {
        if (a.material != b.material)
            return a.material < b.material;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.index < b.index;
    }
};

constexpr int kEntryCount = 100000;

const std::vector<PassEntry>& Entries()
{
    static const std::vector<PassEntry> entries = [] {
        std::mt19937 random(1);
        std::vector<PassEntry> result(kEntryCount);
        for (int i = 0; i < kEntryCount; ++i)
            result[i] = PassEntry{static_cast<int>(random() % 64), static_cast<float>(random() % 10000) * 0.01f, i};
        return result;
    }();
    return entries;
}

void BM_ParallelSortPassEntries(benchmark::State& state)
{
    CreateJobScheduler(static_cast<int32_t>(state.range(0)));
    std::vector<PassEntry> entries;
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = Entries();
        state.ResumeTiming();
        JobFence done = ParallelSort(entries.data(), entries.size(), PassLess());
        // The sort may still be running on workers until this returns, so the entries must not be
        // read or refilled before it.
        SyncJobFence(done);
        benchmark::DoNotOptimize(entries.data());
    }
    DestroyJobScheduler();
}
BENCHMARK(BM_ParallelSortPassEntries)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StdSortPassEntries(benchmark::State& state)
{
    std::vector<PassEntry> entries;
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = Entries();
        state.ResumeTiming();
        std::sort(entries.begin(), entries.end(), PassLess());
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_StdSortPassEntries)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopTestRuntime();
    return 0;
}
