#pragma once
// Holds two bodies at a fixed relative position and angle; with a
// frequency the angle is a damped spring instead.

#include "Runtime/Physics2D/World/Joint.h"

struct b2WeldJointDef : b2JointDef
{
    b2WeldJointDef() { type = e_weldJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float referenceAngle = 0.0f; // radians
    float frequencyHz = 0.0f;    // of the angular spring; 0: rigid
    float dampingRatio = 0.0f;
};

class b2WeldJoint : public b2Joint
{
public:
    explicit b2WeldJoint(const b2WeldJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

private:
    // K of the point and angle rows from the arms.
    b2Mat33 ComputeK(const b2Vec2& rA, const b2Vec2& rB) const;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_referenceAngle;
    float m_frequencyHz;
    float m_dampingRatio;

    b2Vec3 m_impulse; // point x, y; angular z
    float m_bias;
    float m_gamma;
    b2Vec2 m_rA, m_rB;
    b2Mat33 m_mass;
    SolverBody m_A, m_B;
};
