#pragma once
// Registration of the bindings that the scripting layer itself provides
// (script logging, the unhandled-exception report and the on-screen
// keyboard). Called once after the runtime has started, before managed code
// runs.
void RegisterDebugBindings();
void RegisterUnhandledExceptionHandlerBindings();
void RegisterTouchScreenKeyboardBindings();

// Every binding of the engine; the runtime must have started.
void RegisterAllInternalCalls();
