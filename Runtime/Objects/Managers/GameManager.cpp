/*
 * Unhooks a dying manager from the manager context and gives the global and level kinds their
 * class registration and their transfer, which adds no data of its own.
 */
#include "Runtime/Objects/Managers/GameManager.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

void GameManager::CleanupBeforeDestroy()
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        // Compares by pointer and goes on after a match, so a manager held in two slots leaves
        // neither one dangling.
        if (context.GetManager(slot) == this)
            context.SetManager(slot, nullptr);
    }
    Object::CleanupBeforeDestroy();
}

void GameManager::RegisterClass()
{
    RegisterClassAfterBase<GameManager, Object>("GameManager", true);
}

// Goes straight to Object because GameManager declares no transfer of its own.
template<class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(GlobalGameManager)

void GlobalGameManager::RegisterClass()
{
    RegisterClassAfterBase<GlobalGameManager, GameManager>("GlobalGameManager", true);
}

template<class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LevelGameManager)

void LevelGameManager::RegisterClass()
{
    RegisterClassAfterBase<LevelGameManager, GameManager>("LevelGameManager", true);
}
