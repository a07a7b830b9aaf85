/*
 * Prepares the test process so that tests can use a scripting manager. Engine classes are
 * registered first and the registry is initialized after them, followed by the instance ID map,
 * the message handler and the managed class tables. Each test then gets a new manager in its
 * context slot and gives it up at the end.
 */
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"

void ScriptingManagerTest::SetUpTestSuite()
{
    // The test framework runs this once for each suite built on the fixture; the flag keeps the
    // class registration to the first run.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Object::RegisterClass();
        // Entered as callbacks: the registry builds its derivation table
        // only once it has some.
        RegisterClassCallbacks(MonoManager::kClassID, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(MonoScript::kClassID, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
        // Component gets a bare entry just when the registry has none, so an existing registration
        // is kept.
        if (!FindClassInfo(kClassID_Component))
            RegisterClassInfo(kClassID_Component, kClassID_Object, "Component", sizeof(Object), nullptr, true);
        RegisterClassCallbacks(Collider::kClassID, Collider::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(BoxCollider::kClassID, BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
    }
    InitializeClassRegistry();
    if (GetInstanceIDMap() == nullptr)
        InitializeInstanceIDMap();
    CreateMessageHandler();
    FillCommonScriptingClasses(GetCommonScriptingClasses());
    GetScriptingClassIDTable().Rebuild();
}

void ScriptingManagerTest::SetUp()
{
    manager = NewObject<MonoManager>(kMemBaseObject, 0);
    Object::AssignNewInstanceID(manager);
    GetManagerContext().SetManager(kMonoManagerSlot, manager);
}

void ScriptingManagerTest::TearDown()
{
    // The slot is emptied before the manager is deleted, so it does not point to a dead object in
    // between.
    GetManagerContext().SetManager(kMonoManagerSlot, nullptr);
    DeleteSingleObject(manager);
    // Its destructor emptied the class-ID tables the other tests use.
    GetScriptingClassIDTable().Rebuild();
}
