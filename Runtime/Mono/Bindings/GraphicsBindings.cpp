// Bindings of KyvexEngine.Graphics that select where drawing goes (the back
// buffer as render target, the compute buffers shaders write at random) and
// the blits between textures. Drawing meshes and textures from script waits
// for the script material pass state.
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
void Graphics_SetNullRT() { RenderTexture::SetActive(nullptr, 0, -1, 0); }
void Graphics_ClearRandomWriteTargets() { GetGfxDevice().ClearRandomWriteTargets(); }

void Graphics_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = ManagedNativePointer<ComputeBuffer>(buffer);
    if (native == nullptr)
        ScriptingRaiseNullException("GetRef");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetHandle());
}

void LogBlitError(const char* message) { LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0); }

// Null and destroyed objects pass null.
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ImageFilters::Blit(ScriptingGetNativeObject<Texture>(source), ScriptingGetNativeObject<RenderTexture>(destination));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                    int pass, uint8_t setTarget)
{
    Kyvex::Material* nativeMaterial = ScriptingGetNativeObject<Kyvex::Material>(material);
    if (nativeMaterial == nullptr)
        return LogBlitError("Graphics.Blit: material is null");
    ImageFilters::BlitWithMaterial(ScriptingGetNativeObject<Texture>(source),
                                   ScriptingGetNativeObject<RenderTexture>(destination), *nativeMaterial, pass,
                                   setTarget != 0, -1);
}

void Graphics_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, ScriptingArrayPtr offsets)
{
    Kyvex::Material* nativeMaterial = ScriptingGetNativeObject<Kyvex::Material>(material);
    if (nativeMaterial == nullptr)
        return LogBlitError("Graphics.BlitMultiTap: material is null");
    if (offsets == nullptr)
        return LogBlitError("Graphics.BlitMultiTap: offsets is null");
    const int count = int(ScriptingArrayLength(offsets));
    const BlitTap* taps = count > 0 ? &ScriptingArrayElement<BlitTap>(offsets, 0) : nullptr;
    ImageFilters::BlitMultiTap(ScriptingGetNativeObject<Texture>(source),
                               ScriptingGetNativeObject<RenderTexture>(destination), *nativeMaterial, count, taps, -1);
}
} // namespace

void RegisterGraphicsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Graphics::Blit", SCRIPTING_BINDING(Graphics_Blit));
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_BlitMaterial", SCRIPTING_BINDING(Graphics_Internal_BlitMaterial));
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_BlitMultiTap", SCRIPTING_BINDING(Graphics_Internal_BlitMultiTap));
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_SetNullRT", SCRIPTING_BINDING(Graphics_SetNullRT));
    ScriptingAddInternalCall("KyvexEngine.Graphics::ClearRandomWriteTargets", SCRIPTING_BINDING(Graphics_ClearRandomWriteTargets));
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
                             SCRIPTING_BINDING(Graphics_SetRandomWriteTargetBuffer));
}
