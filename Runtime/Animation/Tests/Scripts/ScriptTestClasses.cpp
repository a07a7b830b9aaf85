/*
 * Registers the classes the script tests create and builds the class registry from them, on the
 * first call only. Each suite can therefore call it in its own set-up, in whatever order the
 * suites run.
 */
#include "Runtime/Animation/Tests/Scripts/ScriptTestClasses.h"

#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"

void RegisterScriptTestClassesOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterObjectModelClasses();
    RegisterClassCallbacks(kClassID_MonoBehaviour, MonoBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassID_MonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassID_Transform, Transform::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass, nullptr, nullptr, nullptr);  // a script's material field
    RegisterAnimationModuleClasses();
    // Comes after all the registrations above, so that the registry is built with every class in
    // place.
    InitializeClassRegistry();
    // Another part of the test program may have made the map already; it is then kept.
    if (GetInstanceIDMap() == nullptr)
        InitializeInstanceIDMap();
}
