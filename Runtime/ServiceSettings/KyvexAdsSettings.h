#pragma once
// KyvexAdsSettings: the project's settings for the engine maker's ads
// service (manager-context slot 17). Only the enabled flag is read in this
// build: the advertising identifier and tracking choice reach the scripts
// (through the analytics settings) only while these settings exist and are
// enabled. The other fields are loaded and saved with the object.
// Threading: main thread only.
#include <string>

#include "Runtime/Objects/Managers/GameManager.h"

class KyvexAdsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 292;
    static constexpr UInt32 kAllPlatforms = 0xFFFFFFFF;

    // Fields at their defaults (ResetToDefaults).
    KyvexAdsSettings(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    // Every field to its default, the game IDs emptied too.
    void ResetToDefaults() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();

    bool m_Enabled = false;
    bool m_InitializeOnStartup = true; // stored; nothing reads it
    bool m_TestMode = false;           // stored; nothing reads it
    UInt32 m_EnabledPlatforms = kAllPlatforms; // a bit per platform
    std::string m_IosGameId;
    std::string m_AndroidGameId;
};

// The settings of slot 17, or null when none are loaded.
KyvexAdsSettings* GetKyvexAdsSettings();
// Whether the ads settings exist and are enabled.
bool AreKyvexAdsSettingsEnabled();
