#pragma once
// Contacts of compound bodies kept within the pair's contact distance (kit
// internal). A body of several shapes is a Bullet compound, and Bullet's
// compound test keeps a child shape's contact algorithm, and with it the
// child's manifold, only while the child's tight bounds overlap the other
// object's: a body of two spheres resting on a ground box, which the
// solver leaves a hair above it, lost every point of a sphere at once
// about every sixtieth step, fell 4 mm for that step and never slept. Here
// each child meets the other object while their bounds lie within the two
// actors' contact offsets (RigidActor::ContactDistance), as a body of one
// shape does, and keeps its algorithm and points for as long.
class btCollisionDispatcher;

namespace physics3d
{
// Makes the dispatcher collide compounds with every shape type, compounds
// included (either order), this way. Call once, before the first step.
void UseCompoundContacts(btCollisionDispatcher& dispatcher);
} // namespace physics3d
