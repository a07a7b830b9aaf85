#include "Runtime/CloudWebServices/Service/ManagedServiceArguments.h"

#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
// The field's storage in the object, or null when its class has no such field.
template<class T>
T* FieldOf(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(ScriptingObjectGetClass(object), name);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field));
}

void CopyString(ScriptingObjectPtr object, const char* name, std::string& target)
{
    if (ScriptingStringPtr* text = FieldOf<ScriptingStringPtr>(object, name))
        target = ScriptingStringToUTF8(*text);
}
}

void ConfigFromManaged(ScriptingObjectPtr managed, ServiceConfig& config)
{
    if (managed == nullptr)
        return;
    using Fields = ManagedServiceConfigFields;
    if (int32_t* limit = FieldOf<int32_t>(managed, Fields::kMaxEventsPerRequest))
        config.maxEventsPerRequest = *limit;
    CopyString(managed, Fields::kSessionKey, config.sessionKey);
    CopyString(managed, Fields::kEventsKey, config.eventsKey);
    CopyString(managed, Fields::kUploadUrl, config.uploadUrl);
    if (ScriptingArrayPtr* delays = FieldOf<ScriptingArrayPtr>(managed, Fields::kRetryDelaysSeconds))
    {
        config.retryDelaysSeconds.clear();
        const uint32_t count = ScriptingArrayLength(*delays);
        for (uint32_t i = 0; i < count; ++i)
            config.retryDelaysSeconds.push_back(ScriptingArrayElement<int32_t>(*delays, i));
    }
}

void HeadersFromManaged(ScriptingArrayPtr headers, WWWRestHeaderMap& map)
{
    map.clear();
    const uint32_t count = ScriptingArrayLength(headers);
    for (uint32_t i = 0; i + 1 < count; i += 2)
        map[ScriptingStringToUTF8(ScriptingArrayGetObject(headers, i))] =
            ScriptingStringToUTF8(ScriptingArrayGetObject(headers, i + 1));
}
}
