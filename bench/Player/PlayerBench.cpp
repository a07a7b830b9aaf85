// The cost the player loop adds around its hooks: one frame with all 42 hook
// slots holding a no-op, the time manager advancing and no behaviours,
// against a plain loop calling the same 42 function pointers after one read
// of the host clock.
#include <utility>

#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Platform/PlatformTime.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
int gCalls = 0;

template<int Slot>
void NoOpHook()
{
    benchmark::DoNotOptimize(++gCalls);
}

template<int... Slots>
void FillEveryHook(std::integer_sequence<int, Slots...>)
{
    ((GetPlayerLoopHooks().slots[Slots] = NoOpHook<Slots>), ...);
}

void BM_PlayerLoop(benchmark::State& state)
{
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(BM_PlayerLoop);

void BM_PlainHookLoop(benchmark::State& state)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetHostAbsoluteTime());
        for (PlayerLoopHookFunction hook : hooks.slots)
        {
            if (hook)
                hook();
        }
    }
}
BENCHMARK(BM_PlainHookLoop);
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    FillEveryHook(std::make_integer_sequence<int, kPlayerLoopHookCount>());
    TimeManager* time = NewObject<TimeManager>(kMemBaseObject, 0);
    GetManagerContext().SetManager(kTimeManagerSlot, time);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    StopTestRuntime();
    return 0;
}
