#pragma once
// ServiceConfig: how a cloud service uploads its events: the events per
// request, the JSON keys of the session header and of the event array, the
// upload URL and the waits before a failed request is sent again.
#include <cstdint>
#include <string>
#include <vector>

namespace KyvexEngine::CloudWebService
{
struct ServiceConfig
{
    int32_t maxEventsPerRequest = 1; // events per request; negative: no bound; 0 counts as 1
    std::string sessionKey = "header";
    std::string eventsKey = "events";
    std::string uploadUrl;
    // Seconds; a failure waits entry 1 first (entry 0 with one entry), then
    // one entry further each time, the last repeating; none: 60 s each
    // time. Waits below 1 s count as 1 s.
    std::vector<int32_t> retryDelaysSeconds;
};
}
