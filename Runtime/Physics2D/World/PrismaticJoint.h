#pragma once
// Lets body B slide along an axis fixed in body A: the offset across the
// axis and the relative rotation are held, with an optional translation
// limit and an optional linear motor of bounded force.

#include "Runtime/Physics2D/World/Joint.h"

struct b2PrismaticJointDef : b2JointDef
{
    b2PrismaticJointDef() { type = e_prismaticJoint; }
    b2Vec2 localAnchorA = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAnchorB = b2Vec2(0.0f, 0.0f);
    b2Vec2 localAxisA = b2Vec2(1.0f, 0.0f); // in body A's frame; normalised by the joint
    float referenceAngle = 0.0f;            // radians
    bool enableLimit = false;
    float lowerTranslation = 0.0f;          // length units along the axis
    float upperTranslation = 0.0f;
    bool enableMotor = false;
    float maxMotorForce = 0.0f;             // >= 0
    float motorSpeed = 0.0f;                // length units per second
};

class b2PrismaticJoint : public b2Joint
{
public:
    explicit b2PrismaticJoint(const b2PrismaticJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override;
    float ReactionTorque(float inv_dt) const override;
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    // Anchor B's offset from anchor A along the world axis.
    float GetJointTranslation() const;
    const b2Vec3& GetImpulse() const { return m_impulse; }
    float GetMotorImpulse() const { return m_motorImpulse; }
    int GetLimitState() const { return m_limitState; }
    float GetReferenceAngle() const { return m_referenceAngle; }
    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    float GetLowerLimit() const { return m_lowerTranslation; }
    float GetUpperLimit() const { return m_upperTranslation; }
    float GetMotorSpeed() const { return m_motorSpeed; }

private:
    friend class b2GearJoint;

    b2Vec2 m_localAnchorA;
    b2Vec2 m_localAnchorB;
    b2Vec2 m_localXAxisA;
    b2Vec2 m_localYAxisA;
    float m_referenceAngle;
    bool m_enableLimit;
    float m_lowerTranslation;
    float m_upperTranslation;
    bool m_enableMotor;
    float m_maxMotorForce;
    float m_motorSpeed;

    b2Vec3 m_impulse; // x across the axis, y angular, z limit
    float m_motorImpulse;
    int m_limitState;
    b2Vec2 m_axis, m_perp;
    float m_s1, m_s2; // arm terms across the axis
    float m_a1, m_a2; // arm terms along the axis
    b2Mat33 m_K;
    float m_motorMass;
    SolverBody m_A, m_B;
};
