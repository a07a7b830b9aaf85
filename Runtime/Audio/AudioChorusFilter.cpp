/*
 * Stores the chorus settings, limits them to their ranges and passes them to the filter unit.
 * Transfer, CheckConsistency and ResetToDefaults call the base version first, and Update sends the
 * current values through SetParameters.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include <algorithm>

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/ClassRegistration.h"

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label, int mode)
    : AudioFilter(label, mode, ksound::DSP_TYPE_CHORUS)
{
}

void AudioChorusFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioChorusFilter, AudioFilter>("AudioChorusFilter", false);
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so moving one would misread data already
    // written.
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioChorusFilter)

void AudioChorusFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // Depth shares the range of the mixes, so it is clamped with them.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = std::clamp(*mix, 0.0f, 1.0f);
    // A delay of 0 becomes 0.1, and a rate of 25 becomes 20.
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Update()
{
    // Values go out as they stand; their ranges are applied in CheckConsistency.
    SetParameters({{0, m_DryMix}, {1, m_WetMix1}, {2, m_WetMix2}, {3, m_WetMix3}, {4, m_Delay}, {5, m_Rate},
                   {6, m_Depth}});
}
