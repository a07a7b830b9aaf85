/*
 * Drives bodies that touch the effector's colliders along the contact surface, like a conveyor
 * belt. OnContactBegin adjusts a contact once, when it starts, while FixedStep runs over the
 * tracked contacts each step and writes new velocities straight into the bodies. DriveImpulse
 * holds the arithmetic and touches no state.
 */
#include "Runtime/Physics2D/SurfaceEffector2D.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/EffectorForces.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"

namespace surface_effector2d
{
constexpr float kLimit = 1e6f;
} // namespace surface_effector2d

void SurfaceEffector2D::RegisterClass()
{
    RegisterClassAfterBase<SurfaceEffector2D, Effector2D>("SurfaceEffector2D", false);
}

template<class TransferFunction>
void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
    transfer.Transfer(m_ForceScale, "m_ForceScale");
    transfer.Transfer(m_UseContactForce, "m_UseContactForce");
    transfer.Transfer(m_UseFriction, "m_UseFriction");
    transfer.Transfer(m_UseBounce, "m_UseBounce");
    // Pads the stream after the three bools, so that whatever follows starts on an aligned offset.
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SurfaceEffector2D)

void SurfaceEffector2D::ResetToDefaults()
{
    Effector2D::ResetToDefaults();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = m_UseBounce = true;
}

void SurfaceEffector2D::CheckConsistency()
{
    using surface_effector2d::kLimit;
    Effector2D::CheckConsistency();
    m_Speed = std::clamp(m_Speed, -kLimit, kLimit);
    m_SpeedVariation = std::clamp(m_SpeedVariation, -kLimit, kLimit);
    // At 1 the whole speed gap closes in one step; a larger scale would overshoot the target.
    m_ForceScale = std::clamp(m_ForceScale, 0.0f, 1.0f);
}

// Overrides the values on this contact only, so the colliders' materials keep theirs. A flag
// changed later does not reach a contact that has already begun.
void SurfaceEffector2D::OnContactBegin(const EffectorContact& record)
{
    if (!m_UseFriction)
        record.contact->SetFriction(0.0f);
    if (!m_UseBounce)
        record.contact->SetRestitution(0.0f);
}

b2Vec2 SurfaceEffector2D::DriveImpulse(const b2Vec2& tangent, const b2Vec2& velocity, float speed, float scale,
                                       float mass)
{
    // Only the velocity's component along the tangent is driven, so the
    // drive converges whichever way the tangent points.
    return ((speed - b2Dot(velocity, tangent)) * scale * mass) * tangent;
}

void SurfaceEffector2D::FixedStep(float)
{
    for (const EffectorContact& record : GetContacts())
    {
        b2Vec2 n, point;
        if (!effector_forces::OwnNormal(record, n, point))
            continue;  // no manifold points (a sensor contact): no surface to drive along
        // Drawn before the body type test, so a record of a static or kinematic body also advances
        // the random sequence.
        const float random = m_Random.Next();
        // The normal turned a quarter clockwise: (0, 1) gives (1, 0).
        const b2Vec2 t(n.y, -n.x);
        b2Body& body = *record.otherBody;
        if (body.GetType() != b2_dynamicBody)
            continue;
        body.SetAwake(true);
        const b2Vec2 v = body.GetLinearVelocity();
        const b2Vec2 impulse =
            DriveImpulse(t, v, m_Speed + m_SpeedVariation * random, m_ForceScale, body.GetMass());
        const b2Vec2 centre = body.GetWorldCenter();
        const b2Vec2 at = m_UseContactForce ? point : centre;
        // Mass cancels out here: speed 1, scale 0.1 and a resting body of mass 2 give an impulse
        // of 0.2 and a velocity change of 0.1.
        body.SetLinearVelocity(v + body.GetInverseMass() * impulse);
        // With the impulse at the centre of mass the lever arm is zero and the spin stays as it
        // was.
        body.SetAngularVelocity(body.GetAngularVelocity() +
                                body.GetInverseInertia() * b2Cross(at - centre, impulse));
    }
}
