// AudioSource's 3D work: each channel's position and velocity, spatial
// blend, spread, pan and reverb send, the low-pass cutoff that follows the
// distance, a spatializer's placement, and the distance attenuation the kit
// asks for.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Kits/Sound/Channel.h"
#include "Kits/Sound/Dsp.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Places the source's sounds in space: once per frame or per fixed step, every live channel gets
// its position, velocity, blend, spread, pan and reverb send. Most values come from curves read at
// the listener's distance, which GetListenerDistance measures afresh. UpdateChannel3D also feeds
// the low-pass filter and the spatializer's data block when the game object or source has them.
// Loudness over distance takes a separate path: the kit calls KitRolloffCallback, which finds the
// owning source and returns GetAttenuation. The last position is shared state that the next
// velocity is derived from.
constexpr float kShortestDelta = 0.00001f;       // seconds
constexpr float kSmallestDistance = 0.000001f;
constexpr float kHighestCutoff = 22000.0f;       // Hz
constexpr float kCutoffRange = 21990.0f;         // down to 10 Hz
// Highest mix a reverb curve can ask for; ReverbRoomLevel turns it into +1000 millibels.
constexpr float kMaximumReverbMix = 1.1f;
constexpr int kSilentRoom = -10000;              // millibels

ksound::Vector ToKit(const Vector3f& v)
{
    return ksound::Vector{v.x, v.y, v.z};
}

// The reverb send of a mix level in millibels: +1000 at 1.1, 0 at 1, and
// never below the silent room level.
int ReverbRoomLevel(float mix)
{
    // Above 1 the level climbs in a straight line, at or below it follows the logarithm: a mix of
    // 0.5 gives 2000 * log10(0.5), about -602. Zero is kept away from the logarithm and answers
    // with the silent level.
    if (mix > 1.0f)
        return int((mix - 1.0f) * 10000.0f);
    if (mix > 0.0f)
        return std::max(int(2000.0f * std::log10(mix)), kSilentRoom);
    return kSilentRoom;
}
} // namespace

// The mode is worked out once and then kept. Without a game object it stays uncomputed, so neither
// Update nor FixedUpdate moves the channels yet.
AudioBehaviour::VelocityUpdateMode AudioSource::GetVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == kVelocityUpdateNotComputed && GetGameObject())
        m_VelocityUpdateMode = DetermineVelocityUpdateMode(*GetGameObject());
    return m_VelocityUpdateMode;
}

// Update and FixedUpdate test the same mode against different values, so just one of them does the
// work for a given source.
void AudioSource::Update()
{
    if (GetVelocityUpdateMode() == kVelocityUpdateDynamic && IsActiveAndEnabled())
        UpdateAllChannels3D();
}

void AudioSource::FixedUpdate()
{
    if (GetVelocityUpdateMode() == kVelocityUpdateFixed && IsActiveAndEnabled())
        UpdateAllChannels3D();
}

void AudioSource::UpdateAllChannels3D()
{
    for (ListNode<OneShot>* node = m_OneShots.front(); node && node != m_OneShots.end();)
    {
        // The next node is read first, because a one-shot that ends has its record deleted in
        // OnChannelDestroyed.
        ListNode<OneShot>* next = node->GetNext();
        if (node->GetData()->channel.Get())
            UpdateChannel3D(node->GetData()->channel);
        node = next;
    }
    if (m_Channel.Get())
        UpdateChannel3D(m_Channel);
}

float AudioSource::GetListenerDistance() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager ? manager->GetFirstListener() : nullptr;
    const Transform* transform = GetGameObject() ? static_cast<const Transform*>(GetGameObject()->QueryTransform())
                                                 : nullptr;
    // With no listener or no transform the distance counts as 0: the curves are read at their
    // start, and with the default distances of 1 and 500 the logarithmic and linear modes give
    // full volume.
    if (!listener || !transform)
        return 0.0f;
    return Magnitude(transform->GetPosition() - listener->GetLastPosition());
}

// The curves are read at distance / MaxDistance; a lone key is its value.
float AudioSource::EvaluateByDistance(const AnimationCurve& curve, float distance) const
{
    // An empty curve reads as 0. With MaxDistance at 500, a distance of 125 reads a curve of
    // several keys at 0.25; when MaxDistance is 0 the division is avoided and the first key's
    // value is used.
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

void AudioSource::UpdateChannel3D(const SoundChannel& handle)
{
    SoundChannelInstance* channel = handle.Get();
    const Transform* transform = GetGameObject() ? static_cast<const Transform*>(GetGameObject()->QueryTransform())
                                                 : nullptr;
    if (!channel || !transform)
        return;
    bool playing = false;
    // Just the result code matters here: a handle the kit no longer knows ends the update before
    // anything is sent to it. Whether the channel is playing makes no difference.
    if (channel->isPlaying(&playing) == ksound::ERR_INVALID_HANDLE)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    Kyvex::Component* rigidbody = GetGameObject()->QueryComponentExact(kClassID_Rigidbody);
    if (rigidbody)
    {
        // A rigidbody's velocity is asked of the physics module at the source's position; if that
        // module is absent the velocity is zero.
        IPhysics* physics = GetIPhysics();
        velocity = physics ? physics->GetRigidbodyVelocityAtPoint(*rigidbody, position) : Vector3f::zero;
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float delta = time ? time->GetDeltaTime() : 0.0f;
        // Movement since the last update divided by the frame time: 0.1 units in 0.02 seconds is 5
        // units per second. For a frame time of 0.00001 seconds or less the bare movement is used,
        // which avoids dividing by zero.
        velocity = (position - m_LastPosition) * (delta > kShortestDelta ? 1.0f / delta : 1.0f);
    }
    const ksound::Vector kitPosition = ToKit(position), kitVelocity = ToKit(velocity);
    channel->set3DAttributes(&kitPosition, &kitVelocity);

    const float distance = GetListenerDistance();
    if (auto* lowPass = static_cast<AudioLowPassFilter*>(GetGameObject()->QueryComponent<AudioLowPassFilter>()))
    {
        // The curve's level runs against the cutoff: 0 leaves it at 22000 Hz, 0.5 gives 11005 Hz
        // and 1 brings it down to 10 Hz.
        const float level = std::clamp(EvaluateByDistance(lowPass->GetCustomCutoffCurve(), distance), 0.0f, 1.0f);
        lowPass->SetCutoffFrequency(kHighestCutoff - level * kCutoffRange);
    }

    const float spatialBlendLevel = std::clamp(EvaluateByDistance(m_PanLevelCustomCurve, distance), 0.0f, 1.0f);
    const float spread = std::max(EvaluateByDistance(m_SpreadCustomCurve, distance), 0.0f);
    // The spread curve holds fractions of a full circle: 0.5 becomes 180 degrees, and anything
    // above 1 stays at 360.
    const float spreadDegrees = std::min(spread * 360.0f, 360.0f);
    const float stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // With a spatializer the kit gets fixed neutral values, so its own panning is not laid over
    // the spatializer's. The values the source really asks for go into the data block below
    // instead.
    if (m_SpatializerDSP)
    {
        // The spatializer places the sound itself.
        CheckSoundKitCall(channel->set3DPanLevel(0.0f), "channel->set3DPanLevel (0.0f)");
        CheckSoundKitCall(channel->set3DSpread(180.0f), "channel->set3DSpread (180.0f)");
        CheckSoundKitCall(channel->setPan(0.0f), "channel->setPan (0.0f)");
    }
    else
    {
        CheckSoundKitCall(channel->set3DPanLevel(spatialBlendLevel), "channel->set3DPanLevel (spatialBlendLevel)");
        CheckSoundKitCall(channel->set3DSpread(spreadDegrees), "channel->set3DSpread (spread * 360.0f)");
        CheckSoundKitCall(channel->setPan(stereoPan), "channel->setPan (stereoPan)");
    }
    if (m_SpatializerData)
    {
        m_SpatializerData->spatialBlend = spatialBlendLevel;
        m_SpatializerData->spread = spreadDegrees;
        m_SpatializerData->stereoPan = stereoPan;
    }

    const float reverbMix =
        m_BypassReverbZones ? 0.0f
                            : std::clamp(EvaluateByDistance(m_ReverbZoneMixCustomCurve, distance), 0.0f, kMaximumReverbMix);
    ksound::ReverbChannelProperties props = {};
    // The properties are read before they are written back so that the fields other than Room keep
    // what the channel had.
    channel->getReverbProperties(&props);
    props.Room = ReverbRoomLevel(reverbMix);
    CheckSoundKitCall(channel->setReverbProperties(&props), "channel->setReverbProperties(&props)");
    if (m_SpatializerData)
        m_SpatializerData->reverbZoneMix = reverbMix;

    if (m_SpatializerDSP && m_SpatializerData)
    {
        const Matrix4x4f sourceMatrix = transform->GetLocalToWorldMatrix();
        const AudioManager* manager = GetAudioManagerPtr();
        const AudioListener* listener = manager ? manager->GetFirstListener() : nullptr;
        const Matrix4x4f& listenerMatrix = listener ? listener->GetWorldToLocalMatrix() : sourceMatrix;
        // The source goes in as local-to-world and the listener as world-to-local, so multiplying
        // the two takes the source into the listener's space.
        std::copy(sourceMatrix.m_Data, sourceMatrix.m_Data + 16, m_SpatializerData->sourceMatrix);
        std::copy(listenerMatrix.m_Data, listenerMatrix.m_Data + 16, m_SpatializerData->listenerMatrix);
    }
    // Stored only after the velocity has been taken from the old value.
    m_LastPosition = position;
    SetVolume(m_Volume);
}

float AudioSource::ComputeRolloffGain(float distance) const
{
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            // Without a minimum distance the law has no reference distance:
            // the source is not attenuated (rather than silenced).
            if (m_MinDistance <= 0.0f)
                break;
            const float rolloffScale = GetAudioManager().m_RolloffScale;
            // The project's scale stretches just the part beyond MinDistance. With a minimum of 1
            // and a distance of 4, scale 1 gives a gain of 1/4, while scale 2 turns the distance
            // into 7 and the gain into 1/7.
            if (rolloffScale != 1.0f && distance > m_MinDistance)
                distance = m_MinDistance + rolloffScale * (distance - m_MinDistance);
            // The floor on the divisor covers a listener standing exactly on the source; the large
            // quotient is then clamped to 1.
            gain = m_MinDistance / std::max(distance, kSmallestDistance);
            break;
        }
        case kRolloffLinear:
            // From 10 to 110, a distance of 60 gives 0.5; nearer than 10 or farther than 110 the
            // clamp holds the gain at 1 or 0. When the range is empty the gain stays 1.
            if (m_MaxDistance - m_MinDistance > 0.0f)
                gain = (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
            break;
        case kRolloffCustom:
            if (m_RolloffCurveInDistance)
                gain = m_RolloffCustomCurve.Evaluate(distance);
            else if (m_MaxDistance > 0.0f)
                gain = m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance);
            break;
        default:
            break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

float AudioSource::GetAttenuation()
{
    const float distance = GetListenerDistance();
    const float gain = ComputeRolloffGain(distance);
    if (!m_SpatializerDSP || !m_SpatializerData || !m_SpatializerData->distanceAttenuation)
        return gain;
    void* effectState = nullptr;
    if (m_SpatializerDSP->getUserData(&effectState) != ksound::OK || !effectState)
        return gain;
    // Starts as the rolloff gain, so a callback that answers 0 without writing a result changes
    // nothing. Any other answer discards what it wrote.
    float result = gain;
    const int answered = m_SpatializerData->distanceAttenuation(static_cast<AudioEffectState*>(effectState), distance,
                                                                gain, &result);
    return answered == 0 ? result : gain;
}

// The kit's own distance is ignored: the source measures its distance itself, so its main channel
// and one-shots get the same attenuation. A channel whose owner was cleared, or is not an
// AudioSource, gets 1.
float AudioSource::KitRolloffCallback(ksound::Channel* channel, float)
{
    void* data = nullptr;
    if (!channel || channel->getUserData(&data) != ksound::OK || !data)
        return 1.0f;
    const SoundChannelInstance* instance = static_cast<const SoundUserDataGeneric*>(data)->Get<SoundChannelInstance>();
    auto* source = instance ? dynamic_cast<AudioSource*>(instance->GetOwner()) : nullptr;
    return source ? source->GetAttenuation() : 1.0f;
}
