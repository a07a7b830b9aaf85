// One frame of 1,000 coroutines that yield null (each resumed by its
// delayed call: MoveNext, get_Current, a new next-frame call) against a
// plain loop that invokes MoveNext and get_Current on 1,000 like
// enumerators with ScriptingMethodInvokeRaw (the runtime's general invoke).
// The engine calls both methods through their native entries, which cost
// less than the general invoke; what it adds per step is the coroutine
// record's and the delayed-call manager's work.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "bench/Scripting/ScriptComponentBenchSupport.h"

namespace
{
constexpr int kCoroutineCount = 1000;

struct CoroutineWorld
{
    DelayedCallManager* delayedCalls = nullptr;
    TimeManager* time = nullptr;
    std::vector<ScriptingObjectPtr> plainEnumerators;  // each held by a GC handle
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr getCurrent = nullptr;
};

template <class T>
T* NewManager(int slot)
{
    auto* manager = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    manager->ResetToDefaults();
    GetManagerContext().SetManager(slot, manager);
    return manager;
}

CoroutineWorld& World()
{
    static CoroutineWorld world = [] {
        CoroutineWorld made;
        StartScriptComponentObjectModel();
        made.delayedCalls = NewManager<DelayedCallManager>(kDelayedCallManagerSlot);
        made.time = NewManager<TimeManager>(kTimeManagerSlot);
        made.time->ResetTime(true);
        ScriptingClassPtr klass = ScriptingFindClass("KyvexScriptingBench.dll", "KyvexBench", "LoopingBehaviour");
        ScriptingMethodPtr loop = ScriptingFindMethod(klass, "Loop", 0, 0);
        MonoBehaviour& owner = NewBenchBehaviour(klass);
        ScriptingExceptionPtr exception = nullptr;
        for (int i = 0; i < kCoroutineCount; ++i)
        {
            owner.CreateCoroutine(ScriptingMethodInvokeRaw(loop, owner.GetInstance(), nullptr, &exception), loop);
            ScriptingObjectPtr plain = ScriptingMethodInvokeRaw(loop, owner.GetInstance(), nullptr, &exception);
            ScriptingGCHandleNew(plain);
            made.plainEnumerators.push_back(plain);
        }
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        made.moveNext = ScriptingObjectGetVirtualMethod(made.plainEnumerators[0], common.iEnumeratorMoveNext);
        made.getCurrent = ScriptingObjectGetVirtualMethod(made.plainEnumerators[0], common.iEnumeratorGetCurrent);
        return made;
    }();
    return world;
}

void CoroutineFrame(benchmark::State& state)
{
    CoroutineWorld& world = World();
    for (auto _ : state)
    {
        world.time->Update();
        world.delayedCalls->Update(kDelayedCallFrame);
    }
    state.SetItemsProcessed(state.iterations() * kCoroutineCount);
}

void CoroutineFrameBaseline(benchmark::State& state)
{
    const CoroutineWorld& world = World();
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
    {
        for (ScriptingObjectPtr enumerator : world.plainEnumerators)
        {
            benchmark::DoNotOptimize(ScriptingMethodInvokeRaw(world.moveNext, enumerator, nullptr, &exception));
            benchmark::DoNotOptimize(ScriptingMethodInvokeRaw(world.getCurrent, enumerator, nullptr, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCoroutineCount);
}
}

BENCHMARK(CoroutineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CoroutineFrameBaseline)->Unit(benchmark::kMicrosecond);
