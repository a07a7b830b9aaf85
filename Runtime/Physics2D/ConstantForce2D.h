#pragma once
// PhysicsUpdateBehaviour2D: the abstract 2D behaviour that works once per
// fixed step; while enabled and active it sits in the fixed-step update
// list ahead of scripts of default order, so what it does takes effect in
// the world step of the same fixed step.
// ConstantForce2D: each fixed step pushes the Rigidbody2D of its own game
// object with a world force, a force in the body's frame and a torque
// (degrees, applied in radians). Without a Rigidbody2D it does nothing.
// Threading: main thread, inside the fixed-step loop.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
public:
    static constexpr int kClassID = 246;
    static constexpr int kExecutionOrder = -1;

    PhysicsUpdateBehaviour2D(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}  // enabled
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedUpdateNode{this};
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
public:
    static constexpr int kClassID = 247;

    ConstantForce2D(MemLabelIdentifier label, int mode) : PhysicsUpdateBehaviour2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // A non-finite vector becomes (0, 0), a non-finite torque 0.
    void CheckConsistency() override;
    void FixedUpdate() override;

    Vector2f m_Force = Vector2f(0.0f, 0.0f);          // world space
    Vector2f m_RelativeForce = Vector2f(0.0f, 0.0f);  // the body's frame
    float m_Torque = 0.0f;                            // degrees, times 0.017453292 when applied
};
