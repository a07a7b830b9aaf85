#pragma once
// Ties two bodies to fixed ground anchors by one rope over two pulleys:
// lengthA + ratio x lengthB stays constant, so one side rises as the other
// falls (ratio > 1 gives a block and tackle).

#include "Runtime/Physics2D/World/Joint.h"

struct b2PulleyJointDef : b2JointDef
{
    b2PulleyJointDef() { type = e_pulleyJoint; }
    b2Vec2 groundAnchorA = b2Vec2(0.0f, 0.0f); // world space
    b2Vec2 groundAnchorB = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float lengthA = 0.0f; // rope from ground anchor A to body A's anchor
    float lengthB = 0.0f;
    float ratio = 1.0f;   // > 0
};

class b2PulleyJoint : public b2Joint
{
public:
    explicit b2PulleyJoint(const b2PulleyJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_uB; }
    float ReactionTorque(float inv_dt) const override { return 0.0f; }
    void Dump() override;
    void MoveOrigin(const b2Vec2& newOrigin) override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    // The current rope lengths of the two sides.
    float GetCurrentLengthA() const;
    float GetCurrentLengthB() const;
    float GetRatio() const { return m_ratio; }

private:
    // Direction from each ground anchor to its body's anchor ((0, 0) for a
    // side shorter than ten linear slops) and the lengths; the mass along
    // both.
    struct Ropes
    {
        b2Vec2 uA, uB;
        float lengthA, lengthB;
        float mass;
    };
    Ropes ComputeRopes(const b2Position& pA, const b2Position& pB, const b2Vec2& rA, const b2Vec2& rB) const;
    void ApplyRopeImpulse(b2Velocity& vA, b2Velocity& vB, float impulse) const;

    b2Vec2 m_groundAnchorA;
    b2Vec2 m_groundAnchorB;
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_lengthA;
    float m_lengthB;
    float m_ratio;
    float m_constant;

    float m_impulse;
    b2Vec2 m_uA, m_uB;
    b2Vec2 m_rA, m_rB;
    float m_mass;
    SolverBody m_A, m_B;
};
