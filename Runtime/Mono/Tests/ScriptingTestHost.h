#pragma once
// The managed runtime shared by every test of this executable (it starts
// once per process, before the first test), the test assembly's classes,
// calls into it, and a capture of engine log entries.
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

// A class of the test assembly (namespace "KyvexTests"); fails the test when absent.
ScriptingClassPtr TestClass(const char* name);
// A method of a test class by name and parameter count.
ScriptingMethodPtr TestMethod(const char* className, const char* methodName, int argumentCount = -1);
// Calls a static test method with raw argument pointers; fails the test on an exception.
ScriptingObjectPtr CallStatic(const char* className, const char* methodName, std::vector<void*> arguments = {});
std::string CallStaticForString(const char* className, const char* methodName, std::vector<void*> arguments = {});
int UnboxInt(ScriptingObjectPtr boxed);
float UnboxFloat(ScriptingObjectPtr boxed);

// One engine log entry as the log hands it on.
struct CapturedLog
{
    std::string text;  // message, then the processed stack trace
    int mode = 0;
    int instanceID = 0;
};

// Collects log entries while alive (tests run one at a time; entries from
// other threads are collected too).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::vector<CapturedLog> Entries() const;
    // Entries whose mode has every bit of `mode`.
    std::vector<CapturedLog> WithMode(int mode) const;
};
