#pragma once
// What the managed side of a cloud service hands the native one: its
// upload configuration (a KyvexEngine.Cloud.Service.CloudServiceConfig,
// whose fields are found by name) and header lists (a string array of
// name/value pairs).
//
// Threading: a thread attached to the runtime (the bindings' main thread).
#include <string>

#include "Runtime/CloudWebServices/Dispatch/ServiceConfig.h"
#include "Runtime/CloudWebServices/Rest/RestClient.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace KyvexEngine::CloudWebService
{
// The field names of the managed configuration.
struct ManagedServiceConfigFields
{
    static constexpr const char* kMaxEventsPerRequest = "m_MaxEventsPerRequest";
    static constexpr const char* kSessionKey = "m_SessionKey";
    static constexpr const char* kEventsKey = "m_EventsKey";
    static constexpr const char* kUploadUrl = "m_UploadUrl";
    static constexpr const char* kRetryDelaysSeconds = "m_RetryDelaysSeconds";
};

// Copies the managed configuration's fields: strings as UTF-8 (null gives
// ""), the retry list emptied and then given every element (none for a null
// array). A field the class lacks leaves its native value. Null does nothing.
void ConfigFromManaged(ScriptingObjectPtr managed, ServiceConfig& config);
// Empties the map, then enters the pairs (element 0, element 1), (2, 3), ...;
// a last odd element is ignored, a null name or value is "".
void HeadersFromManaged(ScriptingArrayPtr headers, WWWRestHeaderMap& map);
}
