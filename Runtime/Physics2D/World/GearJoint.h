#pragma once
// Couples two revolute or prismatic joints so that
// coordinate 1 + ratio x coordinate 2 stays constant (an angle for a
// revolute joint, a translation for a prismatic one). Its body A is joint
// 1's body B and its body B is joint 2's body B; the joints' bodies A
// (bodies C and D) take the reaction. Destroy a gear joint before either
// of its joints.

#include "Runtime/Physics2D/World/Joint.h"

struct b2GearJointDef : b2JointDef
{
    b2GearJointDef() { type = e_gearJoint; }
    b2Joint* joint1 = nullptr; // revolute or prismatic
    b2Joint* joint2 = nullptr; // revolute or prismatic
    float ratio = 1.0f;
};

class b2GearJoint : public b2Joint
{
public:
    explicit b2GearJoint(const b2GearJointDef* def);

    b2Vec2 WorldAnchorA() const override;
    b2Vec2 WorldAnchorB() const override;
    b2Vec2 ReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_JvAC; }
    float ReactionTorque(float inv_dt) const override { return inv_dt * m_impulse * m_JwA; }
    void Dump() override;

    void PrepareVelocitySolve(const b2SolverData& data) override;
    void SolveVelocity(const b2SolverData& data) override;
    bool SolvePosition(const b2SolverData& data) override;

    float GetRatio() const { return m_ratio; }
    float GetConstant() const { return m_constant; }

private:
    // One coupled joint as the gear sees it: its bodies (moving and
    // reference), anchors, axis (prismatic only) and reference angle.
    struct Side
    {
        int type; // e_revoluteJoint or e_prismaticJoint
        b2Body* reference;
        b2Vec2 localAnchorReference;
        b2Vec2 localAnchorMoving;
        b2Vec2 localAxisReference;
        float referenceAngle;
    };
    // A side's coordinate and Jacobian at the given positions.
    struct SideTerms
    {
        float coordinate;
        b2Vec2 Jv;
        float JwMoving, JwReference;
        float mass; // the side's share of the inverse effective mass, before the ratio
    };
    static Side MakeSide(b2Joint* joint);
    static float InitialCoordinate(const Side& side, const b2Body* moving);
    static SideTerms ComputeSide(const Side& side, const SolverBody& moving, const SolverBody& reference,
                                 const b2Position& pMoving, const b2Position& pReference);
    // Applies the impulse along the current Jacobian to the four bodies'
    // velocities.
    void ApplyImpulse(const b2SolverData& data, float impulse) const;

    b2Joint* m_joint1;
    b2Joint* m_joint2;
    Side m_side1; // moves body A against body C
    Side m_side2; // moves body B against body D
    b2Body* m_bodyC;
    b2Body* m_bodyD;
    float m_ratio;
    float m_constant;
    float m_impulse;

    SolverBody m_A, m_B, m_C, m_D;
    b2Vec2 m_JvAC, m_JvBD;
    float m_JwA, m_JwB, m_JwC, m_JwD;
    float m_mass;
};
