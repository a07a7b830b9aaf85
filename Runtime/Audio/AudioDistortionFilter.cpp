/*
 * Implements a filter component with one setting, the distortion level, which is stored, limited
 * to its range and handed to the sound kit's unit by Update.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"

#include <algorithm>

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/ClassRegistration.h"

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label, int mode)
    : AudioFilter(label, mode, ksound::DSP_TYPE_DISTORTION)
{
}

void AudioDistortionFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioDistortionFilter, AudioFilter>("AudioDistortionFilter", false);
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    // The base fields go first; this order is the stored layout.
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioDistortionFilter)

void AudioDistortionFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // A level of 1.7 becomes 1.0 and -0.2 becomes 0.
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update()
{
    // Sends the current level as it stands; the limiting is done in CheckConsistency.
    SetParameters({{0, m_DistortionLevel}});
}
