#pragma once
// The sequential-impulse solver of an island's contacts: velocity
// constraints with friction and a block solver for two-point manifolds,
// warm starting from the impulses kept in the manifolds, and position
// correction (also in the time-of-impact form, where only the two event
// bodies move). Its arrays come from the step's stack allocator and go back
// when it is destroyed.

#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/TimeStep.h"

class b2Contact;
class b2StackAllocator;
struct b2ContactImpulse;

struct b2ContactPositionConstraint
{
    b2Vec2 localPoints[b2MaxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    int indexA;
    int indexB;
    float invMassA, invMassB;
    b2Vec2 localCenterA, localCenterB;
    float invIA, invIB;
    b2Manifold::Type type;
    float radiusA, radiusB;
    int pointCount;
};

struct b2VelocityConstraintPoint
{
    b2Vec2 rA;
    b2Vec2 rB;
    float normalImpulse;
    float tangentImpulse;
    float normalMass;
    float tangentMass;
    float velocityBias;
};

struct b2ContactVelocityConstraint
{
    b2VelocityConstraintPoint points[b2MaxManifoldPoints];
    b2Vec2 normal;
    b2Mat22 normalMass;
    b2Mat22 K;
    int indexA;
    int indexB;
    float invMassA, invMassB;
    float invIA, invIB;
    float friction;
    float restitution;
    float tangentSpeed;
    int pointCount;
    int contactIndex;
};

class b2ContactSolver
{
public:
    b2ContactSolver(const b2TimeStep& step, b2Contact** contacts, int count, b2Position* positions,
                    b2Velocity* velocities, b2StackAllocator* allocator);
    ~b2ContactSolver();
    b2ContactSolver(const b2ContactSolver&) = delete;
    b2ContactSolver& operator=(const b2ContactSolver&) = delete;

    void InitializeVelocityConstraints();
    void WarmStart();
    void SolveVelocityConstraints();
    void StoreImpulses();
    // True when no contact penetrates deeper than three times the linear slop.
    bool SolvePositionConstraints();
    // As above with only the bodies at island indices toiIndexA and toiIndexB
    // moving; true within 1.5 times the linear slop.
    bool SolveTOIPositionConstraints(int toiIndexA, int toiIndexB);

    // The impulses of contact i's points, for PostSolve.
    void GetImpulse(int i, b2ContactImpulse* impulse) const;

private:
    // Both solves: correction factor, success limit, and (for the time of
    // impact) the two bodies that move.
    bool SolvePositions(float baumgarte, float minSeparationLimit, bool toi, int toiIndexA, int toiIndexB);

    b2TimeStep m_step;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    b2StackAllocator* m_allocator;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2Contact** m_contacts;
    int m_count;
};
