/*
 * Decides once, when a contact begins, whether a platform lets it through and which friction and
 * bounce it gets. OnContactBegin measures the contact normal against the platform's up axis and
 * compares that cosine with the cosine of half the surface arc. Contacts outside the arc are
 * switched off; the rest are sorted into surface and side contacts. Since nothing is recorded,
 * later changes to the fields affect new contacts only.
 */
#include "Runtime/Physics2D/PlatformEffector2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/EffectorForces.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace platform_effector2d
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSideTolerance = 0.005f;
} // namespace platform_effector2d

void PlatformEffector2D::RegisterClass()
{
    RegisterClassAfterBase<PlatformEffector2D, Effector2D>("PlatformEffector2D", false);
}

void PlatformEffector2D::InitializeClass()
{
    // The old serialized name comes first, the current one second; Transfer itself knows only the
    // current names.
    RegisterFieldRename("PlatformEffector2D", "m_OneWay", "m_UseOneWay");
    RegisterFieldRename("PlatformEffector2D", "m_SideFriction", "m_UseSideFriction");
    RegisterFieldRename("PlatformEffector2D", "m_SideBounce", "m_UseSideBounce");
}

template<class TransferFunction>
void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Effector2D::Transfer(transfer);
    transfer.Transfer(m_UseOneWay, "m_UseOneWay");
    transfer.Align();
    transfer.Transfer(m_SurfaceArc, "m_SurfaceArc");
    transfer.Transfer(m_UseSideFriction, "m_UseSideFriction");
    transfer.Transfer(m_UseSideBounce, "m_UseSideBounce");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PlatformEffector2D)

void PlatformEffector2D::ResetToDefaults()
{
    Effector2D::ResetToDefaults();
    m_UseOneWay = true;
    m_SurfaceArc = 180.0f;
    m_UseSideFriction = m_UseSideBounce = false;
}

void PlatformEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    // Half of the arc then stays within 0 to 180 degrees, where the cosine falls steadily; past
    // that it would rise again and a wider arc would accept less.
    m_SurfaceArc = std::clamp(m_SurfaceArc, 0.0f, 360.0f);
}

float PlatformEffector2D::PlatformAngle(const EffectorContact& record) const
{
    if (record.ownBody && record.ownBody->GetType() != b2_staticBody)
        return record.ownBody->GetAngle();
    return QuaternionToEuler(GetTransform().GetRotation()).z;
}

void PlatformEffector2D::OnContactBegin(const EffectorContact& record)
{
    // With one-way off and both side options on, no contact would be changed, so the normal is not
    // even computed.
    const bool keepSides = m_UseSideFriction && m_UseSideBounce;
    if (!m_UseOneWay && keepSides)
        return;
    b2Vec2 n, point;
    if (!effector_forces::OwnNormal(record, n, point))
        return;
    b2Contact& contact = *record.contact;
    const float angle = PlatformAngle(record);
    // The up axis is (-sin, cos) of the angle, and this is its dot product with the normal: 1
    // straight up, 0 sideways, -1 straight down.
    const float along = std::cos(angle) * n.y - std::sin(angle) * n.x;  // along the platform's up axis
    const float arc = std::cos(m_SurfaceArc * 0.5f * platform_effector2d::kDegreesToRadians);
    // A larger cosine means a smaller angle. With an arc of 90 the limit is cos 45 = 0.707, so a
    // normal 60 degrees off the up axis gives 0.5 and is disabled.
    if (m_UseOneWay && along < arc)
    {
        contact.SetEnabled(false);
        // In Box2D, SetEnabled(false) holds for the current step only, hence the second flag.
        contact.SetKeepDisabled(true);
        return;
    }
    if (keepSides)
        return;
    // The limit between surface and side is never above horizontal: an arc of 90 gives 0, while
    // 270 gives -0.707, so a sideways normal then counts as surface.
    const float surface = std::clamp(arc, -1.0f, 0.0f);
    if (along > surface && std::fabs(along - surface) > platform_effector2d::kSideTolerance)
    {
        const b2Fixture* a = contact.GetFixtureA();
        const b2Fixture* b = contact.GetFixtureB();
        contact.SetFriction(std::sqrt(a->GetFriction() * b->GetFriction()));
        contact.SetRestitution(std::max(a->GetRestitution(), b->GetRestitution()));
        return;
    }
    if (!m_UseSideFriction)
        contact.SetFriction(0.0f);
    if (!m_UseSideBounce)
        contact.SetRestitution(0.0f);
}
