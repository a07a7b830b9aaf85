#pragma once
// What effectors do to the bodies of their contact records: forces (on
// dynamic bodies only, waking them), linear and angular drag over a step,
// the centre of a fixture child's bounding box, and a contact's world
// normal pointing from the effector's collider to the other one (false for
// a contact without manifold points, such as a sensor contact, whose normal
// would be undefined). Threading: main thread.
#include "Runtime/Physics2D/World/Math.h"

class b2Body;
class b2Fixture;
struct EffectorContact;

namespace effector_forces
{
void ApplyForceAt(b2Body& body, const b2Vec2& force, const b2Vec2& point);
void ApplyForceAtCentre(b2Body& body, const b2Vec2& force);
// v × 1 / (1 + k·dt) when k > 0 on a body that is not static.
void ApplyDrag(b2Body& body, float k, float dt);
// The same for the angular velocity, leaving fixed-rotation bodies alone.
void ApplyAngularDrag(b2Body& body, float k, float dt);
// The centre of the bounding box of the fixture's child at its body's pose.
b2Vec2 FixtureCentre(const b2Fixture& fixture, int childIndex);
// The record's world normal from the own collider towards the other and
// the manifold's first world point; false without manifold points.
bool OwnNormal(const EffectorContact& record, b2Vec2& normal, b2Vec2& firstPoint);
} // namespace effector_forces
