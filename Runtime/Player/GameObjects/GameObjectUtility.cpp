/*
 * Adds components to game objects in two phases: a recursive check that attaches nothing builds a
 * list of what must be created, then a loop creates the entries in that order.
 * CollectComponentsToAdd and CollectScriptRequirements reach each other through CollectRequirement
 * and share two lists: `scheduled` grows before the requirements of an entry are examined,
 * `collected` after. AddComponentWithChecks runs both phases, and the entry points by name and by
 * script type end in it. ProduceComponent makes and wakes a single component. Script code can run
 * there, so instance IDs are read beforehand and looked up again afterwards.
 */
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/GameObjects/ScriptComponentQueries.h"

using Kyvex::Component;
using Kyvex::GameObject;

namespace
{
// With the dot this is a prefix to strip from a class name; the form without it is compared with a
// whole namespace.
const char kEngineNamespacePrefix[] = "KyvexEngine.";
const char kEngineNamespace[] = "KyvexEngine";
const char kDefaultGameObjectName[] = "New Game Object";

const ScriptingServices& Scripting()
{
    return GetScriptingServices();
}

// Returning false lets a check report and refuse in one statement. The message replaces any text
// already in `error`, and a null `error` drops it.
bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// A class counts as its own subclass, even without the isSubclassOf service. Null on either side
// is no match, so a component whose script class is missing satisfies no requirement.
bool IsScriptSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    if (!klass || !parent)
        return false;
    return klass == parent || (Scripting().isSubclassOf && Scripting().isSubclassOf(klass, parent));
}

// The managed class a component stands for: a script component's script
// class, otherwise the managed class of its engine class.
ScriptingClassPtr ManagedClassOf(int classID, ScriptingClassPtr scriptClass)
{
    if (scriptClass)
        return scriptClass;
    return Scripting().classIDToScriptingClass ? Scripting().classIDToScriptingClass(classID) : nullptr;
}

// Compares in managed terms, so that one test covers script components and engine components
// alike.
bool IsComponentOfScriptClass(const GameObject::ComponentPair& entry, ScriptingClassPtr klass)
{
    if (!entry.component)
        return false;
    return IsScriptSubclassOf(ManagedClassOf(entry.classID, ScriptClassOfComponent(*entry.component)), klass);
}

// Returns 0 for "no script asset", which is also the answer for a null class or a missing service.
// Only AddComponentFromScriptType passes `create` as true; the checks just look.
int FindScriptOfClass(ScriptingClassPtr klass, bool create)
{
    return klass && Scripting().findScriptOfClass ? Scripting().findScriptOfClass(klass, create) : 0;
}

// The first component of the game object that conflicts with the class: the
// game object's own query over the rules (the table query installs them).
Component* FindConflictingComponent(const GameObject& gameObject, int classID)
{
    // Must run before the query below, although only its emptiness is tested: this call installs
    // the rules which that query reads.
    if (FindConflictingComponentClasses(classID).empty())
        return nullptr;
    return gameObject.QueryComponentOfAnyClass(classID);
}

// A first component of the class always fits; a further one only where the
// class allows several.
bool HasRoomForAnother(const GameObject& gameObject, int classID)
{
    // With one component present the count is 1, so the answer rests on DoesComponentAllowMultiple
    // alone.
    return gameObject.CountComponentsOfClass(classID) == 0 || DoesComponentAllowMultiple(classID);
}

bool IsScheduled(const ComponentsToAdd& scheduled, int classID)
{
    for (const ComponentToAdd& entry : scheduled)
    {
        // A scheduled subclass meets a requirement for its base class; a scheduled base class does
        // not meet one for a subclass.
        if (IsDerivedFrom(entry.classID, classID))
            return true;
    }
    return false;
}

// The order of the tests decides which text wins when several apply: a name mismatch (-3) beats
// the editor flag, and the editor flag beats the codes in the switch. An editor script with code
// -5, for example, gets the editor text, not the interface one.
std::string ScriptTypeRefusal(int scriptType, bool isEditorScript, const char* name)
{
    if (scriptType == -3)
        return ObjectFormat("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name);
    if (isEditorScript)
        return ObjectFormat("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name);
    switch (scriptType)
    {
        case -5: return ObjectFormat("Can't add script behaviour %s. The script can't be an interface!", name);
        case -4: return ObjectFormat("Can't add script behaviour %s. The script class can't be abstract!", name);
        case -1: return ObjectFormat("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name);
        case -6: return ObjectFormat("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
        default: return ObjectFormat("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// The concreteness check comes first because its message lists the subclasses the user can choose
// from. Without it the abstract class would still be refused by CollectComponentsToAdd, but with a
// text that names only the abstract class itself.
bool CollectRequirement(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                        ComponentsToAdd& collected, ComponentsToAdd& scheduled, std::string* error)
{
    return CheckRequiredClassIsConcrete(gameObject, classID, error) &&
           CollectComponentsToAdd(gameObject, classID, scriptClass, collected, scheduled, error);
}

// The script side of one script component: a usable script asset, the
// single-instance rule, and the components the script class requires.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentsToAdd& collected,
                               ComponentsToAdd& scheduled, std::string* error)
{
    const ScriptingServices& scripting = Scripting();
    ScriptDescription script;
    int scriptID = FindScriptOfClass(scriptClass, false);
    // A script is refused here only if its asset was found, could be described and has a nonzero
    // type. A class without an asset (ID 0) passes, since ProduceComponent can set the component
    // up from the class alone.
    if (scriptID != 0 && scripting.describeScript && scripting.describeScript(scriptID, script) && script.scriptType != 0)
        return Fail(error, ScriptTypeRefusal(script.scriptType, script.isEditorScript, script.name.c_str()));

    ScriptingClassPtr single = scriptClass && scripting.getParentTypeDisallowingMultipleInclusion
                                   ? scripting.getParentTypeDisallowingMultipleInclusion(scriptClass)
                                   : nullptr;
    // A non-null `single` is a class of which the game object may hold one script component,
    // subclasses included. If it is B and a component of a class derived from B is attached, the
    // addition is refused.
    if (single)
    {
        for (const GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
        {
            if (entry.classID != kClassID_MonoBehaviour || !entry.component)
                continue;
            ScriptingClassPtr existing = ScriptClassOfComponent(*entry.component);
            if (!IsScriptSubclassOf(existing, single))
                continue;
            // When the existing component is exactly of the limited class, naming it explains the
            // refusal. Otherwise the second text adds the shared base class, which the user could
            // not tell from the two names.
            if (existing == single)
                return Fail(error, ObjectFormat("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                                ScriptClassName(scriptClass), gameObject.GetName(), ScriptClassName(existing)));
            return Fail(error, ObjectFormat("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component",
                                            ScriptClassName(scriptClass), gameObject.GetName(), ScriptClassName(existing),
                                            ScriptClassName(single)));
        }
    }

    std::vector<ScriptingClassPtr> required;
    if (scriptClass && scripting.getRequiredComponents)
        scripting.getRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        if (!requiredClass)
            continue;
        bool satisfied = false;
        // Both loops compare managed classes, so a requirement can be met by an engine component
        // as well as by a script. Pending entries count like attached ones, which keeps two
        // scripts with the same requirement from listing it twice.
        for (const ComponentToAdd& entry : scheduled)
            satisfied = satisfied || IsScriptSubclassOf(ManagedClassOf(entry.classID, entry.scriptClass), requiredClass);
        for (const GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
            satisfied = satisfied || IsComponentOfScriptClass(entry, requiredClass);
        if (satisfied)
            continue;

        const char* nameSpace = scripting.getClassNamespace ? scripting.getClassNamespace(requiredClass) : "";
        int engineClass = ClassNameToID(ScriptClassName(requiredClass));
        // The engine branch needs all three: the engine namespace (ignoring case), a registered
        // class name and a class derived from Component. A script that merely shares its simple
        // name with an engine class therefore goes to the script branch. A required class that
        // fits neither branch adds nothing and does not refuse the addition.
        if (nameSpace && strcasecmp(nameSpace, kEngineNamespace) == 0 && engineClass != kClassID_Undefined &&
            IsDerivedFrom(engineClass, kClassID_Component))
        {
            if (!CollectRequirement(gameObject, engineClass, nullptr, collected, scheduled, error))
                return false;
        }
        else if (FindScriptOfClass(requiredClass, false) != 0)
        {
            if (!CollectRequirement(gameObject, kClassID_MonoBehaviour, requiredClass, collected, scheduled, error))
                return false;
        }
    }
    return true;
}

// Script code run while a component is made may destroy it or its game object.
bool StillExists(const Object& object, int instanceID)
{
    // Only the address of `object` is used, so the test works after the object is gone. The ID has
    // to be read while the object is still alive.
    return FindLoadedObject(instanceID) == &object;
}

// The caller starts and ends `names`, which holds the names after the first. Reading stops at the
// first null, so a list without one would run past the arguments.
void AddComponentsByNameList(GameObject& gameObject, const char* firstClassName, va_list names)
{
    const int gameObjectID = gameObject.GetInstanceID();
    // The game object is looked up again before each name, because adding the previous component
    // may have run script code that destroyed it.
    for (const char* name = firstClassName; name && StillExists(gameObject, gameObjectID);
         name = va_arg(names, const char*))
    {
        std::string error;
        // A null result with an empty text is not logged: it can mean that script code destroyed
        // the new component or the game object during the addition.
        if (!AddComponentByName(gameObject, name, &error) && !error.empty())
            ObjectLogError(error);
    }
}

// The hide flags go on before the reset, the naming and the waking, so these steps run with the
// flags in place. The game object is woken in either case; `activate` only decides whether
// Activate follows. A null name becomes an empty one.
GameObject& NewGameObject(const char* name, bool activate, unsigned hideFlags)
{
    auto* gameObject = static_cast<GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->SetHideFlags(hideFlags);
    gameObject->ResetToDefaults();
    gameObject->SetName(name ? name : "");
    gameObject->AwakeAfterLoad(kDidLoadFilledByCode);
    if (activate)
        gameObject->Activate();
    return *gameObject;
}
}

// Covers the count and conflict rules only. Requirements, abstract classes, generated prefabs and
// a game object being destroyed are left to CollectComponentsToAdd, so true does not promise that
// the addition succeeds.
bool CanAddAnotherComponent(const GameObject& gameObject, int classID)
{
    return HasRoomForAnother(gameObject, classID) && !FindConflictingComponent(gameObject, classID);
}

bool CheckRequiredClassIsConcrete(const GameObject& gameObject, int classID, std::string* error)
{
    const ClassInfo* info = FindClassInfo(classID);
    // A class without registered info passes as well; only a class known to be abstract is
    // refused.
    if (!info || !info->isAbstract)
        return true;
    std::vector<int> concrete;
    FindAllDerivedClasses(classID, concrete, true);
    std::string names;
    // Builds a quoted list: BoxCollider followed by SphereCollider gives 'BoxCollider' or
    // 'SphereCollider'.
    for (int subclass : concrete)
        names += (names.empty() ? "'" : " or '") + std::string(ClassIDToName(subclass)) + "'";
    return Fail(error, ObjectFormat("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                    names.c_str(), gameObject.GetName()));
}

// Works depth first. If A requires B and neither is present, `scheduled` becomes A, B while
// `collected` becomes B, A. After a failure both lists may be partly filled, so the caller has to
// discard them.
bool CollectComponentsToAdd(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                            ComponentsToAdd& collected, ComponentsToAdd& scheduled, std::string* error)
{
    const char* className = ClassIDToName(classID);
    const char* gameObjectName = gameObject.GetName();
    if (gameObject.IsBeingDestroyed())
        return Fail(error, "Can't add component to object that is being destroyed.");
    if (!IsDerivedFrom(classID, kClassID_Component))
        return Fail(error, ObjectFormat("Can't add component because '%s' is not derived from Component.", className));
    if (Component* existing = FindConflictingComponent(gameObject, classID))
        return Fail(error, ObjectFormat("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                        className, gameObjectName, existing->GetClassName()));
    // The query above sees only attached components, so pending ones are compared here. Otherwise
    // two requirements of the same addition that conflict with each other would pass the checks.
    for (const ComponentToAdd& entry : scheduled)
    {
        for (int conflicting : FindConflictingComponentClasses(classID))
        {
            if (IsDerivedFrom(entry.classID, conflicting))
                return Fail(error, ObjectFormat("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                                className, gameObjectName, ClassIDToName(conflicting)));
        }
    }
    // Conflicts were refused above; only the count is left to check.
    if (!HasRoomForAnother(gameObject, classID))
        return Fail(error, ObjectFormat("Can't add component '%s' to %s because such a component is already added to the game object!",
                                        className, gameObjectName));
    // Both conditions are needed: a game object that carries the flag but is not persistent can
    // still be changed.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagGeneratedPrefab))
        return Fail(error, ObjectFormat("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                        className, gameObjectName));
    const ClassInfo* info = FindClassInfo(classID);
    if (info && info->isAbstract)
        return Fail(error, ObjectFormat("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                        className, className));

    // Entered before the requirements are walked. Two classes that require each other then find
    // the entry and stop, where they would otherwise recurse without end.
    scheduled.push_back(ComponentToAdd{classID, scriptClass});
    for (int required : FindRequiredComponentClasses(classID))
    {
        // A component that is attached or already pending meets the requirement, so it is not
        // listed again.
        if (gameObject.QueryComponentOfClass(required) || IsScheduled(scheduled, required))
            continue;
        if (!CollectRequirement(gameObject, required, nullptr, collected, scheduled, error))
            return false;
    }
    if (classID == kClassID_MonoBehaviour &&
        !CollectScriptRequirements(gameObject, scriptClass, collected, scheduled, error))
        return false;
    // Added only once all requirements are in the list, so creation in list order makes them first
    // and the requested class last. AddComponentWithChecks relies on this for its return value.
    collected.push_back(ComponentToAdd{classID, scriptClass});
    return true;
}

Component* AddComponentWithChecks(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, std::string* error)
{
    ComponentsToAdd collected;
    ComponentsToAdd scheduled;
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, collected, scheduled, error))
        return nullptr;
    const int gameObjectID = gameObject.GetInstanceID();
    Component* last = nullptr;
    for (const ComponentToAdd& entry : collected)
    {
        // Creating the previous entry may have run script code that destroyed the game object.
        // Existence is tested first because IsBeingDestroyed reads the object.
        if (!StillExists(gameObject, gameObjectID) || gameObject.IsBeingDestroyed())
            return nullptr;
        std::string creationError;
        // A requirement that fails here does not stop the loop. Its text is appended to `error`,
        // so the caller can receive a component and an error text together.
        last = AddComponentUnchecked(gameObject, entry.classID, entry.scriptClass, &creationError);
        if (error && !creationError.empty())
            *error += creationError;
    }
    return last;
}

// For an engine class the script lookup gets null and yields 0, which ProduceComponent does not
// use.
Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, std::string* error)
{
    return ProduceComponent(gameObject, classID, scriptClass, FindScriptOfClass(scriptClass, false), error);
}

Component* ProduceComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, int scriptInstanceID,
                            std::string* error)
{
    // Only an exact Transform blocks another one. A RectTransform request is not refused here and
    // goes on to EnsureSingleTransform below.
    if (classID == kClassID_Transform && gameObject.QueryComponentExact(kClassID_Transform))
    {
        Fail(error, ObjectFormat("Can't add a %s component because one is already added.", ClassIDToName(classID)));
        return nullptr;
    }
    Object* created = Object::CreateByClassID(classID, 0, kMemBaseObject);
    // A created object of some other kind is deleted at once, since no game object has taken it
    // over yet.
    if (!created || !created->IsDerivedFromClassID(kClassID_Component))
    {
        DeleteSingleObject(created);
        Fail(error, ObjectFormat("Can't add component because the component '%s' can't be produced.", ClassIDToName(classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(created);
    component->ResetToDefaults();
    // Attached before the script set-up and the waking, so that code run by either finds the
    // component on its game object.
    gameObject.AddComponentInternal(component);

    if (classID == kClassID_MonoBehaviour && Scripting().setScriptComponentScript)
    {
        // The ID is read now because the component may no longer exist after the next call. The
        // script class is passed only when there is no asset: ID 42 gives (42, null), ID 0 gives
        // (0, scriptClass).
        int instanceID = component->GetInstanceID();
        Scripting().setScriptComponentScript(*component, scriptInstanceID, scriptInstanceID ? nullptr : scriptClass, false);
        // Script code run by the set-up may have destroyed the component.
        if (!StillExists(*component, instanceID))
            return nullptr;
    }
    // The reset above ran before a script was set; this one repeats it with the script in place,
    // and before the component is woken.
    component->ResetToDefaults();
    component->ResetUsingContext();
    // The new transform is attached but not yet woken at this point. The first argument is true
    // for a Transform and false for a RectTransform.
    if (classID == kClassID_Transform || classID == kClassID_RectTransform)
        gameObject.EnsureSingleTransform(classID == kClassID_Transform, true);
    component->AwakeAfterLoad(kDidLoadFilledByCode);
    return component;
}

// Requires a non-null `className`. The prefix is matched with its exact case and is 12 characters
// long, so "KyvexEngine.Camera" is looked up as "Camera".
Component* AddComponentByName(GameObject& gameObject, const char* className, std::string* error)
{
    const size_t prefixLength = sizeof(kEngineNamespacePrefix) - 1;
    const char* name = std::strncmp(className, kEngineNamespacePrefix, prefixLength) == 0 ? className + prefixLength
                                                                                          : className;
    int classID = ClassNameToID(name);
    // An engine component wins over a script of the same name. An engine class that is no
    // component does not fail yet: a script class of that name is still tried first.
    if (classID != kClassID_Undefined && IsDerivedFrom(classID, kClassID_Component))
        return AddComponentWithChecks(gameObject, classID, nullptr, error);
    ScriptingClassPtr scriptClass = Scripting().findScriptClassByName ? Scripting().findScriptClassByName(name) : nullptr;
    if (scriptClass)
        return AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, scriptClass, error);
    if (classID == kClassID_Undefined)
        Fail(error, ObjectFormat("Can't add component because class '%s' doesn't exist!", name));
    else
        Fail(error, ObjectFormat("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* firstClassName, ...)
{
    va_list names;
    va_start(names, firstClassName);
    AddComponentsByNameList(gameObject, firstClassName, names);
    va_end(names);
}

// The game object is already active when the components are added, so each is woken on an active
// object. CreateGameObjectWithHideFlags can add them to an inactive one instead.
GameObject& CreateGameObject(const char* name, const char* firstClassName, ...)
{
    GameObject& gameObject = NewGameObject(name, true, 0);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsByNameList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, unsigned hideFlags,
                                          const char* firstClassName, ...)
{
    GameObject& gameObject = NewGameObject(name, activate, hideFlags);
    va_list names;
    va_start(names, firstClassName);
    AddComponentsByNameList(gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObjectWithName(const char* name)
{
    // Null is replaced here because NewGameObject would turn it into an empty name.
    return CreateGameObject(name ? name : kDefaultGameObjectName, "Transform", nullptr);
}

ScriptingObjectPtr AddComponentFromScriptType(GameObject& gameObject, ScriptingClassPtr scriptType)
{
    const ScriptingServices& scripting = Scripting();
    if (!scriptType)
    {
        ObjectLog(kObjectLogScriptWarning, "AddComponent asking for invalid type");
        return nullptr;
    }
    int classID = kClassID_MonoBehaviour;
    ScriptingClassPtr scriptClass = nullptr;
    // Without this service every type takes the engine branch.
    if (scripting.derivesFromScriptBase && scripting.derivesFromScriptBase(scriptType))
    {
        // The returned ID is not needed. The call passes `create` as true so that the later
        // lookups, which pass false, can find a script asset.
        FindScriptOfClass(scriptType, true);
        scriptClass = scriptType;
    }
    else
    {
        const char* name = ScriptClassName(scriptType);
        // Only an unregistered name is refused here. A registered class that is no component is
        // refused later by CollectComponentsToAdd, whose text is then logged below.
        classID = ClassNameToID(name);
        if (classID == kClassID_Undefined)
        {
            ObjectLog(kObjectLogScriptWarning, ObjectFormat("AddComponent asking for \"%s\" which is not a Kyvex engine type.", name));
            return nullptr;
        }
    }

    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    if (Component* component = AddComponentWithChecks(gameObject, classID, scriptClass, &error))
        return scripting.wrapperFor ? scripting.wrapperFor(component) : nullptr;
    // Reached only without a component; text gathered beside a successful addition is dropped. The
    // log entry refers to the game object by ID, or to 0 if script code destroyed it.
    if (!error.empty())
        ObjectLog(kObjectLogPlain, error, StillExists(gameObject, gameObjectID) ? gameObjectID : 0);
    return nullptr;
}
