#pragma once
// Registration of the bindings that the scripting layer itself provides
// (script logging, the unhandled-exception report, the on-screen keyboard,
// the records behind curves, gradients, styles and offsets, and the scene
// objects: Object, GameObject, Component, Transform, RectTransform,
// ScriptableObject; and the
// math value types: Vector3, Quaternion, Matrix4x4, Bounds). Called
// once after the runtime has started, before managed code runs.
void RegisterDebugBindings();
void RegisterUnhandledExceptionHandlerBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterAnimationCurveBindings();
void RegisterGradientBindings();
void RegisterGUIStyleBindings();
void RegisterMonoBehaviourBindings();
void RegisterScriptableObjectBindings();
void RegisterObjectBindings();
void RegisterGameObjectBindings();
void RegisterComponentBindings();
void RegisterTransformBindings();
void RegisterRectTransformBindings();
void RegisterVector3Bindings();
void RegisterQuaternionBindings();
void RegisterMatrix4x4Bindings();
void RegisterBoundsBindings();

// Every binding of the engine; the runtime must have started.
void RegisterAllInternalCalls();
