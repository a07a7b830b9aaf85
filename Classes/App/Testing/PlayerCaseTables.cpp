/*
 * Runs C# test tables inside a started player and turns what they return into a gtest result.
 * ExpectCaseTableHolds forks a child, which makes a temporary home, boots and launches the player,
 * binds the internal calls and invokes the table's Run. The script calls back through those
 * bindings to tick frames, run host events and read the captured log. The frame length, game clock
 * and log are process-wide, so one process serves one set of tables. An empty report means
 * success.
 */
#include "Classes/App/Testing/PlayerCaseTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Classes/App/EngineModules.h"
#include "Classes/App/HostSession.h"
#include "Classes/App/HostShell.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"

namespace
{
double g_FrameSeconds = 0.02;  // game time a frame of Frames.Tick
// Moves only in TickCaseTableFrames, so game time stands still between frames however long the
// test takes.
double g_GameClock = 0.0;  // seconds: the time manager's host clock

double GameClock() { return g_GameClock; }

std::mutex g_LogMutex;
std::string g_Log;  // every engine log message since the last Clear, one a line

void CaptureLog(const char* text, int, const char*, int, int, int, int, void*)
{
    // Held over both appends, so a message and its line end stay together.
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log += text;
    g_Log += '\n';
}

int EngineFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Zero without a time manager, which TickCaseTableFrames sees as a frame that has not
    // advanced.
    return time ? time->GetFrameCount() : 0;
}

void Frames_Tick(int count)
{
    TickCaseTableFrames(count);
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

// Lines of an event script; a bad line raises ArgumentException with its reason.
void HostEvents_Run(ICallString script)
{
    std::vector<HostEvent> events;
    std::string error;
    if (!ParseEventScript(script.ToUTF8(), events, error))
        ScriptingRaiseArgumentException("%s", error.c_str());
    for (const HostEvent& event : events)
        RunHostEvent(event);
}

// The table's report goes to standard error (the test shows it when the
// child fails), and the child ends without the process's clean-up.
void RunInChild(const PlayerCaseTables& tables, const char* table)
{
    // The temporary home is already removed when this returns, which matters because _Exit below
    // runs no destructors.
    const std::string report = RunPlayerCaseTable(tables, table);
    std::fflush(stdout);
    if (report.empty())
        std::fprintf(stderr, "all cases held in %s\n", table);
    else
        std::fprintf(stderr, "failed cases:\n%s\n", report.c_str());
    std::fflush(stderr);
    std::_Exit(report.empty() ? 0 : 1);
}
}

// Each frame of the engine: display-link ticks until the player loop ran
// (the link calls the engine every frame interval's ticks).
void TickCaseTableFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The clock moves once per frame, not per tick: if the first tick runs no frame and the
        // second does, that frame still sees a single step of g_FrameSeconds. After eight ticks
        // without a new frame the loop gives up on this one, so an engine that stops producing
        // frames does not hold the test here forever.
        g_GameClock += g_FrameSeconds;
        const int frame = EngineFrameCount();
        for (int tick = 0; tick < 8 && EngineFrameCount() == frame; ++tick)
            TickApplication();
    }
}

std::string StartPlayerCaseTables(const PlayerCaseTables& tables, const std::string& home)
{
    HostOptions options;
    options.app = tables.bundle;
    options.home = home;
    options.frames = 0;
    g_FrameSeconds = tables.frameSeconds;
    std::string error;
    SetGfxDeviceLevelOverride(tables.deviceLevel);
    if (!BootHostDevice(options, error))
        return "the device did not boot: " + error;
    // The engine's modules, host clock and log callback go in before the process starts, so log
    // messages from the launch are captured too.
    HostEntryServices& services = GetHostEntryServices();
    services.installEngineModules = InstallEngineModules;
    services.startMotionSensors = StartMotionSensors;
    TimeManager::SetHostClock(&GameClock);
    SetPostLogCallback(CaptureLog);

    char name[] = "kyvex_case_tables";
    char* argv[] = {name, nullptr};
    StartHostProcess(1, argv);
    if (!LaunchApplication(AppControllerClassName))
        return "the application did not launch";
    ScriptingAddInternalCall((tables.nameSpace + ".Frames::Tick").c_str(), SCRIPTING_BINDING(Frames_Tick));
    ScriptingAddInternalCall((tables.nameSpace + ".EngineLog::Text").c_str(), SCRIPTING_BINDING(EngineLog_Text));
    ScriptingAddInternalCall((tables.nameSpace + ".EngineLog::Clear").c_str(), SCRIPTING_BINDING(EngineLog_Clear));
    ScriptingAddInternalCall((tables.nameSpace + ".HostEvents::Run").c_str(), SCRIPTING_BINDING(HostEvents_Run));
    if (tables.addBindings)
        tables.addBindings();
    return {};
}

std::string CallCaseTable(const PlayerCaseTables& tables, const std::string& table, const std::string& method)
{
    const std::string call = tables.nameSpace + "." + table + "." + method + "()";
    ScriptingClassPtr klass = ScriptingFindClass(tables.assembly.c_str(), tables.nameSpace.c_str(), table.c_str());
    // A missing class and a missing method give the same answer, such as "no table
    // KyvexAppTests.Foo.Run()".
    ScriptingMethodPtr found = klass ? ScriptingFindMethod(klass, method.c_str(), 0, 0) : nullptr;
    if (found == nullptr)
        return "no table " + call;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr answer = ScriptingMethodInvokeRaw(found, nullptr, nullptr, &exception);
    if (exception != nullptr)
        return call + " threw";
    return ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(answer));
}

std::string RunPlayerCaseTable(const PlayerCaseTables& tables, const std::string& table)
{
    // Goes with the run, however it ends: test runs leave nothing in /tmp.
    hostos_test::TempFolder home;
    if (home.path().empty())
        return "cannot make a home folder";
    const std::string started = StartPlayerCaseTables(tables, home.path());
    if (!started.empty())
        return started;
    return CallCaseTable(tables, table, "Run");
}

void ExpectCaseTableHolds(const PlayerCaseTables& tables, const char* table)
{
    // The fast style forks and runs the table straight from this point, so the parent must not
    // have started the engine itself.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Both the exit code and the message on standard error must match.
    EXPECT_EXIT(RunInChild(tables, table), testing::ExitedWithCode(0), std::string("all cases held in ") + table);
}
