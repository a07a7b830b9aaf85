#pragma once
// Base of the kit's own Bullet constraints (kit sources only): two frames
// in the two bodies' mass frames and the rows rebuilt each solver pass.
#include "BulletDynamics/ConstraintSolver/btTypedConstraint.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/ConstraintRows.h"

namespace physics3d
{
class KitConstraint : public btTypedConstraint
{
public:
    KitConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1)
        : btTypedConstraint(D6_SPRING_2_CONSTRAINT_TYPE, body0, body1), m_Frames{frame0, frame1}
    {
    }
    void setFrames(const btTransform& frame0, const btTransform& frame1)
    {
        m_Frames[0] = frame0;
        m_Frames[1] = frame1;
    }
    // The frame in world space now.
    btTransform worldFrame(int index) const
    {
        const btRigidBody& body = index == 0 ? getRigidBodyA() : getRigidBodyB();
        return body.getCenterOfMassTransform() * m_Frames[index];
    }

    // The step the rows are built for (seconds).
    void setStep(btScalar dt) { m_Fps = 1 / dt; }
    // Whether the solver gets the locked rows orthogonalized.
    void setPreprocessing(bool on) { m_Preprocessing = on; }
    // One pass of position correction of the locked rows (a linear share at
    // most 0.2 m, an angular one at most 8 degrees, so that a joint made far
    // from its frames closes over several steps instead of jumping); answers
    // the largest error it found (metres or radians).
    btScalar correctPositions()
    {
        ConstraintRows rows({m_Fps, 1}, getRigidBodyA(), getRigidBodyB());
        buildRows(rows);
        const btScalar largest = rows.largestLockError();
        rows.orthogonalizeLocks();
        rows.correctLockedPositions(btScalar(0.2), btScalar(0.14));
        return largest;
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        // The same rows as getInfo2 builds: the count depends on the body
        // state and the step only.
        ConstraintRows rows({m_Fps, 0.2f}, getRigidBodyA(), getRigidBodyB());
        buildRows(rows);
        info->m_numConstraintRows = rows.size();
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        ConstraintRows rows({m_Fps, info->erp}, getRigidBodyA(), getRigidBodyB());
        buildRows(rows);
        rows.settleAgainstLocks();
        if (m_Preprocessing)
            rows.orthogonalizeLocks();
        rows.write(*info);
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

protected:
    // Must give the same number of rows for one body state whatever the timing.
    virtual void buildRows(ConstraintRows& rows) const = 0;
    // The two anchors (world) and their offsets from each body's mass centre.
    void anchors(btVector3& p0, btVector3& p1, btVector3& r0, btVector3& r1) const
    {
        p0 = worldFrame(0).getOrigin();
        p1 = worldFrame(1).getOrigin();
        r0 = p0 - getRigidBodyA().getCenterOfMassPosition();
        r1 = p1 - getRigidBodyB().getCenterOfMassPosition();
    }

    btTransform m_Frames[2];
    btScalar m_Fps = 60;
    bool m_Preprocessing = true;
};
} // namespace physics3d
