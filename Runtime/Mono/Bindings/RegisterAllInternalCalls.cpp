#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"

void RegisterAllInternalCalls()
{
    RegisterDebugBindings();
    RegisterUnhandledExceptionHandlerBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterAnimationCurveBindings();
    RegisterGradientBindings();
    RegisterGUIStyleBindings();
    RegisterMonoBehaviourBindings();
    RegisterScriptableObjectBindings();
    RegisterObjectBindings();
    RegisterGameObjectBindings();
    RegisterComponentBindings();
    RegisterTransformBindings();
    RegisterRectTransformBindings();
    RegisterVector3Bindings();
    RegisterQuaternionBindings();
    RegisterMatrix4x4Bindings();
    RegisterBoundsBindings();
}
