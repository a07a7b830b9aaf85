// One frame of 1,000 coroutines that yield null (each resumed by its
// next-frame wait: MoveNext, get_Current, the next wait queued) against a
// plain loop that calls MoveNext and get_Current on 1,000 like enumerators
// through the same kept method calls (ScriptingMethodCall: the methods'
// native entries) the engine's steps use; the general invoke would cost
// several times the entries and hide the engine's own work.
// The baseline does less than the engine, by design: it keeps nothing per
// coroutine (its two method calls are shared, so they stay in the
// first-level cache, and it reads only each enumerator and its pointer),
// checks no owner and queues no wait. The engine reads one cache line of
// each coroutine's record and its 8-byte waiter entry and writes the next
// entry: that work, in instructions and in cache misses, is what the ratio
// shows (its size is in this folder's Comparisons.txt).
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
    ScriptingMethodCall moveNext;
    ScriptingMethodCall getCurrent;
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
        for (ScriptingMethodCall* call : {&made.moveNext, &made.getCurrent})
        {
            ScriptingMethodPtr interfaceMethod = call == &made.moveNext ? common.iEnumeratorMoveNext : common.iEnumeratorGetCurrent;
            call->method = ScriptingObjectGetVirtualMethod(made.plainEnumerators[0], interfaceMethod);
            call->thunk = ScriptingMethodThunkFor(call->method);
        }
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
    CoroutineWorld& world = World();
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
    {
        for (ScriptingObjectPtr enumerator : world.plainEnumerators)
        {
            benchmark::DoNotOptimize(ScriptingInvokeCallBool(world.moveNext, enumerator, &exception));
            benchmark::DoNotOptimize(ScriptingInvokeCall(world.getCurrent, enumerator, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCoroutineCount);
}
}

BENCHMARK(CoroutineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CoroutineFrameBaseline)->Unit(benchmark::kMicrosecond);
