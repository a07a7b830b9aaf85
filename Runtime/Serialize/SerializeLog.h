#pragma once
// Messages of the serialization layer. Every error this layer reports goes
// through here to the engine's LogMessage, unless a sink is installed (tests
// install one to check the exact texts).
// Thread rule: the sink may be called from any thread that reads objects; a
// test that installs a capture sink must not read on other threads meanwhile.
#include <functional>
#include <string>

enum SerializeLogKind
{
    kSerializeLogError,
    kSerializeLogAssert,
};

// Log modes of the messages (see LogMessage).
const int kSerializeLogModeError = 0x1;
const int kSerializeLogModeCorruption = 0x8011; // corrupted streams: must not be missed
const int kSerializeLogModeAssert = 0x2;

// Report an error or a failed assertion.
void SerializeLogError(const std::string& message, int mode = kSerializeLogModeError);
void SerializeLogAssert(const std::string& message);

// Replace where messages go (null restores the default: LogMessage).
// Returns the previous sink.
typedef std::function<void(SerializeLogKind, const std::string&)> SerializeLogSink;
SerializeLogSink SetSerializeLogSink(SerializeLogSink sink);

// printf-style formatting into a std::string.
std::string SerializeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
