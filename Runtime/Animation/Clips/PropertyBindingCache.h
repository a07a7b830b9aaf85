#pragma once
// The property binding cache: resolves a clip's GenericBinding, on the game
// object its path reached, into a GenericCurveTarget that the evaluation
// reads and writes without further lookups: a float or bool field of a
// native component or of a script's managed instance, or a script field
// holding an engine object (found through the object's type tree, one table
// per native class and per script class, searched by the CRC-32 of the
// dotted field path), the game
// object's active state (class 1, "m_IsActive", below the animated root
// only), or a property another module animates through a custom binding
// (blend shapes, renderer materials, sprites, script enabled flags),
// registered here by custom type. Curves on the Animator itself (class 95)
// feed controller parameters and bind to nothing here; transform curves go
// to the transform binding.
//
// Bindings come from clips in downloaded bundles: a class ID outside the
// class table or a custom type past the registry leaves the curve unbound.
// Every failure to bind is silent and leaves the target unbound (kind 0).
//
// Lifetime: one cache per process, made by the engine's initialisers and
// freed by its clean-ups; native tables live as long as the cache, script
// tables until the script classes may be replaced (global callback list
// "before script reload"), after which they are built again on demand.
// Threading: binding on the main thread; reads and writes where the
// Animator writes its results. No lock.
#include <memory>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Player/ModuleInterfaces.h"

class Transform;
namespace Kyvex
{
class GameObject;
}

// Value types answered by binding.
constexpr int kValueTypeBool = 100001;
constexpr int kValueTypeFloat = 100002;

enum GenericCurveTargetKind : SInt32
{
    kTargetUnbound = 0,
    kTargetFloat = 5,
    kTargetBool = 6,              // a byte
    kTargetGameObjectActive = 7,
    kTargetObjectReference = 9,   // a script field holding an object
    // 20-24: the custom type of a custom binding
};

struct GenericCurveTarget
{
    UInt64 target = 0;  // the field's address; for custom bindings the binding's own value
    SInt32 kind = kTargetUnbound;
    IAnimationBinding* binding = nullptr;
    Object* targetObject = nullptr;
    SInt32 referencedClassID = -1;  // of a script field holding an object: what it may hold

    float ReadFloat() const;
    // Whether the stored value changed (custom bindings and active states answer false).
    bool WriteFloat(float value) const;
    int ReadObjectReference() const;
    bool WriteObjectReference(int instanceID) const;
};

struct PropertyBindingEntry
{
    UInt32 hash;    // CRC-32 of the dotted field path
    UInt32 offset;  // bytes into the object
    UInt32 kind;    // kTargetFloat, kTargetBool or kTargetObjectReference
    SInt32 classID; // the referenced class of kTargetObjectReference, else -1
};

// The bindable fields of one class, ascending by hash (duplicates kept).
struct PropertyBindingTable
{
    ScriptingClassPtr scriptClass = nullptr;  // null for a native class
    SInt32 classID = 0;                       // 114 for script classes
    std::vector<PropertyBindingEntry> entries;

    // From the object's type tree: every float, bool and flagged byte field
    // inside the native object (native table) or inside the script's
    // managed instance (script table, with `scriptClass`), each nested field
    // under its dotted path; a script table also holds the top-level script
    // fields that reference an engine object class.
    static PropertyBindingTable Build(SInt32 classID, ScriptingClassPtr scriptClass, Object& object);
    // The first entry of the binding's attribute hash; -1 (target unbound)
    // without one or when the entry's kind does not suit the curve.
    int Find(const GenericBinding& binding, Object& targetObject, void* base, GenericCurveTarget& out) const;
};

class PropertyBindingCache
{
public:
    static constexpr int kCustomBindingCount = 25;
    static constexpr int kClassTableCount = 321;

    PropertyBindingCache();
    PropertyBindingCache(const PropertyBindingCache&) = delete;
    PropertyBindingCache& operator=(const PropertyBindingCache&) = delete;

    // Stores the binding at its custom type (0-24; others are not kept); a
    // later registration replaces it. The registering module owns it.
    void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int customType) const;
    int GetCustomBindingClassID(int customType) const;

    // A float curve: the value type, or -1 with the target unbound. The
    // caller has zeroed the target.
    int BindValue(const GenericBinding& binding, Transform& transform, GenericCurveTarget& target);
    // An object-reference curve: the referenced class ID, or -1.
    int BindObjectReference(const GenericBinding& binding, Transform& transform, GenericCurveTarget& target);

    const PropertyBindingTable* GetClassTable(int classID) const;
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }
    UInt32 GetIsActiveHash() const { return m_IsActiveHash; }
    // Drops every script table (script classes may be replaced).
    void ClearScriptTables() { m_ScriptTables.clear(); }

private:
    // Custom bindings and script fields serve both curve kinds: true, with
    // the result, when the binding is one of them.
    bool BindCustomOrScript(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target,
                            int& result);
    int BindScriptField(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target);
    int BindCustom(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target);
    int BindComponentField(const GenericBinding& binding, Kyvex::GameObject& gameObject, GenericCurveTarget& target);

    IAnimationBinding* m_CustomBindings[kCustomBindingCount] = {};
    int m_CustomBindingClassIDs[kCustomBindingCount] = {};
    std::vector<std::unique_ptr<PropertyBindingTable>> m_ClassTables;  // kClassTableCount, null until built
    std::vector<std::unique_ptr<PropertyBindingTable>> m_ScriptTables;  // searched by script class
    UInt32 m_IsActiveHash;
};

// The process's cache; null before the engine's initialisers and after its clean-ups.
PropertyBindingCache* GetPropertyBindingCache();
