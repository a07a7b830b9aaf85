// Bindings of KyvexEngine.Graphics that select where drawing goes: the back
// buffer as render target and the compute buffers shaders write at random.
// Drawing meshes, textures and blits from script waits for the script
// material pass state.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Shaders/ComputeBuffer.h"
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
} // namespace

void RegisterGraphicsBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_SetNullRT", SCRIPTING_BINDING(Graphics_SetNullRT));
    ScriptingAddInternalCall("KyvexEngine.Graphics::ClearRandomWriteTargets", SCRIPTING_BINDING(Graphics_ClearRandomWriteTargets));
    ScriptingAddInternalCall("KyvexEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
                             SCRIPTING_BINDING(Graphics_SetRandomWriteTargetBuffer));
}
