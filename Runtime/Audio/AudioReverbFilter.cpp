/*
 * Keeps a set of reverb values and sends them to the SFX reverb unit, either as the component's
 * own or as a preset row gives them. Transfer and ResetToDefaults fill the members and
 * CheckConsistency brings them into range. Update first lets ApplyFilterPreset overwrite most of
 * the members when the preset number names a row, then sends the members by parameter index. The
 * members are thus both the stored form and the staging place of a preset, so the preset has to be
 * applied before the parameters go out.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include <algorithm>

#include "Kits/Sound/Types.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Objects/ClassRegistration.h"

AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label, int mode)
    : AudioFilter(label, mode, ksound::DSP_TYPE_SFXREVERB)
{
}

void AudioReverbFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioReverbFilter, AudioFilter>("AudioReverbFilter", false);
}

// The calls follow the stored form, not the unit's parameter numbers: m_ReflectionsDelay is stored
// after m_LFReference but sent as parameter 6.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbFilter)

void AudioReverbFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_DryLevel = m_Room = m_RoomHF = m_RoomLF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_LFReference = 250.0f;
    // 27 lies just past the preset rows 0..26, so Update sends the values set above unchanged.
    m_ReverbPreset = 27;
}

// The preset number is left as it is, because a number outside the rows has a meaning of its own:
// use the stored values.
void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomRolloff, &m_RoomLF})
        *level = std::clamp(*level, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

// Copies the row into the members themselves, so the values they held are lost. Changing the
// preset number to 27 afterwards keeps the last row's values as the component's own.
void AudioReverbFilter::ApplyFilterPreset()
{
    if (!IsReverbPreset(m_ReverbPreset))
        return;
    const ksound::ReverbProperties& preset = GetReverbPreset(m_ReverbPreset);
    m_Room = float(preset.Room);
    m_RoomHF = float(preset.RoomHF);
    m_RoomLF = float(preset.RoomLF);
    m_DecayTime = preset.DecayTime;
    m_DecayHFRatio = preset.DecayHFRatio;
    m_ReflectionsLevel = float(preset.Reflections);
    m_ReverbLevel = float(preset.Reverb);
    m_ReverbDelay = preset.ReverbDelay;
    m_HFReference = preset.HFReference;
    m_LFReference = preset.LFReference;
    m_Diffusion = preset.Diffusion;
    m_Density = preset.Density;
}

void AudioReverbFilter::Update()
{
    ApplyFilterPreset();
    // Each pair is a parameter index and its value. The indices are the unit's own numbering, so a
    // new member must not shift them.
    SetParameters({{0, m_DryLevel},
                   {1, m_Room},
                   {2, m_RoomHF},
                   {3, m_DecayTime},
                   {4, m_DecayHFRatio},
                   {5, m_ReflectionsLevel},
                   {6, m_ReflectionsDelay},
                   {7, m_ReverbLevel},
                   {8, m_ReverbDelay},
                   {9, m_Diffusion},
                   {10, m_Density},
                   {11, m_HFReference},
                   {12, m_RoomLF},
                   {13, m_LFReference}});
}
