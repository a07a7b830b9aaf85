#pragma once
// KyvexAnalyticsManager: the project's analytics settings (manager-context
// slot 20), read by the analytics client through its script bindings
// (AnalyticsManagerBindings.h). Analytics is off unless m_Enabled is set,
// and the test URLs, empty by default, are the only endpoints a project
// stores.
// Threading: main thread only.
#include <string>

#include "Runtime/Objects/Managers/GameManager.h"

class KyvexAnalyticsManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 303;

    KyvexAnalyticsManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // The three flags to their defaults; the test URLs stay as they are.
    void ResetToDefaults() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();

    bool m_Enabled = false;
    bool m_InitializeOnStartup = true; // stored; nothing reads it
    bool m_TestMode = false;
    std::string m_TestEventUrl;
    std::string m_TestConfigUrl;
};

// The settings of slot 20, or null when none are loaded.
KyvexAnalyticsManager* GetKyvexAnalyticsManager();
