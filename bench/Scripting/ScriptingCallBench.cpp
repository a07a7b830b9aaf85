// A C# loop of 10,000,000 calls to a trivial binding against the same loop
// calling a bare internal call registered without the binding wrapper (the
// runtime's own floor) and calling a trivial C# method; prints ns per call
// of each and the binding's ratios to the other two. Its main starts the
// runtime for every benchmark of this folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
constexpr int kCallsPerLoop = 10'000'000;
// ns per call of the binding loop [0], the bare internal-call loop [1] and
// the managed loop [2], in wall-clock and in CPU time (the latter is steadier
// on a loaded machine).
double g_WallNanoseconds[3];
double g_CpuNanoseconds[3];

int CallLoops_TrivialBinding(int x) { return x + 1; }
int CallLoops_BareInternalCall(int x) { return x + 1; }

void RunLoop(benchmark::State& state, const char* loopName)
{
    ScriptingInvocation loop("KyvexScriptingBench.dll", "KyvexBench", "CallLoops", loopName);
    loop.arguments.AddInt(kCallsPerLoop);
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.Invoke(&exception));
    if (exception)
        state.SkipWithError("the loop threw");
    state.SetItemsProcessed(state.iterations() * int64_t(kCallsPerLoop));
}

void BindingCalls(benchmark::State& state) { RunLoop(state, "CallBinding"); }
void BareInternalCalls(benchmark::State& state) { RunLoop(state, "CallBare"); }
void ManagedCalls(benchmark::State& state) { RunLoop(state, "CallManaged"); }
BENCHMARK(BindingCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInternalCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagedCalls)->Unit(benchmark::kMillisecond);

// Keeps the ns per call of each loop for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string name = run.benchmark_name();
            const int slot = name == "BindingCalls" ? 0 : name == "BareInternalCalls" ? 1 : name == "ManagedCalls" ? 2 : -1;
            if (slot < 0)
                continue;
            g_WallNanoseconds[slot] = run.GetAdjustedRealTime() * 1e6 / kCallsPerLoop;  // ms per loop -> ns per call
            g_CpuNanoseconds[slot] = run.GetAdjustedCPUTime() * 1e6 / kCallsPerLoop;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

bool StartRuntime()
{
    Thread::SetCurrentThreadAsMainThread();
    if (!ScriptingStartRuntime(BuildTreePath(KYVEX_MANAGED_DIR)))
        return false;
    RegisterAllInternalCalls();
    ScriptingAddInternalCall("KyvexBench.CallLoops::TrivialBinding", SCRIPTING_BINDING(CallLoops_TrivialBinding));
    ScriptingAddInternalCall("KyvexBench.CallLoops::BareInternalCall",
                             reinterpret_cast<const void*>(&CallLoops_BareInternalCall));
    ScriptingImagePtr engine = ScriptingLoadAssemblyImage(BuildTreePath(KYVEX_MANAGED_DIR) + "/KyvexEngine.dll");
    ScriptingImagePtr bench = ScriptingLoadAssemblyImage(BuildTreePath(KYVEX_MANAGED_DIR) + "/KyvexScriptingBench.dll");
    ScriptingSetLoadedImages({engine, bench});
    if (!engine || !bench || !ScriptingBindEngineImage(engine))
        return false;
    FillCommonScriptingClasses(GetCommonScriptingClasses());  // the classes script-field serialization compares
    return true;
}
}

int main(int argc, char** argv)
{
    if (!StartRuntime())
    {
        std::fprintf(stderr, "the managed runtime did not start from %s\n", BuildTreePath(KYVEX_MANAGED_DIR).c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* kinds[] = {"wall", "cpu"};
    const double* times[] = {g_WallNanoseconds, g_CpuNanoseconds};
    for (int k = 0; k < 2; ++k)
        if (times[k][0] > 0 && times[k][1] > 0 && times[k][2] > 0)
            std::printf("%s: binding call %.2f ns, bare internal call %.2f ns, managed call %.2f ns, "
                        "ratio binding/bare %.2f, ratio binding/managed %.2f\n",
                        kinds[k], times[k][0], times[k][1], times[k][2], times[k][0] / times[k][1],
                        times[k][0] / times[k][2]);
    benchmark::Shutdown();
    return 0;
}
