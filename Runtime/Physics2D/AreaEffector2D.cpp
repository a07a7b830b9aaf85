/*
 * Turns the angle, magnitude and variation fields into one force vector per FixedStep and applies
 * it, with drag, to the body of each contact record. The fields arrive through Transfer or
 * ResetToDefaults, and CheckConsistency pulls them back into range. The contact records come from
 * the base class, and the arithmetic on the bodies is left to effector_forces.
 */
#include "Runtime/Physics2D/AreaEffector2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/EffectorForces.h"
#include "Runtime/Physics2D/PlanarAngle.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace area_effector2d
{
constexpr float kLimit = 1e6f;
// Just short of a full turn; floats near 360 are about 0.00003 apart, so this value stays distinct
// from 360.
constexpr float kMaxAngle = 359.9999f;
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace area_effector2d

void AreaEffector2D::RegisterClass()
{
    RegisterClassAfterBase<AreaEffector2D, Effector2D>("AreaEffector2D", false);
}

void AreaEffector2D::InitializeClass()
{
    // Lets data saved under the old field name load into m_ForceAngle.
    RegisterFieldRename("AreaEffector2D", "m_ForceDirection", "m_ForceAngle");
}

template<class TransferFunction>
void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_UseGlobalAngle, "m_UseGlobalAngle");
    // Pads after the lone bool so the floats start aligned; reading and writing share this layout.
    transfer.Align();
    transfer.Transfer(m_ForceAngle, "m_ForceAngle");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Align();
    // Data of version 1 always measured the angle in world space.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionSmallerOrEqual(1))
            m_UseGlobalAngle = true;
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AreaEffector2D)

void AreaEffector2D::ResetToDefaults()
{
    Effector2D::ResetToDefaults();
    m_UseGlobalAngle = false;
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = m_AngularDrag = 0.0f;
    m_ForceTarget = 0;
}

void AreaEffector2D::CheckConsistency()
{
    using area_effector2d::kLimit;
    Effector2D::CheckConsistency();
    m_ForceAngle = std::clamp(m_ForceAngle, -area_effector2d::kMaxAngle, area_effector2d::kMaxAngle);
    m_ForceMagnitude = std::clamp(m_ForceMagnitude, -kLimit, kLimit);
    m_ForceVariation = std::clamp(m_ForceVariation, -kLimit, kLimit);
    m_Drag = std::clamp(m_Drag, 0.0f, kLimit);
    m_AngularDrag = std::clamp(m_AngularDrag, 0.0f, kLimit);
    // The field is unsigned, so only the upper end needs a check: a stored 2 becomes 0.
    if (m_ForceTarget > 1)
        m_ForceTarget = 0;
}

void AreaEffector2D::FixedStep(float dt)
{
    // Drawn before the empty check, so the random sequence moves on by one each step whether or
    // not anything touches.
    const float random = m_Random.Next();
    float angle = m_ForceAngle * area_effector2d::kDegreesToRadians;
    // Both terms are in radians: a force angle of 90 on a Transform turned by 90 gives pi, a push
    // along world -x.
    if (!m_UseGlobalAngle)
        angle += PlanarAngle(GetTransform().GetRotation());
    if (GetContacts().empty())
        return;
    // With magnitude 10, variation 4 and a draw of 0.5 the force is 12.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * random;
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));
    // The work goes by record, not by body: a body held by two records gets the force and the drag
    // twice.
    for (const EffectorContact& record : GetContacts())
    {
        b2Body& body = *record.otherBody;
        if (m_ForceTarget == 1)
            effector_forces::ApplyForceAt(
                body, force, effector_forces::FixtureCentre(*record.otherFixture, record.otherChildIndex));
        else
            effector_forces::ApplyForceAtCentre(body, force);
        effector_forces::ApplyDrag(body, m_Drag, dt);
        effector_forces::ApplyAngularDrag(body, m_AngularDrag, dt);
    }
}
