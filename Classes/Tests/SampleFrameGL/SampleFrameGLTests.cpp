// The player's frames of the built-in sample on its OpenGL ES device, with
// every GL call the device makes traced: once the scene has loaded and drawn,
// two frames draw it again and neither makes a call that changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/App/EngineModules.h"
#include "Classes/App/HostSession.h"
#include "Classes/App/HostShell.h"
#include "Classes/Input/MotionSensors.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Trace/GLStateTrace.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace
{
int EngineFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetFrameCount() : 0;
}

// The one call of the device's state rules that may repeat what GL holds:
// turning blending on sends the blend equations right after the factors,
// whatever the equations were while blending was off.
std::vector<std::string> CallsThatChangeNothingBesidesBlendEquations(const GLStateTrace& trace)
{
    const std::vector<GLStateTrace::Call>& calls = trace.Calls();
    const auto named = [&](size_t index, const std::string& text) {
        return GLStateTrace::Describe(calls[index]).rfind(text, 0) == 0;
    };
    std::vector<std::string> found;
    for (const std::string& entry : trace.CallsThatChangeNothing())
    {
        const size_t index = std::stoul(entry.substr(1));
        if (!(index >= 2 && named(index, "glBlendEquationSeparate") && named(index - 1, "glBlendFuncSeparate") &&
              named(index - 2, "glEnable 0xbe2")))
            found.push_back(entry);
    }
    return found;
}

// Display-link ticks until the engine has run one more frame.
void NextFrame()
{
    const int frame = EngineFrameCount();
    for (int tick = 0; tick < 8 && EngineFrameCount() == frame; ++tick)
        TickApplication();
}

// Boots the device on the sample, launches it, lets the first frames load
// the scene and build what it draws with, then traces two frames; answers
// what went wrong, one line each (empty when nothing did).
std::string TraceTwoFramesOfTheSample()
{
    char home[] = "/tmp/kyvex-sample-frame-XXXXXX";
    if (!mkdtemp(home))
        return "cannot make a home folder";
    HostOptions options;
    options.app = BuildTreePath(KYVEX_SAMPLE_APP);
    options.home = home;
    options.frames = 0;
    std::string error;
    if (!BootHostDevice(options, error))
        return "the device did not boot: " + error;
    HostEntryServices& services = GetHostEntryServices();
    services.installEngineModules = InstallEngineModules;
    services.startMotionSensors = StartMotionSensors;
    char name[] = "kyvex_sample_frame_gl_tests";
    char* argv[] = {name, nullptr};
    StartHostProcess(1, argv);
    if (!LaunchApplication(AppControllerClassName))
        return "the application did not launch";
    for (int i = 0; i < 3; ++i)
        NextFrame();
    ApiLayerGLES* layer = GetCurrentApiLayerGLES();
    if (layer == nullptr)
        return "no OpenGL ES device";

    GLStateTrace trace(*layer);
    NextFrame();
    NextFrame();
    std::string report;
    if (trace.Count("glDrawElements") + trace.Count("glDrawArrays") < 6)
        report += "the scene was not drawn twice\n";
    for (const std::string& call : CallsThatChangeNothingBesidesBlendEquations(trace))
        report += "changes nothing: " + call + "\n";
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return report;
}

// The engine starts once a process and stays running: the frames run in a
// child, which ends without the process's clean-up.
void TraceInChild()
{
    const std::string report = TraceTwoFramesOfTheSample();
    std::fflush(stdout);
    std::fprintf(stderr, "%s", report.empty() ? "two frames traced: no call changed nothing\n" : report.c_str());
    std::fflush(stderr);
    std::_Exit(report.empty() ? 0 : 1);
}

TEST(SampleFrameGL, TwoFramesOfTheSampleSceneMakeNoGLCallThatChangesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(TraceInChild(), testing::ExitedWithCode(0), "two frames traced: no call changed nothing");
}
}  // namespace
