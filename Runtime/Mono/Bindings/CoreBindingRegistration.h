#pragma once
// Registration of the bindings that the scripting layer itself provides
// (script logging, the unhandled-exception report, the on-screen keyboard,
// the records behind curves and gradients, the immediate-mode GUI (events,
// styles, style states and offsets, GUI, GUIUtility, GUIClip), the scene
// objects: Object, GameObject, Component, Transform, RectTransform, Camera;
// the math value types: Vector3, Quaternion, Matrix4x4, Bounds; render and
// quality settings, layer names and culling groups, the screen, movies and
// vibration, immediate drawing (GL), gizmos, textures, sprites, sorting
// layers, spherical harmonics, meshes, mesh filters and renderers, shaders
// and materials, Game Center; and the engine services: time, random numbers, input, the
// application, loading operations, downloads, bundles, resources, script
// data objects, coroutine handles, compute buffers, displays, preferences,
// ads and the device facts).
// Called once after the runtime has started, before managed code runs.
void RegisterDebugBindings();
void RegisterUnhandledExceptionHandlerBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterAnimationCurveBindings();
void RegisterGradientBindings();
void RegisterGUIStyleBindings();
void RegisterEventBindings();
void RegisterGUIBindings();
void RegisterGUIUtilityBindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterGameObjectBindings();
void RegisterComponentBindings();
void RegisterNetworkBindings();
void RegisterTransformBindings();
void RegisterRectTransformBindings();
void RegisterVector3Bindings();
void RegisterQuaternionBindings();
void RegisterMatrix4x4Bindings();
void RegisterBoundsBindings();
void RegisterTimeBindings();
void RegisterInputBindings();
void RegisterApplicationBindings();
void RegisterAsyncOperationBindings();
void RegisterWWWBindings();
void RegisterAssetBundleBindings();
void RegisterResourcesBindings();
void RegisterScriptableObjectBindings();
void RegisterCoroutineBindings();
void RegisterComputeBufferBindings();
void RegisterDisplayBindings();
void RegisterPlayerPrefsBindings();
void RegisterAdsBindings();
void RegisterSystemInfoBindings();
void RegisterCameraBindings();
void RegisterGUILayerBindings();
void RegisterRenderSettingsBindings();
void RegisterQualitySettingsBindings();
void RegisterLayerMaskBindings();
void RegisterCullingGroupBindings();
void RegisterScreenBindings();
void RegisterHandheldBindings();
void RegisterGLBindings();
void RegisterGraphicsBindings();
void RegisterGizmosBindings();
void RegisterTextureBindings();
void RegisterTexture2DBindings();
void RegisterRenderTextureBindings();
void RegisterSpriteBindings();
void RegisterSphericalHarmonicsL2Bindings();
void RegisterMeshBindings();
void RegisterRendererBindings();
void RegisterShaderBindings();
void RegisterMaterialBindings();
void RegisterGameCenterBindings();
// The UI module's canvas, canvas group, canvas renderer and screen-point bindings.
void RegisterUIBindings();
// The text module's TextMesh, Font and TextGenerator bindings.
void RegisterTextBindings();
// The 3D physics bindings (gravity, rays, colliders) and the script-side
// Collision of collision messages.
void RegisterPhysicsBindings();
void RegisterPhysics2DBindings();
// Play and stop of a particle system.
void RegisterParticleSystemBindings();
// The audio module's AudioClip and AudioSource bindings.
void RegisterAudioBindings();
// The camera texture's bindings (WebCamTexture).
void RegisterWebCamTextureBindings();
// Cameras about to be culled raise the scripts' Camera.onPreCull.
void InstallCameraScriptEvents();

// Every binding of the engine; the runtime must have started.
void RegisterAllInternalCalls();
