#pragma once
// AudioChorusFilter: the chorus filter component (the kit's unit type 12):
// the sound mixed with three swept, delayed copies of itself.
//
// Stored form: the behaviour's fields, then m_DryMix, m_WetMix1..3 (0..1),
// m_Delay (0.1..100 ms), m_Rate (0..20 Hz), m_Depth (0..1); they are the
// unit's parameters 0 to 6 in that order.
//
// Threading: main thread.

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 166;

    AudioChorusFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void Update() override;

private:
    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;    // ms
    float m_Rate = 0.8f;      // Hz
    float m_Depth = 0.03f;
};
