// The frame's Update pass over 1,000 script components (each on its own
// active game object, with a trivial Update) against a plain loop that
// invokes the same method on the same 1,000 managed instances with
// ScriptingMethodInvokeRaw: the difference is what the update list and the
// per-behaviour checks add per call. The trivial Update is short enough for
// the runtime to inline, so the engine calls it through the general invoke
// too, not through its native entry.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "bench/Scripting/ScriptComponentBenchSupport.h"

namespace
{
constexpr int kBehaviourCount = 1000;

struct UpdatePassWorld
{
    std::vector<MonoBehaviour*> behaviours;
    ScriptingMethodPtr update = nullptr;
};

// The object model with script components, started once for the process.
UpdatePassWorld& World()
{
    static UpdatePassWorld world = [] {
        UpdatePassWorld made;
        StartScriptComponentObjectModel();
        ScriptingClassPtr klass = ScriptingFindClass("KyvexScriptingBench.dll", "KyvexBench", "CountingBehaviour");
        made.update = ScriptingFindMethod(klass, "Update", 0, 0);
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            MonoBehaviour* behaviour = &NewBenchBehaviour(klass);
            made.behaviours.push_back(behaviour);
        }
        return made;
    }();
    return world;
}

void UpdatePass(benchmark::State& state)
{
    World();
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

void UpdatePassBaseline(benchmark::State& state)
{
    const UpdatePassWorld& world = World();
    std::vector<ScriptingObjectPtr> instances;
    for (MonoBehaviour* behaviour : world.behaviours)
        instances.push_back(behaviour->GetInstance());
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
        for (ScriptingObjectPtr instance : instances)
            benchmark::DoNotOptimize(ScriptingMethodInvokeRaw(world.update, instance, nullptr, &exception));
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
}

BENCHMARK(UpdatePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdatePassBaseline)->Unit(benchmark::kMicrosecond);
