/*
 * Keeps the analytics settings object: its flag defaults, its stored layout and its lookup through
 * the manager context.
 */
#include "Runtime/ServiceSettings/KyvexAnalyticsManager.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

void KyvexAnalyticsManager::ResetToDefaults()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
}

template<class TransferFunction>
void KyvexAnalyticsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    // The padding separates the flags from the first URL and is part of the stored layout, so it
    // has to stay between them.
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(KyvexAnalyticsManager)

void KyvexAnalyticsManager::RegisterClass()
{
    RegisterClassAfterBase<KyvexAnalyticsManager, GlobalGameManager>("KyvexAnalyticsManager", false);
}

KyvexAnalyticsManager* GetKyvexAnalyticsManager()
{
    // Null passes through the cast unchanged, so callers test the result before reading a field.
    return static_cast<KyvexAnalyticsManager*>(GetManagerContext().GetManager(kAnalyticsManagerSlot));
}
