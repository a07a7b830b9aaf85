/*
 * Feeds the listener's position, motion and orientation to the sound kit and puts its game
 * object's effect units into the manager's effect group. Enabling records the position, joins the
 * manager's list, attaches the filters and sends a first update. After that either Update or
 * FixedUpdate does the work, depending on the velocity mode. Update3DAttributes derives velocity
 * from the position stored by the previous run, so it should run once per time step.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr float kShortestDelta = 0.00001f;   // seconds
constexpr float kShortestDirection = 0.00001f;

ksound::Vector ToKit(const Vector3f& v)
{
    return ksound::Vector{v.x, v.y, v.z};
}

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A direction collapsed to almost nothing, as under a zero scale, gives the zero vector
    // instead of a division by a tiny length.
    return length > kShortestDirection ? v / length : Vector3f::zero;
}

float CurrentDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetDeltaTime() : 0.0f;
}
} // namespace

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioListener)

void AudioListener::RegisterClass()
{
    RegisterClassAfterBase<AudioListener, AudioBehaviour>("AudioListener", false);
}

void AudioListener::InitializeClass()
{
    // A filter added later joins the chain.
    RegisterMessageCallback(
        kClassID, kOnDidAddComponent,
        [](Object* receiver, int, MessageData& added) {
            // Its own addition was its enabling, which attached them already.
            if (added.data.object != receiver)
                static_cast<AudioListener*>(receiver)->AttachFilters();
        },
        Kyvex::Component::kClassID);
}

void AudioListener::AddToManager()
{
    // Starting from the current position makes the first difference zero, so enabling a listener
    // far from its last place causes no burst of speed.
    if (const Transform* transform = static_cast<const Transform*>(GetGameObject()->QueryTransform()))
        m_LastPosition = transform->GetPosition();
    // Joining the list comes before Update3DAttributes, which sends to the kit only if this
    // listener is the first one.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(*this);
    AttachFilters();
    Update3DAttributes();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

AudioBehaviour::VelocityUpdateMode AudioListener::GetVelocityUpdateMode()
{
    // Worked out on first use and then kept. Without a game object it stays not computed, so
    // neither Update nor FixedUpdate acts, and the next call tries again.
    if (m_VelocityUpdateMode == kVelocityUpdateNotComputed && GetGameObject())
        m_VelocityUpdateMode = DetermineVelocityUpdateMode(*GetGameObject());
    return m_VelocityUpdateMode;
}

void AudioListener::Update()
{
    if (GetVelocityUpdateMode() == kVelocityUpdateDynamic)
        Update3DAttributes();
}

void AudioListener::FixedUpdate()
{
    if (GetVelocityUpdateMode() == kVelocityUpdateFixed)
        Update3DAttributes();
}

void AudioListener::Update3DAttributes()
{
    const Transform* transform = GetGameObject() ? static_cast<const Transform*>(GetGameObject()->QueryTransform())
                                                 : nullptr;
    if (!transform)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    // A time too short to measure (or none) gives no velocity rather than
    // an unbounded one.
    const float delta = CurrentDeltaTime();
    // Moving 2 units along x in 0.02 seconds gives a velocity of 100 units per second.
    m_Velocity = delta > kShortestDelta ? (position - m_LastPosition) * (1.0f / delta) : Vector3f::zero;
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    // The kit hears from the same listener the sources measure distances
    // to: the most recently enabled one.
    AudioManager* manager = GetAudioManagerPtr();
    ksound::System* system = manager ? manager->GetFMODSystem() : nullptr;
    // Other enabled listeners still refresh their own matrix, velocity and last position; they
    // just do not send them.
    if (system && manager->GetFirstListener() == this)
    {
        const ksound::Vector kitPosition = ToKit(position), kitVelocity = ToKit(m_Velocity);
        const ksound::Vector kitForward = ToKit(forward), kitUp = ToKit(up);
        system->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &kitForward, &kitUp);
    }
    // Stored last, because the velocity above needs the old position.
    m_LastPosition = position;
}

void AudioListener::AttachFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!GetGameObject() || !manager || !manager->GetFMODSystem())
        return;
    std::vector<ksound::DSP*> effects;
    CollectAudioEffects(*GetGameObject(), true, effects);
    for (ksound::DSP* dsp : effects)
    {
        // Starts as null, so a unit without user data is treated as a built-in filter and goes
        // straight to the group.
        void* userData = nullptr;
        dsp->getUserData(&userData);
        if (auto* scriptFilter = static_cast<AudioCustomFilter*>(userData))
        {
            // A script filter's unit serves either a source or a listener; one already claimed by
            // a source is left where it is.
            if (scriptFilter->owningSource)
            {
                WarningStringObject("The script filter of this game object already filters its AudioSource, so the "
                                    "AudioListener does not use it.",
                                    GetInstanceID());
                continue;
            }
            scriptFilter->owningListener = this;
        }
        // This method runs again whenever another component is added, so the unit may already be
        // in the group. Taking it out first means it is moved rather than added on top of its old
        // place.
        CheckSoundKitCall(dsp->remove(), "dsp->remove()");
        CheckSoundKitCall(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr),
                          "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}
