#pragma once
// Pulls a point of body B towards a world target with a soft, force-bounded
// spring (dragging a body about). Acts on body B only; body A is a
// placeholder (usually the ground). Every step it also damps body B's spin.

#include "Runtime/Physics2D/World/Joint.h"

struct b2MouseJointDef : b2JointDef
{
    b2MouseJointDef() { type = e_mouseJoint; }
    b2Vec2 target = b2Vec2(0.0f, 0.0f); // world space; body B's point there is pulled
    float maxForce = 0.0f;              // >= 0
    float frequencyHz = 0.0f;           // of the pulling spring; 0 pulls with nothing
    float dampingRatio = 0.0f;
};

class b2MouseJoint : public b2Joint
{
public:
    explicit b2MouseJoint(const b2MouseJointDef* def);

    // The target.
    b2Vec2 WorldAnchorA() const override { return m_targetA; }
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override { return inv_dt * m_impulse; }
    float ReactionTorque(float inv_dt) const override { return 0.0f; }
    void Dump() override;
    void MoveOrigin(const b2Vec2& newOrigin) override { m_targetA -= newOrigin; }

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override { return true; }

    void SetTarget(const b2Vec2& target) { m_targetA = target; }
    const b2Vec2& GetTarget() const { return m_targetA; }
    const b2Vec2& GetImpulse() const { return m_impulse; }

private:
    b2Vec2 m_localAnchorB;
    b2Vec2 m_targetA;
    float m_maxForce;
    float m_frequencyHz;
    float m_dampingRatio;

    b2Vec2 m_impulse;
    float m_beta;
    float m_gamma;
    b2Vec2 m_rB;
    b2Mat22 m_mass;
    b2Vec2 m_C;
    SolverBody m_B;
};
