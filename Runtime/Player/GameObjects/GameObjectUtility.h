#pragma once
// Creating game objects and adding components under the component rules
// (ComponentRequirements.h): required components are added first, conflicts,
// duplicates, abstract classes and unusable scripts are refused, and every
// refusal is reported through an optional error text (null: fail silently)
// while the game object stays unchanged.
//
// Threading: main thread only. The caller owns the work lists and the error
// text; created game objects and components belong to the object model (the
// destroy code frees them).

#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace Kyvex
{
class Component;
class GameObject;
}

// One component waiting to be created: an engine class, and for a script
// component (class 114) its managed script class.
struct ComponentToAdd
{
    int classID;
    ScriptingClassPtr scriptClass;  // null for engine classes
};
typedef std::vector<ComponentToAdd> ComponentsToAdd;

// True when the game object has no component derived from the class (or the
// class may occur several times) and nothing on it conflicts with the class.
bool CanAddAnotherComponent(const Kyvex::GameObject& gameObject, int classID);

// True when the required class is concrete; otherwise names its concrete
// subclasses in the error text.
bool CheckRequiredClassIsConcrete(const Kyvex::GameObject& gameObject, int classID, std::string* error);

// Runs every check of one addition and lists, requirements first, what must
// be created (`collected`); `scheduled` holds what the checks met so far.
bool CollectComponentsToAdd(Kyvex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                            ComponentsToAdd& collected, ComponentsToAdd& scheduled, std::string* error);

// Adds the class with everything it requires; the component created last
// (the requested one) or null. Nothing is created when a check fails.
Kyvex::Component* AddComponentWithChecks(Kyvex::GameObject& gameObject, int classID,
                                         ScriptingClassPtr scriptClass = nullptr, std::string* error = nullptr);

// Creates one component without the rule checks; finds the script asset of
// a script class first.
Kyvex::Component* AddComponentUnchecked(Kyvex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                        std::string* error);

// Creates, attaches and wakes one component. `scriptInstanceID` is the
// script asset of a script component (0: set it up through `scriptClass`).
// Refuses only a second Transform.
Kyvex::Component* ProduceComponent(Kyvex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                   int scriptInstanceID, std::string* error);

// Adds an engine class by its registered name (a leading "KyvexEngine." is
// dropped) or else the script component of the script class of that name.
Kyvex::Component* AddComponentByName(Kyvex::GameObject& gameObject, const char* className, std::string* error);

// Adds each named class in turn until a null name; each failure is logged
// as an error and the rest still runs.
void AddComponentsByName(Kyvex::GameObject& gameObject, const char* firstClassName, ...)
    __attribute__((sentinel));

// A new, active game object (label "BaseObject") named `name`, with the
// named components added in order; the list ends with a null name.
Kyvex::GameObject& CreateGameObject(const char* name, const char* firstClassName, ...) __attribute__((sentinel));

// As CreateGameObject, with hide flags set right after the instance ID; with
// `activate` false the game object is woken but left inactive.
Kyvex::GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, unsigned hideFlags,
                                                 const char* firstClassName, ...) __attribute__((sentinel));

// The script constructor of a game object: a game object with a Transform,
// named "New Game Object" when `name` is null.
Kyvex::GameObject& CreateGameObjectWithName(const char* name);

// The script call that adds a component by managed type: a script class
// becomes a script component, any other type is looked up as an engine class
// by its simple name. Returns the new component's managed wrapper, or null
// after logging why.
ScriptingObjectPtr AddComponentFromScriptType(Kyvex::GameObject& gameObject, ScriptingClassPtr scriptType);

// The names the object model's callers use for the same operations.
inline Kyvex::Component* AddComponent(Kyvex::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                      int scriptInstanceID, std::string* error)
{
    return ProduceComponent(gameObject, classID, scriptClass, scriptInstanceID, error);
}
inline Kyvex::Component* AddComponentWithRequirements(Kyvex::GameObject& gameObject, int classID,
                                                      ScriptingClassPtr scriptClass, std::string* error)
{
    return AddComponentWithChecks(gameObject, classID, scriptClass, error);
}
