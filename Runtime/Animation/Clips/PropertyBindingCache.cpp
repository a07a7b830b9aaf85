/*
 * Turns the hashed attribute of an animation binding into something a curve can read and write: an
 * address inside a native component, a transform's pose record or a managed script instance, or a
 * number understood by a registered custom handler. BindValue and BindObjectReference choose the
 * route. Field routes look the hash up in a PropertyBindingTable, built from the type tree when a
 * class or script is first bound and then kept in the cache. The resulting GenericCurveTarget
 * holds raw addresses, so it must not outlive the object it was bound to.
 */
#include "Runtime/Animation/Clips/PropertyBindingCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjectOperations.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
constexpr UInt16 kGameObjectClassID = 1;
constexpr UInt16 kAnimatorClassID = 95;
constexpr UInt16 kScriptClassID = 114;  // MonoBehaviour
constexpr UInt32 kBoolByteFlag = 0x100;
constexpr UInt32 kOffsetTopBit = 0x80000000u;

PropertyBindingCache* gCache = nullptr;

// Script tables are keyed by class pointer and hold offsets taken from that class, so they must go
// before a reload replaces the classes. Native class tables stay.
void ClearCachedScriptTables()
{
    if (gCache != nullptr)
        gCache->ClearScriptTables();
}

void CreatePropertyBindingCache(void*)
{
    gCache = new PropertyBindingCache();
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeScriptReload].Register(ClearCachedScriptTables);
}

void DestroyPropertyBindingCache(void*)
{
    // The callback leaves the list before the cache is deleted, and the pointer is nulled last so
    // that GetPropertyBindingCache returns null from then on.
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeScriptReload].Unregister(ClearCachedScriptTables);
    delete gCache;
    gCache = nullptr;
}

int sRegistered = RegisterInitAndCleanupStatic(0, &CreatePropertyBindingCache, &DestroyPropertyBindingCache, 0, nullptr);

// Curves carry on/off states as floats, so a small band around zero counts as off: 0.0005 is off,
// 0.5 and -1 are on. NaN is off too, since both comparisons fail.
bool Toggled(float value)
{
    return value > 0.001f || value < -0.001f;
}

// The never-bindable flag wins over the type. A UInt8 counts as a bool only when its node carries
// the bool flag, and other types, such as integers and structs, stay unbound.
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

// Narrowing to 32 bits loses nothing for a custom target, because BindCustom fills it from a
// UInt32.
AnimationBoundCurve BoundCurveOf(const GenericCurveTarget& target)
{
    return AnimationBoundCurve{UInt32(target.target), target.targetObject};
}

// A top-level script field holding an engine object: its entry, when the
// field's class is an engine class other than the script component.
bool ObjectReferenceEntry(ScriptingClassPtr scriptClass, const char* name, UInt32 hash, PropertyBindingEntry& entry)
{
    ScriptingFieldPtr field = scriptClass ? ScriptingClassGetFieldFromName(scriptClass, name) : nullptr;
    if (field == nullptr)
        return false;
    ScriptingClassPtr fieldClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    const int classID = fieldClass ? ScriptingClassToEngineClassID(fieldClass) : -1;
    const int offset = ScriptingFieldGetOffset(field);
    if (classID == -1 || classID == 0 || classID == kScriptClassID || offset <= 0)
        return false;
    // The class ID stored here is what Find returns for a reference curve and what
    // WriteObjectReference later checks a new object against.
    entry = {hash, UInt32(offset), kTargetObjectReference, classID};
    return true;
}

// The offsets of a script's serialized fields in its managed instance, from
// the script class: a top-level field by its name in the class, a field of
// a value-type field inside it; fields of reference-type members live in
// another object and have none (-1).
class ScriptFieldWalk
{
public:
    // Level 0 stands for the script class itself with base 0, and the extra element lets a level
    // index reach kMaxTypeTreeDepth.
    explicit ScriptFieldWalk(ScriptingClassPtr scriptClass)
        : m_Classes(kMaxTypeTreeDepth + 1, nullptr), m_Bases(kMaxTypeTreeDepth + 1, 0)
    {
        m_Classes[0] = scriptClass;
    }
    // The offset of the node `name` at `level` (1 = a top-level field).
    SInt32 Visit(int level, const char* name)
    {
        // Nodes must arrive parent first, in tree order: the container and base are those left by
        // the latest node one level up.
        ScriptingClassPtr container = m_Classes[size_t(level - 1)];
        ScriptingFieldPtr field = container ? ScriptingClassGetFieldFromName(container, name) : nullptr;
        // Cleared before the lookup can fail, so that children of a missing, reference-type or
        // enum field find no container and get -1 instead of offsets from an earlier sibling's
        // type.
        m_Classes[size_t(level)] = nullptr;
        if (field == nullptr)
            return -1;
        const SInt32 offset = m_Bases[size_t(level - 1)] + ScriptingFieldGetOffset(field);
        ScriptingClassPtr type = ScriptingClassFromType(ScriptingFieldGetType(field));
        if (type != nullptr && ScriptingClassIsValueType(type) && !ScriptingClassIsEnum(type))
        {
            // A value type's field offsets count an object header it does not have inline.
            m_Classes[size_t(level)] = type;
            // With 8-byte pointers the header is 16 bytes. A struct field at offset 32 gets base
            // 16, and its first member, reported at 16, lands at 16 + 16 = 32, where the struct
            // begins.
            m_Bases[size_t(level)] = offset - SInt32(kManagedObjectHeaderSize);
        }
        return offset;
    }

private:
    static constexpr size_t kManagedObjectHeaderSize = 2 * sizeof(void*);
    std::vector<ScriptingClassPtr> m_Classes;
    std::vector<SInt32> m_Bases;
};

ScriptingObjectPtr ManagedInstanceOf(Object* object)
{
    return object && object->IsDerivedFromClassID(kScriptClassID) ? static_cast<MonoBehaviour*>(object)->GetInstance()
                                                                   : nullptr;
}
// A Transform's local rotation and position live in its pose record beside
// the object (TransformMemory.h), not at a fixed offset into it, so the type
// tree has no offsets for their floats: their entries count from the record,
// marked by this class ID.
const SInt32 kInTransformRecord = -2;

// The names are hashed as full dotted paths, the same form Build gives nested nodes, so Find needs
// no special lookup. Rotation y, for example, lies one float (4 bytes) past the start of
// localRotation.
void AddTransformRecordEntries(PropertyBindingTable& table)
{
    const char* const kRotation[] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w"};
    const char* const kPosition[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"};
    for (UInt32 i = 0; i < 4; ++i)
        table.entries.push_back({CRC32OfText(kRotation[i]), UInt32(offsetof(TransformPose, localRotation) + i * sizeof(float)),
                                 kTargetFloat, kInTransformRecord});
    for (UInt32 i = 0; i < 3; ++i)
        table.entries.push_back({CRC32OfText(kPosition[i]), UInt32(offsetof(TransformPose, localPosition) + i * sizeof(float)),
                                 kTargetFloat, kInTransformRecord});
}
} // namespace

PropertyBindingCache* GetPropertyBindingCache()
{
    return gCache;
}

// The object passed in only supplies the type tree. The table stores offsets and no addresses, so
// it serves other instances of the same class.
PropertyBindingTable PropertyBindingTable::Build(SInt32 classID, ScriptingClassPtr scriptClass, Object& object)
{
    PropertyBindingTable table;
    table.classID = classID;
    table.scriptClass = scriptClass;
    const bool script = scriptClass != nullptr;
    TypeTree tree;
    object.BuildTypeTree(tree, 0);
    const std::vector<SInt32>& offsets = tree.ByteOffsets();
    // The running CRC-32 register of each level's current node.
    std::vector<UInt32> registers(kMaxTypeTreeDepth + 1, CRC32Begin());
    ScriptFieldWalk fields(scriptClass);
    // Node 0 is the root, whose name is not part of a property path.
    for (int i = 1; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        const char* name = tree.ResolveString(node.m_NameStrOffset);
        // Continues the parent's CRC instead of hashing the whole path again. For "m_LocalScale.x"
        // the level 1 register already covers "m_LocalScale", so adding "." and "x" gives the hash
        // of the full text.
        UInt32 state = node.m_Level <= 1 ? CRC32Begin() : CRC32Update(registers[node.m_Level - 1], ".", 1);
        state = CRC32Update(state, name, std::strlen(name));
        // Kept without CRC32End, because children must continue from the raw register; finishing
        // is applied to the value put in an entry.
        registers[node.m_Level] = state;
        // Native tables take fields of the native object; script tables the
        // fields of the managed instance, placed by the script class.
        const SInt32 offset = script ? fields.Visit(node.m_Level, name)
                                     : (size_t(i) < offsets.size() ? offsets[size_t(i)] : -1);
        // This skip comes after the register is stored and the walk has visited the node, since
        // children need both even when their parent has no usable offset.
        if (offset == -1 || (UInt32(offset) & kOffsetTopBit))
            continue;
        const UInt32 kind = KindOf(tree, node);
        if (kind != kTargetUnbound)
            table.entries.push_back({CRC32End(state), UInt32(offset), kind, -1});
        PropertyBindingEntry reference;
        // Reference fields have no float or bool kind, so they are tried separately, and only at
        // the top level, where the name can be looked up in the script class itself.
        if (script && kind == kTargetUnbound && node.m_Level == 1 &&
            ObjectReferenceEntry(scriptClass, name, CRC32End(state), reference))
            table.entries.push_back(reference);
    }
    // Must come before the sort, because Find searches all entries by binary search.
    if (!script && object.IsDerivedFromClassID(Transform::kClassID))
        AddTransformRecordEntries(table);
    // Stable, so that among equal hashes the entry added first stays first, and that is the one
    // lower_bound finds.
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.hash < b.hash; });
    return table;
}

// Returns kValueTypeBool or kValueTypeFloat for a value curve, the field's engine class ID for a
// reference curve, and -1 when nothing fits. The base is the address that ordinary offsets count
// from: the component for native tables, the managed instance for script tables.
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
    // The kind of curve must match the kind of field. A reference curve whose hash hits a float
    // field is refused, as is a value curve that hits a reference field.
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
    const bool inRecord = found->classID == kInTransformRecord;
    // Pose record entries ignore the base passed in and count from the record belonging to this
    // transform.
    const void* fieldBase = inRecord ? TransformMemory::RecordOf(&targetObject) : base;
    out.target = UInt64(reinterpret_cast<uintptr_t>(fieldBase)) + found->offset;
    out.kind = SInt32(found->kind);
    out.targetObject = &targetObject;
    // The record marker is internal to the table and is replaced by -1, the value that other float
    // and bool entries carry.
    out.referencedClassID = inRecord ? -1 : found->classID;
    return result;
}

// Class tables are indexed directly by class ID; each slot stays null until BindComponentField
// first needs it.
PropertyBindingCache::PropertyBindingCache()
    : m_ClassTables(kClassTableCount), m_IsActiveHash(CRC32OfText("m_IsActive"))
{
}

// An out-of-range type is ignored, and registering a type again replaces its earlier handler and
// class ID.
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

// A pure lookup that builds nothing: it returns null for an out-of-range ID and for a class no
// binding has reached yet.
const PropertyBindingTable* PropertyBindingCache::GetClassTable(int classID) const
{
    return classID >= 0 && classID < kClassTableCount ? m_ClassTables[size_t(classID)].get() : nullptr;
}

// Custom types and scripts are tried first, then Animator parameters, component fields and finally
// the game object's active state. Returns the value type, or -1 when the binding finds nothing to
// drive.
int PropertyBindingCache::BindValue(const GenericBinding& binding, Transform& transform, GenericCurveTarget& target)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    int result = -1;
    if (gameObject == nullptr || BindCustomOrScript(binding, *gameObject, target, result))
        return result;
    // The target is left as the caller passed it, so a success here does not mean there is an
    // address to write to.
    if (binding.classID == kAnimatorClassID)
        return kValueTypeFloat;  // feeds the controller parameter of the same hash
    if (binding.classID != kGameObjectClassID)
        return BindComponentField(binding, *gameObject, target);
    if (binding.attribute != m_IsActiveHash || binding.path == 0)
        return -1;  // the animated root's own active state is never bound
    // The active state has no address to write: reads and writes go through the game object, so
    // changes pass through SetActive.
    target.kind = kTargetGameObjectActive;
    target.target = 0;
    target.targetObject = gameObject;
    return kValueTypeBool;
}

int PropertyBindingCache::BindObjectReference(const GenericBinding& binding, Transform& transform,
                                              GenericCurveTarget& target)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    int result = -1;
    // The return value can be ignored, because the result stays -1 when neither route applies.
    if (gameObject != nullptr)
        BindCustomOrScript(binding, *gameObject, target, result);
    return result;  // native components animate references only through custom bindings
}

// The return value says whether a route applied, not whether it bound. True with a result of -1
// means the binding belonged here but failed, and BindValue then stops instead of trying a native
// field. A custom type takes precedence over the script class.
bool PropertyBindingCache::BindCustomOrScript(const GenericBinding& binding, Kyvex::GameObject& gameObject,
                                              GenericCurveTarget& target, int& result)
{
    if (binding.customType != 0)
        result = BindCustom(binding, gameObject, target);
    else if (binding.classID == kScriptClassID)
        result = BindScriptField(binding, gameObject, target);
    else
        return false;
    return true;
}

int PropertyBindingCache::BindCustom(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target)
{
    // Both numbers come from the binding and are range-checked before the custom type is used as
    // an index.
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
            // Scripts are compared by instance ID, so the binding's script need not be resolved.
            // An ID of 0 matches no component, and the first match in component order wins.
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
    // Here the target holds the handler's own number, not an address; reads and writes hand it
    // back to the handler together with the component.
    target = GenericCurveTarget{bound, SInt32(binding.customType), custom, component};
    return result;
}

int PropertyBindingCache::BindScriptField(const GenericBinding& binding, Kyvex::GameObject& gameObject,
                                          GenericCurveTarget& target)
{
    MonoScript* script = PPtr<MonoScript>::FromInstanceID(binding.script.GetInstanceID()).Resolve();
    ScriptingClassPtr scriptClass = script ? script->GetClass() : nullptr;
    // Matching below is by managed class, so a script that does not resolve or has no class cannot
    // be bound.
    if (scriptClass == nullptr)
        return -1;
    MonoBehaviour* behaviour = nullptr;
    for (int i = 0; i < gameObject.GetComponentCount() && behaviour == nullptr; ++i)
    {
        Kyvex::Component& candidate = gameObject.GetComponentAtIndex(i);
        if (candidate.IsDerivedFromClassID(kScriptClassID) && static_cast<MonoBehaviour&>(candidate).GetClass() == scriptClass)
            behaviour = static_cast<MonoBehaviour*>(&candidate);
    }
    ScriptingObjectPtr instance = behaviour ? behaviour->GetInstance() : nullptr;
    // Checked before any table is built, since the script's offsets are meaningless without a
    // managed instance to count from.
    if (instance == nullptr)
        return -1;
    PropertyBindingTable* table = nullptr;
    // One table per script class, found by linear search and shared by all components of that
    // class.
    for (const std::unique_ptr<PropertyBindingTable>& candidate : m_ScriptTables)
        if (candidate->scriptClass == scriptClass)
            table = candidate.get();
    if (table == nullptr)
    {
        m_ScriptTables.push_back(
            std::make_unique<PropertyBindingTable>(PropertyBindingTable::Build(kScriptClassID, scriptClass, *behaviour)));
        table = m_ScriptTables.back().get();
    }
    // The offsets count from the managed instance, while the component is kept as the target
    // object so that reference writes can get the instance again.
    return table->Find(binding, *behaviour, instance, target);
}

int PropertyBindingCache::BindComponentField(const GenericBinding& binding, Kyvex::GameObject& gameObject,
                                             GenericCurveTarget& target)
{
    if (binding.classID >= kClassTableCount)
        return -1;
    Kyvex::Component* component = gameObject.QueryComponentOfClass(binding.classID);
    if (component == nullptr)
        return -1;
    // Taken by reference so that the assignment below fills the cache slot. The first component
    // bound for this class ID provides the layout for later ones.
    std::unique_ptr<PropertyBindingTable>& table = m_ClassTables[binding.classID];
    if (table == nullptr)
        table = std::make_unique<PropertyBindingTable>(PropertyBindingTable::Build(binding.classID, nullptr, *component));
    return table->Find(binding, *component, component, target);
}

// Bools and active states read as exactly 1 or 0. A target with neither a direct kind nor a
// handler reads as 0.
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

// Returns true only when a direct memory write changed the stored value. Active states and custom
// handlers return false even if their value changed.
bool GenericCurveTarget::WriteFloat(float value) const
{
    switch (kind)
    {
    case kTargetGameObjectActive: static_cast<Kyvex::GameObject*>(targetObject)->SetActive(Toggled(value)); return false;
    case kTargetBool:
    {
        UInt8& byte = *reinterpret_cast<UInt8*>(uintptr_t(target));
        const UInt8 stored = Toggled(value) ? 1 : 0;
        // Compared as bytes, so a stored 2 written with an "on" value counts as a change and is
        // normalized to 1.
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

// Returns the instance ID of the object the field holds, or 0 when the target is not a reference
// field and has no handler.
int GenericCurveTarget::ReadObjectReference() const
{
    if (kind == kTargetObjectReference)
        return ScriptingObjectGetInstanceID(*reinterpret_cast<ScriptingObjectPtr*>(uintptr_t(target)));
    return binding ? binding->GetObjectReferenceValue(BoundCurveOf(*this)) : 0;
}

// Returns true only when a script field now holds a different wrapper; handler writes and a
// missing managed instance return false.
bool GenericCurveTarget::WriteObjectReference(int instanceID) const
{
    if (kind != kTargetObjectReference)
    {
        if (binding)
            binding->SetObjectReferenceValue(BoundCurveOf(*this), instanceID);
        return false;
    }
    ScriptingObjectPtr instance = ManagedInstanceOf(targetObject);
    if (instance == nullptr)
        return false;
    // Only an object of the field's class goes in (the IDs come from clip data).
    Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID).Resolve() : nullptr;
    // An object of the wrong class is treated like ID 0 or an ID that does not resolve: the field
    // is set to null and does not keep its old reference.
    if (object != nullptr && !object->IsDerivedFromClassID(referencedClassID))
        object = nullptr;
    ScriptingObjectPtr wrapper = object ? ScriptingWrapperFor(object) : nullptr;
    ScriptingObjectPtr& field = *reinterpret_cast<ScriptingObjectPtr*>(uintptr_t(target));
    // Must be read before the store below, which overwrites the field.
    const bool changed = field != wrapper;
    // The setter takes an offset, so it is recovered from the stored address: an instance at
    // 0x1000 with a target of 0x1018 gives 24. This relies on the instance being the one the
    // target was bound to.
    ScriptingObjectSetFieldObject(instance, int(uintptr_t(target) - reinterpret_cast<uintptr_t>(instance)), wrapper);
    return changed;
}
