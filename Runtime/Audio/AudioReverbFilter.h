#pragma once
// AudioReverbFilter: the reverb filter component (the kit's SFX reverb,
// unit type 17) in the chain of the audio source or listener on its game
// object. With a preset (0..26) its room, decay, level, delay, reference,
// diffusion and density values come from that preset row each time it
// sends its parameters; its dry level, room rolloff and reflections delay
// are always its own. Any other preset number ("user", 27 by default)
// sends the stored values.
//
// Stored form: the behaviour's fields, then m_DryLevel, m_Room, m_RoomHF,
// m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
// m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference,
// m_RoomLF, m_LFReference, m_ReflectionsDelay (floats), m_ReverbPreset
// (int). Parameters 0..13 of the unit are: dry level, room, room HF, decay
// time, decay HF ratio, reflections, reflections delay, reverb, reverb
// delay, diffusion, density, HF reference, room LF, LF reference.
//
// Threading: main thread.

#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 164;

    AudioReverbFilter(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // The preset's values, then every parameter to the unit.
    void Update() override;

    float GetRoomRolloff() const { return m_RoomRolloff; }
    float GetLFReference() const { return m_LFReference; }

private:
    void ApplyFilterPreset();

    float m_DryLevel = 0.0f;            // mB, -10000..0
    float m_Room = 0.0f;                // mB, -10000..0
    float m_RoomHF = 0.0f;              // mB, -10000..0
    float m_RoomRolloff = 10.0f;        // -10000..0 after loading; sent nowhere
    float m_DecayTime = 1.0f;           // s, 0.1..20
    float m_DecayHFRatio = 0.5f;        // 0.1..2
    float m_ReflectionsLevel = -10000;  // mB, -10000..1000
    float m_ReflectionsDelay = 0.0f;    // s, not clamped
    float m_ReverbLevel = 0.0f;         // mB, -10000..2000
    float m_ReverbDelay = 0.04f;        // s, 0..0.1
    float m_Diffusion = 100.0f;         // %, 0..100
    float m_Density = 100.0f;           // %, 0..100
    float m_HFReference = 5000.0f;      // Hz, 20..20000
    float m_RoomLF = 0.0f;              // mB, -10000..0
    float m_LFReference = 250.0f;       // Hz, 20..10000
    int m_ReverbPreset = 27;            // 0..26 a preset, else the own values
};
