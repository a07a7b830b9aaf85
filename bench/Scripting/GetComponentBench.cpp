// A C# loop of 10,000,000 GetComponent<Transform>() calls made by a script
// component on a game object with a transform, against the trivial-binding
// loop of the same length (ScriptingCallBench.cpp): the difference is the
// type lookup, the component search and the result slot.
#include <benchmark/benchmark.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "bench/Scripting/ScriptComponentBenchSupport.h"

namespace
{
constexpr int kLookupsPerLoop = 10'000'000;  // the binding loop's length

void GetComponentCalls(benchmark::State& state)
{
    static MonoBehaviour& behaviour = [] () -> MonoBehaviour& {
        StartScriptComponentObjectModel();
        return NewBenchBehaviour(ScriptingFindClass("KyvexScriptingBench.dll", "KyvexBench", "LookupBehaviour"), true);
    }();
    ScriptingInvocation loop(ScriptingFindMethod(behaviour.GetClass(), "LookUpTransform", 1, 0));
    loop.target = behaviour.GetInstance();
    loop.arguments.AddInt(kLookupsPerLoop);
    ScriptingExceptionPtr exception = nullptr;
    int found = 0;
    for (auto _ : state)
    {
        ScriptingObjectPtr result = loop.Invoke(&exception);
        found = result ? *reinterpret_cast<int*>(reinterpret_cast<char*>(result) + kScriptingObjectHeaderSize) : 0;
    }
    if (exception || found != kLookupsPerLoop)
        state.SkipWithError("the loop threw or missed the transform");
    state.SetItemsProcessed(state.iterations() * int64_t(kLookupsPerLoop));
}
}

BENCHMARK(GetComponentCalls)->Unit(benchmark::kMillisecond);
