/*
 * Declares the friction joint and its definition: the definition supplies anchors and limits, and
 * the joint keeps accumulated impulses from step to step beside data rebuilt for each step.
 */
#pragma once
// Resists the relative motion of two bodies with a bounded force and a
// bounded torque (top-down friction). No position correction.

#include "Runtime/Physics2D/World/Joint.h"

struct b2FrictionJointDef : b2JointDef
{
    b2FrictionJointDef() { type = e_frictionJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    // Both limits are multiplied by the time step to cap the impulses, so the default of zero
    // gives no friction.
    float maxForce = 0.0f;  // >= 0
    float maxTorque = 0.0f; // >= 0
};

class b2FrictionJoint : public b2Joint
{
public:
    explicit b2FrictionJoint(const b2FrictionJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    // There is no position error to correct, so the joint reports itself solved at once.
    bool SolvePosition(const b2SolverData& data) override { return true; }

    const b2Vec2& GetLinearImpulse() const { return m_linearImpulse; }
    float GetAngularImpulse() const { return m_angularImpulse; }

private:
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_maxForce;
    float m_maxTorque;

    // Running totals, carried into the next step for warm starting and cleared when that is off.
    b2Vec2 m_linearImpulse;
    float m_angularImpulse;
    // From here down, values are valid only after PrepareVelocitySolve.
    b2Vec2 m_rA, m_rB;
    b2Mat22 m_linearMass;
    float m_angularMass;
    SolverBody m_A, m_B;
};
