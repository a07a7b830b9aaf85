#pragma once
// Services the object model needs from subsystems layered above it. Each is
// a table of functions that the owning subsystem installs when it starts;
// an entry left null means "no such service" and the object model answers
// as if nothing were stored or scripted.
//
// Threading: installed on the main thread during start-up, read-only after.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Object;
struct Quaternionf;
struct Vector3f;
namespace Kyvex
{
class Component;
class GameObject;
}

// What the persistent manager offers for objects that belong to files.
struct PersistenceServices
{
    // Loads the object of a positive instance ID from its file; null when none.
    Object* (*loadObject)(int instanceID) = nullptr;
    // An object that has been read but not yet integrated; never loads.
    Object* (*findReadObject)(int instanceID) = nullptr;
    // The loading thread's locked find-or-create path.
    Object* (*findOrProduceObjectThreaded)(int instanceID) = nullptr;
    // Whether the ID names an object still present in a known file, of a
    // registered, non-abstract class.
    bool (*isObjectAvailable)(int instanceID) = nullptr;
    // Mode 1 records the object as destroyed in its file; mode 0 only forgets.
    void (*makeObjectUnpersistent)(int instanceID, int mode) = nullptr;
    // Reads a stored object over itself again from its file; false when it has none.
    bool (*reloadFromDisk)(Object& object) = nullptr;
};

// What the component rules need to know of a script asset.
struct ScriptDescription
{
    // 0 a usable behaviour; -1 not compiled yet; -3 file and class names
    // differ; -4 abstract; -5 interface; -6 generic; any other negative
    // value: not a behaviour.
    int scriptType = 0;
    bool isEditorScript = false;
    std::string name;  // the script asset's name
};

// What the scripting layer offers: managed wrappers of engine objects, the
// script component (class 114) and its script asset, and managed types.
struct ScriptingServices
{
    uint32_t (*createStrongHandle)(void* wrapper) = nullptr;
    void (*freeHandle)(uint32_t handle) = nullptr;
    void (*setWrapperInstanceID)(void* wrapper, int instanceID) = nullptr;
    void (*setWrapperNativeObject)(void* wrapper, Object* object) = nullptr;
    // The execution order of a script component's script (0 when none).
    int (*getScriptExecutionOrder)(Object& scriptComponent) = nullptr;
    // The object's managed wrapper, created on demand; null for null.
    ScriptingObjectPtr (*wrapperFor)(Object* object) = nullptr;

    // Managed types.
    // Whether the class derives from the managed script base class.
    bool (*derivesFromScriptBase)(ScriptingClassPtr klass) = nullptr;
    // The class is `parent` or derives from it.
    bool (*isSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr parent) = nullptr;
    // The simple (namespace-less) name and the namespace of a class.
    const char* (*getClassName)(ScriptingClassPtr klass) = nullptr;
    const char* (*getClassNamespace)(ScriptingClassPtr klass) = nullptr;
    // The managed class of an engine class; null when it has none.
    ScriptingClassPtr (*classIDToScriptingClass)(int classID) = nullptr;

    // Script assets, named by instance ID (0: none).
    // The script asset of a class; with `create`, one is made when missing.
    int (*findScriptOfClass)(ScriptingClassPtr klass, bool create) = nullptr;
    // The class of the script asset whose class has this name; null when none.
    ScriptingClassPtr (*findScriptClassByName)(const char* className) = nullptr;
    // The managed class of a script asset; null when the ID names none or
    // its class is missing.
    ScriptingClassPtr (*getScriptClass)(int scriptInstanceID) = nullptr;
    // False when the ID names no script asset.
    bool (*describeScript)(int scriptInstanceID, ScriptDescription& out) = nullptr;
    // The class (itself or a base) that allows one component of it per game
    // object; null when none does.
    ScriptingClassPtr (*getParentTypeDisallowingMultipleInclusion)(ScriptingClassPtr klass) = nullptr;
    // The types the class requires on its game object, in declared order.
    void (*getRequiredComponents)(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out) = nullptr;

    // Script components.
    // Its managed class; null while its script is missing.
    ScriptingClassPtr (*getScriptComponentClass)(Object& scriptComponent) = nullptr;
    // Gives it its script: through the script asset when `scriptInstanceID`
    // is not 0, else through the managed class. Script code may run (and may
    // destroy the component). `threaded` when called off the main thread by
    // the persistent manager's reader: the script asset is then found through
    // the thread-safe path, never by writing the instance-ID map.
    void (*setScriptComponentScript)(Object& scriptComponent, int scriptInstanceID, ScriptingClassPtr klass, bool threaded) = nullptr;
    // The class of its managed object; null while it has none.
    ScriptingClassPtr (*getScriptComponentInstanceClass)(Object& scriptComponent) = nullptr;
    // Its own being-destroyed flag (set while its tear-down runs).
    bool (*isScriptComponentBeingDestroyed)(Object& scriptComponent) = nullptr;

    // Exceptions raised into the script that called the engine: a
    // NullReferenceException and the engine's own KyvexException with the
    // message. Only below a script binding, on its thread; they do not return.
    void (*raiseNullReferenceException)(const char* message) = nullptr;
    void (*raiseKyvexException)(const char* message) = nullptr;

    // Static methods run by name (the start-up methods).
    // The class of that assembly, namespace and name; null when none, without a message.
    ScriptingClassPtr (*findClass)(const char* assemblyName, const char* nameSpace, const char* className) = nullptr;
    // The method of that name taking `argumentCount` parameters (-1: any
    // number), searched in the class and then its base classes; null when none.
    ScriptingMethodPtr (*findMethod)(ScriptingClassPtr klass, const char* name, int argumentCount) = nullptr;
    // Calls a static method without arguments. A managed exception it throws
    // is logged by the call and answered; null when the method returned.
    ScriptingExceptionPtr (*invokeStaticMethod)(ScriptingMethodPtr method) = nullptr;
    // The same with one bool argument.
    ScriptingExceptionPtr (*invokeStaticMethodWithBool)(ScriptingMethodPtr method, bool argument) = nullptr;

    // A script component's audio-filter unit (a sound-kit DSP, the audio
    // module's): the existing one, or with `create` one made when its
    // script reads audio and its game object is active; null when none.
    void* (*getScriptAudioFilterDSP)(Object& scriptComponent, bool create) = nullptr;

    // Script audio filters (OnAudioFilterRead), run on the sound kit's mixer
    // thread with blocks of samples in managed float arrays.
    // A new managed float array of that length; null without a runtime.
    ScriptingArrayPtr (*newFloatArray)(int length) = nullptr;
    // The array's first element.
    float* (*floatArrayData)(ScriptingArrayPtr array) = nullptr;
    // The calling thread's scripting domain; null when there is none.
    void* (*currentDomain)() = nullptr;
    // Attaches the calling thread to the domain; the attachment, or null.
    void* (*attachThread)(void* domain) = nullptr;
    // Runs the script component's OnAudioFilterRead(samples, channels): one
    // of AudioFilterScriptResult; a thrown exception is logged with the
    // component's instance ID.
    int (*invokeAudioFilterRead)(Object& scriptComponent, ScriptingArrayPtr samples, int channels) = nullptr;
};

enum AudioFilterScriptResult
{
    kAudioFilterScriptRan = 0,       // the script returned; the samples are its output
    kAudioFilterScriptMissing = 1,   // no managed object or no such method
    kAudioFilterScriptThrew = 2,
};

// What the hierarchy component (the Transform, in the player layer) offers:
// the object model walks the hierarchy for activation, the active state, the
// awake order and the repair of duplicate Transforms.
struct HierarchyServices
{
    Kyvex::Component* (*getParent)(Kyvex::Component& transform) = nullptr;
    int (*getChildCount)(Kyvex::Component& transform) = nullptr;
    Kyvex::Component* (*getChild)(Kyvex::Component& transform, int index) = nullptr;
    // `into` takes over `from`'s place in the hierarchy (and, with
    // copyValues, its local position, rotation and scale).
    void (*mergeTransform)(Kyvex::Component& from, Kyvex::Component& into, bool copyValues) = nullptr;
    // Cloning: `clone` takes `source`'s local pose and, without messages,
    // becomes the last child of `cloneParent` (null: it stays a root).
    void (*placeClone)(Kyvex::Component& source, Kyvex::Component& clone, Kyvex::Component* cloneParent) = nullptr;
    // Sets the world position, then the world rotation, of a hierarchy component.
    void (*setWorldPose)(Kyvex::Component& transform, const Vector3f& position, const Quaternionf& rotation) = nullptr;
};

// The component rules of the player layer.
struct ComponentRuleServices
{
    // Adds a component of the class with the engine's checks; null on failure.
    Kyvex::Component* (*addComponent)(Kyvex::GameObject& gameObject, int classID) = nullptr;
    // Classes that may not share a game object with the given class.
    void (*getConflictingClasses)(int classID, std::vector<int>& out) = nullptr;
    // Destroys the object at once with the engine's checks; a game object
    // takes its components and its whole hierarchy with it.
    void (*destroyWithChecks)(Object& object) = nullptr;
};

// Runs for each game object of a hierarchy that is about to be destroyed;
// null: nothing runs.
typedef void (*ObjectDestroyedHook)(Object& gameObject);

void SetObjectDestroyedHook(ObjectDestroyedHook hook);
ObjectDestroyedHook GetObjectDestroyedHook();
void SetHierarchyServices(const HierarchyServices& services);
void SetComponentRuleServices(const ComponentRuleServices& services);
void SetPersistenceServices(const PersistenceServices& services);
void SetScriptingServices(const ScriptingServices& services);

// The installed services (empty until set). Inline: every object's creation,
// deletion and activation asks for some of them several times.
namespace ObjectServiceTables
{
extern PersistenceServices gPersistence;
extern ScriptingServices gScripting;
extern HierarchyServices gHierarchy;
extern ComponentRuleServices gComponentRules;
}
inline const HierarchyServices& GetHierarchyServices() { return ObjectServiceTables::gHierarchy; }
inline const ComponentRuleServices& GetComponentRuleServices() { return ObjectServiceTables::gComponentRules; }
inline const PersistenceServices& GetPersistenceServices() { return ObjectServiceTables::gPersistence; }
inline const ScriptingServices& GetScriptingServices() { return ObjectServiceTables::gScripting; }
