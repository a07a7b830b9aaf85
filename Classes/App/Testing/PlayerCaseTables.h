#pragma once
// C# case tables run inside the player's engine: a process boots the
// headless device on a fresh home, launches the application over a bundle
// whose data lists the tables' assembly with its scripting manager, then
// calls <namespace>.<table>.Run() of that assembly. The tables advance
// frames themselves through <namespace>.Frames.Tick(int), each frame 0.02 s
// of game time on a clock of the test's own (waits on the network take real
// time), read the engine log through <namespace>.EngineLog.Text() and
// Clear(), and run lines of the player's event script (touches, say: see
// Classes/App/HostSession.h) through <namespace>.HostEvents.Run(string):
// the four are internal calls bound here. A caller may bind internal calls
// of its own tables as well (addBindings, run after the launch, before the
// table).
//
// The engine starts once per process and never again: ExpectCaseTableHolds
// runs each table in a child process of its own. A benchmark may instead
// start the engine itself and call the tables' methods between the frames it
// times. Test and benchmark code; main thread.
#include <string>

struct PlayerCaseTables
{
    std::string bundle;     // the application bundle folder (its Data inside)
    std::string assembly;   // the tables' assembly, "KyvexAppTests.dll"
    std::string nameSpace;  // the tables' namespace, "KyvexAppTests"
    void (*addBindings)() = nullptr;  // the tables' own internal calls, or none
    int deviceLevel = 0;  // 0: the host API's device; 3: OpenGL ES 3.1 (compute), a test hook
    double frameSeconds = 0.02;  // game time a frame of Frames.Tick, > 0
};

// Boots the device on the home folder (which the caller keeps), launches the
// application and binds the internal calls; empty when it did, else why not.
std::string StartPlayerCaseTables(const PlayerCaseTables& tables, const std::string& home);
// <namespace>.<table>.<method>(), a static method of the tables' assembly
// without arguments that answers a string; what it answered, or why it
// could not run (the method missing, an exception it threw).
std::string CallCaseTable(const PlayerCaseTables& tables, const std::string& table, const std::string& method);
// `count` frames of the engine, as Frames.Tick runs them.
void TickCaseTableFrames(int count);

// Boots, launches and runs the table; its report: empty when every case
// held, else one line per failed case (or why it could not run).
std::string RunPlayerCaseTable(const PlayerCaseTables& tables, const std::string& table);

// Runs the table in a child process and expects every case to hold; the
// child's report (on its standard error) shows when one does not.
void ExpectCaseTableHolds(const PlayerCaseTables& tables, const char* table);
