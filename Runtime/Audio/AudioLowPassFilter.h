#pragma once
// AudioLowPassFilter: the low-pass filter component (the kit's unit type 3).
// Its resonance Q is stored; its cutoff follows the distance of the audio
// source on the same game object through the stored cutoff curve (the
// source evaluates the curve and sets the cutoff, 22000 Hz at 0 down to
// 10 Hz at 1).
//
// Stored form (version 3): the behaviour's fields, m_LowpassResonanceQ
// (1..10), lowpassLevelCustomCurve. A curve stored without keys gets the one
// key (0, 0.77272725), a cutoff near 5008 Hz. Data of version 2 or older
// kept the curve's key times in distance units: at the next awake, with an
// audio source on the game object, they become fractions of that source's
// maximum distance, once.
//
// Threading: main thread.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 169;

    AudioLowPassFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void Update() override;

    void SetCutoffFrequency(float hertz);
    AnimationCurve& GetCustomCutoffCurve() { return m_LowpassLevelCustomCurve; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }

private:
    AnimationCurve m_LowpassLevelCustomCurve{kMemDynamicArray};
    float m_LowpassResonanceQ = 1.0f;
    bool m_NeedsCurveConversion = false;
};
