// The app's AR frame as a user meets it, on the default device at 640 x 480
// camera frames: the tracked-page scene over a recorded video of the
// printed page held by hand (the camera's picture to its texture, the
// tracker, the page's content, its sound, the navigation bar, the hint and
// the mode button, the render and the present), against a plain loop doing
// the same work with OpenCV and straight OpenGL ES on the same frames in the
// same process (PlainTrackedPage.h); and beside it the home scene's frame
// while its scanner reads a code from the same video once a second on a
// worker. One iteration is one frame; its time is the wall clock's (the
// software renderer draws on threads of its own), its median a counter.
// Run pinned to two processors (taskset -c 0,1) for the figures of
// Comparisons.txt.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/App/AppSession.h"
#include "bench/App/PlainTrackedPage.h"

namespace app_bench
{
namespace
{
constexpr int kTimedFrames = 120;  // 4 s of camera frames
constexpr int kOpenFrames = 150;   // at most, until the scene shows (and finds the page)

// Times each frame; the median goes to the counters.
void TimeFrames(benchmark::State& state, const std::function<void()>& frame,
                const std::function<void()>& afterFrame = {})
{
    std::vector<double> milliseconds;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        milliseconds.push_back(seconds * 1000);
        if (afterFrame)
            afterFrame();
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2, milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

bool Open(benchmark::State& state, const std::string& opener, const std::string& ready)
{
    std::string error;
    if (!StartApp(&error))
    {
        state.SkipWithError(("the app did not start: " + error).c_str());
        return false;
    }
    if (!OpenScene(opener, ready, kOpenFrames))
    {
        state.SkipWithError(("no " + ready + " after " + std::to_string(kOpenFrames) + " frames").c_str());
        return false;
    }
    return true;
}

void BM_TrackedPageFrame(benchmark::State& state)
{
    if (!Open(state, "OpenTrackedPage", "TrackedPage found"))
        return;
    int found = 0;
    TimeFrames(state, RunFrame, [&] { found += CallApp("State") == "TrackedPage found"; });
    state.counters["found_share"] = double(found) / kTimedFrames;
}
BENCHMARK(BM_TrackedPageFrame)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainTrackedPageLoop(benchmark::State& state)
{
    std::string error;
    if (!StartApp(&error))
    {
        state.SkipWithError(("the app did not start: " + error).c_str());
        return;
    }
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    PlainTrackedPage plain(CameraVideo(), PageFolder() + "/page.xml", width, height);
    if (!plain.Ready())
    {
        state.SkipWithError("the plain loop could not start");
        return;
    }
    int found = 0;
    TimeFrames(state, [&] { found += plain.Frame(); });
    state.counters["found_share"] = double(found) / kTimedFrames;
}
BENCHMARK(BM_PlainTrackedPageLoop)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScannerFrame(benchmark::State& state)
{
    if (!Open(state, "OpenHome", "Home lost"))
        return;
    TimeFrames(state, RunFrame);
}
BENCHMARK(BM_ScannerFrame)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace app_bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app_bench::EndApp(0);
}
