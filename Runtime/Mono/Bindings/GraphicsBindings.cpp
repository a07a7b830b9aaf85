// Bindings of KyvexEngine.Graphics: meshes and procedural geometry drawn at
// once with the pass a script set (Material.SetPass), where drawing goes
// (the back buffer, a render texture's buffers), the compute buffers
// shaders write at random, and the blits between textures. Meant for the
// main thread while rendering.
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Bindings/ScriptBlitObserver.h"
#include "Runtime/Mono/Bindings/ScriptPassState.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/DrawMeshNow.h"
#include "Runtime/Graphics/DrawProcedural.h"
#include "Runtime/Shaders/Textures/RenderTargetFromBuffers.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// Refuses before looking at the mesh, so a missing pass is reported even for
// a null mesh. A pass whose application failed draws nothing.
void Graphics_DrawMeshNow(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int subMesh)
{
    // Logs and returns instead of raising, so the script carries on after the refused draw.
    if (GetScriptPassShader() == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    // Resolved before the channels are tested, so an unusable mesh is handled even when the pass
    // could not be applied.
    Mesh& native = ScriptingGetNativeReceiver<Mesh>(mesh);
    if (const VertexChannelBindings* channels = GetScriptPassChannels())
        DrawMeshNow(GetGfxDevice(), *channels, native, *matrix, subMesh);
}

// Draws with the arguments stored in a compute buffer, starting at argumentsOffset. The draw is
// reported to the observer only after the buffer has been accepted.
void Graphics_DrawProceduralIndirect(int topology, ScriptingObjectPtr buffer, int argumentsOffset)
{
    const ComputeBuffer* native = ManagedNativePointer<ComputeBuffer>(buffer);
    // A handle equal to a default ComputeBufferID is treated like a missing buffer, and both cases
    // give the same message.
    if (native == nullptr || native->GetHandle() == ComputeBufferID())
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kIndirectDraw;
    // The event has no field for a topology, so pass carries it. What pass means depends on kind:
    // here the topology, for a random write buffer the index, for a material blit the material's
    // pass.
    event.pass = topology;
    event.buffer = native;
    event.offset = argumentsOffset;
    // Reported before the device call, as in the other bindings that fill an event, so an observer
    // learns of the operation before it takes effect.
    ReportScriptBlit(event);
    DrawProceduralIndirect(GetGfxDevice(), topology, native->GetHandle(), static_cast<uint32_t>(argumentsOffset));
}

// A null render texture stands for the back buffer.
void Graphics_SetNullRT() { RenderTexture::SetActive(nullptr, 0, -1, 0); }

// Colour and depth come both from render textures or both from the screen;
// a render texture that is gone counts as the screen.
void Graphics_SetRTSimple(const ScriptRenderBuffer* color, const ScriptRenderBuffer* depth, int mipLevel, int face)
{
    // The object is looked up by its ID instead of trusting the number, which is how a destroyed
    // render texture comes to count as the screen.
    const bool colorIsTexture = InstanceIDToObjectOfClass<RenderTexture>(color->renderTextureInstanceID) != nullptr;
    const bool depthIsTexture = InstanceIDToObjectOfClass<RenderTexture>(depth->renderTextureInstanceID) != nullptr;
    // Both mixed cases return before anything is set, so a refused call leaves the current target
    // as it was. The two branches differ only in which buffer the message names as coming from the
    // screen.
    if (colorIsTexture && !depthIsTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth "
                    "buffer from the screen.");
        return;
    }
    if (!colorIsTexture && depthIsTexture)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color "
                    "buffer from the screen.");
        return;
    }
    // Reached only when the two flags agree: both true for render textures, both false for the
    // screen.
    SetRenderTargetFromBuffers(*color, *depth, mipLevel, face);
}

// The event needs nothing but its kind, since the call concerns all the targets at once.
void Graphics_ClearRandomWriteTargets()
{
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kClearRandomWrites;
    ReportScriptBlit(event);
    GetGfxDevice().ClearRandomWriteTargets();
}

// Binds a buffer to the given index for random writes by shaders. Unlike the indirect draw, which
// logs, a missing buffer raises a script exception here.
void Graphics_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer)
{
    const ComputeBuffer* native = ManagedNativePointer<ComputeBuffer>(buffer);
    if (native == nullptr)
        ScriptingRaiseNullException("GetRef");
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kRandomWriteBuffer;
    // Carries the target index, not a material pass.
    event.pass = index;
    event.buffer = native;
    ReportScriptBlit(event);
    GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetHandle());
}

// The immediate-mode GUI's texture draw as the managed
// InternalDrawTextureArguments lays it out (sequential fields).
struct ScriptDrawTextureArguments
{
    // The fields are read straight from the script's memory, so their order, types and sizes must
    // stay the same on both sides. A field added or moved on one side only would shift those after
    // it.
    Rectf screenRect;
    // A script reference, not a native pointer; Graphics_DrawTexture resolves it, as it does the
    // material.
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int leftBorder, rightBorder, topBorder, bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectPtr material;
};

// Null and destroyed references pass null.
void Graphics_DrawTexture(const ScriptDrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, ScriptingGetNativeObject<Texture>(arguments->texture), arguments->sourceRect,
                   arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                   arguments->color, ScriptingGetNativeObject<Kyvex::Material>(arguments->material));
}

// Logs an error without raising, so a refused blit does not stop the script. The file and line
// recorded are those of this helper, so the message itself has to name the call. It returns void,
// which lets the callers write it in their return statement.
void LogBlitError(const char* message) { LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0); }

// Null and destroyed objects pass null.
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    // The event describes the same source and destination that are passed to the blit below, null
    // included.
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kPlainCopy;
    event.source = ScriptingGetNativeObject<Texture>(source);
    event.destination = ScriptingGetNativeObject<RenderTexture>(destination);
    ReportScriptBlit(event);
    ImageFilters::Blit(ScriptingGetNativeObject<Texture>(source), ScriptingGetNativeObject<RenderTexture>(destination));
}

// Blits through one pass of a material. The event goes out before the material is tested, so an
// observer can receive one whose material is null and for which no blit follows.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                    int pass, uint8_t setTarget)
{
    // Resolved once, for the event, the null test and the blit.
    Kyvex::Material* nativeMaterial = ScriptingGetNativeObject<Kyvex::Material>(material);
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kMaterialBlit;
    event.source = ScriptingGetNativeObject<Texture>(source);
    event.destination = ScriptingGetNativeObject<RenderTexture>(destination);
    event.material = nativeMaterial;
    event.pass = pass;
    ReportScriptBlit(event);
    if (nativeMaterial == nullptr)
        return LogBlitError("Graphics.Blit: material is null");
    // The material is passed by reference, so the null test above has to come first.
    ImageFilters::BlitWithMaterial(ScriptingGetNativeObject<Texture>(source),
                                   ScriptingGetNativeObject<RenderTexture>(destination), *nativeMaterial, pass,
                                   setTarget != 0, -1);
}

// Here, unlike in the material blit, the tests come before the report, so an observer sees only
// calls that go on to the blit. The material is tested first; if both are missing, only its
// message is logged.
void Graphics_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, ScriptingArrayPtr offsets)
{
    Kyvex::Material* nativeMaterial = ScriptingGetNativeObject<Kyvex::Material>(material);
    if (nativeMaterial == nullptr)
        return LogBlitError("Graphics.BlitMultiTap: material is null");
    if (offsets == nullptr)
        return LogBlitError("Graphics.BlitMultiTap: offsets is null");
    const int count = int(ScriptingArrayLength(offsets));
    // An empty array has no element 0 to take the address of, so it goes on as count 0 with a null
    // pointer. Otherwise the taps are read in place from the script's array, whose elements must
    // have the layout of BlitTap.
    const BlitTap* taps = count > 0 ? &ScriptingArrayElement<BlitTap>(offsets, 0) : nullptr;
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kMultiTap;
    event.source = ScriptingGetNativeObject<Texture>(source);
    event.destination = ScriptingGetNativeObject<RenderTexture>(destination);
    event.material = nativeMaterial;
    // Counts taps, not single coordinates.
    event.tapCount = count;
    // The event takes the address of the first tap's x, so the same null test is needed again
    // before reaching into it.
    event.taps = taps != nullptr ? &taps->x : nullptr;
    ReportScriptBlit(event);
    ImageFilters::BlitMultiTap(ScriptingGetNativeObject<Texture>(source),
                               ScriptingGetNativeObject<RenderTexture>(destination), *nativeMaterial, count, taps, -1);
}
} // namespace

void RegisterGraphicsBindings()
{
    // Only the method names are listed, as all of them belong to one class.
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_CALL_Internal_DrawMeshNow2", SCRIPTING_BINDING(Graphics_DrawMeshNow)},
        {"DrawProceduralIndirect", SCRIPTING_BINDING(Graphics_DrawProceduralIndirect)},
        {"DrawTexture", SCRIPTING_BINDING(Graphics_DrawTexture)},
        {"Blit", SCRIPTING_BINDING(Graphics_Blit)},
        {"Internal_BlitMaterial", SCRIPTING_BINDING(Graphics_Internal_BlitMaterial)},
        {"Internal_BlitMultiTap", SCRIPTING_BINDING(Graphics_Internal_BlitMultiTap)},
        {"Internal_SetNullRT", SCRIPTING_BINDING(Graphics_SetNullRT)},
        {"Internal_SetRTSimple", SCRIPTING_BINDING(Graphics_SetRTSimple)},
        {"ClearRandomWriteTargets", SCRIPTING_BINDING(Graphics_ClearRandomWriteTargets)},
        {"Internal_SetRandomWriteTargetBuffer", SCRIPTING_BINDING(Graphics_SetRandomWriteTargetBuffer)},
    };
    // Adds the class in front, so Blit is registered as KyvexEngine.Graphics::Blit.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Graphics::") + binding.name).c_str(), binding.function);
}
