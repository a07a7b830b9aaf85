#include "Runtime/Animation/Clips/PropertyBindingCache.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
constexpr UInt16 kGameObjectClassID = 1;
constexpr UInt16 kAnimatorClassID = 95;
constexpr UInt16 kScriptClassID = 114;  // MonoBehaviour
constexpr UInt32 kNeverBindableFlag = 0x800000;
constexpr UInt32 kBoolByteFlag = 0x100;
constexpr UInt32 kOffsetTopBit = 0x80000000u;

PropertyBindingCache* gCache = nullptr;

void CreatePropertyBindingCache(void*)
{
    gCache = new PropertyBindingCache();
}

void DestroyPropertyBindingCache(void*)
{
    delete gCache;
    gCache = nullptr;
}

int sRegistered = RegisterInitAndCleanupStatic(0, &CreatePropertyBindingCache, &DestroyPropertyBindingCache, 0, nullptr);

bool Toggled(float value)
{
    return value > 0.001f || value < -0.001f;
}

UInt32 KindOf(const TypeTree& tree, const TypeTreeNode& node)
{
    if (node.m_MetaFlag & kNeverBindableFlag)
        return kTargetUnbound;
    const char* type = tree.ResolveString(node.m_TypeStrOffset);
    if (std::strcmp(type, "float") == 0)
        return kTargetFloat;
    if (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (node.m_MetaFlag & kBoolByteFlag)))
        return kTargetBool;
    return kTargetUnbound;
}

AnimationBoundCurve BoundCurveOf(const GenericCurveTarget& target)
{
    return AnimationBoundCurve{UInt32(target.target), target.targetObject};
}
} // namespace

PropertyBindingCache* GetPropertyBindingCache()
{
    return gCache;
}

PropertyBindingTable PropertyBindingTable::Build(SInt32 classID, Object& object)
{
    PropertyBindingTable table;
    table.classID = classID;
    TypeTree tree;
    object.BuildTypeTree(tree, 0);
    const std::vector<SInt32>& offsets = tree.ByteOffsets();
    // The running CRC-32 register of each level's current node.
    std::vector<UInt32> registers(kMaxTypeTreeDepth + 1, CRC32Begin());
    for (int i = 1; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        const char* name = tree.ResolveString(node.m_NameStrOffset);
        UInt32 state = node.m_Level <= 1 ? CRC32Begin() : CRC32Update(registers[node.m_Level - 1], ".", 1);
        state = CRC32Update(state, name, std::strlen(name));
        registers[node.m_Level] = state;
        const SInt32 offset = size_t(i) < offsets.size() ? offsets[size_t(i)] : -1;
        if (offset == -1 || (UInt32(offset) & kOffsetTopBit))
            continue;  // not a field of the native object
        const UInt32 kind = KindOf(tree, node);
        if (kind != kTargetUnbound)
            table.entries.push_back({CRC32End(state), UInt32(offset), kind, -1});
    }
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.hash < b.hash; });
    return table;
}

int PropertyBindingTable::Find(const GenericBinding& binding, Object& targetObject, void* base,
                               GenericCurveTarget& out) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), binding.attribute,
                                        [](const PropertyBindingEntry& entry, UInt32 hash) { return entry.hash < hash; });
    if (found == entries.end() || found->hash != binding.attribute)
    {
        out.kind = kTargetUnbound;
        return -1;
    }
    int result = -1;
    if (!binding.isPPtrCurve)
        result = found->kind == kTargetBool ? kValueTypeBool : found->kind == kTargetFloat ? kValueTypeFloat : -1;
    else if (found->kind == kTargetObjectReference)
        result = found->classID;
    if (result == -1)
    {
        out = GenericCurveTarget{};
        return -1;
    }
    out.target = UInt64(reinterpret_cast<uintptr_t>(base)) + found->offset;
    out.kind = SInt32(found->kind);
    out.targetObject = &targetObject;
    return result;
}

PropertyBindingCache::PropertyBindingCache()
    : m_ClassTables(kClassTableCount), m_IsActiveHash(CRC32OfText("m_IsActive"))
{
}

void PropertyBindingCache::RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindingCount)
        return;
    m_CustomBindings[customType] = binding;
    m_CustomBindingClassIDs[customType] = classID;
}

IAnimationBinding* PropertyBindingCache::GetCustomBinding(int customType) const
{
    return customType >= 0 && customType < kCustomBindingCount ? m_CustomBindings[customType] : nullptr;
}

int PropertyBindingCache::GetCustomBindingClassID(int customType) const
{
    return customType >= 0 && customType < kCustomBindingCount ? m_CustomBindingClassIDs[customType] : 0;
}

const PropertyBindingTable* PropertyBindingCache::GetClassTable(int classID) const
{
    return classID >= 0 && classID < kClassTableCount ? m_ClassTables[size_t(classID)].get() : nullptr;
}

int PropertyBindingCache::BindValue(const GenericBinding& binding, Transform& transform, GenericCurveTarget& target)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, *gameObject, target);
    if (binding.classID == kScriptClassID)
        return -1;  // script fields bind through the script tables
    if (binding.classID == kAnimatorClassID)
        return kValueTypeFloat;  // feeds the controller parameter of the same hash
    if (binding.classID != kGameObjectClassID)
        return BindComponentField(binding, *gameObject, target);
    if (binding.attribute != m_IsActiveHash || binding.path == 0)
        return -1;  // the animated root's own active state is never bound
    target.kind = kTargetGameObjectActive;
    target.target = 0;
    target.targetObject = gameObject;
    return kValueTypeBool;
}

int PropertyBindingCache::BindObjectReference(const GenericBinding& binding, Transform& transform,
                                              GenericCurveTarget& target)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr || binding.customType == 0)
        return -1;  // native components animate references only through custom bindings
    return BindCustom(binding, *gameObject, target);
}

int PropertyBindingCache::BindCustom(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target)
{
    if (binding.customType >= kCustomBindingCount || binding.classID >= kClassTableCount)
        return -1;
    IAnimationBinding* custom = m_CustomBindings[binding.customType];
    if (custom == nullptr)
        return -1;
    Object* component = nullptr;
    if (binding.classID == kScriptClassID)
    {
        // The script component whose script is the binding's.
        for (int i = 0; i < gameObject.GetComponentCount() && component == nullptr; ++i)
        {
            Kyvex::Component& candidate = gameObject.GetComponentAtIndex(i);
            if (binding.script.GetInstanceID() != 0 && candidate.IsDerivedFromClassID(kScriptClassID) &&
                static_cast<MonoBehaviour&>(candidate).GetScript().GetInstanceID() == binding.script.GetInstanceID())
                component = &candidate;
        }
    }
    else
        component = gameObject.QueryComponentOfClass(binding.classID);
    if (component == nullptr)
        return -1;
    UInt32 bound = 0;
    const int result = custom->BindValue(*component, binding.attribute, bound);
    if (result == -1)
        return -1;
    target = GenericCurveTarget{bound, SInt32(binding.customType), custom, component};
    return result;
}

int PropertyBindingCache::BindComponentField(const GenericBinding& binding, Kyvex::GameObject& gameObject,
                                             GenericCurveTarget& target)
{
    if (binding.classID >= kClassTableCount)
        return -1;
    Kyvex::Component* component = gameObject.QueryComponentOfClass(binding.classID);
    if (component == nullptr)
        return -1;
    std::unique_ptr<PropertyBindingTable>& table = m_ClassTables[binding.classID];
    if (table == nullptr)
        table = std::make_unique<PropertyBindingTable>(PropertyBindingTable::Build(binding.classID, *component));
    return table->Find(binding, *component, component, target);
}

float GenericCurveTarget::ReadFloat() const
{
    switch (kind)
    {
    case kTargetFloat: return *reinterpret_cast<const float*>(uintptr_t(target));
    case kTargetBool: return *reinterpret_cast<const UInt8*>(uintptr_t(target)) != 0 ? 1.0f : 0.0f;
    case kTargetGameObjectActive: return static_cast<Kyvex::GameObject*>(targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default: return binding ? binding->GetFloatValue(BoundCurveOf(*this)) : 0.0f;
    }
}

bool GenericCurveTarget::WriteFloat(float value) const
{
    switch (kind)
    {
    case kTargetGameObjectActive: static_cast<Kyvex::GameObject*>(targetObject)->SetActive(Toggled(value)); return false;
    case kTargetBool:
    {
        UInt8& byte = *reinterpret_cast<UInt8*>(uintptr_t(target));
        const UInt8 stored = Toggled(value) ? 1 : 0;
        const bool changed = byte != stored;
        byte = stored;
        return changed;
    }
    case kTargetFloat:
    {
        float& field = *reinterpret_cast<float*>(uintptr_t(target));
        const bool changed = field != value;
        field = value;
        return changed;
    }
    default:
        if (binding)
            binding->SetFloatValue(BoundCurveOf(*this), value);
        return false;
    }
}

int GenericCurveTarget::ReadObjectReference() const
{
    return binding ? binding->GetObjectReferenceValue(BoundCurveOf(*this)) : 0;
}

bool GenericCurveTarget::WriteObjectReference(int instanceID) const
{
    if (binding)
        binding->SetObjectReferenceValue(BoundCurveOf(*this), instanceID);
    return false;
}
