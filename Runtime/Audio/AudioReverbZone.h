#pragma once
// AudioReverbZone: a behaviour that places one 3D reverb of the sound kit
// at its game object's position. What the listener hears gets the zone's
// reverb fully inside the minimum distance, fading out towards the maximum.
// With a preset (0..26) the zone's values are that preset row's (loading
// overwrites the stored ones); any other preset number uses the stored
// values over row 0's.
//
// Stored form: the behaviour's fields, then m_MinDistance, m_MaxDistance,
// m_ReverbPreset, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio,
// m_Reflections, m_ReflectionsDelay, m_Reverb, m_ReverbDelay, m_HFReference,
// m_RoomRolloffFactor, m_Diffusion, m_Density, m_LFReference, m_RoomLF.
//
// Lifecycle: enabled, its reverb is made once, active, and on the audio
// manager's list of zones, which moves it every frame; disabled, the
// reverb stays but is inactive; it is released at clean-up or when the
// sound system closes. Property changes reach the kit when the zone is
// loaded or activated.
//
// Threading: main thread.

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"

namespace ksound
{
class Reverb;
}

class AudioReverbZone : public Behaviour
{
public:
    static constexpr int kClassID = 167;

    AudioReverbZone(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Once a frame (from the audio manager): the reverb follows the game object.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the reverb when missing, activates it and gives it the zone's
    // place and properties.
    void ActivateZone();
    void ReleaseReverb();
    // The record the kit gets: the preset row, or row 0 under the zone's values.
    ksound::ReverbProperties BuildZoneProperties() const;

    ListNode<AudioReverbZone>& GetNode() { return m_Node; }
    ksound::Reverb* GetReverb() const { return m_FMODReverb; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetRoom() const { return m_Room; }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    float GetLFReference() const { return m_LFReference; }

private:
    void ApplyZonePreset();
    void ApplyZoneProperties();
    void SetReverbPlace();

    float m_MinDistance = 10.0f;         // >= 0
    float m_MaxDistance = 15.0f;         // >= m_MinDistance
    int m_ReverbPreset = 1;              // 0..26 a preset, else the own values
    int m_Room = 0;                      // mB, -10000..0
    int m_RoomHF = 0;                    // mB, -10000..0
    float m_DecayTime = 1.0f;            // s, 0.1..20
    float m_DecayHFRatio = 1.0f;         // 0.1..2
    int m_Reflections = 0;               // mB, -10000..1000
    float m_ReflectionsDelay = 0.0f;     // s, 0..0.3
    int m_Reverb = 0;                    // mB, -10000..2000
    float m_ReverbDelay = 0.0f;          // s, 0..0.1
    float m_HFReference = 5000.0f;       // Hz, 1000..20000
    float m_RoomRolloffFactor = 0.0f;    // 0..10
    float m_Diffusion = 100.0f;          // %, 0..100
    float m_Density = 100.0f;            // %, 0..100
    float m_LFReference = 250.0f;        // Hz, 20..1000
    int m_RoomLF = 0;                    // mB, -10000..0

    ListNode<AudioReverbZone> m_Node{this};   // in the audio manager's zones
    ksound::Reverb* m_FMODReverb = nullptr;       // owned; null until activated
};
