#pragma once
// Log mode flags that the scripting layer passes to the engine log.
#include "Runtime/Foundation/Logging/Log.h"

enum ScriptingLogMode : int
{
    kScriptingLogError = kLogModeError,
    kScriptingLogPlain = kLogModeLog,
    kScriptingLogWarning = kLogModeWarning,
    kScriptingLogScriptCacheError = 2052,
    kScriptingLogException = 0x20104,  // a managed exception, logged with its own stack texts
};
