#pragma once
// ConstantForce: a behaviour that pushes the Rigidbody of its own game
// object every fixed step, before the simulation, with four fixed vectors:
// a world force, a force in the body's frame (at its centre of mass), a
// world torque and a torque in the body's frame. Without a body on its own
// game object it logs "ConstantForce requires a Rigidbody component, but
// non is present." each fixed step.
// Threading: main thread.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"

class ConstantForce : public Behaviour
{
public:
    static constexpr int kClassID = 75;

    ConstantForce(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    Vector3f m_Force;          // N, world space
    Vector3f m_RelativeForce;  // N, the body's space
    Vector3f m_Torque;         // N m, world space
    Vector3f m_RelativeTorque; // N m, the body's space

private:
    BehaviourListNode m_FixedUpdateNode{this};
};
