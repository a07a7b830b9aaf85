// Bindings of KyvexEngine.Debug: script log lines, logged exceptions and
// the build's debug flag.
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Objects/Managers/BuildSettings.h"

namespace
{
// Log mode flags of the script log levels 0 (log), 1 (warning), 2 (error); any other level asserts.
int ModeOfScriptLogLevel(int level)
{
    // The result is passed on unchanged as the mode of the log line: level 1, for example, gives
    // 0x4200.
    switch (level)
    {
    case 0: return 0x4400;
    case 1: return 0x4200;
    case 2: return 0x4100;
    default: return 0x204000;
    }
}

void Debug_Internal_Log(int level, ICallString message, ScriptingObjectPtr context)
{
    // The UTF-8 copy of the message is a temporary that lives until the end of this statement, so
    // its character pointer holds for the whole call but must not be kept after it. The context
    // object is passed only as an instance ID.
    LogMessage(message.ToUTF8().c_str(), 0, "artifacts/generated/common/runtime/KyvexEngineDebugBindings.gen", 64,
               ModeOfScriptLogLevel(level), ScriptingObjectGetInstanceID(context));
}

void Debug_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    ScriptingLogException(exception, ScriptingObjectGetInstanceID(context), "");
}

uint8_t Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the answer is 0, so a script asking too early is told it is not a
    // debug build.
    return settings && settings->isDebugBuild;
}
}

void RegisterDebugBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Debug::Internal_Log", SCRIPTING_BINDING(Debug_Internal_Log));
    ScriptingAddInternalCall("KyvexEngine.Debug::Internal_LogException", SCRIPTING_BINDING(Debug_Internal_LogException));
    ScriptingAddInternalCall("KyvexEngine.Debug::get_isDebugBuild", SCRIPTING_BINDING(Debug_get_isDebugBuild));
}
