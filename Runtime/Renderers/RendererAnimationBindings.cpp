/*
 * Lets animation curves drive renderer data that needs more than a plain field write.
 * GenerateBinding parses the curve's text into a 32-bit attribute, BindValue turns that into the
 * form used during playback, and the get and set functions apply it to curve.target. For material
 * properties, BindValue swaps the name hash for a property index, so the getters and setters
 * expect a bound attribute, not a generated one. Property writes go into the renderer's own
 * property block and leave its materials untouched, while reads fall back to the materials. The
 * binding objects live in the three global pointers between registration and clean-up.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
constexpr const char* kMaterialSlotPrefix = "m_Materials.Array.data[";
constexpr const char* kMaterialPropertyPrefix = "material.";
// Dynamic lightmap indices 0xFFFE and 0xFFFF lie above this limit, and renderers with them send no
// emission to GI.
constexpr uint32_t kNoDynamicLightmapAbove = 0xFFFD;

RendererAnimationBinding* gMaterialReferenceBinding = nullptr;
RendererMaterialAnimationBinding* gMaterialPropertyBinding = nullptr;
SpriteRendererAnimationBinding* gSpriteBinding = nullptr;

int32_t EmissionColorName()
{
    // The function-local static looks the name up once, so the comparison in SetFloatValue costs
    // no string work.
    static const int32_t name = FastPropertyName::GetOrCreateIndex("_EmissionColor");
    return name;
}

// The cast is unchecked. It relies on the bindings that use it being registered for the Renderer
// class.
Renderer& RendererOf(const AnimationBoundCurve& curve) { return *static_cast<Renderer*>(curve.target); }

uint32_t Component(uint32_t attribute) { return (attribute >> 28) & 3; }
uint32_t Kind(uint32_t attribute) { return attribute >> 30; }
uint32_t MakeAttribute(uint32_t property, uint32_t component, uint32_t kind)
{
    // Property 0x123, component 2 and kind 1 give 0x60000123. The mask drops the top four bits of
    // a hash, so lookups have to work with the lower 28 bits.
    return (property & kMaterialPropertyMask) | component << 28 | kind << 30;
}

// Component and kind of a one-letter component suffix; false for others.
bool ParseComponent(char letter, uint32_t& component, uint32_t& kind)
{
    static const char kLetters[] = "rgbaxyzw";
    // strchr would also match the string's terminator, so a null letter is ruled out before the
    // search.
    const char* found = letter != '\0' ? std::strchr(kLetters, letter) : nullptr;
    if (found == nullptr)
        return false;
    // The first four letters are colour components and the last four vector components. 'b' is at
    // place 2, giving component 2 of a colour; 'w' is at place 7, giving component 3 of a vector.
    const int place = static_cast<int>(found - kLetters);
    component = static_cast<uint32_t>(place % 4);
    kind = place < 4 ? kMaterialPropertyColor : kMaterialPropertyVector;
    return true;
}

// The value of the renderer's own block, when it holds the property.
bool BlockValue(const ShaderPropertyBlock& block, int32_t id, uint32_t component, uint32_t kind, float& out)
{
    // In each branch the comma expression yields true whatever value is assigned, so a stored 0
    // still counts as found. When the block lacks the property, the result is false and out is not
    // assigned from it.
    if (kind == kMaterialPropertyVector)
    {
        const float* vector = block.GetVector(id);
        return vector != nullptr && (out = vector[component], true);
    }
    if (kind == kMaterialPropertyColor)
    {
        float color[4];
        return block.GetColor(id, color) && (out = color[component], true);
    }
    if (kind == kMaterialPropertyFloat)
    {
        const float* value = block.GetFloat(id);
        return value != nullptr && (out = *value, true);
    }
    return false;
}

template<class Binding>
void RegisterBinding(Binding*& slot, int classID, int bindingType)
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module the pointer stays null, so a later call can try again. A pointer
    // already set makes a repeated call do nothing.
    if (animation == nullptr || slot != nullptr)
        return;
    slot = new Binding;
    animation->RegisterAnimationBinding(classID, bindingType, slot);
}

template<class Binding>
void FreeBinding(Binding*& slot)
{
    delete slot;
    // Resetting the pointer lets RegisterBinding make a new object later, and makes a second
    // clean-up harmless, since deleting null has no effect.
    slot = nullptr;
}

// The first of the renderer's materials that has the property: the one whose
// value the renderer draws with until its own block overrides it.
Kyvex::Material* FirstMaterialWith(const Renderer& renderer, int32_t id)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Kyvex::Material* material = PPtr<Kyvex::Material>::FromInstanceID(renderer.GetMaterial(i)).Resolve();
        // Empty slots and materials without the property are passed over, so slot order decides
        // which value counts.
        if (material != nullptr && material->HasProperty(id))
            return material;
    }
    return nullptr;
}

// Puts the material's whole colour or vector into the block before a curve
// sets one component of it, so that the components no curve animates keep
// the material's values instead of turning to 0.
void SeedFromMaterial(const Renderer& renderer, ShaderPropertyBlock& block, int32_t id, uint32_t kind)
{
    Kyvex::Material* material = FirstMaterialWith(renderer, id);
    // Vectors are read through GetColor as well, as four plain floats. When no material has the
    // property, all four components start at 0.
    const ColorRGBAf value = material != nullptr ? material->GetColor(id) : ColorRGBAf(0, 0, 0, 0);
    for (int component = 0; component < 4; ++component)
    {
        if (kind == kMaterialPropertyColor)
            block.SetColorComponent(id, 4, component, value[component]);
        else
            block.SetComponent(id, 4, component, value[component]);
    }
}
} // namespace

// --- Material slots ------------------------------------------------------

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                               uint32_t& outAttribute) const
{
    const size_t prefix = std::strlen(kMaterialSlotPrefix);
    // Only object-reference curves can name a slot. "m_Materials.Array.data[2]" gives attribute 2.
    if (!isObjectReference || std::strncmp(attribute, kMaterialSlotPrefix, prefix) != 0 ||
        std::strchr(attribute, ']') == nullptr)
        return false;
    // Text that is not a number reads as slot 0; no negative slot exists.
    const long index = std::strtol(std::strchr(attribute, '[') + 1, nullptr, 10);
    // Where long is wider than 32 bits, the upper bound keeps an index such as 4294967296 from
    // wrapping to slot 0 in the cast below.
    if (index < 0 || index > INT32_MAX)
        return false;
    outAttribute = static_cast<uint32_t>(index);
    return true;
}

int RendererAnimationBinding::BindValue(Object&, uint32_t attribute, uint32_t& outBound) const
{
    // The attribute already is the slot number, so nothing has to be resolved.
    outBound = attribute;
    return kMaterialValueType;
}

void RendererAnimationBinding::SetObjectReferenceValue(const AnimationBoundCurve& curve, int instanceID) const
{
    Renderer& renderer = RendererOf(curve);
    // SetMaterialUnchecked does not check its index, so this test has to. A curve for a slot the
    // renderer lacks is ignored and does not grow the list.
    if (curve.attribute < static_cast<uint32_t>(renderer.GetMaterialCount()))
        renderer.SetMaterialUnchecked(instanceID, static_cast<int>(curve.attribute));
}

int RendererAnimationBinding::GetObjectReferenceValue(const AnimationBoundCurve& curve) const
{
    const Renderer& renderer = RendererOf(curve);
    // A slot past the end reads as 0, the ID that stands for no object.
    return curve.attribute < static_cast<uint32_t>(renderer.GetMaterialCount())
               ? renderer.GetMaterial(static_cast<int>(curve.attribute))
               : 0;
}

// --- Material properties -------------------------------------------------

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                       uint32_t& outAttribute) const
{
    const size_t prefix = std::strlen(kMaterialPropertyPrefix);
    // Takes only float curves, the reverse of the slot binding, which takes only object
    // references.
    if (isObjectReference || std::strncmp(attribute, kMaterialPropertyPrefix, prefix) != 0)
        return false;
    const std::string rest = attribute + prefix;
    const size_t dot = rest.find('.');
    // Without a dot the whole remainder is the name of a float property, such as "_Cutoff" in
    // "material._Cutoff".
    if (dot == std::string::npos)
    {
        // Makes sure that the name has an index, which BindValue looks up later from the hash
        // alone.
        FastPropertyName::GetOrCreateIndex(rest.c_str());
        outAttribute = MakeAttribute(ComputePropertyNameHash(rest.c_str()), 0, kMaterialPropertyFloat);
        return true;
    }
    uint32_t component = 0, kind = 0;
    // Exactly one known letter must follow the first dot. "_Color.g" gives component 1 of a
    // colour, while "_Color.rg" and "_Color." are refused.
    if (rest.size() != dot + 2 || !ParseComponent(rest[dot + 1], component, kind))
        return false;
    const std::string name = rest.substr(0, dot);
    FastPropertyName::GetOrCreateIndex(name.c_str());
    outAttribute = MakeAttribute(ComputePropertyNameHash(name.c_str()), component, kind);
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object&, uint32_t attribute, uint32_t& outBound) const
{
    const int32_t index = FastPropertyName::FindByNameHash(attribute & kMaterialPropertyMask);
    // Only the low 28 bits change; component and kind are carried over. Attribute 0x50001234 whose
    // property has index 57 becomes 0x50000039.
    outBound = (static_cast<uint32_t>(index) & kMaterialPropertyMask) | (attribute & ~kMaterialPropertyMask);
    return kFloatValueType;
}

float RendererMaterialAnimationBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    const Renderer& renderer = RendererOf(curve);
    const int32_t id = static_cast<int32_t>(curve.attribute & kMaterialPropertyMask);
    const uint32_t component = Component(curve.attribute), kind = Kind(curve.attribute);
    float value = 0.0f;
    // The renderer's own block comes first because it overrides the material. Reading does not
    // create a block.
    if (const ShaderPropertyBlock* block = renderer.GetCustomProperties())
        if (BlockValue(*block, id, component, kind, value))
            return value;
    // Kind has two bits, so the value 3 can occur although no property kind uses it; it reads as
    // 0.
    if (kind > kMaterialPropertyFloat)
        return 0.0f;
    Kyvex::Material* material = FirstMaterialWith(renderer, id);
    if (material == nullptr)
        return 0.0f;
    // GetColor serves colours and vectors alike, and the component picks one of its four floats.
    return kind == kMaterialPropertyFloat ? material->GetFloat(id) : material->GetColor(id)[int(component)];
}

void RendererMaterialAnimationBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    Renderer& renderer = RendererOf(curve);
    const int32_t id = static_cast<int32_t>(curve.attribute & kMaterialPropertyMask);
    const uint32_t component = Component(curve.attribute), kind = Kind(curve.attribute);
    // The first animated write creates the block if the renderer has none.
    ShaderPropertyBlock& block = renderer.GetOrCreateCustomProperties();
    float unused = 0.0f;
    // Seeding happens only while the block lacks the property; later it would overwrite components
    // that other curves have set. With a material colour of (1, 0.5, 0, 1) and a curve setting g
    // to 0.2, the block first receives the whole colour and then becomes (1, 0.2, 0, 1). A float
    // has no other components to preserve.
    if (kind != kMaterialPropertyFloat && !BlockValue(block, id, component, kind, unused))
        SeedFromMaterial(renderer, block, id, kind);
    if (kind == kMaterialPropertyVector)
        block.SetComponent(id, 4, int(component), value);
    else if (kind == kMaterialPropertyColor)
        block.SetColorComponent(id, 4, int(component), value);
    else if (kind == kMaterialPropertyFloat)
        block.SetFloat(id, value);
    // The hash is taken after the last write to the block, so that it matches the new contents.
    block.ComputeHash();

    // An animated emission colour reaches realtime GI once per frame, after its blue.
    if (id != EmissionColorName() || component != 2 ||
        renderer.GetLightmapIndex(kDynamicLightmap) > kNoDynamicLightmapAbove)
        return;
    // Getting here takes a write to component 2, so curves that animate only red or green send
    // nothing. The colour is read back whole from the block, which also brings in the components
    // written earlier.
    IEnlighten* gi = GetIEnlighten();
    float color[4];
    if (gi != nullptr && block.GetColor(id, color))
        gi->SetRendererEmission(renderer, ColorRGBAf(color[0], color[1], color[2], color[3]));
}

// --- Sprite ----------------------------------------------------------------

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                     uint32_t& outAttribute) const
{
    // The name must match exactly. A sprite renderer has one such target, so the attribute carries
    // no information and is 0.
    if (!isObjectReference || std::strcmp(attribute, "m_Sprite") != 0)
        return false;
    outAttribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, uint32_t attribute, uint32_t& outBound) const
{
    outBound = attribute;
    return kSpriteValueType;
}

void SpriteRendererAnimationBinding::SetObjectReferenceValue(const AnimationBoundCurve& curve, int instanceID) const
{
    // Goes through the sprite renderer's own setter, with the curve's target taken to be a
    // SpriteRenderer without a check.
    static_cast<SpriteRenderer*>(curve.target)->SetSprite(instanceID);
}

int SpriteRendererAnimationBinding::GetObjectReferenceValue(const AnimationBoundCurve& curve) const
{
    return static_cast<SpriteRenderer*>(curve.target)->GetSprite();
}

// --- Registration ------------------------------------------------------------

void RegisterRendererAnimationBindings()
{
    // Looks up the emission name during class set-up, before any curve is evaluated.
    EmissionColorName();
    RegisterBinding(gMaterialReferenceBinding, Renderer::kClassID, kRendererMaterialReferenceBinding);
    RegisterBinding(gMaterialPropertyBinding, Renderer::kClassID, kRendererMaterialPropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    FreeBinding(gMaterialReferenceBinding);
    FreeBinding(gMaterialPropertyBinding);
}

void RegisterSpriteRendererAnimationBinding()
{
    // Registered apart from the other two because it belongs to the SpriteRenderer class ID, not
    // to Renderer's.
    RegisterBinding(gSpriteBinding, SpriteRenderer::kClassID, kSpriteRendererSpriteBinding);
}

void CleanupSpriteRendererAnimationBinding() { FreeBinding(gSpriteBinding); }
