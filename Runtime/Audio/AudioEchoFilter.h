#pragma once
// AudioEchoFilter: the echo filter component (the kit's unit type 6).
//
// Stored form: the behaviour's fields, then m_Delay ("unsigned int", ms,
// 10..5000, compared as a signed number so a stored negative delay becomes
// 10), m_DecayRatio, m_WetMix, m_DryMix (0..1). The unit's parameters:
// 0 delay (as a float), 1 decay ratio, 3 dry mix, 4 wet mix (2 is never set).
//
// Threading: main thread.

#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 168;

    AudioEchoFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void Update() override;

    uint32_t GetDelay() const { return m_Delay; }

private:
    uint32_t m_Delay = 500;   // ms
    float m_DecayRatio = 0.5f;
    float m_DryMix = 1.0f;
    float m_WetMix = 1.0f;
};
