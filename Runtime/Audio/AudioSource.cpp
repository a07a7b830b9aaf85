// AudioSource's data: its stored form with the older versions' conversions,
// defaults and consistency rules, the parameter setters, its awake and its
// registration. Playback is in AudioSourcePlayback.cpp, the 3D work in
// AudioSource3D.cpp.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr UInt32 kPlayOnAwakeMetaFlag = 2048;
constexpr int kCurrentVersion = 4;
constexpr float kSmallestDistanceGap = 0.000001f;

// A curve's lone key holds a value within range.
void ClampSingleKey(AnimationCurve& curve, float maximum)
{
    // An empty curve has no key to clamp, and a curve of several keys is left as drawn. The key is
    // copied, changed and assigned back as a range of one.
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe key = curve.GetKey(0);
    key.value = std::clamp(key.value, 0.0f, maximum);
    curve.Assign(&key, &key + 1);
}

void SetDefaultKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

void EmptyCurve(AnimationCurve& curve)
{
    curve.RemoveKeys(0, curve.GetKeyCount());
}

// The constructor's spatial blend: fully 3D. Sources stored before the
// blend existed were all placed in 3D, so a legacy record that carries no
// blend gets this one; the upgrade in CheckConsistency then makes sources of
// clips not made for 3D 2D again.
void SetFully3D(AnimationCurve& spatialBlend)
{
    SetDefaultKeys(spatialBlend, {Keyframe(0.0f, 1.0f)});
}

// Replaces the value of a constant curve and keeps the key's other fields. A curve of several keys
// was shaped on purpose, so it is not flattened.
void SetLoneKeyValue(AnimationCurve& curve, float value)
{
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe key = curve.GetKey(0);
    key.value = value;
    curve.Assign(&key, &key + 1);
}
} // namespace

// The rolloff curve is left empty here; CheckConsistency gives it its two default keys.
AudioSource::AudioSource(MemLabelIdentifier label, int mode) : AudioBehaviour(label, mode)
{
    SetFully3D(m_PanLevelCustomCurve);
    SetDefaultKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    SetDefaultKeys(m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
}

// A source destroyed with channels still going leaves none that could call
// back into it: they forget it and stop, and it leaves both lists.
AudioSource::~AudioSource()
{
    // Asked once, so that every channel and the groups below are treated alike. Without a running
    // sound system the channels only lose their owner, and no kit call is made to stop them.
    const bool audio = IsAudioAvailable();
    ForEachChannel([audio](SoundChannelInstance& channel) {
        channel.SetOwner(nullptr);
        if (audio)
            channel.Stop();
    });
    // Reads the front anew after each deletion, so deleting a one-shot has to take its node out of
    // the list for the loop to end.
    while (ListNode<OneShot>* node = m_OneShots.front())
        KYVEX_DELETE(node->GetData(), kMemAudio);
    m_PendingNode.RemoveFromList();
    m_PlayingNode.RemoveFromList();
    m_Channel = SoundChannel();
    if (audio)
        ReleaseGroupsAndSpatializer();
}

// Version 1 records have a layout of their own and return early; later versions share the list
// below, with corrections between the fields. That list is the stored form, so its order, its
// names and the Align calls after the runs of bools belong together and cannot be changed singly.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(kCurrentVersion);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Only notes that the record is old. CheckConsistency acts on it, when the curves have
        // been read and filled.
        if (!transfer.IsCurrentVersion())
            m_LegacyUpgrade = true;
        if (transfer.IsVersion(1))
        {
            // Missing values take the old defaults: no volume limits, rolloff factor 1.
            float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
            transfer.Transfer(m_audioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            // Has to follow the reads above, because the conversion uses m_Volume as well as the
            // three local values. m_MaxDistance is not read in this branch, so the curve spans the
            // distance the member already holds.
            ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
            m_RolloffMode = kRolloffCustom;
            SetFully3D(m_PanLevelCustomCurve);
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    // Must stand directly after the read of the spatial blend, since it asks about the last field.
    // An old record without a blend becomes 3D; one that carries a blend keeps it.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (m_LegacyUpgrade && !transfer.DidReadLastField())
            SetFully3D(m_PanLevelCustomCurve);
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Scaling needs m_MaxDistance, which was read before the curves. With a maximum of 500, a key
    // at 250 moves to 0.5. The test for a maximum above zero keeps the division valid, and the
    // reverb zone mix curve is not rescaled.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 2 kept these curves in distance units.
        if (transfer.IsVersion(2) && m_MaxDistance > 0.0f)
            for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
                curve->ScaleTime(1.0f / m_MaxDistance);
    }
    // A copy in memory (a clone) keeps how its rolloff curve is read; files
    // never carry it, only the conversion of the oldest layout sets it.
    if (transfer.GetFlags() & kPerformCopy)
    {
        transfer.Transfer(m_RolloffCurveInDistance, "m_RolloffCurveInDistance");
        transfer.Align();
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioSource)

// g(d): the old model's gain at distance d, as keys of the custom curve.
// The keys stay in distance units; the curve is read at the distance.
void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    // With factor 1, volume 1 and limits 0 and 1, distance 2 gives 1/2. Distance 0.5 gives 2,
    // which the limit cuts to 1. At distance 0 the denominator is 0, so the fallback of 1 is used
    // instead of a division; larger factors make it negative there and take the same path. The
    // limits apply after the volume.
    const auto gain = [&](float d) {
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        const float g = m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        return std::clamp(g, minVolume, maxVolume);
    };
    EmptyCurve(m_RolloffCustomCurve);
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, gain(0.0f)));
    // Doubling the distance puts the keys close together near the source, where the gain changes
    // fastest. A maximum of 500 gives 13 keys from 0.1 to about 409.6, plus the two end keys. With
    // a maximum of 0.1 or less only the end keys remain.
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        // The slopes are taken separately on each side over a tenth of the distance, so a bend
        // where a volume limit sets in is kept. At 1.6 with factor 1 and volume 1, h is 0.16, the
        // gain 0.625, and the slopes are about -0.43 on the left and -0.36 on the right.
        const float h = d / 10.0f;
        const float g = gain(d);
        m_RolloffCustomCurve.AddKey(Keyframe(d, g, (g - gain(d - h)) / h, (gain(d + h) - g) / h));
    }
    m_RolloffCustomCurve.AddKey(Keyframe(m_MaxDistance, gain(m_MaxDistance)));
    // Marks the key times as distances. Without it they would be taken for the 0..1 scale of the
    // newer curves.
    m_RolloffCurveInDistance = true;
}

void AudioSource::RegisterClass()
{
    RegisterClassAfterBase<AudioSource, AudioBehaviour>("AudioSource", false);
}

void AudioSource::InitializeClass()
{
    // A component added next to an existing source may bring an effect, so the source attaches its
    // effects again. The receiver can be cast without a test because the callback is registered
    // under this class's ID.
    RegisterMessageCallback(
        kClassID, kOnDidAddComponent,
        [](Object* receiver, int, MessageData& added) {
            // Its own addition was its enabling, which attached them already.
            if (added.data.object != receiver)
                static_cast<AudioSource*>(receiver)->AttachEffectsToWetGroup();
        },
        Kyvex::Component::kClassID);
}

void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_OutputAudioMixerGroup = AudioMixerGroupReference();
    m_audioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = m_Mute = m_Spatialize = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    // The default rolloff curve that CheckConsistency fills in runs from time 0 to 1, so it must
    // not be read in distance units.
    m_RolloffCurveInDistance = false;
    // Emptying the curves is what makes CheckConsistency refill them. The spatial blend then
    // becomes 0, fully 2D, unlike the 1 that the constructor sets.
    for (AnimationCurve* curve :
         {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
        EmptyCurve(*curve);
    CheckConsistency();
}

// Order matters: the minimum distance is settled before the maximum is measured against it, and
// empty curves get their default keys before lone keys are clamped. Only then does the upgrade of
// old records look for a lone blend key.
void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Lifts a maximum at or below the minimum to just above it: a minimum of 1 with a maximum of
    // 0.5 gives about 1.000001.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + kSmallestDistanceGap);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
        SetDefaultKeys(m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetDefaultKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetDefaultKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetDefaultKeys(m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
    ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    ClampSingleKey(m_PanLevelCustomCurve, 1.0f);
    ClampSingleKey(m_SpreadCustomCurve, 1.0f);
    // The reverb zone mix may go up to 1.1, slightly above the limit of the other curves.
    ClampSingleKey(m_ReverbZoneMixCustomCurve, 1.1f);
    if (m_LegacyUpgrade && m_PanLevelCustomCurve.GetKeyCount() == 1)
        UpgradeLegacySpatialBlend();
}

// Sources of clips not made for 3D were 2D sounds before the spatial blend existed.
void AudioSource::UpgradeLegacySpatialBlend()
{
    // Without a clip that resolves, nothing tells whether the sound was meant as 2D, so the curves
    // stay as they are.
    const AudioClip* clip = m_audioClip.Resolve();
    if (!clip || clip->GetLegacy3D())
        return;
    // A source turned 2D also loses its reverb zone mix; each value changes only if its curve has
    // a single key.
    SetLoneKeyValue(m_PanLevelCustomCurve, 0.0f);
    SetLoneKeyValue(m_ReverbZoneMixCustomCurve, 0.0f);
}

void AudioSource::AwakeAfterLoad(int mode)
{
    if (IsActiveAndEnabled())
    {
        // An inactive source sends nothing now. It gets its parameters when it awakes while active
        // and enabled.
        ApplyAllParameters();
        // A mode of 2 shares no bit with this mask and leaves the last position alone; a mode of 8
        // matches and restarts it. After a restart, movement counts from where the transform is
        // now, not from a place held earlier.
        constexpr int kRestartsPosition = 1 | 4 | 8;   // load, clone, activation
        if ((mode & kRestartsPosition) && GetGameObject())
            if (const auto* transform = static_cast<const Transform*>(GetGameObject()->QueryTransform()))
                m_LastPosition = transform->GetPosition();
    }
    AudioBehaviour::AwakeAfterLoad(mode);
}

bool AudioSource::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObject() && GetGameObject()->IsActive();
}

bool AudioSource::IsAudioAvailable() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager && !manager->m_DisableAudio && manager->GetFMODSystem();
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip.Resolve();
}

// With a spatializer the distance attenuation is folded into the volume here, weighted by the
// spatial blend. For a volume of 0.8, an attenuation of 0.25 and a blend of 0.5, the factor is
// (0.25 - 1) * 0.5 + 1 = 0.625 and the channel gets 0.5. A blend of 0 gives factor 1, so distance
// has no effect; a blend of 1 gives the full attenuation.
void AudioSource::SendVolume(SoundChannelInstance& channel)
{
    float volume = m_Volume;
    if (m_SpatializerDSP && m_SpatializerData)
        volume *= (GetAttenuation() - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
    channel.volume = volume;
    channel.UpdateVolume();
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](SoundChannelInstance& channel) { SendVolume(channel); });
}

// A refused value leaves both m_Pitch and the channels as they were. Infinity and NaN are tested
// before the clamp because it would turn infinity into 3 and let NaN through.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    const AudioClip* clip = GetClip();
    // A negative pitch plays backwards, which needs decoded samples: the clip must be PCM or
    // decompressed on load. Without a clip the negative value is accepted.
    if (pitch < 0.0f && clip && clip->GetCompressionFormat() != SampleClip::kCompressionPCM &&
        clip->GetLoadType() != SampleClip::kDecompressOnLoad)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                            "supported for AudioClips which are stored in an uncompressed format or will be "
                            "decompressed at load time.",
                            GetInstanceID());
        return;
    }
    m_Pitch = std::clamp(pitch, -3.0f, 3.0f);
    ForEachChannel([this](SoundChannelInstance& channel) {
        channel.m_Pitch = m_Pitch;
        channel.UpdatePitch();
    });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    ForEachChannel([this](SoundChannelInstance& channel) { channel.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([this](SoundChannelInstance& channel) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([this](SoundChannelInstance& channel) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The minimum is the lower bound: with a minimum of 10, a request for 4 gives 10. The channel
    // call takes both distances, so the unchanged one is sent along.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([this](SoundChannelInstance& channel) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

// Only the main channel follows the loop setting. One-shot channels are set to not loop whatever
// the argument, so each can come to its end.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetLoop(m_Loop);
    for (ListNode<OneShot>* node = m_OneShots.front(); node && node != m_OneShots.end(); node = node->GetNext())
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            channel->SetLoop(false);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](SoundChannelInstance& channel) { channel.setMute(m_Mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Compares the wish with whether a spatializer unit exists, so a call that changes nothing
    // does not rebuild the groups. If no unit could be made, the next call with true tries again.
    if (m_Spatialize != (m_SpatializerDSP != nullptr))
        CreateGroupsAndSpatializer();
}

// Sends the members through their own setters, so the limits apply once more and the channels get
// the stored values. The minimum distance goes before the maximum, which is held against it. A
// stored pitch that SetPitch refuses stays in the member, is not sent and logs a warning.
void AudioSource::ApplyAllParameters()
{
    ConnectOutputGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    // CheckConsistency does not limit the pan, so it is brought into range here, before the 3D
    // update.
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    UpdateAllChannels3D();
    // Comes after the 3D update because SendVolume reads the attenuation and the spatializer's
    // blend.
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}
