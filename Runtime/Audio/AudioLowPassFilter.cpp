/*
 * Loads, repairs and applies the settings of a low-pass filter. Transfer marks curves of old data,
 * and AwakeAfterLoad converts them once a source can be asked for its maximum distance. Update
 * sends the resonance alone and SetCutoffFrequency the cutoff alone, so neither overwrites the
 * other's parameter.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include <algorithm>

#include "Kits/Sound/Dsp.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
constexpr int kCutoffParameter = 0;
constexpr int kResonanceParameter = 1;
constexpr float kDefaultCurveLevel = 0.77272725f;
} // namespace

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label, int mode)
    : AudioFilter(label, mode, ksound::DSP_TYPE_LOWPASS)
{
}

void AudioLowPassFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioLowPassFilter, AudioFilter>("AudioLowPassFilter", false);
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.SetVersion(3);
    // Only the SafeReadTransfer instantiation compiles this test. The source may not be loaded
    // yet, so the data is merely flagged here.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionSmallerOrEqual(2))
            m_NeedsCurveConversion = true;
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioLowPassFilter)

void AudioLowPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_LowpassResonanceQ = 1.0f;
    m_NeedsCurveConversion = false;
    m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    // Runs after every load or reset, so evaluation has at least one key to work with.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, kDefaultCurveLevel));
    m_LowpassLevelCustomCurve.InvalidateCache();
}

void AudioLowPassFilter::AwakeAfterLoad(int mode)
{
    AudioFilter::AwakeAfterLoad(mode);
    // Without a source the flag stays set, and a later awake tries again.
    if (!m_NeedsCurveConversion || !GetGameObject())
        return;
    if (const auto* source = static_cast<const AudioSource*>(GetGameObject()->QueryComponentExact(AudioSource::kClassID)))
    {
        // With a maximum distance of 500, a key at 250 moves to 0.5. Clearing the flag below
        // prevents a second division.
        m_LowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
        m_LowpassLevelCustomCurve.InvalidateCache();
        m_NeedsCurveConversion = false;
    }
}

void AudioLowPassFilter::Update()
{
    SetParameters({{kResonanceParameter, m_LowpassResonanceQ}});
}

void AudioLowPassFilter::SetCutoffFrequency(float hertz)
{
    SetParameters({{kCutoffParameter, hertz}});
}
