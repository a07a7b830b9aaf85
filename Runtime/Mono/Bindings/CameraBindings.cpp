// Bindings of KyvexEngine.Camera: the view and clear settings, matrices,
// screen, viewport and world conversions, the main camera and the render
// manager's cameras (the current one, the count and the filled array),
// manual renders, the per-layer cull distances, the oblique projection and
// the picking raycasts of the mouse-event dispatcher. A rendering path set from script is clamped to
// -1..3 like a loaded one, so a camera never ends up on a path no loop draws.
// RenderWithShader hands its shader and tag to the manual render, which
// draws every object with the replacement's matching sub-shader.
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// The receiver lookup raises for a dead camera, so the bindings built on this use the reference
// without a null check of their own.
Camera& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Camera>(self); }

float Camera_get_fieldOfView(ScriptingObjectPtr self) { return Self(self).GetFov(); }
void Camera_set_fieldOfView(ScriptingObjectPtr self, float value) { Self(self).SetFov(value); }
float Camera_get_nearClipPlane(ScriptingObjectPtr self) { return Self(self).GetNear(); }
void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetNearClipPlane(value); }
float Camera_get_farClipPlane(ScriptingObjectPtr self) { return Self(self).GetFar(); }
void Camera_set_farClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetFarClipPlane(value); }
float Camera_get_orthographicSize(ScriptingObjectPtr self) { return Self(self).GetOrthographicSize(); }
void Camera_set_orthographicSize(ScriptingObjectPtr self, float value) { Self(self).SetOrthographicSize(value); }
// Booleans cross the managed boundary as one byte. Getters return 0 or 1, and setters compare with
// zero so that any other value means true.
uint8_t Camera_get_orthographic(ScriptingObjectPtr self) { return Self(self).GetOrthographic(); }
void Camera_set_orthographic(ScriptingObjectPtr self, uint8_t value) { Self(self).SetOrthographic(value != 0); }
float Camera_get_depth(ScriptingObjectPtr self) { return Self(self).GetDepth(); }
float Camera_get_aspect(ScriptingObjectPtr self) { return Self(self).GetAspect(); }
void Camera_set_aspect(ScriptingObjectPtr self, float value) { Self(self).SetAspect(value); }
// The mask is 32 unsigned bits natively but a signed int in script. The casts keep the bit
// pattern: 0xFFFFFFFF reads as -1, and writing -1 sets all 32 bits again.
int Camera_get_cullingMask(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetCullingMask()); }
void Camera_set_cullingMask(ScriptingObjectPtr self, int value) { Self(self).SetCullingMask(static_cast<uint32_t>(value)); }
int Camera_get_eventMask(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetEventMask()); }
// Each call builds a new managed array holding a copy. Changing an element in script does not
// reach the camera until the array is assigned back through the setter.
ScriptingArrayPtr Camera_get_layerCullDistances(ScriptingObjectPtr self)
{
    const float* distances = Self(self).GetLayerCullDistances();
    // The element size given here has to agree with the float type used for element access in the
    // loop, or the writes would land at wrong offsets.
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().floatSingle, sizeof(float), Camera::kLayerCount);
    for (int layer = 0; layer < Camera::kLayerCount; ++layer)
        ScriptingArrayElement<float>(array, static_cast<size_t>(layer)) = distances[layer];
    return array;
}
// Takes all layers or none: an array of 31 or 33 elements is logged as an error and the camera
// keeps its earlier distances.
void Camera_set_layerCullDistances(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    // Unwrapping comes first so that a dead camera raises before the array is examined, and so
    // that the error below can name the camera by its instance ID.
    Camera& camera = Self(self);
    if (ScriptingArrayLength(value) != static_cast<uint32_t>(Camera::kLayerCount))
    {
        ErrorStringObject("layerCullDistances takes one distance for each of the 32 layers.", camera.GetInstanceID());
        return;
    }
    // The length check above guarantees that every index read here exists. The buffer lives only
    // for this call, so SetLayerCullDistances has to copy the values rather than keep the pointer.
    float distances[Camera::kLayerCount];
    for (int layer = 0; layer < Camera::kLayerCount; ++layer)
        distances[layer] = ScriptingArrayElement<float>(value, static_cast<size_t>(layer));
    camera.SetLayerCullDistances(distances);
}
uint8_t Camera_get_layerCullSpherical(ScriptingObjectPtr self) { return Self(self).GetLayerCullSpherical() ? 1 : 0; }
void Camera_set_layerCullSpherical(ScriptingObjectPtr self, uint8_t value) { Self(self).SetLayerCullSpherical(value != 0); }
int Camera_get_renderingPath(ScriptingObjectPtr self) { return Self(self).GetRenderingPath(); }
// No clamping happens on this line. The raw int goes on to SetRenderingPath, and the -1..3 limit
// depends on that method.
void Camera_set_renderingPath(ScriptingObjectPtr self, int value) { Self(self).SetRenderingPath(value); }
// Rectangles, colours and matrices are not returned by value from the property getters: the caller
// supplies the storage and the getter writes through the pointer. The matching setters read
// through a const pointer.
void Camera_get_rect(ScriptingObjectPtr self, Rectf* out) { *out = Self(self).GetNormalizedViewportRect(); }
void Camera_set_rect(ScriptingObjectPtr self, const Rectf* value) { Self(self).SetNormalizedViewportRect(*value); }
// This gives the rectangle in floats, while pixelWidth and pixelHeight come from the rounded
// screen viewport, so the sizes can differ by a fraction of a pixel or more.
void Camera_get_pixelRect(ScriptingObjectPtr self, Rectf* out) { *out = Self(self).GetPixelRect(); }
int Camera_get_clearFlags(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetClearFlags()); }
void Camera_set_clearFlags(ScriptingObjectPtr self, int value) { Self(self).SetClearFlags(static_cast<uint32_t>(value)); }
int Camera_get_depthTextureMode(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetDepthTextureMode()); }
// The mode is passed on as raw bits, with no check here that they name a known mode.
void Camera_set_depthTextureMode(ScriptingObjectPtr self, int value)
{
    Self(self).SetDepthTextureMode(static_cast<uint32_t>(value));
}
void Camera_get_backgroundColor(ScriptingObjectPtr self, ColorRGBAf* out) { *out = Self(self).GetBackgroundColor(); }
void Camera_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* value) { Self(self).SetBackgroundColor(*value); }
void Camera_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* out) { *out = Self(self).GetWorldToCameraMatrix(); }
void Camera_set_worldToCameraMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    Self(self).SetWorldToCameraMatrix(*value);
}
void Camera_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* out) { *out = Self(self).GetProjectionMatrix(); }
void Camera_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value) { Self(self).SetProjectionMatrix(*value); }

// The value the camera renders with, not only whether it asks for it.
uint8_t Camera_get_hdr(ScriptingObjectPtr self) { return Self(self).GetUsingHDR() ? 1 : 0; }

// Only the request is stored. Since the getter reports what the camera is really using, a script
// can set true and still read false.
void Camera_set_hdr(ScriptingObjectPtr self, uint8_t hdr) { Self(self).SetHDR(hdr != 0); }

// The size of the camera's rounded screen viewport: rounded far edges minus
// the rounded origin, so neighbouring viewports share their edge pixels.
int Camera_get_pixelWidth(ScriptingObjectPtr self) { return Self(self).GetScreenViewportRect().width; }
// By the rounding rule above, a lower edge at 10.4 and a height of 20.3 put the far edge at 30.7.
// The edges round to 10 and 31, so the result is 21, not the 20 that rounding the height alone
// would give.
int Camera_get_pixelHeight(ScriptingObjectPtr self) { return Self(self).GetScreenViewportRect().height; }

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(Self(self).GetTargetTexture());
}

// The texture is an argument, not the receiver, so it uses the lookup that gives null instead of
// raising. A null texture therefore reaches SetTargetTexture as a null pointer.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetTargetTexture(ScriptingGetNativeObject<RenderTexture>(texture));
}

// Static on the managed side, hence no receiver. Without a render manager the answer is null, as
// it is when the manager has no current camera.
ScriptingObjectPtr Camera_get_current()
{
    RenderManager* manager = GetRenderManagerPtr();
    return ScriptingWrapperFor(manager != nullptr ? manager->GetCurrentCamera() : nullptr);
}

// The search runs on every call; nothing is cached here.
ScriptingObjectPtr Camera_get_main() { return ScriptingWrapperFor(FindMainCamera()); }

// A missing render manager counts as zero cameras, which agrees with the total that GetAllCameras
// returns in that case.
int Camera_get_allCamerasCount()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

// Fills an array owned by the caller and returns the number of cameras. With 5 slots and 2 cameras
// written by the manager, slots 0 and 1 hold cameras, slots 2 to 4 become null and the result is
// 2.
int Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // This has to come before the length is read, and it relies on the raise not returning.
    if (cameras == nullptr)
        ScriptingRaiseNullException("(null)");
    RenderManager* manager = GetRenderManagerPtr();
    const size_t length = ScriptingArrayLength(cameras);
    // The vector starts with all pointers null. The final loop depends on that, since it copies
    // every slot, including those the manager did not write.
    std::vector<Camera*> found(length);
    std::string error;
    // With no manager the call is skipped, the vector stays null throughout and the caller's array
    // is still cleared.
    const int total = manager != nullptr ? manager->GetAllCameras(found.data(), static_cast<int>(length), &error) : 0;
    // The raise happens before the managed array is touched, so a refused call leaves its contents
    // as they were. Passing the message through "%s" keeps a percent sign in it from being read as
    // a format.
    if (!error.empty())
        ScriptingRaiseArgumentException("%s", error.c_str());
    // Elements past the cameras become null: a reused array keeps no stale cameras.
    for (size_t i = 0; i < length; ++i)
        ScriptingArraySetObject(cameras, i, ScriptingWrapperFor(found[i]));
    return total;
}

// A missing source only logs; the receiver is then not even unwrapped.
void Camera_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Camera* source = ScriptingGetNativeObject<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    Self(self).CopyFrom(source);
}

// Renders once, now, into the camera's target, even while it is disabled.
void Camera_Render(ScriptingObjectPtr self) { Self(self).RenderManual(kRenderFlagSetupTargetAndViewport, nullptr, ""); }

// A null or destroyed shader becomes a null pointer, the same value that Camera_Render passes. The
// tag is handed over as well, whether or not there is a shader.
void Camera_RenderWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ScriptingStringPtr replacementTag)
{
    Self(self).RenderManual(kRenderFlagSetupTargetAndViewport, ScriptingGetNativeObject<Shader>(shader),
                            ScriptingStringToUTF8(replacementTag));
}

// Unlike the property getters, the conversions return their struct by value; only the input point
// comes in by address.
Vector3f Camera_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).WorldToScreenPoint(*position);
}

Vector3f Camera_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).WorldToViewportPoint(*position);
}

Vector3f Camera_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenToViewportPoint(*position);
}

// Only x and y are used. The points (100, 200, 0) and (100, 200, 5) give the same ray.
Ray Camera_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenPointToRay(Vector2f(position->x, position->y));
}

// The matrix is only handed back to the script; nothing here assigns it as the camera's
// projection.
Matrix4x4f Camera_CalculateObliqueMatrix(ScriptingObjectPtr self, const Vector4f* clipPlane)
{
    return Self(self).CalculateObliqueMatrix(*clipPlane);
}

// What a picking ray may hit: the camera's drawn layers that also take
// events, never "Ignore Raycast". The managed layer-mask argument is not
// consulted. Null when the distance is below the smallest float step or the
// direction has no length.
bool PickingRay(const Camera& camera, const Ray& ray, float distance, Ray* unit, uint32_t* mask)
{
    // The distance limit refuses zero and negative distances as well as tiny positive ones.
    constexpr float kMinimumDistance = 1.1920929e-7f;  // 2^-23
    constexpr float kMinimumDirectionLength = 1e-5f;
    // Layer 2 is bit value 4. With a culling mask of 0xFFFFFFFF and an event mask of 7, the result
    // is 7 with bit 4 removed, which is 3.
    constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;
    // The length serves both the test and the division: a direction of (0, 0, 10) becomes (0, 0,
    // 1). The test therefore also keeps the division away from zero. The distance is not rescaled,
    // so it is measured along the unit direction.
    const float length = Magnitude(ray.direction);
    if (distance < kMinimumDistance || length <= kMinimumDirectionLength)
        return false;
    *unit = Ray(ray.origin, ray.direction / length);
    *mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    // Both outputs are written only on this path, so a caller may use them only after true. An
    // empty mask still counts as success.
    return true;
}

// The unnamed int is the layer mask that script passes. Trigger handling is forwarded to the
// physics query unchanged.
ScriptingObjectPtr Camera_RaycastTry(ScriptingObjectPtr self, const Ray* ray, float distance, int, int queryTriggerInteraction)
{
    const Camera& camera = Self(self);
    // The physics interface can be absent. Picking then finds nothing and returns null instead of
    // failing.
    IRaycast* physics = GetIRaycast();
    Ray unit;
    uint32_t mask = 0;
    RaycastHit hit;
    // The order of the three conditions matters: PickingRay fills the ray and mask that Raycast
    // reads, and neither runs without physics. Past this point the hit is known to be filled in.
    if (physics == nullptr || !PickingRay(camera, *ray, distance, &unit, &mask) ||
        !physics->Raycast(unit, mask, queryTriggerInteraction, hit, distance))
        return nullptr;
    return ScriptingWrapperFor(physics->GetHitObjectGameObject(hit));
}

// Follows the 3D version, but has no trigger argument, and the 2D interface returns the game
// object directly, with no hit record in between.
ScriptingObjectPtr Camera_RaycastTry2D(ScriptingObjectPtr self, const Ray* ray, float distance, int)
{
    const Camera& camera = Self(self);
    IPhysics2D* physics = GetIPhysics2D();
    Ray unit;
    uint32_t mask = 0;
    if (physics == nullptr || !PickingRay(camera, *ray, distance, &unit, &mask))
        return nullptr;
    // Here the distance comes before the mask, the reverse of their order in the 3D Raycast call.
    // Finding no object leads to a null wrapper.
    return ScriptingWrapperFor(physics->PickGameObject(unit, distance, mask));
}
} // namespace

// Runs through one table, so exposing another Camera member takes a function above and a row here.
void RegisterCameraBindings()
{
    // Functions are stored as untyped pointers, so the compiler cannot compare a binding's
    // parameters with its managed declaration. A changed signature has to be changed on both sides
    // by hand. The INTERNAL_ prefixes are part of the names the managed class declares.
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"get_fieldOfView", SCRIPTING_BINDING(Camera_get_fieldOfView)},
        {"set_fieldOfView", SCRIPTING_BINDING(Camera_set_fieldOfView)},
        {"get_nearClipPlane", SCRIPTING_BINDING(Camera_get_nearClipPlane)},
        {"set_nearClipPlane", SCRIPTING_BINDING(Camera_set_nearClipPlane)},
        {"get_farClipPlane", SCRIPTING_BINDING(Camera_get_farClipPlane)},
        {"set_farClipPlane", SCRIPTING_BINDING(Camera_set_farClipPlane)},
        {"get_orthographicSize", SCRIPTING_BINDING(Camera_get_orthographicSize)},
        {"set_orthographicSize", SCRIPTING_BINDING(Camera_set_orthographicSize)},
        {"get_orthographic", SCRIPTING_BINDING(Camera_get_orthographic)},
        {"set_orthographic", SCRIPTING_BINDING(Camera_set_orthographic)},
        {"get_depth", SCRIPTING_BINDING(Camera_get_depth)},
        {"get_aspect", SCRIPTING_BINDING(Camera_get_aspect)},
        {"set_aspect", SCRIPTING_BINDING(Camera_set_aspect)},
        {"get_cullingMask", SCRIPTING_BINDING(Camera_get_cullingMask)},
        {"set_cullingMask", SCRIPTING_BINDING(Camera_set_cullingMask)},
        {"get_eventMask", SCRIPTING_BINDING(Camera_get_eventMask)},
        {"get_layerCullDistances", SCRIPTING_BINDING(Camera_get_layerCullDistances)},
        {"set_layerCullDistances", SCRIPTING_BINDING(Camera_set_layerCullDistances)},
        {"get_layerCullSpherical", SCRIPTING_BINDING(Camera_get_layerCullSpherical)},
        {"set_layerCullSpherical", SCRIPTING_BINDING(Camera_set_layerCullSpherical)},
        {"get_renderingPath", SCRIPTING_BINDING(Camera_get_renderingPath)},
        {"set_renderingPath", SCRIPTING_BINDING(Camera_set_renderingPath)},
        {"get_targetTexture", SCRIPTING_BINDING(Camera_get_targetTexture)},
        {"set_targetTexture", SCRIPTING_BINDING(Camera_set_targetTexture)},
        {"INTERNAL_get_rect", SCRIPTING_BINDING(Camera_get_rect)},
        {"INTERNAL_set_rect", SCRIPTING_BINDING(Camera_set_rect)},
        {"get_current", SCRIPTING_BINDING(Camera_get_current)},
        {"get_main", SCRIPTING_BINDING(Camera_get_main)},
        {"get_allCamerasCount", SCRIPTING_BINDING(Camera_get_allCamerasCount)},
        {"GetAllCameras", SCRIPTING_BINDING(Camera_GetAllCameras)},
        {"CopyFrom", SCRIPTING_BINDING(Camera_CopyFrom)},
        {"INTERNAL_CALL_WorldToScreenPoint", SCRIPTING_BINDING(Camera_WorldToScreenPoint)},
        {"INTERNAL_CALL_ScreenPointToRay", SCRIPTING_BINDING(Camera_ScreenPointToRay)},
        {"INTERNAL_get_pixelRect", SCRIPTING_BINDING(Camera_get_pixelRect)},
        {"get_pixelWidth", SCRIPTING_BINDING(Camera_get_pixelWidth)},
        {"get_pixelHeight", SCRIPTING_BINDING(Camera_get_pixelHeight)},
        {"get_clearFlags", SCRIPTING_BINDING(Camera_get_clearFlags)},
        {"set_clearFlags", SCRIPTING_BINDING(Camera_set_clearFlags)},
        {"get_depthTextureMode", SCRIPTING_BINDING(Camera_get_depthTextureMode)},
        {"set_depthTextureMode", SCRIPTING_BINDING(Camera_set_depthTextureMode)},
        {"INTERNAL_get_backgroundColor", SCRIPTING_BINDING(Camera_get_backgroundColor)},
        {"INTERNAL_set_backgroundColor", SCRIPTING_BINDING(Camera_set_backgroundColor)},
        {"INTERNAL_get_worldToCameraMatrix", SCRIPTING_BINDING(Camera_get_worldToCameraMatrix)},
        {"INTERNAL_set_worldToCameraMatrix", SCRIPTING_BINDING(Camera_set_worldToCameraMatrix)},
        {"INTERNAL_get_projectionMatrix", SCRIPTING_BINDING(Camera_get_projectionMatrix)},
        {"INTERNAL_set_projectionMatrix", SCRIPTING_BINDING(Camera_set_projectionMatrix)},
        {"get_hdr", SCRIPTING_BINDING(Camera_get_hdr)},
        {"set_hdr", SCRIPTING_BINDING(Camera_set_hdr)},
        {"Render", SCRIPTING_BINDING(Camera_Render)},
        {"RenderWithShader", SCRIPTING_BINDING(Camera_RenderWithShader)},
        {"INTERNAL_CALL_WorldToViewportPoint", SCRIPTING_BINDING(Camera_WorldToViewportPoint)},
        {"INTERNAL_CALL_ScreenToViewportPoint", SCRIPTING_BINDING(Camera_ScreenToViewportPoint)},
        {"INTERNAL_CALL_CalculateObliqueMatrix", SCRIPTING_BINDING(Camera_CalculateObliqueMatrix)},
        {"INTERNAL_CALL_RaycastTry", SCRIPTING_BINDING(Camera_RaycastTry)},
        {"INTERNAL_CALL_RaycastTry2D", SCRIPTING_BINDING(Camera_RaycastTry2D)},
    };
    // The joined name is a temporary that lives until the end of this call, so the pointer passed
    // in is valid only that long.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Camera::") + binding.name).c_str(), binding.function);
}

// Connects the camera code to the scripts' three static callbacks. Pre-cull goes through the
// render manager's hooks, the other two through the camera render services. Calling this again
// just assigns the same handlers.
void InstallCameraScriptEvents()
{
    GetRenderManagerHooks().fireOnPreCull = [](Camera& camera) {
        // The method is looked up each time the event fires, not at installation, so the hooks may
        // be installed before the scripting classes are filled in. While the method is null the
        // event is skipped silently.
        if (ScriptingMethodPtr method = GetCommonScriptingClasses().fireOnPreCull)
            InvokeStaticWithObjectArgument(method, &camera);
    };
    // This must be a reference: assigning to a copy would leave the shared services without
    // handlers.
    CameraRenderServices& services = GetCameraRenderServices();
    services.fireOnPreRender = [](Camera& camera) {
        if (ScriptingMethodPtr method = GetCommonScriptingClasses().fireOnPreRender)
            InvokeStaticWithObjectArgument(method, &camera);
    };
    // Fires with the same null check as the other two, so a missing method disables one event
    // without affecting the rest.
    services.fireOnPostRender = [](Camera& camera) {
        if (ScriptingMethodPtr method = GetCommonScriptingClasses().fireOnPostRender)
            InvokeStaticWithObjectArgument(method, &camera);
    };
}
