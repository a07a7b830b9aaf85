/*
 * Carries out the destroy, find and create requests of scripts on native objects. Finding and
 * creating both rest on one fact: every script class, whether component or data object, is a
 * MonoBehaviour on the native side. A search therefore maps the managed type to an engine class
 * ID, collects native objects by that ID, filters them by mode and finally compares the managed
 * class of each wrapper. Creation goes the other way, from a script name or managed class to a new
 * native object that answers its managed instance.
 */
#include "Runtime/Mono/ScriptingObjectOperations.h"

#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
void DisableBehaviours(Kyvex::GameObject& gameObject)
{
    // The class ID test is what makes the static_cast valid.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kClassID_Behaviour))
            static_cast<Behaviour&>(gameObject.GetComponentAtIndex(i)).SetEnabled(false);
}

bool IsScriptClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    return ScriptingClassIsSubclassOf(klass, common.monoBehaviour) || ScriptingClassIsSubclassOf(klass, common.scriptableObject);
}

bool OnActiveGameObject(const Kyvex::Component& component)
{
    return component.GetGameObject() != nullptr && component.GetGameObject()->IsActive();
}

bool KeptByFind(Object& object, int mode)
{
    // Bit 4 of the hide flags drops an object in every mode but 2; flags of 5 (4 + 1) are dropped
    // as well, flags of 1 are not.
    if (mode != 2 && (object.GetHideFlags() & 4) != 0)
        return false;
    // Only mode 1 goes on to the scene checks; any other mode keeps what got this far.
    if (mode != 1)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFromClassID(kClassID_GameObject))
        return static_cast<Kyvex::GameObject&>(object).IsActive();
    // Must be tested before the general component case. A script data object is a MonoBehaviour
    // too, and having no game object it would be rejected there.
    if (object.IsDerivedFromClassID(kClassID_MonoBehaviour))
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
        const int kScriptableObjectScript = 1;  // has no game object
        return OnActiveGameObject(behaviour) || behaviour.GetScriptType() == kScriptableObjectScript;
    }
    if (object.IsDerivedFromClassID(kClassID_Component))
        return OnActiveGameObject(static_cast<Kyvex::Component&>(object));
    return true;
}
}

void DestroyObjectFromScripting(int instanceID, float delay)
{
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return;
    // The object lives on until the delayed destruction, so its behaviours are switched off now to
    // keep them from acting in between. With a positive delay, say 2.5, they stay enabled while
    // waiting.
    if (delay <= 0.0f)
    {
        if (object->IsDerivedFromClassID(kClassID_Behaviour))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(kClassID_GameObject))
        {
            Kyvex::GameObject& gameObject = static_cast<Kyvex::GameObject&>(*object);
            DisableBehaviours(gameObject);
            if (Transform* transform = gameObject.GetComponentCount() > 0 ? gameObject.QueryComponent<Transform>() : nullptr)
                for (Transform* child : transform->GetChildren())
                    DisableBehaviours(*child->GetGameObject());
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScripting(Object* object)
{
    DestroyObjectWithChecks(object, 0);
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // Negative for a class outside the engine's object hierarchy.
    const int classID = ScriptingClassToEngineClassID(klass);
    if (classID < 0)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from KyvexEngine.Object. Type is ") +
                    ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    std::vector<Object*> objects;
    // For a script type this collects the scripts of all classes, since they share one engine
    // class ID.
    Object::FindObjectsOfType(classID, objects, true);
    std::vector<ScriptingObjectPtr> kept;
    for (Object* object : objects)
    {
        if (!KeptByFind(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // Narrows the result to the requested class: a search for a script class Enemy keeps Enemy
        // and its subclasses out of all scripts found. Objects that give no wrapper are left out.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            kept.push_back(wrapper);
    }
    // No match gives an empty array; null is kept for an invalid type.
    return ScriptingArrayFromObjects(kept.data(), kept.size(), klass);
}

int ScriptingClassToEngineClassID(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = GetCommonScriptingClasses().engineObject;
    int id = -1;
    // Climbs from the class to its bases until a name fits an engine class. For Boss, derived from
    // Enemy, derived from MonoBehaviour, the first two names are unknown and the third gives the
    // ID.
    for (ScriptingClassPtr c = klass; c != nullptr && ScriptingClassIsSubclassOf(c, engineObject); c = ScriptingClassGetParent(c))
    {
        std::string name = ScriptingClassGetName(c);
        // The native side has no class of its own for script data objects; CreateScriptableObject
        // makes a MonoBehaviour for them as well.
        if (name == "ScriptableObject" && std::string(ScriptingClassGetNamespace(c)) == "KyvexEngine")
            name = "MonoBehaviour";
        id = ClassNameToID(name.c_str());
        if (id < 0)
            continue;
        // A name alone is not enough. A script class called Camera would hit the engine's camera,
        // so a match counts only if both sides are scripts or neither is; otherwise the climb
        // continues.
        if (IsScriptClass(c) != IsDerivedFrom(id, kClassID_MonoBehaviour))
            id = -1;
        if (id >= 0)
            return id;
    }
    return id;
}

ScriptingObjectPtr CreateScriptableObject(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    if (klass == nullptr)
        return nullptr;
    auto* object = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    object->ResetToDefaults();
    object->SetClass(klass, existing);
    // Comes last, so that the object wakes with its class already set.
    object->AwakeAfterLoad(kDidLoadFilledByCode);
    return object->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectWithScriptName(const std::string& className)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A missing manager is treated like an unknown script name.
    MonoScript* script = manager ? manager->FindRuntimeScriptByClassName(className) : nullptr;
    if (script == nullptr)
    {
        ErrorString("Instance of " + className + " couldn't be created because there is no script with that name.");
        return nullptr;
    }
    const int scriptType = script->GetScriptType();
    if (scriptType != kScriptTypeScriptableObject)
    {
        // A valid script type here means a script of another kind, such as a component; an invalid
        // one means the script has no usable class.
        ErrorString(IsValidScriptType(scriptType)
                        ? "Instance of " + className + " couldn't be created. The the script class needs to derive from ScriptableObject."
                        : "Instance of " + className + " couldn't be created. All script needs to successfully compile first!");
        return nullptr;
    }
    return CreateScriptableObject(script->GetClass(), nullptr);
}
