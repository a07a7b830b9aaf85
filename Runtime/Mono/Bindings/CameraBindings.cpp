// Bindings of KyvexEngine.Camera: the view settings, screen and world
// conversions, the main camera and the render manager's cameras (the
// current one, the count and the filled array). A rendering path set from script is clamped to
// -1..3 like a loaded one, so a camera never ends up on a path no loop draws.
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
Camera& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Camera>(self); }

float Camera_get_fieldOfView(ScriptingObjectPtr self) { return Self(self).GetFov(); }
void Camera_set_fieldOfView(ScriptingObjectPtr self, float value) { Self(self).SetFov(value); }
float Camera_get_nearClipPlane(ScriptingObjectPtr self) { return Self(self).GetNear(); }
void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetNearClipPlane(value); }
float Camera_get_farClipPlane(ScriptingObjectPtr self) { return Self(self).GetFar(); }
void Camera_set_farClipPlane(ScriptingObjectPtr self, float value) { Self(self).SetFarClipPlane(value); }
float Camera_get_orthographicSize(ScriptingObjectPtr self) { return Self(self).GetOrthographicSize(); }
void Camera_set_orthographicSize(ScriptingObjectPtr self, float value) { Self(self).SetOrthographicSize(value); }
uint8_t Camera_get_orthographic(ScriptingObjectPtr self) { return Self(self).GetOrthographic(); }
void Camera_set_orthographic(ScriptingObjectPtr self, uint8_t value) { Self(self).SetOrthographic(value != 0); }
float Camera_get_depth(ScriptingObjectPtr self) { return Self(self).GetDepth(); }
float Camera_get_aspect(ScriptingObjectPtr self) { return Self(self).GetAspect(); }
void Camera_set_aspect(ScriptingObjectPtr self, float value) { Self(self).SetAspect(value); }
int Camera_get_cullingMask(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetCullingMask()); }
void Camera_set_cullingMask(ScriptingObjectPtr self, int value) { Self(self).SetCullingMask(static_cast<uint32_t>(value)); }
int Camera_get_eventMask(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetEventMask()); }
int Camera_get_renderingPath(ScriptingObjectPtr self) { return Self(self).GetRenderingPath(); }
void Camera_set_renderingPath(ScriptingObjectPtr self, int value) { Self(self).SetRenderingPath(value); }
void Camera_get_rect(ScriptingObjectPtr self, Rectf* out) { *out = Self(self).GetNormalizedViewportRect(); }
void Camera_set_rect(ScriptingObjectPtr self, const Rectf* value) { Self(self).SetNormalizedViewportRect(*value); }

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(Self(self).GetTargetTexture());
}

void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetTargetTexture(ScriptingGetNativeObject<RenderTexture>(texture));
}

ScriptingObjectPtr Camera_get_current()
{
    RenderManager* manager = GetRenderManagerPtr();
    return ScriptingWrapperFor(manager != nullptr ? manager->GetCurrentCamera() : nullptr);
}

ScriptingObjectPtr Camera_get_main() { return ScriptingWrapperFor(FindMainCamera()); }

int Camera_get_allCamerasCount()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

int Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        ScriptingRaiseNullException("(null)");
    RenderManager* manager = GetRenderManagerPtr();
    const size_t length = ScriptingArrayLength(cameras);
    std::vector<Camera*> found(length);
    std::string error;
    const int total = manager != nullptr ? manager->GetAllCameras(found.data(), static_cast<int>(length), &error) : 0;
    if (!error.empty())
        ScriptingRaiseArgumentException("%s", error.c_str());
    for (size_t i = 0; i < length; ++i)
        ScriptingArraySetObject(cameras, i, ScriptingWrapperFor(found[i]));
    return total;
}

void Camera_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Self(self).CopyFrom(ScriptingGetNativeObject<Camera>(other));
}

Vector3f Camera_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).WorldToScreenPoint(*position);
}

Ray Camera_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    return Self(self).ScreenPointToRay(Vector2f(position->x, position->y));
}
} // namespace

void RegisterCameraBindings()
{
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
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Camera::") + binding.name).c_str(), binding.function);
}

void InstallCameraScriptEvents()
{
    GetRenderManagerHooks().fireOnPreCull = [](Camera& camera) {
        if (ScriptingMethodPtr method = GetCommonScriptingClasses().fireOnPreCull)
            InvokeStaticWithObjectArgument(method, &camera);
    };
}
