/*
 * Finds, or makes on demand, the texture, materials, font and skin the GUI draws with. Each getter
 * first looks up the instance ID it stored last time and creates or loads the object only when
 * that finds nothing. Requests for the three materials share GetOrCreateMaterial, which also
 * brings the clip texture into being, so callers need no set-up order.
 */
#include "Runtime/IMGUI/GUIResources.h"

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"

namespace
{
const unsigned kHiddenDontSave = 61;
const int kClipTextureSize = 16;
const int kPointFilter = 0;
const int kClampWrap = 1;
const int kLinearColorSpace = 0;
const int kScriptObjectClassID = 114;
const int kScriptClassID = 115;

int gClipTextureID = 0;
int gClipMaterialID = 0;
int gBlitMaterialID = 0;
int gClipTextMaterialID = 0;
int gDefaultFontID = 0;
int gDefaultSkinID = 0;

template<class T>
T* Resolve(int instanceID)
{
    return dynamic_cast<T*>(FindLoadedObject(instanceID));
}

Texture2D* CreateGUIClipTexture()
{
    // The format holds one byte per texel, which is why the callback writes a single byte.
    Texture2D* texture = CreateGUITexture(
        "KyvexGUIClip", kClipTextureSize, kClipTextureSize, kTexFormatAlpha8,
        [](uint8_t* pixel, int x, int y, int, int) { *pixel = GUIClipTexel(x, y); }, kLinearColorSpace, false);
    // Point sampling keeps the alpha at exactly 0 or 255, with no blend across the frame. Clamping
    // makes coordinates outside the texture read the frame's 0, so whatever lies beyond the clip
    // rectangle vanishes; a repeating texture would show the opaque inside again.
    texture->SetFilterMode(kPointFilter);
    texture->SetWrapMode(kClampWrap);
    texture->ApplySettings();
    // Bound as a global, so the GUI shaders can read it without each material setting it.
    if (Quillform::PropertySheet* globals = GetGlobalShaderState().properties)
        globals->SetTexture(FastPropertyName::GetOrCreateIndex("_GUIClipTexture"), texture);
    return texture;
}

// A hidden material over the built-in shader; made once, with the clip
// texture when that does not exist yet. A missing shader gives a material
// without one (drawn with the error shader).
Kyvex::Material* GetOrCreateMaterial(int& instanceID, const char* shaderName)
{
    if (auto* material = Resolve<Kyvex::Material>(instanceID))
        return material;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, shaderName));
    Kyvex::Material* material = nullptr;
    if (shader != nullptr)
        material = Kyvex::Material::CreateMaterial(*shader, kHiddenDontSave);
    else if ((material = Kyvex::Material::NewMaterial(Kyvex::Material::kCreationAwakeMode, kMemBaseObject)))
        material->SetHideFlags(kHiddenDontSave);
    // A failed creation stores 0, so the next request tries again.
    instanceID = material ? material->GetInstanceID() : 0;
    // Called for its side effect of creating and binding the texture; the result is not needed.
    GetGUIClipTexture();
    return material;
}
}

uint8_t GUIClipTexel(int x, int y)
{
    // Texels 1 to 14 in both directions give 255; a 0 or 15 in either gives 0. That leaves 14 x 14
    // opaque texels.
    const bool inside = x > 0 && x < kClipTextureSize - 1 && y > 0 && y < kClipTextureSize - 1;
    return inside ? 255 : 0;
}

Texture2D* GetGUIClipTexture()
{
    if (auto* texture = Resolve<Texture2D>(gClipTextureID))
        return texture;
    Texture2D* texture = CreateGUIClipTexture();
    gClipTextureID = texture->GetInstanceID();
    return texture;
}

Kyvex::Material* GetClipMaterial()
{
    return GetOrCreateMaterial(gClipMaterialID, "Internal-GUITextureClip.shader");
}

Kyvex::Material* GetBlitMaterial()
{
    return GetOrCreateMaterial(gBlitMaterialID, "Internal-GUITextureBlit.shader");
}

Kyvex::Material* GetClipTextMaterial()
{
    return GetOrCreateMaterial(gClipTextMaterialID, "Internal-GUITextureClipText.shader");
}

Font* GetDefaultFont()
{
    if (auto* font = Resolve<Font>(gDefaultFontID))
        return font;
    // The ID is looked up first and the font then loaded through it. While the font is missing,
    // each request comes back here and logs the message again.
    gDefaultFontID = GetBuiltinResourceManager().GetResourceInstanceID(Font::kClassID, "Arial.ttf");
    auto* font = dynamic_cast<Font*>(InstanceIDToObject(gDefaultFontID));
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

Object* GetDefaultSkin()
{
    if (Object* skin = FindLoadedObject(gDefaultSkinID))
        return skin;
    const BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // The skin's script lies after it in the resource file and cannot be
    // loaded while the skin is read: it is loaded first.
    if (const int script = resources.GetResourceInstanceID(kScriptClassID, "GUISkin"))
        InstanceIDToObject(script);
    // Remembered so that later requests return at the top while the skin stays loaded, without
    // touching the script again.
    gDefaultSkinID = resources.GetResourceInstanceID(kScriptObjectClassID, "GameSkin/GameSkin.guiskin");
    return InstanceIDToObject(gDefaultSkinID);
}

void DrawTextureWithBorders(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int left, int right, int top,
                            int bottom)
{
    // The colour is packed to the 32-bit form the drawing call takes. The material is fixed here,
    // whereas DrawTextureSimple leaves it to the caller.
    DrawGUITextureWithBorders(rect, texture, left, right, top, bottom, color.ToColorRGBA32(), GetClipMaterial());
}

void DrawTextureSimple(const Rectf& rect, Texture* texture, const ColorRGBA32& color, Kyvex::Material* material)
{
    DrawGUITextureSimple(rect, texture, color, material);
}
