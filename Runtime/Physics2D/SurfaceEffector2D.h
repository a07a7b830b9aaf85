#pragma once
// SurfaceEffector2D: a conveyor. When a contact with one of its colliders
// begins it can strip the contact's friction and bounce; each fixed step it
// drives every dynamic body touching it along the contact surface towards
// m_Speed (plus a random variation drawn per record), by an impulse of
// m_ForceScale of the missing momentum, at the body's centre of mass or at
// the first contact point.
// Threading: main thread.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/World/Math.h"

class SurfaceEffector2D : public Effector2D
{
public:
    static constexpr int kClassID = 252;

    SurfaceEffector2D(MemLabelIdentifier label, int mode) : Effector2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnContactBegin(const EffectorContact& record) override;
    void FixedStep(float dt) override;
    bool TracksContacts() const override { return true; }
    // The impulse that drives a body of the given mass and velocity
    // towards `speed` along the unit tangent: t × (speed − v·t) × scale × M.
    static b2Vec2 DriveImpulse(const b2Vec2& tangent, const b2Vec2& velocity, float speed, float scale, float mass);

    float m_Speed = 1.0f;           // along the surface tangent, [-1e6, 1e6]
    float m_SpeedVariation = 0.0f;  // [-1e6, 1e6]
    float m_ForceScale = 0.1f;      // [0, 1]
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;

private:
    EffectorRandom m_Random;
};
