#pragma once
// Registration of the bindings that the scripting layer itself provides
// (script logging and the unhandled-exception report). Called once after the
// runtime has started, before managed code runs.
void RegisterDebugBindings();
void RegisterUnhandledExceptionHandlerBindings();

// Every binding of the engine; the runtime must have started.
void RegisterAllInternalCalls();
