/*
 * Registers the manager classes and gives each test a context whose slots are empty except for a
 * TimeManager. SetUp saves the previous slot contents and TearDown restores them, after destroying
 * what the test and the code under test created.
 */
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"

#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Objects/Tests/Cloning/CloneTestSupport.h"

void RegisterManagerClassesForTests()
{
    GameManager::RegisterClass();
    GlobalGameManager::RegisterClass();
    LevelGameManager::RegisterClass();
    NamedObject::RegisterClass();
    DelayedCallManager::RegisterClass();
    BuildSettings::RegisterClass();
    TagManager::RegisterClass();
    QualitySettings::RegisterClass();
    TestReferrer::RegisterClass();
}

void ManagerTest::SetUp()
{
    ObjectModelTest::SetUp();
    ManagerContext& context = GetManagerContext();
    context.InitializeClassIDs();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        m_SavedSlots[slot] = context.GetManager(slot);
        context.SetManager(slot, nullptr);
    }
    // Gets no instance ID here, so TearDown has to destroy and free it by hand.
    m_Time = NewObject<TimeManager>(kMemBaseObject, 0);
    context.SetManager(kTimeManagerSlot, m_Time);
}

void ManagerTest::TearDown()
{
    for (int instanceID : m_Managers)
    {
        // A test may have destroyed its manager already, so the ID is looked up first.
        if (FindLoadedObject(instanceID))
            DestroyObjectByInstanceID(instanceID);
    }
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        // Managers the code under test created on its own.
        Object* manager = context.GetManager(slot);
        // The lookup must lead back to this very object before it is destroyed by ID; the
        // TimeManager is left for the manual release below.
        if (manager && manager != m_Time && FindLoadedObject(manager->GetInstanceID()) == manager)
            DestroyObjectByInstanceID(manager->GetInstanceID());
        context.SetManager(slot, m_SavedSlots[slot]);
    }
    m_Time->~TimeManager();
    FreeObjectMemory(m_Time, kMemBaseObject);
    ObjectModelTest::TearDown();
}
