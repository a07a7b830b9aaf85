#pragma once
// The kit's contact solver (kit internal): Bullet's sequential impulses,
// where the points of a body that first touches one it rests on start
// their first step from the share of the weight they carry, not from
// nothing (points that replace others in a touch that goes on keep
// Bullet's start). A column
// placed at rest otherwise starts every contact from zero, and the passes
// of a step carry only part of the weight down it: a column of twenty unit
// boxes sank 4.6 cm into itself in its first tenth of a second, sprang
// back and swayed, and some such columns fell.
#include "BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h"
#include "LinearMath/btAlignedObjectArray.h"
#include "LinearMath/btHashMap.h"

namespace physics3d
{
class ContactSolver final : public btSequentialImpulseConstraintSolver
{
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDraw) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDraw) override;

private:
    // A manifold in which a dynamic body rests on another (or on a static
    // one): its normal within about 37 degrees of the upper body's up.
    struct Rest
    {
        btPersistentManifold* manifold;
        const btRigidBody* upper;
        const btRigidBody* lower;
        btScalar upperHeight;  // metres along the upper body's up
        bool seeded;           // its points start from their shares
    };
    // What a resting body carries: its own weight and the shares of those
    // resting on it, as an impulse over the step, spread over its points on
    // what holds it so that they turn it neither way: a point at (x, z)
    // across the up axis from the centre of mass takes impulse x
    // (a + b x + c z).
    struct Load
    {
        btScalar impulse = 0.0f;  // newton seconds
        // Sums over its points of 1, x, z, x x, x z and z z (metres).
        btScalar count = 0.0f, x = 0.0f, z = 0.0f, xx = 0.0f, xz = 0.0f, zz = 0.0f;
        btScalar a = 0.0f, b = 0.0f, c = 0.0f;
    };
    void seedNewPoints(btPersistentManifold** manifolds, int numManifolds, btScalar step);
    // Bullet bounds a point's friction by its push only while it pushes: a
    // point whose push the later passes take back to nothing keeps the
    // friction it had, unbounded. A box on a mesh or height field has a
    // point at each corner of every triangle under it, and the passes move
    // its weight from some to others, so it was held back by up to twice
    // what its friction allows: pushed along flat ground it stalled at
    // rows of triangles, and down a slope it slid at three quarters of its
    // acceleration. Each pass lets such friction go.
    void releaseUnheldFriction(const btContactSolverInfo& info);

    // Kept between steps for their room.
    btAlignedObjectArray<Rest> m_Rests;
    btHashMap<btHashPtr, Load> m_Loads;
};
} // namespace physics3d
