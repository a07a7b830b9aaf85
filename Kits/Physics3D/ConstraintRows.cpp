#include "Kits/Physics3D/ConstraintRows.h"

#include <algorithm>
#include <cmath>

namespace physics3d
{
namespace
{
btQuaternion ShortWay(const btQuaternion& q)
{
    return q.w() < 0 ? btQuaternion(-q.x(), -q.y(), -q.z(), -q.w()) : q;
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
}

void ConstraintRows::upperLimit(ConstraintRow& row, btScalar error, btScalar stiffness, btScalar damping) const
{
    row.lower = -SIMD_INFINITY;
    row.upper = 0;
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
    // spring would reach on its own.
    const btScalar h = 1 / m_Timing.fps;
    const btScalar k = std::max<btScalar>(stiffness, 0), d = std::max<btScalar>(damping, 0);
    const btScalar denominator = k * h + d;
    if (!(denominator > 0))
        return false;
    const btScalar cfm = 1 / (h * denominator);
    const btScalar softTarget = (-k * error + d * goalSpeed) / denominator;
    const btScalar mass = inverseMass(row), now = speed(row);
    row.target = mass > 0 ? now + mass * (softTarget - now) / (mass + cfm) : softTarget;
    const btScalar limit = forceLimit * h;
    row.lower = -limit;
    row.upper = limit;
    return true;
}

btScalar ConstraintRows::inverseMass(const ConstraintRow& row) const
{
    const auto part = [](const btRigidBody& body, const btVector3& linear, const btVector3& angular) {
        return body.getInvMass() * linear.length2() + angular.dot(body.getInvInertiaTensorWorld() * angular);
    };
    return part(*m_Bodies[0], row.linear0, row.angular0) + part(*m_Bodies[1], row.linear1, row.angular1);
}

btScalar ConstraintRows::speed(const ConstraintRow& row) const
{
    const btRigidBody &body0 = *m_Bodies[0], &body1 = *m_Bodies[1];
    return row.linear0.dot(body0.getLinearVelocity()) + row.angular0.dot(body0.getAngularVelocity()) +
           row.linear1.dot(body1.getLinearVelocity()) + row.angular1.dot(body1.getAngularVelocity());
}

btScalar ConstraintRows::reach(const btVector3& axis) const
{
    const btScalar approach = (m_Bodies[1]->getAngularVelocity() - m_Bodies[0]->getAngularVelocity()).dot(axis);
    return std::max<btScalar>(approach, 0) / m_Timing.fps;
}

void ConstraintRows::limitPair(const btVector3& axis, btScalar angle, const JointAngularLimitPair& limit)
{
    if (angle > limit.upper - limit.contactDistance - reach(axis))
        upperLimit(angular(axis), angle - limit.upper, limit.stiffness, limit.damping);
    if (angle < limit.lower + limit.contactDistance + reach(-axis))
        upperLimit(angular(-axis), limit.lower - angle, limit.stiffness, limit.damping);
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
