// Bindings of KyvexEngine.Texture2D and KyvexEngine.Texture3D: textures made
// by scripts, the format of their image data, and CPU pixel access. A
// texture that cannot be made (an empty, negative or too large size, an
// unknown format) leaves no native object behind and raises.
//
// Every 2D pixel member but Resize raises KyvexException for a texture
// whose pixels are not kept on the CPU. Arrays are sized here in 64 bits and
// never past the texture's first level, so a script's block size cannot
// overflow what is filled; a null array hands the texture no data.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ScreenReadPermission.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
constexpr int kAwakeFromScript = 4;
constexpr int kFormatWithoutImage = 5;

// A fresh engine object of class T, or none: `init` failing destroys it
// at once and raises.
template <typename T, typename Init>
T& CreateScriptTexture(ScriptingObjectPtr managed, Init init)
{
    auto* texture = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    if (!init(*texture))
    {
        DeleteSingleObject(texture);
        ScriptingRaiseKyvexException("Failed to create texture because of invalid parameters.");
    }
    return *texture;
}

void Texture2D_Internal_Create(ScriptingObjectPtr managed, int width, int height, int format, uint8_t mipmap, uint8_t linear,
                               intptr_t nativeTexture)
{
    constexpr int kLinearColorSpace = 0, kSRGBColorSpace = 1;
    // The texture's own set-up takes an empty size (loading fills it in
    // later); a texture a script makes must have pixels to work on.
    Texture2D& texture = CreateScriptTexture<Texture2D>(managed, [&](Texture2D& made) {
        return width > 0 && height > 0 &&
               made.InitTexture(width, height, format, mipmap ? kTextureInitMipMaps : 0, 1, -1, nativeTexture);
    });
    texture.SetColorSpace(linear ? kLinearColorSpace : kSRGBColorSpace);
    ConnectScriptingWrapperToObject(managed, &texture);
    texture.AwakeAfterLoad(kAwakeFromScript);
}

void Texture3D_Internal_Create(ScriptingObjectPtr managed, int width, int height, int depth, int format, uint8_t mipmap)
{
    Texture3D& texture = CreateScriptTexture<Texture3D>(
        managed, [&](Texture3D& made) { return made.InitTexture(width, height, depth, format, mipmap != 0); });
    ConnectScriptingWrapperToObject(managed, &texture);
    texture.AwakeAfterLoad(kAwakeFromScript);
}

int ImageFormat(const Texture2D& texture)
{
    return texture.GetImageData() != nullptr ? texture.GetTextureFormat() : kFormatWithoutImage;
}

int Texture2D_get_format(ScriptingObjectPtr self) { return ImageFormat(ScriptingGetNativeReceiver<Texture2D>(self)); }

ScriptingObjectPtr Texture2D_get_whiteTexture() { return ScriptingWrapperFor(GetBuiltinWhiteTexture()); }

// The texture, raising when its pixels are not kept for scripts.
Texture2D& Readable(ScriptingObjectPtr self)
{
    Texture2D& texture = ScriptingGetNativeReceiver<Texture2D>(self);
    if (!texture.IsReadable())
        ScriptingRaiseKyvexException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                                     "can make the texture readable in the Texture Import Settings.",
                                     texture.GetName());
    return texture;
}

template <typename Element>
Element* Elements(ScriptingArrayPtr array)
{
    return ScriptingArrayLength(array) > 0 ? &ScriptingArrayElement<Element>(array, 0) : nullptr;
}

void Texture2D_SetPixel(ScriptingObjectPtr self, int x, int y, const ColorRGBAf* color) { Readable(self).SetPixel(0, x, y, *color); }

ColorRGBAf Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return Readable(self).GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObjectPtr self, int x, int y, int width, int height, ScriptingArrayPtr colors, int mip)
{
    Readable(self).SetPixels(x, y, width, height, static_cast<int>(ScriptingArrayLength(colors)), Elements<ColorRGBAf>(colors),
                             mip, 0);
}

// Levels 0 .. n-1 exist; another logs "<operation> failed: ..." with n.
bool CheckMipLevel(const Texture2D& texture, int level, const char* operation)
{
    const int levels = texture.CountExpectedMipmaps();
    if (level >= 0 && level < levels)
        return true;
    ErrorString(FormatString("%s failed: invalid miplevel, must be between 0 and %d", operation, levels));
    return false;
}

void Texture2D_SetAllPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mip)
{
    Texture2D& texture = Readable(self);
    if (CheckMipLevel(texture, mip, "SetPixels32"))
        texture.SetPixels32(mip, Elements<ColorRGBA32>(colors), static_cast<int>(ScriptingArrayLength(colors)));
}

// A block with a negative side or larger than the whole first level cannot
// be read: it gets an empty array, and the texture's own checks say why
// (they fail before anything is written, so no colours are needed).
ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr self, int x, int y, int width, int height, int mip)
{
    const Texture2D& texture = Readable(self);
    const int64_t count = int64_t(width) * int64_t(height);
    const int64_t levelZero = int64_t(texture.GetDataWidth()) * int64_t(texture.GetDataHeight());
    ScriptingClassPtr colorClass = GetCommonScriptingClasses().color;
    const bool readable = width >= 0 && height >= 0 && count <= levelZero;
    ScriptingArrayPtr colors = ScriptingArrayNew(colorClass, sizeof(ColorRGBAf), readable ? static_cast<int>(count) : 0);
    texture.GetPixels(x, y, width, height, mip, readable ? Elements<ColorRGBAf>(colors) : nullptr, 0);
    return colors;
}

// Compressed levels come in whole blocks: each side at least the format's
// granularity.
ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObjectPtr self, int mip)
{
    const Texture2D& texture = Readable(self);
    if (!CheckMipLevel(texture, mip, "GetPixels32"))
        return nullptr;
    const int granularity = GetTextureSizeGranularity(ImageFormat(texture));
    const int width = std::max(texture.GetDataWidth() >> mip, granularity);
    const int height = std::max(texture.GetDataHeight() >> mip, granularity);
    ScriptingArrayPtr colors = ScriptingArrayNew(GetCommonScriptingClasses().color32, sizeof(ColorRGBA32), width * height);
    texture.GetPixels32(mip, Elements<ColorRGBA32>(colors), width * height);
    return colors;
}

void Texture2D_Apply(ScriptingObjectPtr self, uint8_t updateMipmaps, uint8_t makeNoLongerReadable)
{
    Readable(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

uint8_t Texture2D_Resize(ScriptingObjectPtr self, int width, int height, int format, uint8_t mipmap)
{
    return ScriptingGetNativeReceiver<Texture2D>(self).Resize(width, height, format, mipmap != 0);
}

void Texture2D_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int destX, int destY, uint8_t recalculateMipMaps)
{
    Texture2D& texture = Readable(self);
    if (!IsScreenReadAllowed())
        ScriptingRaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                                        "without proper crossdomain.xml authorization");
    texture.ReadPixels(0, static_cast<int>(source->x), static_cast<int>(source->y), static_cast<int>(source->width),
                       static_cast<int>(source->height), destX, destY, GetGfxDevice().GetInvertProjectionMatrix(),
                       recalculateMipMaps != 0);
}

Texture3D& Volume(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Texture3D>(self); }

void Texture3D_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mip)
{
    Volume(self).SetPixels(static_cast<int>(ScriptingArrayLength(colors)), Elements<ColorRGBAf>(colors), mip);
}

void Texture3D_Apply(ScriptingObjectPtr self, uint8_t updateMipmaps) { Volume(self).Apply(updateMipmaps != 0); }

struct Binding
{
    const char* name;
    const void* function;
};

template <size_t N>
void Register(const char* className, const Binding (&bindings)[N])
{
    for (const Binding& binding : bindings)
        ScriptingAddInternalCall((std::string(className) + binding.name).c_str(), binding.function);
}
} // namespace

void RegisterTexture2DBindings()
{
    const Binding texture2D[] = {
        {"Internal_Create", SCRIPTING_BINDING(Texture2D_Internal_Create)},
        {"get_format", SCRIPTING_BINDING(Texture2D_get_format)},
        {"get_whiteTexture", SCRIPTING_BINDING(Texture2D_get_whiteTexture)},
        {"INTERNAL_CALL_SetPixel", SCRIPTING_BINDING(Texture2D_SetPixel)},
        {"GetPixelBilinear", SCRIPTING_BINDING(Texture2D_GetPixelBilinear)},
        {"SetPixels", SCRIPTING_BINDING(Texture2D_SetPixels)},
        {"SetAllPixels32", SCRIPTING_BINDING(Texture2D_SetAllPixels32)},
        {"GetPixels", SCRIPTING_BINDING(Texture2D_GetPixels)},
        {"GetPixels32", SCRIPTING_BINDING(Texture2D_GetPixels32)},
        {"Apply", SCRIPTING_BINDING(Texture2D_Apply)},
        {"Resize", SCRIPTING_BINDING(Texture2D_Resize)},
        {"INTERNAL_CALL_ReadPixels", SCRIPTING_BINDING(Texture2D_ReadPixels)},
    };
    Register("KyvexEngine.Texture2D::", texture2D);
    const Binding texture3D[] = {
        {"Internal_Create", SCRIPTING_BINDING(Texture3D_Internal_Create)},
        {"SetPixels", SCRIPTING_BINDING(Texture3D_SetPixels)},
        {"Apply", SCRIPTING_BINDING(Texture3D_Apply)},
    };
    Register("KyvexEngine.Texture3D::", texture3D);
}
