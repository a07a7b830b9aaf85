#pragma once
// The arguments the player was started with, the folders the rest of the
// system writes to, and the process-wide copy buffer.
//
// Threading: SetupCommandLine runs once on the main thread before anything
// reads the command line; reads need no lock afterwards. The copy buffer is
// used from the main thread only.

#include <string>
#include <vector>

// Keeps the host's argument array (not copied: the host keeps it alive) and
// reads the "batchmode", "automated" and "runUnitTests" switches.
void SetupCommandLine(int argc, const char* const* argv);
// Whether an argument (the program path included) is "-" + name, ignoring ASCII case.
bool HasCommandLineSwitch(const char* name);
// The arguments after the switch up to the next one that begins with '-'.
std::vector<std::string> GetCommandLineValues(const char* name);
std::string GetFirstCommandLineValue(const char* name);
// Neither batch mode nor an automated run.
bool IsHumanControllingUs();
bool IsRunningUnitTests();

// The host's documents folder, created with its parents when missing; empty
// when there is none or it cannot be made. Checked on every call.
std::string GetPersistentDataPath();

std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
