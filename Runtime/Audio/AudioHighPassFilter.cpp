/*
 * Supplies the high-pass filter's two settings, with their defaults, limits and stored form, and
 * passes them to the unit that AudioFilter manages.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"

#include <algorithm>

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/ClassRegistration.h"

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label, int mode)
    : AudioFilter(label, mode, ksound::DSP_TYPE_HIGHPASS)
{
}

void AudioHighPassFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioHighPassFilter, AudioFilter>("AudioHighPassFilter", false);
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    // The base goes first, then the fields in stored order.
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioHighPassFilter)

void AudioHighPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // A cutoff of 5 becomes 10 and one of 30000 becomes 22000; a resonance of 0 becomes 1, which
    // is also its default.
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SetParameters({{0, m_CutoffFrequency}, {1, m_HighpassResonanceQ}});
}
