#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace
{
class PhysicsClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterManagerClasses();
        RegisterPhysicsClasses();
        RegisterManagerClassInfos();
        PhysicsManager::RegisterClass();
        PhysicMaterial::RegisterClass();
        InitializeClassRegistry();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PhysicsClassesEnvironment);
} // namespace

void PhysicsTest::SetUp()
{
    CreateJobScheduler(1);
}

void PhysicsTest::StartPhysics()
{
    InitializePhysics();
    started = true;
}

PhysicsManager& PhysicsTest::InstallManager()
{
    PhysicsManager& manager = New<PhysicsManager>();
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

PhysicsManager& PhysicsTest::InstallManager(StoredPhysicsManager stored)
{
    PhysicsManager& manager = New<PhysicsManager>();
    SafeReadStored(stored, manager);
    GetManagerContext().SetManager(kPhysicsManagerSlot, &manager);
    manager.AwakeAfterLoad(0);
    return manager;
}

void PhysicsTest::TearDown()
{
    GetManagerContext().SetManager(kPhysicsManagerSlot, nullptr);
    for (auto id = objects.rbegin(); id != objects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    if (started)
        CleanupPhysics();
    DestroyJobScheduler();
}
