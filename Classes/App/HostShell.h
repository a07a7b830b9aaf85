#pragma once
// The process start of the host: the entry function KyvexMain, the shell's
// one-time preparation (uncaught-exception log, system-version flags,
// console routing, game controllers) and the name of the application
// delegate class the device instantiates.
//
// Threading: main thread, before and during the application's run.
#include <string>

// The application delegate class; a linked subclass may replace it before KyvexMain.
extern const char* AppControllerClassName;

struct HostShellFlags
{
    bool systemVersionAtLeast7 = true;
    bool systemVersionAtLeast8 = true;
    bool systemVersionAtLeast8_1 = true;
    bool systemVersionAtLeast8_2 = true;
};
HostShellFlags& GetHostShellFlags();
// Sets the four flags from a system version ("7.1": at least 7, not 8).
void SetSystemVersionFlags(const std::string& systemVersion);

// Installs the uncaught-exception log, sets the version flags from the
// booted device, writes one newline to standard output and, when standard
// output has no position (a pipe), routes the engine's console to the
// system log; loads the game-controller framework.
void InitializeHostShell();
// Formats one console line into the system log; answers 1.
int LogToSystemLog(const char* format, va_list arguments);

// Runs the application: StartHostProcess, then the application main with
// AppControllerClassName. Answers its status.
int KyvexMain(int argc, char** argv);
// The process's part of that: shell, runtime, host features, SIGPIPE ignored.
void StartHostProcess(int argc, char** argv);
