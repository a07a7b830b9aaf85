/*
 * Runs the registration functions of the binding groups one after another, so that a single call
 * makes their functions known to the scripting runtime. It keeps no state, passes nothing from one
 * group to the next and looks at no result. A new group needs its own line in the list to be
 * registered by this call.
 */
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
    RegisterCameraBindings();
    RegisterQualitySettingsBindings();
    RegisterLayerMaskBindings();
    RegisterScreenBindings();
    RegisterHandheldBindings();
    RegisterGLBindings();
    RegisterGizmosBindings();
    RegisterTextureBindings();
}
