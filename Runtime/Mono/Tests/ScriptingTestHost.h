#pragma once
// The runtime shared by every test of this executable (it starts once per
// process), the test assembly's classes, and a capture of log entries.
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingTypes.h"

// A class of the test assembly (namespace "KyvexTests"); fails the test when absent.
ScriptingClassPtr TestClass(const char* name);

// Collects log entries while alive (main thread; tests run one at a time).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const std::vector<ScriptingLogRecord>& Entries() const;
};
