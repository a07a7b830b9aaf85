#pragma once
// AudioHighPassFilter: the high-pass filter component (the kit's unit type
// 5). Stored form: the behaviour's fields, then m_CutoffFrequency
// (10..22000 Hz) and m_HighpassResonanceQ (1..10), the unit's parameters 0
// and 1.
//
// Threading: main thread.

#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 165;

    AudioHighPassFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void Update() override;

private:
    float m_CutoffFrequency = 5000.0f;   // Hz
    float m_HighpassResonanceQ = 1.0f;
};
