#pragma once
// A recorder of the messages logged while it lives, with their context
// instance IDs, for the terrain tests of every test program.
#include <string>
#include <vector>

// Collects every logged message with its context instance ID while alive.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    struct Entry
    {
        std::string text;
        int instanceID;
    };
    std::vector<Entry> entries;
    size_t Count(const std::string& part) const;
};

