#pragma once
// Registration of the bindings that the scripting layer itself provides
// (script logging, the unhandled-exception report, the on-screen keyboard,
// the records behind curves, gradients, styles and offsets, and the scene
// objects: Object, GameObject, Component, Transform, RectTransform, Camera). Called
// once after the runtime has started, before managed code runs.
void RegisterDebugBindings();
void RegisterUnhandledExceptionHandlerBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterAnimationCurveBindings();
void RegisterGradientBindings();
void RegisterGUIStyleBindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterGameObjectBindings();
void RegisterComponentBindings();
void RegisterTransformBindings();
void RegisterRectTransformBindings();
void RegisterCameraBindings();
// Cameras about to be culled raise the scripts' Camera.onPreCull.
void InstallCameraScriptEvents();

// Every binding of the engine; the runtime must have started.
void RegisterAllInternalCalls();
