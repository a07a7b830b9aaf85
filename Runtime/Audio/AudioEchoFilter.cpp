/*
 * Implements the echo filter component: four settings are stored, limited to their ranges by
 * CheckConsistency and sent together to the sound kit's unit by Update.
 */
#include "Runtime/Audio/AudioEchoFilter.h"

#include <algorithm>

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/ClassRegistration.h"

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label, int mode) : AudioFilter(label, mode, ksound::DSP_TYPE_ECHO)
{
}

void AudioEchoFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioEchoFilter, AudioFilter>("AudioEchoFilter", false);
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    // Wet mix is stored before dry mix, unlike the order of the members; changing it would change
    // the stored layout.
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioEchoFilter)

void AudioEchoFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // A stored 0xFFFFFFFF reads as -1 and becomes 10, where an unsigned comparison would give
    // 5000.
    m_Delay = uint32_t(std::clamp(int32_t(m_Delay), 10, 5000));
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    // Each pair is parameter index and value.
    SetParameters({{0, float(m_Delay)}, {1, m_DecayRatio}, {4, m_WetMix}, {3, m_DryMix}});
}
