/*
 * Forwards transfers to Behaviour and picks the velocity update mode by walking up the transform
 * chain.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr int kRigidbodyClassID = 54;
}

// Behaviours are made enabled.
AudioBehaviour::AudioBehaviour(MemLabelIdentifier label, int mode) : Behaviour(label, mode)
{
}

template<class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioBehaviour)

void AudioBehaviour::RegisterClass()
{
    RegisterClassAfterBase<AudioBehaviour, Behaviour>("AudioBehaviour", true);
}

AudioBehaviour::VelocityUpdateMode AudioBehaviour::DetermineVelocityUpdateMode(const Kyvex::GameObject& gameObject)
{
    // The walk starts at the object's own transform and stops at the first Rigidbody, so one two
    // levels up gives the fixed mode. A game object without a transform gets the dynamic mode
    // without its components being looked at.
    for (const Transform* transform = static_cast<const Transform*>(gameObject.QueryTransform()); transform;
         transform = transform->GetParent())
        if (const Kyvex::GameObject* owner = transform->GetGameObject();
            owner && owner->QueryComponentExact(kRigidbodyClassID))
            return kVelocityUpdateFixed;
    return kVelocityUpdateDynamic;
}
