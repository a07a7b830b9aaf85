#pragma once
// Managed wrappers of engine objects.
//
// Every engine object that scripts can see has at most one wrapper: an
// instance of the managed class named like its engine class, holding the
// object's instance ID and a pointer to it. The object holds the wrapper
// and a strong GC handle on it, so the same wrapper comes back every time.
// When the object is released the wrapper loses both (instance ID 0,
// pointer null) for good; bindings called on it raise NullReferenceException.
//
// Threading: wrappers may be asked for on any attached thread; the
// instance-ID map lock (the object model's recursive lock) makes the
// check-and-connect atomic. The class tables are written only on the main
// thread while the scripting manager wakes, and read-only afterwards.
#include <utility>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Objects/Object.h"

// ScriptingWrapperFor for an object without a wrapper yet.
ScriptingObjectPtr ScriptingMakeWrapperFor(Object& object);
// The wrapper of the object, made on first request; null for null, for a
// behaviour (its managed object is its script instance) and for a class
// without a managed counterpart anywhere in its base chain. Inline: the
// component queries return an existing wrapper on every call.
inline ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (void* cached = object->GetCachedScriptingObject())
        return static_cast<ScriptingObjectPtr>(cached);
    return ScriptingMakeWrapperFor(*object);
}
// 0 gives null; otherwise the object is found (or loaded) by its ID.
ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID);
// A new unconnected wrapper of the class ID's managed class, or of its
// nearest base class that has one; null when none does.
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);
// Connects the wrapper and the object; returns the wrapper the object ends
// up with (an earlier one wins; the given wrapper is then left unconnected).
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);

// The managed twin of a native record that is not an engine object; the
// record's first member is the GC handle on the twin, and the twin's first
// field receives the record's address.
struct ScriptingHandleRecord
{
    ScriptingGCHandle handle = 0;
};
ScriptingObjectPtr ScriptingGetOrCreateHandleWrapper(ScriptingHandleRecord* record, ScriptingClassPtr klass);

// The managed class named like the engine class (in "KyvexEngine",
// "KyvexEngine.Audio" or "KyvexEngine.Experimental.Director"), when it
// derives from `managedObjectClass`; null otherwise.
ScriptingClassPtr FindEngineScriptingClass(int classID, ScriptingClassPtr managedObjectClass);

// Engine class ID <-> managed class, owned by the scripting manager.
class ScriptingClassIDTable
{
public:
    // Fills both directions from the class registry and the loaded images.
    void Rebuild();
    // The managed class used for wrappers of the class ID (the ID must be registered).
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    // The class ID whose managed class this is exactly; -1 for other classes.
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    bool IsEmpty() const { return m_ClassByID.empty(); }
    void Clear();
    // Changes with every Rebuild and Clear: caches of lookups compare it.
    unsigned GetGeneration() const { return m_Generation; }

private:
    unsigned m_Generation = 1;
    std::vector<ScriptingClassPtr> m_ClassByID;
    std::vector<std::pair<ScriptingClassPtr, int>> m_IDByClass;  // sorted by class
};

// The table the wrappers use; empty until the scripting manager rebuilds it.
ScriptingClassIDTable& GetScriptingClassIDTable();

// Lets the object model attach and detach wrappers (GC handles and the
// wrapper's fields) and find and run static script methods by name (the
// start-up methods). Called once when the runtime starts.
void InstallScriptingObjectServices();
