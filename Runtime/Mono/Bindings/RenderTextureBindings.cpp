// Bindings of KyvexEngine.RenderTexture: render textures made by scripts
// (surfaces come later, on first use), their size and formats (refused by
// the texture once its surfaces exist), temporary textures of the shared
// pool, content hints, the buffers scripts pass to SetRenderTarget, and the
// current render target.
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ScriptBlitObserver.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// The script's RenderBuffer value.
struct RenderBuffer
{
    // The struct is written straight into script memory through an out pointer, so the order and
    // types of its fields must match the script's own declaration. An ID of 0 goes with a
    // destroyed texture.
    int32_t renderTextureInstanceID;
    RenderSurfaceHandle buffer;
};

// For bindings that need a live texture, since it yields a reference. Those that accept a null or
// destroyed one call ScriptingGetNativeObject and test the pointer instead.
RenderTexture& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<RenderTexture>(self); }

// Depth bits as asked by scripts: none, 16-bit, or 24-bit with stencil.
int DepthFormatFromBits(int bits)
{
    constexpr int kNoDepth = 0, kDepth16 = 1, kDepth24Stencil = 2;
    // Zero and negative counts give 0, 1 to 16 give 1, and anything above gives 2, so 24 and 32
    // end up with the same format. GetTemporary and set_depth share this mapping.
    return bits <= 0 ? kNoDepth : (bits <= 16 ? kDepth16 : kDepth24Stencil);
}

// The script object already exists when this runs; the native texture is created here and tied to
// it.
void RenderTexture_Create(ScriptingObjectPtr managed)
{
    constexpr int kAwakeFromScript = 4;
    auto* texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::kClassID, 0, kMemBaseObject));
    // The script flag and the defaults are set, and the wrapper is connected, before
    // AwakeAfterLoad, so the awake step already sees a configured texture that has its script
    // object.
    texture->SetCreatedFromScript(true);
    texture->ResetToDefaults();
    ConnectScriptingWrapperToObject(managed, texture);
    texture->AwakeAfterLoad(kAwakeFromScript);
}

ScriptingObjectPtr RenderTexture_GetTemporary(int width, int height, int depthBits, int format, int readWrite, int antiAliasing)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    // Without a pool the script gets null and no event is reported.
    if (pool == nullptr)
        return nullptr;
    // The pool receives the translated depth format, while the event below carries the raw bits: a
    // request for 24 passes 2 to the pool and 24 to the observer.
    RenderTexture* texture = pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format,
                                                 kTempBufferScriptRequest, readWrite, antiAliasing);
    // Reported after the pool call, because the event has to name the texture that was handed out.
    // The event is a local, so an observer that wants to keep it must copy it.
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kGetTemporary;
    event.destination = texture;
    event.width = width;
    event.height = height;
    event.depthBits = depthBits;
    event.format = format;
    ReportScriptBlit(event);
    return ScriptingWrapperFor(texture);
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    // A wrapper without a native texture is ignored, and no event is reported for it.
    RenderTexture* native = ScriptingGetNativeObject<RenderTexture>(texture);
    if (native == nullptr)
        return;
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kReleaseTemporary;
    event.destination = native;
    // Reported before the texture goes back, while it still belongs to the script. The report is
    // made even when there is no pool to take the texture.
    ReportScriptBlit(event);
    if (TempRenderTexturePool* pool = GetRenderTexturePool())
        pool->ReleaseTempBuffer(native);
}

int RenderTexture_GetWidth(ScriptingObjectPtr self) { return Self(self).GetWidth(); }
// The size and format setters pass their values on unchecked; any refusal is up to the texture.
void RenderTexture_SetWidth(ScriptingObjectPtr self, int width) { Self(self).SetWidth(width); }
int RenderTexture_GetHeight(ScriptingObjectPtr self) { return Self(self).GetHeight(); }
void RenderTexture_SetHeight(ScriptingObjectPtr self, int height) { Self(self).SetHeight(height); }
void RenderTexture_SetSRGBReadWrite(ScriptingObjectPtr self, uint8_t sRGB) { Self(self).SetSRGBReadWrite(sRGB != 0); }
void RenderTexture_set_depth(ScriptingObjectPtr self, int bits) { Self(self).SetDepthFormat(DepthFormatFromBits(bits)); }
// The value is dropped, but the entry in the table gives the script property a function to call.
void RenderTexture_set_isPowerOfTwo(ScriptingObjectPtr, uint8_t) {}
int RenderTexture_get_format(ScriptingObjectPtr self) { return Self(self).GetColorFormat(); }
void RenderTexture_set_format(ScriptingObjectPtr self, int format) { Self(self).SetColorFormat(format); }

void RenderTexture_DiscardContents(ScriptingObjectPtr self)
{
    RenderTexture& texture = Self(self);
    // Surfaces are made late, so a texture may have neither yet and then holds nothing to discard.
    // Either one is enough to go on.
    if (texture.GetColorSurface() != nullptr || texture.GetDepthSurface() != nullptr)
        texture.DiscardContents(true, true);
}

void RenderTexture_MarkRestoreExpected(ScriptingObjectPtr self)
{
    RenderTexture& texture = Self(self);
    GfxDevice& device = GetGfxDevice();
    // The three handles go to the device as they are, without the surface test that
    // DiscardContents makes.
    device.SurfaceHint(texture.GetColorSurface());
    device.SurfaceHint(texture.GetDepthSurface());
    device.SurfaceHint(texture.GetResolveSurface());
}

// A texture's buffer makes its surfaces first (a null surface when that
// fails); a destroyed texture gives (0, null) rather than raising.
void WriteRenderBuffer(ScriptingObjectPtr self, RenderBuffer* out, RenderSurfaceHandle (RenderTexture::*surface)())
{
    // Looked up as a pointer and not through Self, so that a destroyed texture can be answered
    // with an empty value.
    RenderTexture* texture = ScriptingGetNativeObject<RenderTexture>(self);
    if (texture == nullptr)
    {
        *out = RenderBuffer{0, nullptr};
        return;
    }
    // Must come before the surface is read, since a texture that has not been used yet has none.
    // If creation fails the ID is still filled in, so the script sees (ID, null) and can tell this
    // from the (0, null) of a destroyed texture.
    texture->Create();
    *out = RenderBuffer{texture->GetInstanceID(), (texture->*surface)()};
}

void RenderTexture_GetColorBuffer(ScriptingObjectPtr self, RenderBuffer* out)
{
    WriteRenderBuffer(self, out, &RenderTexture::GetColorSurface);
}

void RenderTexture_GetDepthBuffer(ScriptingObjectPtr self, RenderBuffer* out)
{
    WriteRenderBuffer(self, out, &RenderTexture::GetDepthSurface);
}

// Null or a destroyed texture: the back buffer.
void RenderTexture_set_active(ScriptingObjectPtr texture)
{
    // The pointer lookup lets null through to SetActive, which a lookup through Self could not do.
    RenderTexture::SetActive(ScriptingGetNativeObject<RenderTexture>(texture), 0, -1, 0);
}
} // namespace

void RegisterRenderTextureBindings()
{
    const struct
    {
        // Listed without the class prefix. The rest must match the script declaration exactly,
        // including the differing Internal_ and INTERNAL_CALL_ forms.
        const char* name;
        const void* function;
    } bindings[] = {
        {"Internal_CreateRenderTexture", SCRIPTING_BINDING(RenderTexture_Create)},
        {"GetTemporary", SCRIPTING_BINDING(RenderTexture_GetTemporary)},
        {"ReleaseTemporary", SCRIPTING_BINDING(RenderTexture_ReleaseTemporary)},
        {"Internal_GetWidth", SCRIPTING_BINDING(RenderTexture_GetWidth)},
        {"Internal_SetWidth", SCRIPTING_BINDING(RenderTexture_SetWidth)},
        {"Internal_GetHeight", SCRIPTING_BINDING(RenderTexture_GetHeight)},
        {"Internal_SetHeight", SCRIPTING_BINDING(RenderTexture_SetHeight)},
        {"Internal_SetSRGBReadWrite", SCRIPTING_BINDING(RenderTexture_SetSRGBReadWrite)},
        {"set_depth", SCRIPTING_BINDING(RenderTexture_set_depth)},
        {"set_isPowerOfTwo", SCRIPTING_BINDING(RenderTexture_set_isPowerOfTwo)},
        {"get_format", SCRIPTING_BINDING(RenderTexture_get_format)},
        {"set_format", SCRIPTING_BINDING(RenderTexture_set_format)},
        {"INTERNAL_CALL_DiscardContents", SCRIPTING_BINDING(RenderTexture_DiscardContents)},
        {"INTERNAL_CALL_MarkRestoreExpected", SCRIPTING_BINDING(RenderTexture_MarkRestoreExpected)},
        {"GetColorBuffer", SCRIPTING_BINDING(RenderTexture_GetColorBuffer)},
        {"GetDepthBuffer", SCRIPTING_BINDING(RenderTexture_GetDepthBuffer)},
        {"set_active", SCRIPTING_BINDING(RenderTexture_set_active)},
    };
    // The joined name lives only for the duration of the call that receives it.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.RenderTexture::") + binding.name).c_str(), binding.function);
}
