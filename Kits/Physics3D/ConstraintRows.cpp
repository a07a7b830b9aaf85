#include "Kits/Physics3D/ConstraintRows.h"

#include <algorithm>
#include <cmath>

#include "LinearMath/btTransformUtil.h"

namespace physics3d
{
namespace
{
btQuaternion ShortWay(const btQuaternion& q)
{
    return q.w() < 0 ? btQuaternion(-q.x(), -q.y(), -q.z(), -q.w()) : q;
}

// Takes share times other's Jacobian off the row's.
void SubtractJacobian(ConstraintRow& row, const ConstraintRow& other, btScalar share)
{
    row.linear0 -= share * other.linear0;
    row.angular0 -= share * other.angular0;
    row.linear1 -= share * other.linear1;
    row.angular1 -= share * other.angular1;
}

// A row that can move nothing: no Jacobian, no target.
void Empty(ConstraintRow& row)
{
    row.linear0 = row.angular0 = row.linear1 = row.angular1 = btVector3(0, 0, 0);
    row.target = 0;
}
} // namespace

btVector3 RotationVector(const btQuaternion& rotation)
{
    const btQuaternion q = ShortWay(rotation);
    const btVector3 v(q.x(), q.y(), q.z());
    const btScalar length = v.length();
    if (length < btScalar(1e-9))
        return 2 * v;
    return v * (2 * std::atan2(length, q.w()) / length);
}

SwingTwist SplitSwingTwist(const btQuaternion& relative)
{
    const btQuaternion q = ShortWay(relative);
    SwingTwist angles;
    const btScalar twistLength = std::sqrt(q.x() * q.x() + q.w() * q.w());
    btQuaternion twist(0, 0, 0, 1);
    if (twistLength > btScalar(1e-9))
    {
        twist = btQuaternion(q.x() / twistLength, 0, 0, q.w() / twistLength);
        angles.twist = 2 * std::atan2(twist.x(), twist.w());
    }
    const btVector3 swing = RotationVector(q * twist.inverse());
    angles.swingY = swing.y();
    angles.swingZ = swing.z();
    return angles;
}

ConstraintRow& ConstraintRows::linear(const btVector3& n, const btVector3& r0, const btVector3& r1)
{
    m_Rows.push_back({-n, -r0.cross(n), n, r1.cross(n), 0});
    return m_Rows.back();
}

ConstraintRow& ConstraintRows::angular(const btVector3& a)
{
    m_Rows.push_back({btVector3(0, 0, 0), -a, btVector3(0, 0, 0), a, 0});
    return m_Rows.back();
}

void ConstraintRows::lock(ConstraintRow& row, btScalar error) const
{
    row.target = -error * m_Timing.erp * m_Timing.fps;
    row.locked = row.lower == -SIMD_INFINITY && row.upper == SIMD_INFINITY;
    row.error = error;
}

void ConstraintRows::upperLimit(ConstraintRow& row, btScalar error, const JointLimitParameters& limit) const
{
    const btScalar stiffness = limit.stiffness, damping = limit.damping;
    row.lower = -SIMD_INFINITY;
    row.upper = 0;
    row.error = error;
    if (!(stiffness > 0))
    {
        row.restitution = limit.restitution;
        row.bounceThreshold = limit.bounceThreshold;
    }
    if (error < 0)
    {
        // Inside the bound: the body may close the gap in this step, no more.
        row.target = -error * m_Timing.fps;
        return;
    }
    if (stiffness > 0 && drive(row, error, 0, stiffness, damping, SIMD_INFINITY))
    {
        row.upper = 0;
        return;
    }
    lock(row, error);
}

bool ConstraintRows::drive(ConstraintRow& row, btScalar error, btScalar goalSpeed, btScalar stiffness, btScalar damping,
                           btScalar forceLimit) const
{
    // Implicit spring over one step h: J v + cfm * impulse = target. Bullet
    // leaves cfm out of a row's effective mass, which makes a soft row
    // diverge; the row is solved hard instead, towards the speed the
    // spring would reach on its own. The speed it starts from is the one
    // Bullet solves the row against: with the step's forces (gravity)
    // already added, else the spring would hold its load with no stretch.
    const btScalar h = 1 / m_Timing.fps;
    const btScalar k = std::max<btScalar>(stiffness, 0), d = std::max<btScalar>(damping, 0);
    const btScalar denominator = k * h + d;
    if (!(denominator > 0))
        return false;
    row.driven = true;
    row.softness = 1 / (h * denominator);
    row.softTarget = (-k * error + d * goalSpeed) / denominator;
    row.target = row.softTarget;
    const btScalar limit = forceLimit * h;
    row.lower = -limit;
    row.upper = limit;
    return true;
}

btScalar ConstraintRows::inverseMass(const ConstraintRow& row) const
{
    return massProduct(row, row);
}

btScalar ConstraintRows::massProduct(const ConstraintRow& a, const ConstraintRow& b) const
{
    const auto part = [](const btRigidBody& body, const btVector3& linearA, const btVector3& angularA,
                         const btVector3& linearB, const btVector3& angularB) {
        return body.getInvMass() * linearA.dot(linearB) + angularA.dot(body.getInvInertiaTensorWorld() * angularB);
    };
    return part(*m_Bodies[0], a.linear0, a.angular0, b.linear0, b.angular0) +
           part(*m_Bodies[1], a.linear1, a.angular1, b.linear1, b.angular1);
}

void ConstraintRows::orthogonalizeLocks()
{
    std::vector<ConstraintRow*> locks;
    for (ConstraintRow& row : m_Rows)
        if (row.locked)
            locks.push_back(&row);
    orthogonalize(locks);
}

void ConstraintRows::orthogonalize(const std::vector<ConstraintRow*>& locks) const
{
    // Gram-Schmidt under the mass product, error and target carried along:
    // a combination of locked rows holds exactly when the rows do.
    std::vector<const ConstraintRow*> done;
    for (ConstraintRow* lock : locks)
    {
        ConstraintRow& row = *lock;
        const btScalar before = massProduct(row, row);
        for (const ConstraintRow* other : done)
        {
            const btScalar c = massProduct(row, *other) / massProduct(*other, *other);
            SubtractJacobian(row, *other, c);
            row.target -= c * other->target;
            row.error -= c * other->error;
        }
        if (!(massProduct(row, row) > before * btScalar(1e-6)))
        {
            Empty(row);
            row.error = 0;
            continue;
        }
        done.push_back(&row);
    }
}

void ConstraintRows::settleAgainstLocks()
{
    // The locks' mutually independent form: the rows below are projected
    // off each of them in turn.
    std::vector<ConstraintRow> locks;
    for (const ConstraintRow& row : m_Rows)
        if (row.locked)
            locks.push_back(row);
    std::vector<ConstraintRow*> basis;
    for (ConstraintRow& lock : locks)
        basis.push_back(&lock);
    orthogonalize(basis);
    for (ConstraintRow& row : m_Rows)
        if (!row.locked)
            settleAgainst(row, locks);
}

void ConstraintRows::settleAgainst(ConstraintRow& row, const std::vector<ConstraintRow>& locks) const
{
    // What remains of the row once it is projected off the locks moves
    // only what they leave free, and its effective inverse mass is that
    // motion's (about a hinge: the body's own inertia plus its mass on the
    // lever arm). Its target, a speed once the locks hold, loses what the
    // locks' own targets give it. A drive starts from the speed the locks
    // leave once they meet their targets, the load they pass on included,
    // and is solved hard towards the speed the implicit spring reaches
    // from there (see drive).
    const btScalar h = 1 / m_Timing.fps;
    const btScalar free = inverseMass(row);
    btScalar unheld = speedWithForces(row, h);  // the row's speed once the locks hold
    btScalar held = 0;                          // what the locks' targets add to the row's speed
    // The speed a bouncing limit is met at: the row's own once the locks
    // hold, before this step's forces, as a contact's restitution takes it
    // (with them the bodies would come back faster than they came).
    btScalar met = speed(row);
    for (const ConstraintRow& lock : locks)
    {
        const btScalar lockMass = massProduct(lock, lock);
        if (!(lockMass > 0))
            continue;
        const btScalar share = massProduct(row, lock) / lockMass;
        unheld += share * (lock.target - speedWithForces(lock, h));
        met += share * (lock.target - speed(lock));
        held += share * lock.target;
        SubtractJacobian(row, lock, share);
    }
    const btScalar mass = inverseMass(row);
    if (!(mass > free * btScalar(1e-6)))
        return Empty(row);  // the locks leave this row nothing to move
    if (!row.driven)
    {
        row.target -= held;
        // A bounce off a hard limit the bodies reach within this step.
        if (row.restitution > 0 && met > row.bounceThreshold && row.error + unheld * h > 0)
            row.target = std::min(row.target, -row.restitution * met - held);
        return;
    }
    const btScalar impulse = (row.softTarget - unheld) / (mass + row.softness);
    row.target = unheld - held + mass * impulse;
    // The spring gives that impulse and no more: a hard row (a limit, a
    // contact) that stops the motion holds against it.
    row.lower = std::max(row.lower, std::min<btScalar>(impulse, 0));
    row.upper = std::min(row.upper, std::max<btScalar>(impulse, 0));
}

btScalar ConstraintRows::largestLockError() const
{
    btScalar largest = 0;
    for (const ConstraintRow& row : m_Rows)
        if (row.locked)
            largest = std::max(largest, std::fabs(row.error));
    return largest;
}

void ConstraintRows::correctLockedPositions(btScalar maxLinear, btScalar maxAngular) const
{
    btVector3 linear[2] = {btVector3(0, 0, 0), btVector3(0, 0, 0)};
    btVector3 angular[2] = {btVector3(0, 0, 0), btVector3(0, 0, 0)};
    for (const ConstraintRow& row : m_Rows)
    {
        const btScalar mass = massProduct(row, row);
        if (!row.locked || !(mass > SIMD_EPSILON))
            continue;
        const bool isLinear = row.linear0.length2() + row.linear1.length2() > 0;
        const btScalar bound = isLinear ? maxLinear : maxAngular;
        const btScalar impulse = -std::clamp(row.error, -bound, bound) / mass;
        linear[0] += row.linear0 * impulse;
        angular[0] += row.angular0 * impulse;
        linear[1] += row.linear1 * impulse;
        angular[1] += row.angular1 * impulse;
    }
    for (int i = 0; i < 2; ++i)
    {
        btRigidBody& body = const_cast<btRigidBody&>(*m_Bodies[i]);
        if (!(body.getInvMass() > 0))
            continue;
        btTransform moved;
        btTransformUtil::integrateTransform(body.getCenterOfMassTransform(), linear[i] * body.getInvMass(),
                                            body.getInvInertiaTensorWorld() * angular[i], 1, moved);
        body.proceedToTransform(moved);
    }
}

btScalar ConstraintRows::speed(const ConstraintRow& row) const
{
    const btRigidBody &body0 = *m_Bodies[0], &body1 = *m_Bodies[1];
    return row.linear0.dot(body0.getLinearVelocity()) + row.angular0.dot(body0.getAngularVelocity()) +
           row.linear1.dot(body1.getLinearVelocity()) + row.angular1.dot(body1.getAngularVelocity());
}

btScalar ConstraintRows::speedWithForces(const ConstraintRow& row, btScalar h) const
{
    const auto pushed = [h](const btRigidBody& body, const btVector3& linear, const btVector3& angular) {
        return linear.dot(body.getTotalForce() * body.getInvMass() * h) +
               angular.dot(body.getInvInertiaTensorWorld() * body.getTotalTorque() * h);
    };
    return speed(row) + pushed(*m_Bodies[0], row.linear0, row.angular0) + pushed(*m_Bodies[1], row.linear1, row.angular1);
}

btScalar ConstraintRows::reach(const btVector3& axis) const
{
    const btScalar approach = (m_Bodies[1]->getAngularVelocity() - m_Bodies[0]->getAngularVelocity()).dot(axis);
    return std::max<btScalar>(approach, 0) / m_Timing.fps;
}

void ConstraintRows::limitPair(const btVector3& axis, btScalar angle, const JointAngularLimitPair& limit)
{
    if (angle > limit.upper - limit.contactDistance - reach(axis))
        upperLimit(angular(axis), angle - limit.upper, limit);
    if (angle < limit.lower + limit.contactDistance + reach(-axis))
        upperLimit(angular(-axis), limit.lower - angle, limit);
}

void ConstraintRows::write(btTypedConstraint::btConstraintInfo2& info) const
{
    for (int i = 0; i < size(); ++i)
    {
        const ConstraintRow& row = m_Rows[size_t(i)];
        const int at = i * info.rowskip;
        for (int c = 0; c < 3; ++c)
        {
            info.m_J1linearAxis[at + c] = row.linear0[c];
            info.m_J1angularAxis[at + c] = row.angular0[c];
            info.m_J2linearAxis[at + c] = row.linear1[c];
            info.m_J2angularAxis[at + c] = row.angular1[c];
        }
        info.m_constraintError[at] = row.target;
        info.cfm[at] = row.cfm;
        info.m_lowerLimit[at] = row.lower;
        info.m_upperLimit[at] = row.upper;
    }
}
} // namespace physics3d
