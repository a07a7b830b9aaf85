#pragma once
// Keeps two anchor points from moving farther apart than a maximum length;
// closer than that, it does nothing. It only ever pulls.

#include "Runtime/Physics2D/World/Joint.h"

struct b2RopeJointDef : b2JointDef
{
    b2RopeJointDef() { type = e_ropeJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float maxLength = 0.0f; // length units
};

class b2RopeJoint : public b2Joint
{
public:
    explicit b2RopeJoint(const b2RopeJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override { return 0.0f; }
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    float GetImpulse() const { return m_impulse; }
    int GetLimitState() const { return m_state; } // inactive or at upper
    float GetMaxLength() const { return m_maxLength; }

private:
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_maxLength;

    float m_length;
    float m_impulse;
    b2Vec2 m_u;
    b2Vec2 m_rA, m_rB;
    float m_mass;
    int m_state;
    SolverBody m_A, m_B;
};
