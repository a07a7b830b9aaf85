#pragma once
// AudioBehaviour: the common base of the audio source and the audio
// listener. It adds nothing of its own to Behaviour beyond being enabled
// when made, and the choice both share of when their 3D state follows the
// game object: every fixed step when the game object or an ancestor has a
// Rigidbody (its position moves with the physics), else every frame.
//
// Threading: main thread.

#include "Runtime/Objects/Behaviour.h"

namespace Kyvex
{
class GameObject;
}

class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 180;
    enum VelocityUpdateMode
    {
        kVelocityUpdateNotComputed = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2,
    };

    AudioBehaviour(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Fixed when the game object or an ancestor has a Rigidbody (exact class).
    static VelocityUpdateMode DetermineVelocityUpdateMode(const Kyvex::GameObject& gameObject);
};
