/*
 * Puts the process-wide hooks in place and then hands control to the application main. The shell
 * set-up runs before KyvexInitRuntime, so the exception hook and any console redirection are
 * already active while the runtime starts. The version flags sit in one shared static that the
 * set-up fills from the booted device.
 */
#include "Classes/App/HostShell.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "Classes/App/HostSession.h"
#include "Classes/Input/GameControllers.h"
#include "Classes/Input/MotionSensors.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Device/DeviceProfile.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/RenderingSetup.h"

const char* AppControllerClassName = "KyvexAppController";

namespace
{
// What setUncaughtExceptionHandler returned at installation; LogUncaughtException passes the
// exception on to it after logging, unless it is null.
hostos::UncaughtExceptionHandler g_PreviousExceptionHandler = nullptr;

void LogUncaughtException(const char* name, const char* reason, const char* callStack)
{
    hostos::systemLog("Uncaught exception: %s: %s\n%s", name, reason, callStack);
    if (g_PreviousExceptionHandler)
        g_PreviousExceptionHandler(name, reason, callStack);
}

// Stands for the program's constant data in the start-up log line.
const char kProgramConstantData[] = "kyvex";
}  // namespace

HostShellFlags& GetHostShellFlags()
{
    static HostShellFlags flags;
    return flags;
}

void SetSystemVersionFlags(const std::string& version)
{
    HostShellFlags& flags = GetHostShellFlags();
    // Each comparison stands alone: "8.1" sets the first three flags and clears
    // systemVersionAtLeast8_2.
    flags.systemVersionAtLeast7 = hostos::compareVersions(version, "7.0") >= 0;
    flags.systemVersionAtLeast8 = hostos::compareVersions(version, "8.0") >= 0;
    flags.systemVersionAtLeast8_1 = hostos::compareVersions(version, "8.1") >= 0;
    flags.systemVersionAtLeast8_2 = hostos::compareVersions(version, "8.2") >= 0;
}

int LogToSystemLog(const char* format, va_list arguments)
{
    hostos::systemLogV(format, arguments);
    return 1;
}

void InitializeHostShell()
{
    g_PreviousExceptionHandler = hostos::setUncaughtExceptionHandler(&LogUncaughtException);
    // Without a booted device the flags keep their defaults, which are all true.
    if (const hostos::Device* device = hostos::Device::currentOrNull())
        SetSystemVersionFlags(device->systemVersion());
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) < 0)
        KyvexSetLogHandler(&LogToSystemLog);
    LoadGameControllerFramework();
}

void StartHostProcess(int argc, char** argv)
{
    InitializeHostShell();
    KyvexInitRuntime(argc, argv);
    hostos::systemLog("-> registered mono modules %p\n", static_cast<const void*>(kProgramConstantData));
    EnableHostFeatures();
    // With the signal ignored, writing to a pipe or socket whose reader has gone fails with EPIPE
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int KyvexMain(int argc, char** argv)
{
    StartHostProcess(argc, argv);
    return RunApplicationMain(AppControllerClassName);
}
