#pragma once
// Test helper: captures every object-model log message (text, context
// instance ID and log mode) while alive, then restores the previous sink.
// Header-only so that the test executables of every layer can use it
// without linking test code into the object-model library.
//
// Threading: main thread only, like the sink it replaces.
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectLog.h"

class LogCapture
{
public:
    LogCapture()
    {
        m_Previous = SetObjectLogSink([this](int mode, const std::string& message, int instanceID) {
            modes.push_back(mode);
            messages.push_back(message);
            instanceIDs.push_back(instanceID);
        });
    }
    ~LogCapture() { SetObjectLogSink(m_Previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;
    std::vector<int> instanceIDs;
    std::vector<int> modes;

private:
    ObjectLogSink m_Previous;
};
