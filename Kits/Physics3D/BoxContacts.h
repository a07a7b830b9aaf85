#pragma once
// Contacts of boxes kept within the pair's contact distance (kit internal).
// Bullet's own box tests make points only once two shapes overlap: a box
// let go a few millimetres above another box, or above a mesh, falls into
// it for a step before it is pushed out, and a box landing on a mesh's
// triangles gets one point a step where its face meets them, so it lands
// on a corner, turns and slides. Here a box's face that comes within the
// contact distance of another box's face or of a triangle gets points
// across the whole face at once, each with its gap (a positive distance
// that lets the bodies close up to it in a step but no further), and a box
// that sinks into a triangle is parted along the axis that parts them
// least, with its face clipped to the triangle.
#include "LinearMath/btScalar.h"

class btBoxShape;
class btCollisionDispatcher;
class btManifoldResult;
class btPersistentManifold;
class btTransform;
class btVector3;

namespace physics3d
{
// Makes the dispatcher collide pairs of boxes this way. Call once, before
// the first step; boxes need their polyhedral features (Shape makes them)
// for the scene's test of a box deep in a triangle.
void UseBoxContacts(btCollisionDispatcher& dispatcher);

// Makes a manifold of a box's points keep those no further apart than
// `reach` (the pair's contact distance, metres) as well as those within
// Bullet's own distance. Bullet drops points beyond 2% of the shapes' size,
// under a millimetre for a 5 cm box: such a box let go a few millimetres
// above the ground lost its face points with their gaps and fell up to
// 8.5 mm into the ground for a step.
void KeepBoxPointsWithin(btPersistentManifold& manifold, btScalar reach);

// Adds to `result` the points of `box` (at `frame`) against the triangle of
// world corners `corners`, the triangle on result's second side, when the
// box is no further into the triangle's plane than `reach` (metres); true
// then, also when the box is more than `reach` from the plane and touches
// nothing. False when the box is deeper in: the caller's full test parts
// them (Bullet's, along the axis of least overlap, the box's face clipped
// to the triangle).
bool AddBoxTriangleContacts(const btBoxShape& box, const btTransform& frame, const btVector3* corners, btScalar reach,
                            btManifoldResult& result);
} // namespace physics3d
