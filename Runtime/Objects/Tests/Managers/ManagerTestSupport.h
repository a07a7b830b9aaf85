#pragma once
// Shared fixtures of the manager tests: registration of the manager classes
// in the object-model test environment, and a fixture that gives each test
// an empty manager context with a TimeManager the test drives.

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"

// Registers the manager classes before the test class table claims their IDs.
// TimeManager keeps the test table's stand-in (class 5 is a test class there).
void RegisterManagerClassesForTests();

class ManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager of class T made from code and entered into the context.
    template<class T> T& NewManager(int slot)
    {
        T& manager = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        manager.ResetToDefaults();
        GetManagerContext().SetManager(slot, &manager);
        m_Managers.push_back(manager.GetInstanceID());
        return manager;
    }

    TimeManager& Time() { return *m_Time; }
    // Remembers an object for destruction at the end of the test.
    void Own(Object& object) { m_Managers.push_back(object.GetInstanceID()); }

private:
    TimeManager* m_Time = nullptr;  // outside the registry, slot 7
    Object* m_SavedSlots[ManagerContext::kSlotCount] = {};
    std::vector<int> m_Managers;  // instance IDs of the objects made here
};
