#pragma once
// Contacts of capsules kept at both ends (kit internal). Bullet's test of
// a capsule against a box or a triangle finds the one nearest point a
// step: a capsule lying on its side on the ground has one point, at
// whichever end that test lands on, and gains the other end's only in a
// later step, so the support under it shifts from end to end. Sent
// rolling along the ground it turned and wandered along its axis by up to
// 14 cm over 8 m, and it sank 4 mm into the ground as it rolled. Here each
// of its two end spheres adds its own point within the contact distance,
// alongside Bullet's.
#include "LinearMath/btScalar.h"
#include "LinearMath/btVector3.h"
#include "BulletCollision/NarrowPhaseCollision/btDiscreteCollisionDetectorInterface.h"

class btCapsuleShape;
class btCollisionDispatcher;
class btTransform;

namespace physics3d
{
// The shape a capsule's ends meet.
class CapsuleEndTarget
{
public:
    virtual ~CapsuleEndTarget() = default;
    // Sets `nearest` to the point of the shape nearest to `point` (world);
    // false when `point` lies inside the shape (Bullet's point parts them).
    virtual bool nearest(const btVector3& point, btVector3& nearest) const = 0;
};

// Adds to `result` a point for each end sphere of `capsule` (at `frame`)
// no further than `reach` (metres) from `target`, the target on result's
// second side (normal from the target to the capsule, the point on the
// target), or on its first when `capsuleSecond`.
void AddCapsuleEndContacts(const btCapsuleShape& capsule, const btTransform& frame, const CapsuleEndTarget& target,
                           btScalar reach, bool capsuleSecond, btDiscreteCollisionDetectorInterface::Result& result);

// The point of the triangle with world corners `corners` nearest to `point`.
btVector3 NearestOnTriangle(const btVector3* corners, const btVector3& point);

// Makes the dispatcher collide capsules with boxes (either order) by
// Bullet's test and the ends' points. Call once, before the first step.
void UseCapsuleContacts(btCollisionDispatcher& dispatcher);
} // namespace physics3d
