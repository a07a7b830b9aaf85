#pragma once
// Pins two bodies together at a common point and lets them turn about it,
// with an optional angle limit and an optional motor that drives the
// relative angular speed with a bounded torque.

#include "Runtime/Physics2D/World/Joint.h"

struct b2RevoluteJointDef : b2JointDef
{
    b2RevoluteJointDef() { type = e_revoluteJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    float referenceAngle = 0.0f; // radians, angle B - angle A at rest
    bool enableLimit = false;
    float lowerAngle = 0.0f;     // radians
    float upperAngle = 0.0f;     // radians
    bool enableMotor = false;
    float motorSpeed = 0.0f;     // radians per second
    float maxMotorTorque = 0.0f; // >= 0
};

class b2RevoluteJoint : public b2Joint
{
public:
    explicit b2RevoluteJoint(const b2RevoluteJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    // Angle B - angle A - reference angle, radians.
    float GetJointAngle() const;
    const b2Vec3& GetImpulse() const { return m_impulse; }
    float GetMotorImpulse() const { return m_motorImpulse; }
    int GetLimitState() const { return m_limitState; }
    float GetReferenceAngle() const { return m_referenceAngle; }
    bool IsLimitEnabled() const { return m_enableLimit; }
    float GetLowerLimit() const { return m_lowerAngle; }
    float GetUpperLimit() const { return m_upperAngle; }
    float GetMotorSpeed() const { return m_motorSpeed; }

private:
    friend class b2GearJoint;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    float m_referenceAngle;
    bool m_enableLimit;
    float m_lowerAngle;
    float m_upperAngle;
    bool m_enableMotor;
    float m_motorSpeed;
    float m_maxMotorTorque;

    b2Vec3 m_impulse; // point x, y; limit z
    float m_motorImpulse;
    int m_limitState;
    b2Vec2 m_rA, m_rB;
    b2Mat33 m_mass; // K
    float m_motorMass;
    SolverBody m_A, m_B;
};
