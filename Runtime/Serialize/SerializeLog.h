#pragma once
// Messages of the serialization layer. Every error this layer reports goes
// through here, so that the layer can be tested for the exact text and so that
// one place decides how it reaches the engine's log.
// Thread rule: the sink may be called from any thread that reads objects; a
// test that installs a capture sink must not read on other threads meanwhile.
#include <functional>
#include <string>

enum SerializeLogKind
{
    kSerializeLogError,
    kSerializeLogAssert,
};

// Report an error (mode 0x8011 in the engine log) or a failed assertion.
void SerializeLogError(const std::string& message);
void SerializeLogAssert(const std::string& message);

// Replace where messages go (null restores the default: standard error).
// Returns the previous sink.
typedef std::function<void(SerializeLogKind, const std::string&)> SerializeLogSink;
SerializeLogSink SetSerializeLogSink(SerializeLogSink sink);

// printf-style formatting into a std::string.
std::string SerializeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
