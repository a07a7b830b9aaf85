#pragma once
// Messages of the object model. Every message the object model reports goes
// through here, so the exact texts can be tested and one place decides how
// they reach the engine log.
// Threading: the sink may be called from any thread that creates or loads
// objects; a test that installs a capture sink runs single-threaded.

#include <functional>
#include <string>

// Log modes used by the object model (the engine log's mode flags).
enum ObjectLogMode
{
    kObjectLogError = 0x1,
    kObjectLogPlain = 0x4,
    kObjectLogScriptWarning = 0x200,
};

void ObjectLog(int mode, const std::string& message, int instanceID = 0);
inline void ObjectLogError(const std::string& message, int instanceID = 0)
{
    ObjectLog(kObjectLogError, message, instanceID);
}

// Replaces where messages go; null restores the default (the engine log).
// Returns the previous sink.
typedef std::function<void(int mode, const std::string& message, int instanceID)> ObjectLogSink;
ObjectLogSink SetObjectLogSink(ObjectLogSink sink);

// printf-style formatting into a std::string.
std::string ObjectFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
