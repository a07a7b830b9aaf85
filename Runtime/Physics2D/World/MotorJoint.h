#pragma once
// Drives body B towards a linear and angular offset from body A with a
// bounded force and torque, closing a share of the error each step.

#include "Runtime/Physics2D/World/Joint.h"

struct b2MotorJointDef : b2JointDef
{
    b2MotorJointDef() { type = e_motorJoint; }
    b2Vec2 linearOffset = b2Vec2(0.0f, 0.0f); // body B's position in body A's frame
    float angularOffset = 0.0f;               // radians
    float maxForce = 0.0f;                    // >= 0
    float maxTorque = 0.0f;                   // >= 0
    float correctionFactor = 0.0f;            // share of the error closed per step, [0, 1]
};

class b2MotorJoint : public b2Joint
{
public:
    explicit b2MotorJoint(const b2MotorJointDef* def);

    // The two bodies' origins.
    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override { return true; }

    const b2Vec2& GetLinearImpulse() const { return m_linearImpulse; }
    float GetAngularImpulse() const { return m_angularImpulse; }

private:
    b2Vec2 m_linearOffset;
    float m_angularOffset;
    float m_maxForce;
    float m_maxTorque;
    float m_correctionFactor;

    b2Vec2 m_linearImpulse;
    float m_angularImpulse;
    b2Vec2 m_rA, m_rB;
    b2Vec2 m_linearError;
    float m_angularError;
    b2Mat22 m_linearMass;
    float m_angularMass;
    SolverBody m_A, m_B;
};
