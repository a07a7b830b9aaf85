#pragma once
// AudioDistortionFilter: the distortion filter component (the kit's unit
// type 8). Stored form: the behaviour's fields, then m_DistortionLevel
// (0..1), the unit's parameter 0.
//
// Threading: main thread.

#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 170;

    AudioDistortionFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void Update() override;

private:
    float m_DistortionLevel = 0.5f;
};
