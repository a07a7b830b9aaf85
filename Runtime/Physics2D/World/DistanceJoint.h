#pragma once
// Holds two anchor points at a fixed distance: rigidly, or with a
// frequency as a damped spring (which gets no position correction).

#include "Runtime/Physics2D/World/Joint.h"

struct b2DistanceJointDef : b2JointDef
{
    b2DistanceJointDef() { type = e_distanceJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float length = 1.0f;       // length units, the rest distance
    float frequencyHz = 0.0f;  // 0: rigid
    float dampingRatio = 0.0f; // 1: critical damping
};

class b2DistanceJoint : public b2Joint
{
public:
    explicit b2DistanceJoint(const b2DistanceJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override { return 0.0f; }
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    float GetLength() const { return m_length; }
    float GetFrequency() const { return m_frequencyHz; }
    float GetDampingRatio() const { return m_dampingRatio; }
    float GetImpulse() const { return m_impulse; }
    const b2Vec2& GetAxis() const { return m_u; }

private:
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_length;
    float m_frequencyHz;
    float m_dampingRatio;

    float m_bias;
    float m_gamma;
    float m_impulse;
    b2Vec2 m_u;
    b2Vec2 m_rA, m_rB;
    float m_mass;
    SolverBody m_A, m_B;
};
