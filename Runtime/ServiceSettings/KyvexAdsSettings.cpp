/*
 * Keeps the ads settings object: its defaults, its stored layout and its lookup through the
 * manager context. Callers ask AreKyvexAdsSettingsEnabled, which treats absent settings as
 * disabled.
 */
#include "Runtime/ServiceSettings/KyvexAdsSettings.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

KyvexAdsSettings::KyvexAdsSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    // During construction this virtual call runs this class's own version.
    ResetToDefaults();
}

void KyvexAdsSettings::ResetToDefaults()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_EnabledPlatforms = kAllPlatforms;
    m_IosGameId.clear();
    m_AndroidGameId.clear();
}

template<class TransferFunction>
void KyvexAdsSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    // Pads after the three flags so that the platform mask starts aligned; moving it changes the
    // stored layout.
    transfer.Align();
    transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(m_IosGameId, "m_IosGameId");
    transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(KyvexAdsSettings)

void KyvexAdsSettings::RegisterClass()
{
    RegisterClassAfterBase<KyvexAdsSettings, GlobalGameManager>("KyvexAdsSettings", false);
}

KyvexAdsSettings* GetKyvexAdsSettings()
{
    // The cast is unchecked, so the slot may hold nothing but a KyvexAdsSettings or null.
    return static_cast<KyvexAdsSettings*>(GetManagerContext().GetManager(kAdsSettingsSlot));
}

bool AreKyvexAdsSettingsEnabled()
{
    const KyvexAdsSettings* settings = GetKyvexAdsSettings();
    return settings != nullptr && settings->m_Enabled;
}
