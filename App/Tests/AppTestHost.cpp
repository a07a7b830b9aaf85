/*
 * Boots the engine in the calling process, binds a few native functions to script classes and
 * invokes one table's Run, whose returned string becomes the report. While Run is on the stack,
 * the script drives the engine by calling back into Frames_Tick, which moves the clock and ticks
 * the application. Messages logged meanwhile gather in g_Log, which the script reads and clears.
 */
#include "App/Tests/AppTestHost.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "Classes/App/EngineModules.h"
#include "Classes/App/HostSession.h"
#include "Classes/App/HostShell.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/Tracking/ScriptEntryPoints.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace
{
constexpr double kFrameSeconds = 0.02;
double g_GameClock = 0.0;  // seconds: the time manager's host clock

double GameClock() { return g_GameClock; }

// Taken by the log callback and by both script-facing log functions, so a message logged on
// another thread cannot mix with a read or a clear.
std::mutex g_LogMutex;
std::string g_Log;  // every engine log message since the last Clear, one a line

void CaptureLog(const char* text, int, const char*, int, int, int, int, void*)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log += text;
    g_Log += '\n';
}

// Answers 0 while there is no time manager, so Frames_Tick can compare counts without a check of
// its own.
int EngineFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetFrameCount() : 0;
}

// Each frame of the engine: display-link ticks until the player loop ran
// (the link calls the engine every frame interval's ticks).
void Frames_Tick(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The clock moves once per frame, before the ticks, however many ticks the frame takes:
        // Tick(50) adds 50 * 0.02 = 1 s.
        g_GameClock += kFrameSeconds;
        const int frame = EngineFrameCount();
        // Stops at the first change of the frame count. The bound of eight lets the call return
        // even when the player loop does not run, for instance while paused.
        for (int tick = 0; tick < 8 && EngineFrameCount() == frame; ++tick)
            TickApplication();
    }
}

ScriptingStringPtr EngineLog_Text()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    return ScriptingStringNew(g_Log.c_str());
}

void EngineLog_Clear()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log.clear();
}

// Whether a collider takes part in the physics scene (scripts can only set it).
uint8_t Probe_ColliderEnabled(ScriptingObjectPtr collider)
{
    return ScriptingGetNativeReceiver<Collider>(collider).GetEnabled();
}
}

std::string RunAppCaseTable(const std::string& bundle, const std::string& table)
{
    // A writable array, because mkdtemp replaces the X's in place.
    char home[] = "/tmp/kyvex-app-cases-XXXXXX";
    if (!mkdtemp(home))
        return "cannot make a home folder";
    HostOptions options;
    options.app = bundle;
    options.home = home;
    options.frames = 0;
    std::string error;
    if (!BootHostDevice(options, error))
        return "the device did not boot: " + error;
    HostEntryServices& services = GetHostEntryServices();
    services.installEngineModules = InstallEngineModules;
    services.startMotionSensors = StartMotionSensors;
    // Clock and log callback go in before the launch, so messages logged during start-up are
    // captured too.
    TimeManager::SetHostClock(&GameClock);
    SetPostLogCallback(CaptureLog);
    // The AR camera films the printed page's fixture.
    if (const char* page = std::getenv("KYVEX_APP_TEST_PAGE"))
        KyvexTrackingSetCameraFrames((std::string(page) + "/frames").c_str());

    char name[] = "kyvex_app_tests";
    char* argv[] = {name, nullptr};
    StartHostProcess(1, argv);
    if (!LaunchApplication(AppControllerClassName))
        return "the application did not launch";
    ScriptingAddInternalCall("KyvexAppTests.Frames::Tick", SCRIPTING_BINDING(Frames_Tick));
    ScriptingAddInternalCall("KyvexAppTests.EngineLog::Text", SCRIPTING_BINDING(EngineLog_Text));
    ScriptingAddInternalCall("KyvexAppTests.EngineLog::Clear", SCRIPTING_BINDING(EngineLog_Clear));
    ScriptingAddInternalCall("KyvexAppTests.Probe::ColliderEnabled", SCRIPTING_BINDING(Probe_ColliderEnabled));

    ScriptingClassPtr klass = ScriptingFindClass("KyvexAppTests.dll", "KyvexAppTests", table.c_str());
    // A missing class leaves run null as well, so the one check below covers both cases.
    ScriptingMethodPtr run = klass ? ScriptingFindMethod(klass, "Run", 0, 0) : nullptr;
    if (run == nullptr)
        return "no table KyvexAppTests." + table + ".Run()";
    ScriptingExceptionPtr exception = nullptr;
    // Run is invoked without an object or arguments; a script exception comes back through the
    // last parameter and is tested before the report is used.
    ScriptingObjectPtr report = ScriptingMethodInvokeRaw(run, nullptr, nullptr, &exception);
    if (exception != nullptr)
        return "KyvexAppTests." + table + ".Run() threw";
    return ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(report));
}
