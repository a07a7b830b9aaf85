/*
 * Passes each posted log message to the one live LogRecorder through a shared pointer, so
 * recorders must not overlap: a second one takes over, and the end of either stops the recording.
 */
#include "Runtime/Terrain/Tests/LogRecorder.h"

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
LogRecorder* gRecorder = nullptr;

void RecordLog(const char* text, int, const char*, int, int, int instanceID, int, void*)
{
    if (gRecorder == nullptr)
        return;
    std::string line = text;
    // Trailing newlines are dropped so tests can compare whole messages.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    gRecorder->entries.push_back({line, instanceID});
}

} // namespace

LogRecorder::LogRecorder()
{
    gRecorder = this;
    SetPostLogCallback(RecordLog);
}

LogRecorder::~LogRecorder()
{
    SetPostLogCallback(nullptr);
    gRecorder = nullptr;
}

size_t LogRecorder::Count(const std::string& part) const
{
    size_t count = 0;
    for (const Entry& entry : entries)
        count += entry.text.find(part) != std::string::npos;
    return count;
}

