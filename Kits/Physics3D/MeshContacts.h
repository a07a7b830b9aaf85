#pragma once
// Contacts of convex shapes with triangle meshes and height fields (kit
// internal): each triangle that a convex shape's bounds meet keeps a
// persistent manifold of its own for the pair. Bullet's own algorithm puts
// the points of every triangle into one manifold of four: a box resting
// across several triangles then has its points replaced by other
// triangles' almost every step, each new point starting without the
// impulse the old one carried, and the uneven support rocks the box and
// whatever stands on it (a column of boxes on a plane slides apart).
// Points name the triangle (part and index) on the mesh's side, as
// Bullet's own do. A box meets each triangle with its whole face within
// the contact distance (BoxContacts.h); other shapes through Bullet's
// convex test, a capsule also with its two ends (CapsuleContacts.h), whose points leaning out across an edge the triangle shares
// with one of the others in the same plane, or folding up, give way to the
// face: a gap there is the other triangle's to meet, a depth is measured
// along the face's normal. Edges where the mesh ends or bends away keep
// Bullet's points.
class btCollisionDispatcher;

namespace physics3d
{
// Makes the dispatcher collide every convex shape type with every concave
// one (either order) this way. Call once, before the first step.
void UseMeshContacts(btCollisionDispatcher& dispatcher);
} // namespace physics3d
