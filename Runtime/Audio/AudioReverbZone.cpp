/*
 * Ties one reverb of the sound kit to a game object and keeps its place, range and properties in
 * step with the component. ActivateZone creates the reverb on first use, switches it on and sends
 * place and properties; from then on Update sends only the place. BuildZoneProperties turns the
 * members into the kit's record, and ApplyZonePreset copies that record back so that the members
 * show what the kit gets. The reverb pointer is the shared state: it is null before activation,
 * after a failed creation and after release, and the methods that use the reverb depend on that
 * test.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Kits/Sound/Result.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// True only with a manager, audio not disabled and a kit system present. The manager is tested
// first because the other two tests read through it.
bool SoundSystemRuns()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager && !manager->m_DisableAudio && manager->GetFMODSystem();
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelIdentifier label, int mode) : Behaviour(label, mode)
{
    // Preset 1 is the initial choice, so its row replaces the members' initial values here; a new
    // zone's getters then already agree with what BuildZoneProperties returns.
    ApplyZonePreset();
}

void AudioReverbZone::RegisterClass()
{
    RegisterClassAfterBase<AudioReverbZone, Behaviour>("AudioReverbZone", false);
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbZone)

void AudioReverbZone::CleanupBeforeDestroy()
{
    // The kit's reverb goes first, while the object is still whole. The node is then unlinked here
    // as well, so the zone leaves its list even when no manager exists any more.
    ReleaseReverb();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(*this);
    m_Node.RemoveFromList();
    Behaviour::CleanupBeforeDestroy();
}

void AudioReverbZone::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // The members must take the preset row before anything reads them, since loading may have
    // brought in other values. Sending the properties does nothing for a zone that has no reverb
    // yet.
    ApplyZonePreset();
    ApplyZoneProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Must follow the clamp of the minimum, which it uses as its lower bound. A stored pair of 20
    // and 15 becomes 20 and 20; a pair of -5 and -8 becomes 0 and 0.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

void AudioReverbZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    ApplyZonePreset();
}

// A preset number in range returns its row untouched by the members. Otherwise the members are
// laid over a copy of row 0, which supplies the fields of the record that the zone has no member
// for.
ksound::ReverbProperties AudioReverbZone::BuildZoneProperties() const
{
    if (IsReverbPreset(m_ReverbPreset))
        return GetReverbPreset(m_ReverbPreset);
    ksound::ReverbProperties properties = GetReverbPreset(0);
    properties.Room = m_Room;
    properties.RoomHF = m_RoomHF;
    properties.RoomLF = m_RoomLF;
    properties.DecayTime = m_DecayTime;
    properties.DecayHFRatio = m_DecayHFRatio;
    properties.Reflections = m_Reflections;
    properties.ReflectionsDelay = m_ReflectionsDelay;
    properties.Reverb = m_Reverb;
    properties.ReverbDelay = m_ReverbDelay;
    properties.HFReference = m_HFReference;
    properties.LFReference = m_LFReference;
    properties.Diffusion = m_Diffusion;
    properties.Density = m_Density;
    return properties;
}

// With a preset in range this overwrites the members with the row. With any other number the
// record was built from these same members, so the values copied below come back unchanged.
void AudioReverbZone::ApplyZonePreset()
{
    const ksound::ReverbProperties properties = BuildZoneProperties();
    m_Room = properties.Room;
    m_RoomHF = properties.RoomHF;
    m_RoomLF = properties.RoomLF;
    m_DecayTime = properties.DecayTime;
    m_DecayHFRatio = properties.DecayHFRatio;
    m_Reflections = properties.Reflections;
    m_ReflectionsDelay = properties.ReflectionsDelay;
    m_Reverb = properties.Reverb;
    m_ReverbDelay = properties.ReverbDelay;
    m_HFReference = properties.HFReference;
    m_LFReference = properties.LFReference;
    m_Diffusion = properties.Diffusion;
    m_Density = properties.Density;
    m_RoomRolloffFactor = 0.0f;
}

// Needs a reverb: it uses the pointer untested, and both callers test it first. Without a game
// object or a transform the zone is placed at the origin.
void AudioReverbZone::SetReverbPlace()
{
    ksound::Vector position{0, 0, 0};
    if (const Kyvex::GameObject* gameObject = GetGameObject())
        if (const auto* transform = static_cast<const Transform*>(gameObject->QueryTransform()))
        {
            const Vector3f world = transform->GetPosition();
            position = {world.x, world.y, world.z};
        }
    m_FMODReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ApplyZoneProperties()
{
    if (!m_FMODReverb)
        return;
    SetReverbPlace();
    const ksound::ReverbProperties properties = BuildZoneProperties();
    m_FMODReverb->setProperties(&properties);
}

// Safe to repeat: an existing reverb is reused and only switched on and updated. When the sound
// system does not run, nothing happens and the pointer stays as it was, so a later call can still
// create the reverb.
void AudioReverbZone::ActivateZone()
{
    if (!SoundSystemRuns())
        return;
    AudioManager& manager = GetAudioManager();
    ksound::System* system = manager.GetFMODSystem();
    if (!m_FMODReverb)
        if (const ksound::Result result = system->createReverb(&m_FMODReverb); result != ksound::OK)
        {
            // The pointer was handed to the kit as an output, so it is set back to null on
            // failure. The steps below go on regardless and rely on null to skip the reverb.
            m_FMODReverb = nullptr;
            ErrorString(GetSoundKitErrorString(result));
        }
    if (m_FMODReverb)
        m_FMODReverb->setActive(true);
    manager.RerouteSFXReverb();
    ApplyZoneProperties();
    // The kit's update comes last so that it runs with the activation, place and properties
    // already set.
    system->update();
}

// Clearing the pointer makes a second call harmless and lets ActivateZone create a new reverb
// later.
void AudioReverbZone::ReleaseReverb()
{
    if (!m_FMODReverb)
        return;
    m_FMODReverb->release();
    m_FMODReverb = nullptr;
}

// Sends place and distances only; a changed property waits for ApplyZoneProperties.
void AudioReverbZone::Update()
{
    if (SoundSystemRuns() && m_FMODReverb)
        SetReverbPlace();
}

// The zone joins the manager's list even when ActivateZone could make no reverb. Update then does
// nothing for it until a later ActivateZone succeeds.
void AudioReverbZone::AddToManager()
{
    ActivateZone();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
}

// Only switches the reverb off and keeps it, so enabling the zone again needs no new one.
void AudioReverbZone::RemoveFromManager()
{
    if (m_FMODReverb)
        m_FMODReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(*this);
}
