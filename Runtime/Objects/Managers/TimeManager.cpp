#include "Runtime/Objects/Managers/TimeManager.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

void TimeManager::RegisterClass()
{
    RegisterClassAfterBase<TimeManager, GlobalGameManager>("TimeManager", false);
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerContext().GetManager(kTimeManagerSlot));
}
