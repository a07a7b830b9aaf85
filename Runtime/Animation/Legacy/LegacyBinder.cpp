/*
 * Resolves animated properties, named by path, class and attribute, to places that a float can be
 * written to. CurvePropertyIdSet gives each distinct property a dense index; BindAllPropertyIds
 * then finds the object for each one below a root and stores a CurveTarget at that index.
 * WriteFloat later applies a value from the CurveTarget alone, without any lookup by name. Many
 * targets hold raw addresses, so they are usable only while the bound object lives.
 * SortAnimationStates is separate and orders states for blending.
 */
#include "Runtime/Animation/Legacy/LegacyBinder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace legacybinder
{
constexpr SInt32 kGameObjectClass = 1;
constexpr SInt32 kTransformClass = 4;
constexpr SInt32 kMaterialClass = 21;
constexpr SInt32 kRendererClass = 25;
constexpr SInt32 kScriptClass = 114;
constexpr SInt32 kSkinnedMeshRendererClass = 137;
constexpr SInt32 kSpriteClass = 213;
// Property IDs are packed into bits 4 to 27 of a kind word, which leaves them 24 bits.
constexpr SInt32 kPropertyIDLimit = 1 << 24;
constexpr char kBlendShapePrefix[] = "blendShape.";

bool Toggled(float value)
{
    // Negative values switch on as well; anything within 0.001 of zero, and NaN, counts as off.
    return value > 0.001f || value < -0.001f;
}

bool IsEmptySlot(const CurvePropertyId& entry)
{
    // Hashes 0 and 1 are reserved for empty slots; ComputeHash never yields them.
    return entry.hash < 2;
}

// Paths of clip data stay inside the animated subtree: no parent steps and
// no search from the scene roots.
bool StaysInSubtree(std::string_view path)
{
    if (path.starts_with('/'))
        return false;
    size_t begin = 0;
    while (begin <= path.size())
    {
        const size_t end = std::min(path.find('/', begin), path.size());
        // Whole segments are compared, so "a/../b" is refused while "a/..b" passes.
        if (path.substr(begin, end - begin) == "..")
            return false;
        // For the last segment `end` is the path's length, so this steps past it and ends the
        // loop. An empty path passes after one empty segment.
        begin = end + 1;
    }
    return true;
}

// A material index in decimal digits that fits an int; false otherwise.
bool ParseMaterialIndex(const char* digits, const char* end, UInt64& index)
{
    if (digits == end)
        return false;
    UInt64 value = 0;
    for (const char* c = digits; c != end; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + UInt64(*c - '0');
        // Checking after each digit keeps `value` far below the 64-bit limit however long the
        // digit string is.
        if (value > UInt64(std::numeric_limits<SInt32>::max()))
            return false;
    }
    index = value;
    return true;
}

// The kind and component that the letter after a material property's "."
// selects; false for any other letter.
bool MaterialComponent(char letter, char last, UInt32& kind, UInt32& component)
{
    // Apart from 'r', only the first letter after the dot and the attribute's last character
    // count. "_MainTex.offset.x" gives scale-offset component 2 and "_MainTex.scale.y" gives 1;
    // any ending other than 'x' is taken as y.
    switch (letter)
    {
    case 'x': kind = kCurveTargetMaterialVectorComponent; component = 0; return true;
    case 'r':
        kind = kCurveTargetMaterialVectorComponent;
        component = 0;
        // The last character must also be 'r', so ".r" binds the red component but a longer word
        // such as ".rotation" does not.
        return last == 'r';
    case 'y': case 'g': kind = kCurveTargetMaterialVectorComponent; component = 1; return true;
    case 'z': case 'b': kind = kCurveTargetMaterialVectorComponent; component = 2; return true;
    case 'w': case 'a': kind = kCurveTargetMaterialVectorComponent; component = 3; return true;
    case 'o': kind = kCurveTargetMaterialScaleOffsetComponent; component = last == 'x' ? 2 : 3; return true;
    case 's': kind = kCurveTargetMaterialScaleOffsetComponent; component = last == 'x' ? 0 : 1; return true;
    default: return false;
    }
}

// Material properties: "[index]." prefix, then "name" or "name.c".
bool BindMaterialProperty(const char* attribute, UInt64& target, UInt32& kindWord)
{
    UInt64 index = 0;
    const char* text = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;  // outputs untouched
        const char* close = std::strchr(attribute, ']');
        // The digits end at the "]" if it comes before the dot, otherwise at the dot itself.
        const char* digitsEnd = close != nullptr && close < dot ? close : dot;
        target = 0;
        kindWord = 0;
        if (!ParseMaterialIndex(attribute + 1, digitsEnd, index))
            return false;
        text = dot + 1;
    }
    target = 0;
    kindWord = 0;
    // The name ends at the first dot after the prefix. "[2]._Color.g" gives target 2, name
    // "_Color" and component 1.
    const char* dot = std::strchr(text, '.');
    UInt32 kind = kCurveTargetMaterialFloat, component = 0;
    if (dot != nullptr && !MaterialComponent(dot[1], attribute[std::strlen(attribute) - 1], kind, component))
        return false;
    const std::string name = dot != nullptr ? std::string(text, dot) : std::string(text);
    const SInt32 property = FastPropertyName::GetOrCreateIndex(name.c_str());
    if (!LegacyBinder::FitsPropertyID(property))
        return false;
    target = index;
    // Kind in the low 4 bits, property ID from bit 4, component from bit 28. Property 57 (0x39)
    // with component 1 gives 0x10000390 combined with the kind. FitsPropertyID above keeps the ID
    // from running into the component bits.
    kindWord = kind | (UInt32(property) << 4) | (component << 28);
    return true;
}

// Leaves both outputs untouched on failure, so BindPropertyId can go on to try the attribute as an
// ordinary field. The cast requires that the caller chose the object by the skinned mesh renderer
// class.
bool BindBlendShape(Object& targetObject, const char* attribute, UInt64& target, UInt32& kindWord)
{
    if (std::strncmp(attribute, kBlendShapePrefix, sizeof kBlendShapePrefix - 1) != 0)
        return false;
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(targetObject).GetMesh();
    // The text after the prefix is the channel name; a missing mesh is handled like an unknown
    // channel.
    const int channel = mesh ? mesh->GetBlendShapeData().GetChannelIndex(attribute + sizeof kBlendShapePrefix - 1) : -1;
    if (channel < 0)
        return false;
    target = reinterpret_cast<uintptr_t>(&targetObject);
    kindWord = kCurveTargetBlendShape | (UInt32(channel) << 4);
    return true;
}

// The reference kind of a field's type: materials and sprites are bound
// (never written by float curves), any other type is not.
UInt32 ReferenceKindOfType(const char* type)
{
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return kCurveTargetMaterialReference;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return kCurveTargetSpriteReference;
    return kCurveTargetNone;
}

UInt32 ReferenceKindOfClass(int classID)
{
    if (classID == Kyvex::Material::kClassID)
        return kCurveTargetMaterialReference;
    if (classID == kSpriteClass)
        return kCurveTargetSpriteReference;
    return kCurveTargetNone;
}

// A material or sprite reference field. Script fields come from the
// property binding cache, which places them in the managed instance; native
// fields from the object's type tree.
bool BindReferenceField(SInt32 classID, Object& targetObject, const char* attribute, const GenericBinding& binding,
                        Transform& transform, UInt64& target, UInt32& kindWord)
{
    if (classID == kScriptClass)
    {
        GenericBinding reference = binding;
        reference.isPPtrCurve = 1;
        GenericCurveTarget bound;
        const UInt32 kind = ReferenceKindOfClass(GetPropertyBindingCache()->BindObjectReference(reference, transform, bound));
        // The cache resolves the binding from the transform by itself, so its answer counts only
        // if it landed on the very object being bound; otherwise the address would belong to
        // another one.
        if (kind == kCurveTargetNone || bound.targetObject != &targetObject)
            return false;
        target = bound.target;
        kindWord = kind;
        return true;
    }
    TypeTree tree;
    targetObject.BuildTypeTree(tree, 0);
    const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), attribute);
    const SInt32 offset = node ? node.GetByteOffset() : -1;
    // A missing node gives -1, and any offset with the top bit set is refused too, since the
    // offset is added directly to the object's address below.
    if (offset == -1 || (UInt32(offset) & 0x80000000u))
        return false;
    const UInt32 kind = ReferenceKindOfType(node.Type());
    if (kind == kCurveTargetNone)
        return false;
    target = reinterpret_cast<uintptr_t>(&targetObject) + UInt32(offset);
    kindWord = kind;
    return true;
}

// Any other float or bool field, found through the object's type tree (the
// property binding cache keeps one table per class and per script class),
// or a material or sprite reference field.
bool BindField(SInt32 classID, Object& targetObject, const char* attribute, SInt32 scriptInstanceID, UInt64& target,
               UInt32& kindWord)
{
    target = 0;
    kindWord = 0;
    PropertyBindingCache* cache = GetPropertyBindingCache();
    auto* component = dynamic_cast<Kyvex::Component*>(&targetObject);
    Transform* transform = component && component->GetGameObject() ? component->GetGameObject()->QueryComponent<Transform>()
                                                                    : nullptr;
    // The class ID has to fit the binding's 16-bit field, or the cast below would cut it down to
    // some other class. Game objects are refused here, so "m_IsActive" is their one bindable
    // property.
    if (cache == nullptr || transform == nullptr || classID <= kGameObjectClass ||
        classID > std::numeric_limits<UInt16>::max())
        return false;
    GenericBinding binding;
    binding.path = 1;
    binding.attribute = CRC32OfText(attribute);
    binding.classID = UInt16(classID);
    binding.script.SetInstanceID(scriptInstanceID);
    GenericCurveTarget bound;
    cache->BindValue(binding, *transform, bound);
    // A field that the cache did not bind as float or bool on this object gets a second chance as
    // a material or sprite reference.
    if (bound.targetObject != &targetObject || (bound.kind != kTargetFloat && bound.kind != kTargetBool))
        return BindReferenceField(classID, targetObject, attribute, binding, *transform, target, kindWord);
    target = bound.target;
    kindWord = bound.kind == kTargetFloat ? kCurveTargetFloat : kCurveTargetBool;
    return true;
}

// The object a property of `classID` is bound on, on the transform's game object.
Object* ChooseTargetObject(const CurvePropertyId& id, Transform& transform)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr)
        return nullptr;
    if (id.classID == kGameObjectClass)
        return gameObject;
    // Materials are not components; their properties are bound on the renderer that uses them, and
    // the material index is kept in the target.
    if (id.classID == kMaterialClass)
        return gameObject->QueryComponentOfClass(kRendererClass);
    if (id.classID == kScriptClass)
    {
        // With several components of the same script on one game object, the first in component
        // order is taken.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Kyvex::Component& candidate = gameObject->GetComponentAtIndex(i);
            if (candidate.IsDerivedFromClassID(kScriptClass) &&
                static_cast<MonoBehaviour&>(candidate).GetScript().GetInstanceID() == id.scriptInstanceID)
                return &candidate;
        }
        return nullptr;
    }
    // Class IDs come from clip data, so values outside the class table are refused before the
    // lookup.
    if (id.classID < 0 || id.classID >= PropertyBindingCache::kClassTableCount)
        return nullptr;
    return gameObject->QueryComponentOfClass(id.classID);
}

// The channel bit of a Transform property, or 0 for any other attribute, which callers can OR into
// a mask without effect.
SInt32 ChannelOf(const char* attribute)
{
    if (std::strcmp(attribute, "m_LocalRotation") == 0)
        return kAnimatedRotation;
    if (std::strcmp(attribute, "m_LocalPosition") == 0)
        return kAnimatedPosition;
    if (std::strcmp(attribute, "m_LocalScale") == 0)
        return kAnimatedScale;
    return 0;
}

// The marked transforms reached from `transform` without passing another one.
void CollectAnimatedRoots(Transform& transform, const std::unordered_set<Transform*>& marked,
                          std::vector<Transform*>& roots)
{
    if (marked.count(&transform))
    {
        roots.push_back(&transform);
        // The search stops at a marked transform: marked ones further down are already covered by
        // this root.
        return;
    }
    for (Transform* child : transform.GetChildren())
        CollectAnimatedRoots(*child, marked, roots);
}
} // namespace legacybinder

// The ELF string hash, with characters sign-extended, so bytes from 0x80 up lower the sum. "ab"
// gives 0x61, then 0x610 + 0x62 = 0x672. The top four bits are folded back and cleared at each
// step, so the result stays below 2^28.
UInt32 ElfHash(const char* text)
{
    UInt32 h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        h = (h << 4) + UInt32(SInt32(static_cast<signed char>(*c)));
        const UInt32 g = h & 0xF0000000u;
        h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

UInt32 CurvePropertyId::ComputeHash(const char* path, const char* attribute)
{
    // Class and script are not hashed, so equal path and attribute texts on different classes
    // collide; operator== tells them apart.
    const UInt32 hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    return hash < 2 ? 2 : hash;
}

bool CurvePropertyId::operator==(const CurvePropertyId& other) const
{
    // The integer comparisons come first so that most mismatches end before any string is read.
    return hash == other.hash && classID == other.classID && std::strcmp(path, other.path) == 0 &&
           std::strcmp(attribute, other.attribute) == 0 && scriptInstanceID == other.scriptInstanceID;
}

CurvePropertyIdSet::CurvePropertyIdSet(size_t reserve)
{
    // The bucket count stays a power of two because Probe masks with size - 1. A reserve of 10
    // asks for 40 and gets 64, one of 100 gets 512.
    size_t buckets = 32;
    while (buckets < reserve * 4)
        buckets *= 2;
    m_Buckets.resize(buckets);
}

// Returns the slot that holds `id`, or the empty slot where it would go. The growing steps (hash 5
// visits 5, 6, 8, 11) reach every bucket of a power-of-two table, and since Insert keeps at least
// half of them empty, the loop ends.
size_t CurvePropertyIdSet::Probe(const CurvePropertyId& id) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t bucket = id.hash & mask;
    for (size_t step = 1; !legacybinder::IsEmptySlot(m_Buckets[bucket]) && !(m_Buckets[bucket] == id); ++step)
        bucket = (bucket + step) & mask;
    return bucket;
}

void CurvePropertyIdSet::Grow(size_t buckets)
{
    // The new empty table is swapped in before entries are placed again, as their buckets depend
    // on its size. Each entry carries its index along, so indices already handed out stay valid.
    std::vector<CurvePropertyId> old(buckets);
    old.swap(m_Buckets);
    for (const CurvePropertyId& entry : old)
        if (!legacybinder::IsEmptySlot(entry))
            m_Buckets[Probe(entry)] = entry;
}

SInt32 CurvePropertyIdSet::Insert(const CurvePropertyId& id)
{
    // Growth comes before the probe, since it would invalidate the slot reference. With 32
    // buckets, 16 entries fit; at the 17th, 34 > 32 doubles the table.
    if ((m_Count + 1) * 2 > m_Buckets.size())
        Grow(m_Buckets.size() * 2);
    CurvePropertyId& slot = m_Buckets[Probe(id)];
    if (legacybinder::IsEmptySlot(slot))
    {
        slot = id;
        // Indices are given in insertion order without gaps, which lets BindAllPropertyIds use
        // them as positions in `targets`. A duplicate gets the index of the first.
        slot.index = SInt32(m_Count++);
    }
    return slot.index;
}

SInt32 CurvePropertyIdSet::Find(const CurvePropertyId& id) const
{
    const CurvePropertyId& slot = m_Buckets[Probe(id)];
    return legacybinder::IsEmptySlot(slot) ? -1 : slot.index;
}

// Tries the special properties first and the general field lookup last. Material attributes never
// reach that lookup, while unmatched Transform and blend shape attributes do.
bool LegacyBinder::BindPropertyId(SInt32 classID, Object& targetObject, const char* attribute,
                                  SInt32 scriptInstanceID, UInt64& target, UInt32& kindWord)
{
    using namespace legacybinder;
    if (classID == kGameObjectClass && std::strcmp(attribute, "m_IsActive") == 0)
    {
        target = reinterpret_cast<uintptr_t>(&targetObject);
        kindWord = kCurveTargetGameObjectActive;
        return true;
    }
    if (classID == kTransformClass)
    {
        const SInt32 channel = ChannelOf(attribute);
        if (channel != 0)
        {
            target = reinterpret_cast<uintptr_t>(&targetObject);
            kindWord = channel == kAnimatedPosition ? kCurveTargetPosition
                       : channel == kAnimatedRotation ? kCurveTargetRotation
                                                      : kCurveTargetScale;
            return true;
        }
    }
    if (classID == kMaterialClass)
        return BindMaterialProperty(attribute, target, kindWord);
    if (classID == kSkinnedMeshRendererClass && BindBlendShape(targetObject, attribute, target, kindWord))
        return true;
    return BindField(classID, targetObject, attribute, scriptInstanceID, target, kindWord);
}

void LegacyBinder::BindAllPropertyIds(const CurvePropertyIdSet& set, Transform& root,
                                      std::vector<CurveTarget>& targets, std::vector<Transform*>& animatedRoots,
                                      SInt32& channelMask)
{
    using namespace legacybinder;
    // One default entry per property, so those that fail to bind below keep an unbound CurveTarget
    // and the indices still line up.
    targets.assign(set.Size(), CurveTarget{});
    animatedRoots.clear();
    channelMask = 0;
    std::unordered_set<Transform*> marked;
    set.ForEach([&](const CurvePropertyId& id) {
        CurveTarget& out = targets[size_t(id.index)];
        Transform* transform = StaysInSubtree(id.path) ? FindRelativeTransformWithPath(root, id.path, false) : nullptr;
        Object* targetObject = transform ? ChooseTargetObject(id, *transform) : nullptr;
        UInt64 target = 0;
        UInt32 kindWord = 0;
        if (targetObject == nullptr ||
            !BindPropertyId(id.classID, *targetObject, id.attribute, id.scriptInstanceID, target, kindWord))
            return;
        if (id.classID == kTransformClass)
        {
            // Only Transform properties that were bound mark their transform, so a failed binding
            // adds no animated root.
            marked.insert(transform);
            channelMask |= ChannelOf(id.attribute);
        }
        out.targetInstanceID = targetObject->GetInstanceID();
        out.target = target;
        out.kind = kindWord;
        out.targetObject = targetObject;
    });
    // The walk starts at `root` itself; if that is marked, it is the single result.
    if (!marked.empty())
        CollectAnimatedRoots(root, marked, animatedRoots);
}

bool LegacyBinder::FitsPropertyID(SInt32 propertyID)
{
    return propertyID >= 0 && propertyID < legacybinder::kPropertyIDLimit;
}

// False when nothing was written: position, rotation, scale, reference and unbound kinds fall to
// the default case. Addresses are written through unchecked, so the caller must know that the
// target object is still alive.
bool LegacyBinder::WriteFloat(const CurveTarget& target, float value)
{
    switch (target.Kind())
    {
    case kCurveTargetFloat: *reinterpret_cast<float*>(uintptr_t(target.target)) = value; return true;
    case kCurveTargetBool: *reinterpret_cast<UInt8*>(uintptr_t(target.target)) = legacybinder::Toggled(value); return true;
    case kCurveTargetBlendShape:
        static_cast<SkinnedMeshRenderer*>(target.targetObject)->SetBlendShapeWeight(target.BlendShapeChannel(), value);
        return true;
    case kCurveTargetGameObjectActive:
        static_cast<Kyvex::GameObject*>(target.targetObject)->SetActive(legacybinder::Toggled(value));
        return true;
    case kCurveTargetMaterialFloat:
    case kCurveTargetMaterialVectorComponent:
    case kCurveTargetMaterialScaleOffsetComponent:
    {
        auto& renderer = *static_cast<Renderer*>(target.targetObject);
        // The index was only parsed when binding, not compared with the renderer's materials, so
        // the range is checked at each write.
        if (target.target >= UInt64(renderer.GetMaterialCount()))
            return false;
        Kyvex::Material* material = renderer.GetMaterialInstance(int(target.target));
        if (material == nullptr)
            return false;
        if (target.Kind() == kCurveTargetMaterialFloat)
            material->SetFloat(target.PropertyID(), value);
        else if (target.Kind() == kCurveTargetMaterialVectorComponent)
            material->SetColorComponent(target.PropertyID(), target.Component(), value);
        else
            material->SetTextureScaleOffsetComponent(target.PropertyID(), target.Component(), value);
        return true;
    }
    default: return false;
    }
}

void SortAnimationStates(std::vector<AnimationState*>& states)
{
    // Highest layer first, as the layered weight computation needs, then names in descending
    // order. Stable sorting keeps states with equal layer and name in their previous order.
    std::stable_sort(states.begin(), states.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
}
