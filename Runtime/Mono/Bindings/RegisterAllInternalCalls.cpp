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
    RegisterObjectBindings();
    RegisterGameObjectBindings();
    RegisterComponentBindings();
    RegisterTransformBindings();
    RegisterRectTransformBindings();
    RegisterVector3Bindings();
    RegisterQuaternionBindings();
    RegisterMatrix4x4Bindings();
    RegisterBoundsBindings();
    RegisterTimeBindings();
    RegisterInputBindings();
    RegisterApplicationBindings();
    RegisterAsyncOperationBindings();
    RegisterWWWBindings();
    RegisterAssetBundleBindings();
    RegisterResourcesBindings();
    RegisterScriptableObjectBindings();
    RegisterCoroutineBindings();
    RegisterComputeBufferBindings();
    RegisterDisplayBindings();
    RegisterPlayerPrefsBindings();
    RegisterAdsBindings();
    RegisterSystemInfoBindings();
    RegisterCameraBindings();
}
