// The player's frames of the built-in sample on its OpenGL ES device, with
// every GL call the device makes traced: once the scene has loaded and drawn,
// two frames draw it again and neither makes a call that changes nothing.
#include <gtest/gtest.h>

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

TEST(SampleFrameGL, TwoFramesOfTheSampleSceneMakeNoGLCallThatChangesNothing)
{
    char home[] = "/tmp/kyvex-sample-frame-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    HostOptions options;
    options.app = BuildTreePath(KYVEX_SAMPLE_APP);
    options.home = home;
    options.frames = 0;
    std::string error;
    ASSERT_TRUE(BootHostDevice(options, error)) << error;
    HostEntryServices& services = GetHostEntryServices();
    services.installEngineModules = InstallEngineModules;
    services.startMotionSensors = StartMotionSensors;
    char name[] = "kyvex_sample_frame_gl_tests";
    char* argv[] = {name, nullptr};
    StartHostProcess(1, argv);
    ASSERT_TRUE(LaunchApplication(AppControllerClassName));
    // The first frames load the scene and build what it draws with.
    for (int i = 0; i < 3; ++i)
        NextFrame();
    ApiLayerGLES* layer = GetCurrentApiLayerGLES();
    ASSERT_NE(layer, nullptr);

    GLStateTrace trace(*layer);
    NextFrame();
    NextFrame();
    EXPECT_GE(trace.Count("glDrawElements") + trace.Count("glDrawArrays"), 6) << "the scene was drawn twice";
    EXPECT_EQ(CallsThatChangeNothingBesidesBlendEquations(trace), std::vector<std::string>{});
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
}  // namespace
