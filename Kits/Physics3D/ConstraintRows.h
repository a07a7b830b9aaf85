#pragma once
// Solver rows for the kit's own Bullet constraints (kit sources only).
// Every row is written in one sense: its Jacobian times the velocities is
// how fast body 1 moves relative to body 0 along the row (linear at the
// two anchor points, or angular about an axis), and the row asks that
// speed to equal its target. A row's impulse acts on body 1 along the
// axis and on body 0 against it.
#include <vector>

#include "BulletDynamics/ConstraintSolver/btTypedConstraint.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/JointLimits.h"

namespace physics3d
{
struct ConstraintRow
{
    btVector3 linear0, angular0, linear1, angular1;
    btScalar target;  // relative speed the row asks for
    btScalar cfm = 0;
    btScalar lower = -SIMD_INFINITY, upper = SIMD_INFINITY;  // impulse bounds
    // A locked row holds its value at its goal with unbounded impulses;
    // error is how far the value is from the goal now (metres or radians).
    bool locked = false;
    btScalar error = 0;
    // A drive row is a spring solved as a hard row: softTarget is the
    // speed the spring asks for and softness its compliance (cfm). Its
    // target is settled once every row is known (settleAgainstLocks).
    bool driven = false;
    btScalar softTarget = 0, softness = 0;
    // A hard limit met faster than bounceThreshold (m/s or rad/s) sends
    // the bodies apart at restitution (0..1) times the speed they met at.
    btScalar restitution = 0, bounceThreshold = 0;
};

// Angle times axis of a rotation (the short way round).
btVector3 RotationVector(const btQuaternion& rotation);

// Frame 1 relative to frame 0 split as swing * twist: the twist angle
// about x and the swing's angles about y and z (radians).
struct SwingTwist
{
    btScalar twist = 0, swingY = 0, swingZ = 0;
};
SwingTwist SplitSwingTwist(const btQuaternion& relative);

// How a row reaches its goal within one step of the solver.
struct RowTiming
{
    btScalar fps;  // 1 / step
    btScalar erp;  // share of a hard row's error removed per step
};

class ConstraintRows
{
public:
    ConstraintRows(const RowTiming& timing, const btRigidBody& body0, const btRigidBody& body1)
        : m_Timing(timing), m_Bodies{&body0, &body1}
    {
    }
    // Along world direction n between anchor points at r0 and r1 (from
    // each body's mass centre).
    ConstraintRow& linear(const btVector3& n, const btVector3& r0, const btVector3& r1);
    // About world axis a.
    ConstraintRow& angular(const btVector3& a);

    // Rows on the value error = current - goal along the row's sense:
    // hold it at zero (a locked row).
    void lock(ConstraintRow& row, btScalar error) const;
    // Keep error <= 0, holding from contactDistance inside the bound; a
    // spring (stiffness > 0) makes the limit soft, else a restitution above
    // 0 makes the bodies bounce off it.
    void upperLimit(ConstraintRow& row, btScalar error, const JointLimitParameters& limit) const;
    // Spring towards error 0 and relative speed goalSpeed, at most
    // forceLimit; false when the drive has neither stiffness nor damping.
    // The row's target waits for settleAgainstLocks.
    bool drive(ConstraintRow& row, btScalar error, btScalar goalSpeed, btScalar stiffness, btScalar damping,
               btScalar forceLimit) const;

    // How far the bodies turn about axis in one step at their speed now.
    btScalar reach(const btVector3& axis) const;
    // Rows that keep angle (about axis) within the pair, held from the
    // contact distance, or the one step's turn when that is more, inside.
    void limitPair(const btVector3& axis, btScalar angle, const JointAngularLimitPair& limit);

    // Makes the locked rows independent of each other under the bodies'
    // masses (each row's impulse leaves the others' speeds unchanged), so
    // that the solver meets them all in one pass however light a body is
    // against its lever arms. The rows span the same motions as before;
    // a row that depends on the others is emptied.
    void orthogonalizeLocks();
    // Makes every row that is not locked (limits, drives, motors)
    // independent of the locked rows under the bodies' masses, so that it
    // acts on the motion the locks leave free: a hinge's limit or spring
    // turns the body about the hinge, its lever arm included. A drive row
    // gets the target that makes its impulse the implicit spring's for
    // that motion, from the speed the locks leave (the load they pass on
    // included), and gives that impulse and no more, so that a hard row
    // that stops the motion (a limit) holds against it. Call after the
    // last row is added and before write.
    void settleAgainstLocks();
    // Moves the bodies (their mass frames) so that every locked row's error
    // vanishes to first order, each row's share at most maxLinear metres or
    // maxAngular radians; the rows must be orthogonal. Velocities stay.
    void correctLockedPositions(btScalar maxLinear, btScalar maxAngular) const;
    // The largest error of a locked row (metres or radians), 0 without one.
    btScalar largestLockError() const;
    int size() const { return int(m_Rows.size()); }
    void clear() { m_Rows.clear(); }
    void write(btTypedConstraint::btConstraintInfo2& info) const;

private:
    // The row's effective inverse mass and the relative speed it sees now.
    btScalar inverseMass(const ConstraintRow& row) const;
    // Two rows' product under the bodies' inverse masses and inertias
    // (a row with itself: its effective inverse mass).
    btScalar massProduct(const ConstraintRow& a, const ConstraintRow& b) const;
    // Gram-Schmidt of locked rows under the mass product (see
    // orthogonalizeLocks); a row that depends on earlier ones is emptied.
    void orthogonalize(const std::vector<ConstraintRow*>& locks) const;
    // One row of settleAgainstLocks, against the locks made orthogonal.
    void settleAgainst(ConstraintRow& row, const std::vector<ConstraintRow>& locks) const;
    btScalar speed(const ConstraintRow& row) const;
    // The row's speed once the bodies' forces (gravity included) act over
    // one step of h seconds, as Bullet's solver sees it.
    btScalar speedWithForces(const ConstraintRow& row, btScalar h) const;

    RowTiming m_Timing;
    const btRigidBody* m_Bodies[2];
    std::vector<ConstraintRow> m_Rows;
};
} // namespace physics3d
