// Bindings of KyvexEngine.GL: immediate-mode drawing, the device's world,
// view and projection matrices with the script matrix stacks, clears,
// culling inversion, state invalidation and plug-in events. Every call goes
// to the current graphics device and is meant for the main thread while
// rendering (OnPostRender, OnGUI).
//
// Immediate primitives take the vertex-channel bindings of the last
// material pass a script set; until a pass is set, and once that pass's
// shader is gone, they are null and the device uses its default layout.
#include <cstdint>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ScriptPassState.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"

namespace
{
GfxDevice& Device() { return GetGfxDevice(); }

// Script primitive modes and the device primitives they become; -1 refused.
int DevicePrimitive(int mode)
{
    constexpr int kLines = 1, kTriangles = 4, kTriangleStrip = 5, kQuads = 7;
    switch (mode)
    {
    case kLines: return kPrimitiveLines;
    case kTriangles: return kPrimitiveTriangles;
    case kTriangleStrip: return kPrimitiveTriangleStrip;
    case kQuads: return kPrimitiveQuads;
    default: return -1;
    }
}

void GL_Vertex3(float x, float y, float z) { Device().ImmediateVertex(x, y, z); }
void GL_Vertex(const Vector3f* v) { Device().ImmediateVertex(v->x, v->y, v->z); }
void GL_TexCoord2(float x, float y) { Device().ImmediateTexCoordAll(x, y, 0.0f); }
void GL_MultiTexCoord2(int unit, float x, float y) { Device().ImmediateTexCoord(unit, x, y, 0.0f); }

void GL_Begin(int mode)
{
    const int primitive = DevicePrimitive(mode);
    if (primitive < 0)
        ScriptingRaiseKyvexException("Invalid mode for GL.Begin");
    Device().ImmediateBegin(primitive, GetScriptPassChannels());
}

void GL_End() { Device().ImmediateEnd(); }
void GL_LoadOrtho() { LoadFullScreenOrthoMatrix(false, Device(), -1.0f, 100.0f); }
void GL_LoadIdentity()
{
    Matrix4x4f identity;
    Device().SetViewMatrix(identity.SetIdentity());
}
void GL_LoadProjectionMatrix(const Matrix4x4f* matrix) { Device().SetProjectionMatrix(*matrix); }
// Replaces the world matrix; the device combines it with the view.
void GL_MultMatrix(const Matrix4x4f* matrix) { Device().SetWorldMatrix(*matrix); }
void GL_PushMatrix() { PushDeviceMatrices(Device()); }
void GL_PopMatrix() { PopDeviceMatrices(Device()); }

// Converted for the device's clip-space and render-target conventions; a
// device with OpenGL conventions leaves the matrix as it is.
Matrix4x4f GL_GetGPUProjectionMatrix(const Matrix4x4f* projection, uint8_t renderIntoTexture)
{
    Matrix4x4f copy = *projection;
    const bool openGLConvention = GetGpuCaps().usesMinusOneToOneDepth;
    Device().ToDeviceProjectionMatrix(copy, openGLConvention ? 1 : 0, !openGLConvention && renderIntoTexture != 0);
    return copy;
}

void GL_SetUserBackfaceMode(uint8_t invert) { Device().SetUserBackfaceMode(invert != 0); }

// Colour is flag 1; depth brings the stencil with it (2 and 4).
void GL_Clear(uint8_t clearDepth, uint8_t clearColor, const ColorRGBAf* color, float depth)
{
    constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;
    const uint32_t flags = (clearColor ? kClearColor : 0u) | (clearDepth ? kClearDepth | kClearStencil : 0u);
    const float channels[4] = {color->r, color->g, color->b, color->a};
    GraphicsHelper::Clear(flags, channels, depth, 0, GetGlobalShaderState().properties);
}

// A null or destroyed camera, or one without a skybox material, does nothing.
void GL_ClearWithSkybox(uint8_t clearDepth, ScriptingObjectPtr camera)
{
    PPtr<Camera> reference;
    reference.SetInstanceID(ScriptingObjectGetInstanceID(camera));
    Camera::ClearWithSkybox(clearDepth != 0, reference.Resolve());
}

void GL_InvalidateState()
{
    PushDeviceMatrices(Device());
    Device().InvalidateState();
    PopDeviceMatrices(Device());
}

void GL_IssuePluginEvent(int eventID) { Device().IssuePluginEvent(eventID); }
} // namespace

void RegisterGLBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"Vertex3", SCRIPTING_BINDING(GL_Vertex3)},
        {"INTERNAL_CALL_Vertex", SCRIPTING_BINDING(GL_Vertex)},
        {"TexCoord2", SCRIPTING_BINDING(GL_TexCoord2)},
        {"MultiTexCoord2", SCRIPTING_BINDING(GL_MultiTexCoord2)},
        {"Begin", SCRIPTING_BINDING(GL_Begin)},
        {"End", SCRIPTING_BINDING(GL_End)},
        {"LoadOrtho", SCRIPTING_BINDING(GL_LoadOrtho)},
        {"LoadIdentity", SCRIPTING_BINDING(GL_LoadIdentity)},
        {"INTERNAL_CALL_LoadProjectionMatrix", SCRIPTING_BINDING(GL_LoadProjectionMatrix)},
        {"INTERNAL_CALL_MultMatrix", SCRIPTING_BINDING(GL_MultMatrix)},
        {"PushMatrix", SCRIPTING_BINDING(GL_PushMatrix)},
        {"PopMatrix", SCRIPTING_BINDING(GL_PopMatrix)},
        {"INTERNAL_CALL_GetGPUProjectionMatrix", SCRIPTING_BINDING(GL_GetGPUProjectionMatrix)},
        {"set_invertCulling", SCRIPTING_BINDING(GL_SetUserBackfaceMode)},
        {"SetRevertBackfacing", SCRIPTING_BINDING(GL_SetUserBackfaceMode)},
        {"INTERNAL_CALL_Internal_Clear", SCRIPTING_BINDING(GL_Clear)},
        {"ClearWithSkybox", SCRIPTING_BINDING(GL_ClearWithSkybox)},
        {"InvalidateState", SCRIPTING_BINDING(GL_InvalidateState)},
        {"IssuePluginEvent", SCRIPTING_BINDING(GL_IssuePluginEvent)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.GL::") + binding.name).c_str(), binding.function);
}
