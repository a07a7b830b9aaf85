// Bindings of KyvexEngine.Sprite, KyvexEngine.Sprites.DataUtility and
// KyvexEngine.SortingLayer: a sprite's rectangles, border, scale and texture,
// the texture coordinates and padding the UI lays sprites out with, and a
// sorting layer's place in drawing order. The texture rectangle of a sprite
// packed tightly (not as a rectangle) means nothing, so asking for it raises.
#include <string>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const Sprite& Self(ScriptingObjectPtr sprite) { return ScriptingGetNativeReceiver<Sprite>(sprite); }

// Rectangles and the border are written through a pointer to the caller's storage, while the
// DataUtility coordinates below return a Vector4f by value. The script-side declaration has to use
// the same form as the function here.
void Sprite_get_rect(ScriptingObjectPtr self, Rectf* out) { *out = Self(self).GetRect(); }
float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self) { return Self(self).GetPixelsToUnits(); }
ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    Texture2D* texture = Self(self).GetRenderData().texture;
    return ScriptingWrapperFor(texture);
}
void Sprite_get_border(ScriptingObjectPtr self, Vector4f* out) { *out = Self(self).GetBorder(); }

void Sprite_get_textureRect(ScriptingObjectPtr self, Rectf* out)
{
    // Only the low two bits of the settings take part in the test, and only the value 1 is
    // refused. Settings of 5 (binary 101) mask to 1 and raise; 6 (binary 110) masks to 2 and the
    // rectangle is returned.
    constexpr uint32_t kPackingBits = 3, kTightPacking = 1;
    const SpriteRenderData& data = Self(self).GetRenderData();
    // The store below has no else, so the code relies on the raise not returning; the caller's
    // rectangle then stays unwritten.
    if ((data.settingsRaw & kPackingBits) == kTightPacking)
        ScriptingRaiseKyvexException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *out = data.textureRect;
}

Vector4f DataUtility_GetInnerUV(ScriptingObjectPtr sprite) { return Self(sprite).GetInnerUV(); }
Vector4f DataUtility_GetOuterUV(ScriptingObjectPtr sprite) { return Self(sprite).GetOuterUV(); }
Vector4f DataUtility_GetPadding(ScriptingObjectPtr sprite) { return Self(sprite).GetPadding(); }

void DataUtility_GetMinSize(ScriptingObjectPtr sprite, Vector2f* out)
{
    // The two side borders add up to the width and the bottom and top borders to the height: a
    // border of (4, 2, 6, 3) gives a minimum size of (10, 5). A zero border gives (0, 0).
    const Vector4f& border = Self(sprite).GetBorder();  // left, bottom, right, top
    *out = Vector2f(border.x + border.z, border.y + border.w);
}

// Scripts hold layer IDs as signed integers and the tag manager takes them unsigned. The cast
// keeps the bit pattern, so an ID of -1 is looked up as 4294967295.
int SortingLayer_GetLayerValueFromID(int id) { return GetTagManager().SortingLayerIDToValue(static_cast<uint32_t>(id)); }
} // namespace

void RegisterSpriteBindings()
{
    // Three script classes share this table, so each entry spells out its full name instead of
    // having a common prefix added.
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"KyvexEngine.Sprite::INTERNAL_get_rect", SCRIPTING_BINDING(Sprite_get_rect)},
        {"KyvexEngine.Sprite::get_pixelsPerUnit", SCRIPTING_BINDING(Sprite_get_pixelsPerUnit)},
        {"KyvexEngine.Sprite::get_texture", SCRIPTING_BINDING(Sprite_get_texture)},
        {"KyvexEngine.Sprite::INTERNAL_get_textureRect", SCRIPTING_BINDING(Sprite_get_textureRect)},
        {"KyvexEngine.Sprite::INTERNAL_get_border", SCRIPTING_BINDING(Sprite_get_border)},
        {"KyvexEngine.Sprites.DataUtility::GetInnerUV", SCRIPTING_BINDING(DataUtility_GetInnerUV)},
        {"KyvexEngine.Sprites.DataUtility::GetOuterUV", SCRIPTING_BINDING(DataUtility_GetOuterUV)},
        {"KyvexEngine.Sprites.DataUtility::GetPadding", SCRIPTING_BINDING(DataUtility_GetPadding)},
        {"KyvexEngine.Sprites.DataUtility::Internal_GetMinSize", SCRIPTING_BINDING(DataUtility_GetMinSize)},
        {"KyvexEngine.SortingLayer::GetLayerValueFromID", SCRIPTING_BINDING(SortingLayer_GetLayerValueFromID)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall(binding.name, binding.function);
}
