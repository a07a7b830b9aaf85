// Bindings of KyvexEngine.Texture2D: textures made by scripts and the format
// of their image data. A texture that cannot be made (a zero or too large
// size, an unknown format) leaves no native object behind and raises.
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
void Texture2D_Internal_Create(ScriptingObjectPtr managed, int width, int height, int format, uint8_t mipmap, uint8_t linear,
                               intptr_t nativeTexture)
{
    constexpr int kAwakeFromScript = 4, kLinearColorSpace = 0, kSRGBColorSpace = 1;
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    const int flags = mipmap ? kTextureInitMipMaps : 0;
    // The texture's own set-up takes an empty size; a script texture needs pixels.
    if (width <= 0 || height <= 0 || !texture->InitTexture(width, height, format, flags, 1, -1, nativeTexture))
    {
        DeleteSingleObject(texture);
        ScriptingRaiseKyvexException("Failed to create texture because of invalid parameters.");
    }
    texture->SetColorSpace(linear ? kLinearColorSpace : kSRGBColorSpace);
    ConnectScriptingWrapperToObject(managed, texture);
    texture->AwakeAfterLoad(kAwakeFromScript);
}

// 5 for a texture without image data.
int Texture2D_get_format(ScriptingObjectPtr self)
{
    constexpr int kFormatWithoutImage = 5;
    const Texture2D& texture = ScriptingGetNativeReceiver<Texture2D>(self);
    return texture.GetImageData() != nullptr ? texture.GetTextureFormat() : kFormatWithoutImage;
}
} // namespace

void RegisterTexture2DBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Texture2D::Internal_Create", SCRIPTING_BINDING(Texture2D_Internal_Create));
    ScriptingAddInternalCall("KyvexEngine.Texture2D::get_format", SCRIPTING_BINDING(Texture2D_get_format));
}
