#pragma once
// Holds body B's anchor on the line through body A's anchor along an axis
// fixed in body A and leaves the rotation free, with an optional spring
// along the axis and an optional rotary motor. With neither, body B moves
// freely along the axis: this is how a body's x or y is frozen.

#include "Runtime/Physics2D/World/Joint.h"

struct b2WheelJointDef : b2JointDef
{
    b2WheelJointDef() { type = e_wheelJoint; }
    // Bodies, the local anchors of a world point and the axis in A's frame.
    void SetFromWorldPoints(b2Body* bA, b2Body* bB, const b2Vec2& anchor, const b2Vec2& axis);

    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAxisA = b2Vec2(1.0f, 0.0f); // in body A's frame; used as given (not normalised)
    bool enableMotor = false;
    float maxMotorTorque = 0.0f; // >= 0
    float motorSpeed = 0.0f;     // radians per second
    float frequencyHz = 0.0f;    // of the spring along the axis; 0: no spring
    float dampingRatio = 0.0f;
};

class b2WheelJoint : public b2Joint
{
public:
    explicit b2WheelJoint(const b2WheelJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    float GetImpulse() const { return m_impulse; }
    float GetMotorImpulse() const { return m_motorImpulse; }
    float GetSpringImpulse() const { return m_springImpulse; }

private:
    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_localXAxisA;
    b2Vec2 m_localYAxisA;
    bool m_enableMotor;
    float m_maxMotorTorque;
    float m_motorSpeed;
    float m_frequencyHz;
    float m_dampingRatio;

    float m_impulse;       // holding the anchor on the line
    float m_motorImpulse;
    float m_springImpulse;
    b2Vec2 m_ax, m_ay;     // world axes: spring, point
    float m_sAx, m_sBx;
    float m_sAy, m_sBy;
    float m_mass;          // point
    float m_motorMass;
    float m_springMass;
    float m_bias;
    float m_gamma;
    SolverBody m_A, m_B;
};
