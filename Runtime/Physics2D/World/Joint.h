#pragma once
// Joints of the 2D world: constraints between two bodies (four for the gear
// joint), described by a definition record, made and destroyed by the world
// (b2World::CreateJoint / DestroyJoint) and solved by the island solver in
// every step together with the contacts.
//
// This header holds what every joint type shares: the type numbers, the
// definition base, the joint edges that link a joint into both bodies'
// lists, the solver context the island solver hands to joints, the
// soft-constraint formula and the base class with its virtual interface.
// Each type's rows live in its own file. Main thread only; joint objects
// live in the world's block allocator and are never deleted directly.

#include "Runtime/Physics2D/World/Math.h"
#include "Runtime/Physics2D/World/TimeStep.h"

class b2BlockAllocator;
class b2Body;
class b2Joint;

enum b2JointType
{
    e_unknownJoint = 0,
    e_revoluteJoint = 1,
    e_prismaticJoint = 2,
    e_distanceJoint = 3,
    e_pulleyJoint = 4,
    e_mouseJoint = 5,
    e_gearJoint = 6,
    e_wheelJoint = 7,
    e_weldJoint = 8,
    e_frictionJoint = 9,
    e_ropeJoint = 10,
    e_motorJoint = 11,
};

// Where a limited joint stands against its limits.
enum b2LimitState
{
    e_inactiveLimit = 0,
    e_atLowerLimit = 1,
    e_atUpperLimit = 2,
    e_equalLimits = 3,
};

// The fields every joint definition starts with.
struct b2JointDef
{
    int type = e_unknownJoint;
    void* userData = nullptr; // the engine's owning joint component, or null
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false; // whether the two bodies' fixtures still collide
};

// One joint in one body's joint-edge list; other is the joint's other body.
struct b2JointEdge
{
    b2Body* other;
    b2Joint* joint;
    b2JointEdge* prev;
    b2JointEdge* next;
};

// What the island solver hands every joint: the step and the island's
// solver arrays, indexed by each body's island index.
struct b2SolverData
{
    b2TimeStep step;
    b2Position* positions;
    b2Velocity* velocities;
};

// The soft-constraint terms of a spring of the given frequency (Hz) and
// damping ratio on a row of the given effective mass: gamma (already
// inverted, 0 when the product is 0) and the factor that turns the
// position error into the velocity bias.
struct b2SoftConstraint
{
    float gamma;
    float biasFactor; // bias = C x biasFactor
};
b2SoftConstraint b2ComputeSoftConstraint(float mass, float frequencyHz, float dampingRatio, float h);

// The 2x2 effective mass of a point pinned between two bodies at arms rA
// and rB (plus softness added on the diagonal), inverted.
b2Mat22 b2PointMass(float mA, float mB, float iA, float iB, const b2Vec2& rA, const b2Vec2& rB, float diagonal);
// Scales impulse down to maxLength when it is longer.
void b2ClampLength(b2Vec2* impulse, float maxLength);

class b2Joint
{
public:
    // Null for a type outside 1 to 11.
    static b2Joint* CreateByType(const b2JointDef* def, b2BlockAllocator* allocator);
    static void DestroyByType(b2Joint* joint, b2BlockAllocator* allocator);

    virtual b2Vec2 WorldAnchorA() const = 0; // world coordinates
    virtual b2Vec2 WorldAnchorB() const = 0;
    // The constraint force on body B over a step of inverse length inv_dt.
    virtual b2Vec2 ReactionForce(float inv_dt) const = 0;
    virtual float ReactionTorque(float inv_dt) const = 0;
    // Prints the joint as source lines that rebuild it.
    virtual void Dump();
    // Shifts stored world-space data when the world's origin moves.
    virtual void MoveOrigin(const b2Vec2& newOrigin) {}

protected:
    // Joints are destroyed through DestroyByType only.
    virtual ~b2Joint() = default;

public:

    b2JointType GetType() const { return static_cast<b2JointType>(m_type); }
    b2Body* GetBodyA() const { return m_bodyA; }
    b2Body* GetBodyB() const { return m_bodyB; }
    b2Joint* GetNext() { return m_next; }
    void* GetUserData() const { return m_userData; }
    bool GetCollideConnected() const { return m_collideConnected; }
    // The number Dump prints for this joint (and gear joints for theirs).
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }

    // The island solver's calls, public so that one iteration can be driven
    // on its own: prepare (effective masses, warm start), one velocity
    // iteration, one position iteration (true when the error is within
    // tolerance).
    virtual void PrepareVelocitySolve(const b2SolverData& data) = 0;
    virtual void SolveVelocity(const b2SolverData& data) = 0;
    virtual bool SolvePosition(const b2SolverData& data) = 0;

protected:
    friend class b2World;
    friend class b2Island;
    friend class b2GearJoint;

    // A body's data as the solver needs it, cached in PrepareVelocitySolve.
    struct SolverBody
    {
        int index;          // in the island's arrays
        b2Vec2 localCenter;
        float invMass;
        float invI;
    };

    explicit b2Joint(const b2JointDef* def);


    static SolverBody CacheBody(const b2Body* body);
    static int IslandIndex(const b2Body* body);

    // Applies linear impulse P and the angular impulses LA, LB (already
    // including the arms' cross terms): A gets -P, B gets +P.
    static void Apply(b2Velocity& a, b2Velocity& b, const SolverBody& A, const SolverBody& B, const b2Vec2& P,
                      float LA, float LB)
    {
        a.v -= A.invMass * P;
        a.w -= A.invI * LA;
        b.v += B.invMass * P;
        b.w += B.invI * LB;
    }
    static void Apply(b2Position& a, b2Position& b, const SolverBody& A, const SolverBody& B, const b2Vec2& P,
                      float LA, float LB)
    {
        a.c -= A.invMass * P;
        a.a -= A.invI * LA;
        b.c += B.invMass * P;
        b.a += B.invI * LB;
    }

    // One angular row whose accumulated impulse is bounded to +-maxImpulse:
    // impulse = -mass x Cdot, accumulated, clamped, and the change applied.
    static void SolveBoundedAngular(b2Velocity& a, b2Velocity& b, const SolverBody& A, const SolverBody& B,
                                    float Cdot, float mass, float maxImpulse, float* accumulated)
    {
        const float oldImpulse = *accumulated;
        *accumulated = b2Clamp(oldImpulse - mass * Cdot, -maxImpulse, maxImpulse);
        const float change = *accumulated - oldImpulse;
        a.w -= A.invI * change;
        b.w += B.invI * change;
    }

    // Dump's lines.
    void DumpHeader(const char* definitionName) const;
    static void DumpVec(const char* field, const b2Vec2& v);
    static void DumpFloat(const char* field, float value);
    static void DumpBool(const char* field, bool value);
    void DumpFooter() const;

    int m_type;
    b2Joint* m_prev;
    b2Joint* m_next;
    b2JointEdge m_edgeA;
    b2JointEdge m_edgeB;
    b2Body* m_bodyA;
    b2Body* m_bodyB;
    int m_index;
    bool m_islandFlag;
    bool m_collideConnected;
    void* m_userData;
};
