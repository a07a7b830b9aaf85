/*
 * Applies a radial force and drag to the bodies in the effector's contact records, once per fixed
 * step. FixedStep draws one random number, derives a single magnitude from it, and then for each
 * record finds a source point and a target point, scales the magnitude by their distance and
 * pushes along the line between them. The fields are read afresh on each step, so changes take
 * effect on the next one. CheckConsistency keeps them in the ranges the arithmetic relies on.
 */
#include "Runtime/Physics2D/PointEffector2D.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/EffectorForces.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Player/Transform/Transform.h"

namespace point_effector2d
{
constexpr float kLimit = 1e6f;
constexpr float kMinDistanceScale = 1e-4f;
constexpr float kAtSource = 1.1920929e-7f;
} // namespace point_effector2d

void PointEffector2D::RegisterClass()
{
    RegisterClassAfterBase<PointEffector2D, Effector2D>("PointEffector2D", false);
}

template<class TransferFunction>
void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PointEffector2D)

void PointEffector2D::ResetToDefaults()
{
    Effector2D::ResetToDefaults();
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = m_AngularDrag = 0.0f;
    m_ForceSource = m_ForceTarget = 0;
    m_ForceMode = kConstant;
}

void PointEffector2D::CheckConsistency()
{
    using point_effector2d::kLimit;
    Effector2D::CheckConsistency();
    m_ForceMagnitude = std::clamp(m_ForceMagnitude, -kLimit, kLimit);
    m_ForceVariation = std::clamp(m_ForceVariation, -kLimit, kLimit);
    // The lower bound is above zero, so distance always has some effect on the two falloff modes.
    m_DistanceScale = std::clamp(m_DistanceScale, point_effector2d::kMinDistanceScale, kLimit);
    m_Drag = std::clamp(m_Drag, 0.0f, kLimit);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kLimit);
    // The fields are unsigned, so only the upper end needs a check. An unknown source or target
    // falls back to 0, but an unknown mode becomes the highest one: 7 turns into kInverseSquared.
    if (m_ForceSource > 1)
        m_ForceSource = 0;
    if (m_ForceTarget > 1)
        m_ForceTarget = 0;
    if (m_ForceMode > kInverseSquared)
        m_ForceMode = kInverseSquared;
}

b2Vec2 PointEffector2D::SourcePoint(const EffectorContact& record) const
{
    if (m_ForceSource == 1)
        return effector_forces::FixtureCentre(*record.ownFixture, record.ownChildIndex);
    // A body that is not static is asked directly, so the source follows the simulated position;
    // with a static body or none, the Transform gives it.
    if (record.ownBody && record.ownBody->GetType() != b2_staticBody)
        return record.ownBody->GetPosition();
    const Vector3f position = GetTransform().GetPosition();
    return b2Vec2(position.x, position.y);
}

void PointEffector2D::FixedStep(float dt)
{
    // Drawn before the early return, so the sequence advances once per step whether or not
    // anything is touching.
    const float random = m_Random.Next();
    if (GetContacts().empty())
        return;
    const float magnitude = m_ForceMagnitude + m_ForceVariation * random;
    // Work is done per record, so a body that appears in two records gets force and drag twice.
    for (const EffectorContact& record : GetContacts())
    {
        b2Body& body = *record.otherBody;
        const b2Vec2 source = SourcePoint(record);
        const b2Vec2 target = m_ForceTarget == 1
                                  ? effector_forces::FixtureCentre(*record.otherFixture, record.otherChildIndex)
                                  : body.GetWorldCenter();
        b2Vec2 direction = target - source;
        float distance = direction.Length();
        // Below this distance the vector is left unnormalized, which avoids a division by zero; at
        // the exact source it is the zero vector, and so is the force.
        if (distance < point_effector2d::kAtSource)
            distance = 0.0f;
        else
            direction = (1.0f / distance) * direction;
        // The floor of 1 caps the force near the source at the full magnitude. With magnitude -10
        // and scale 1, a distance of 4 gives -2.5 in linear mode and -0.625 in squared mode, while
        // 0.5 gives -10 in both.
        const float scaled = std::max(1.0f, distance * m_DistanceScale);
        const float factor = m_ForceMode == kConstant        ? magnitude
                             : m_ForceMode == kInverseLinear ? magnitude / scaled
                                                             : magnitude / (scaled * scaled);
        effector_forces::ApplyForceAt(body, factor * direction, target);
        effector_forces::ApplyDrag(body, m_Drag, dt);
        effector_forces::ApplyAngularDrag(body, m_AngularDrag, dt);
    }
}
