#pragma once
// Hands each engine log message to the scripts' log handlers through
// KyvexEngine.Application.CallLogCallback (message, stack trace, log type,
// invoked on the main thread). Only main-thread messages are handed on:
// other threads would have to be attached to the runtime in the middle of
// logging. An exception from a handler is discarded (the log does not
// re-enter itself).
//
// Threading: install and remove on the main thread, with the runtime running.
void InstallScriptingLogCallback();
void RemoveScriptingLogCallback();
