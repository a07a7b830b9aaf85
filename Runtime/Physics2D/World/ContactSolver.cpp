/*
 * Resolves a group of touching contacts with sequential impulses, working on position and velocity
 * arrays shared with the caller and indexed by each body's island index. The constructor copies
 * masses and local manifold geometry. InitializeVelocityConstraints derives the world geometry and
 * must run before WarmStart and the SolveVelocityConstraints passes, after which StoreImpulses
 * hands the results to the manifolds for the next step. The position passes need only the
 * constructor's data: they measure the overlap again from the current positions and move the
 * bodies without touching their velocities.
 */
#include "Runtime/Physics2D/World/ContactSolver.h"

#include <algorithm>

#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/StackAllocator.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

namespace
{
// Above this condition number the two points are solved as one.
constexpr float kMaxConditionNumber = 1000.0f;

// Positions hold the centre of mass, but manifold points are local to the body's origin, so the
// rotated local centre is taken off. With centre (5, 0), local centre (1, 0) and a quarter turn,
// the origin is (5, -1).
b2Transform TransformAt(const b2Position& position, const b2Vec2& localCenter)
{
    b2Transform xf;
    xf.q.Set(position.a);
    xf.p = position.c - b2Mul(xf.q, localCenter);
    return xf;
}

// Normal, point and separation of one point of a manifold at the current
// positions, for the position solve.
struct PositionSolverManifold
{
    // The radii are subtracted in each case, so a negative separation is the depth by which the
    // rounded skins overlap.
    void Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA, const b2Transform& xfB,
                    int index)
    {
        switch (pc->type)
        {
        // Circles have a single point, hence localPoints[0] whatever the index. Centres 3 apart
        // with radii 1 and 2.5 give a separation of -0.5.
        case b2Manifold::e_circles:
        {
            const b2Vec2 pointA = b2Mul(xfA, pc->localPoint);
            const b2Vec2 pointB = b2Mul(xfB, pc->localPoints[0]);
            normal = pointB - pointA;
            normal.Normalize();
            point = 0.5f * (pointA + pointB);
            separation = b2Dot(pointB - pointA, normal) - pc->radiusA - pc->radiusB;
            break;
        }
        case b2Manifold::e_faceA:
        {
            normal = b2Mul(xfA.q, pc->localNormal);
            const b2Vec2 planePoint = b2Mul(xfA, pc->localPoint);
            const b2Vec2 clipPoint = b2Mul(xfB, pc->localPoints[index]);
            separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;
            break;
        }
        // Mirrors face A: the plane lies on B and the clip points on A. The separation is measured
        // along B's outward normal, so the normal may be turned round only afterwards; turning it
        // first would flip the sign of the distance.
        case b2Manifold::e_faceB:
        {
            normal = b2Mul(xfB.q, pc->localNormal);
            const b2Vec2 planePoint = b2Mul(xfB, pc->localPoint);
            const b2Vec2 clipPoint = b2Mul(xfA, pc->localPoints[index]);
            separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;
            // The normal points from A to B.
            normal = -normal;
            break;
        }
        }
    }

    b2Vec2 normal = b2Vec2(0.0f, 0.0f);
    b2Vec2 point = b2Vec2(0.0f, 0.0f);
    float separation = 0.0f;
};
} // namespace

b2ContactSolver::b2ContactSolver(const b2TimeStep& step, b2Contact** contacts, int count, b2Position* positions,
                                 b2Velocity* velocities, b2StackAllocator* allocator)
    : m_step(step), m_positions(positions), m_velocities(velocities), m_allocator(allocator), m_contacts(contacts),
      m_count(count)
{
    m_positionConstraints = static_cast<b2ContactPositionConstraint*>(
        allocator->Allocate(count * sizeof(b2ContactPositionConstraint)));
    m_velocityConstraints = static_cast<b2ContactVelocityConstraint*>(
        allocator->Allocate(count * sizeof(b2ContactVelocityConstraint)));

    for (int i = 0; i < count; ++i)
    {
        b2Contact* contact = contacts[i];
        const b2Fixture* fixtureA = contact->GetFixtureA();
        const b2Fixture* fixtureB = contact->GetFixtureB();
        const b2Body* bodyA = fixtureA->GetBody();
        const b2Body* bodyB = fixtureB->GetBody();
        const b2Manifold* manifold = contact->GetManifold();
        const int pointCount = manifold->pointCount;
        // SolveVelocityConstraints takes any count other than 1 for 2, so the caller must leave
        // out contacts without points.
        b2Assert(pointCount > 0);

        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        vc->friction = contact->GetFriction();
        vc->restitution = contact->GetRestitution();
        vc->tangentSpeed = contact->GetTangentSpeed();
        // Both bodies must have their island index set beforehand, as it selects their entries in
        // the position and velocity arrays.
        vc->indexA = bodyA->m_islandIndex;
        vc->indexB = bodyB->m_islandIndex;
        vc->invMassA = bodyA->m_invMass;
        vc->invMassB = bodyB->m_invMass;
        vc->invIA = bodyA->m_invI;
        vc->invIB = bodyB->m_invI;
        vc->contactIndex = i;
        vc->pointCount = pointCount;
        vc->K.SetZero();
        vc->normalMass.SetZero();

        b2ContactPositionConstraint* pc = m_positionConstraints + i;
        pc->indexA = bodyA->m_islandIndex;
        pc->indexB = bodyB->m_islandIndex;
        pc->invMassA = bodyA->m_invMass;
        pc->invMassB = bodyB->m_invMass;
        pc->localCenterA = bodyA->m_sweep.localCenter;
        pc->localCenterB = bodyB->m_sweep.localCenter;
        pc->invIA = bodyA->m_invI;
        pc->invIB = bodyB->m_invI;
        pc->localNormal = manifold->localNormal;
        pc->localPoint = manifold->localPoint;
        pc->pointCount = pointCount;
        pc->radiusA = fixtureA->GetShape()->m_radius;
        pc->radiusB = fixtureB->GetShape()->m_radius;
        pc->type = manifold->type;

        for (int j = 0; j < pointCount; ++j)
        {
            const b2ManifoldPoint* cp = manifold->points + j;
            b2VelocityConstraintPoint* vcp = vc->points + j;
            if (m_step.warmStarting)
            {
                // An impulse is force times time, so one kept from a step of another length is
                // rescaled: with a ratio of 0.5, a stored 2 starts as 1.
                vcp->normalImpulse = m_step.dtRatio * cp->normalImpulse;
                vcp->tangentImpulse = m_step.dtRatio * cp->tangentImpulse;
            }
            else
            {
                vcp->normalImpulse = 0.0f;
                vcp->tangentImpulse = 0.0f;
            }
            vcp->rA.SetZero();
            vcp->rB.SetZero();
            vcp->normalMass = 0.0f;
            vcp->tangentMass = 0.0f;
            vcp->velocityBias = 0.0f;
            pc->localPoints[j] = cp->localPoint;
        }
    }
}

b2ContactSolver::~b2ContactSolver()
{
    // Freed in the reverse order of the constructor's allocations, as a stack allocator requires.
    m_allocator->Free(m_velocityConstraints);
    m_allocator->Free(m_positionConstraints);
}

// Has to run before WarmStart, which needs the normal and arms set here. The order also matters
// for restitution: the approach speed must be read from the velocities before any contact impulse
// has slowed the bodies.
void b2ContactSolver::InitializeVelocityConstraints()
{
    for (int i = 0; i < m_count; ++i)
    {
        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const b2ContactPositionConstraint* pc = m_positionConstraints + i;
        const b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        const int indexA = vc->indexA;
        const int indexB = vc->indexB;
        const float mA = vc->invMassA, mB = vc->invMassB;
        const float iA = vc->invIA, iB = vc->invIB;

        const b2Vec2 cA = m_positions[indexA].c;
        const b2Vec2 vA = m_velocities[indexA].v;
        const float wA = m_velocities[indexA].w;
        const b2Vec2 cB = m_positions[indexB].c;
        const b2Vec2 vB = m_velocities[indexB].v;
        const float wB = m_velocities[indexB].w;

        const b2Transform xfA = TransformAt(m_positions[indexA], pc->localCenterA);
        const b2Transform xfB = TransformAt(m_positions[indexB], pc->localCenterB);

        b2WorldManifold worldManifold;
        worldManifold.Initialize(manifold, xfA, pc->radiusA, xfB, pc->radiusB);
        vc->normal = worldManifold.normal;
        // The normal turned clockwise by a quarter: (0, 1) gives (1, 0). WarmStart and the
        // velocity solve derive it the same way, so the stored tangent impulses keep their sign.
        const b2Vec2 tangent = b2Cross(vc->normal, 1.0f);

        for (int j = 0; j < vc->pointCount; ++j)
        {
            b2VelocityConstraintPoint* vcp = vc->points + j;
            vcp->rA = worldManifold.points[j] - cA;
            vcp->rB = worldManifold.points[j] - cB;

            const float rnA = b2Cross(vcp->rA, vc->normal);
            const float rnB = b2Cross(vcp->rB, vc->normal);
            // The change in normal speed per unit of impulse. With A static, mB 0.5, iB 0.5 and
            // rnB 1 it is 1. It is zero when neither body can move or turn, and the zero mass then
            // yields no impulse.
            const float kNormal = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            vcp->normalMass = kNormal > 0.0f ? 1.0f / kNormal : 0.0f;

            const float rtA = b2Cross(vcp->rA, tangent);
            const float rtB = b2Cross(vcp->rB, tangent);
            const float kTangent = mA + mB + iA * rtA * rtA + iB * rtB * rtB;
            vcp->tangentMass = kTangent > 0.0f ? 1.0f / kTangent : 0.0f;

            // Restitution only for approach faster than the threshold.
            vcp->velocityBias = 0.0f;
            const float vRel =
                b2Dot(vc->normal, vB + b2Cross(wB, vcp->rB) - vA - b2Cross(wA, vcp->rA));
            // The bias is the separating speed to aim for: restitution 0.5 and an approach at -4,
            // if beyond the threshold, give +2. Slower approaches aim for zero, which lets resting
            // bodies settle instead of bouncing on.
            if (vRel < -b2VelocityThreshold)
                vcp->velocityBias = -vc->restitution * vRel;
        }

        if (vc->pointCount == 2)
        {
            const b2VelocityConstraintPoint* vcp1 = vc->points + 0;
            const b2VelocityConstraintPoint* vcp2 = vc->points + 1;
            const float rn1A = b2Cross(vcp1->rA, vc->normal);
            const float rn1B = b2Cross(vcp1->rB, vc->normal);
            const float rn2A = b2Cross(vcp2->rA, vc->normal);
            const float rn2B = b2Cross(vcp2->rB, vc->normal);

            const float k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
            const float k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
            const float k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;

            // Tests that K can be inverted without blowing up rounding errors. With k11 = k22 = 2
            // and k12 = 1 the determinant is 3 and 4 < 3000 passes. Two coinciding points have k12
            // = k11 and a determinant of 0, so the test fails, as it does when all terms are zero.
            // The fallback lowers only the velocity constraint's count; the position solve still
            // pushes at both points.
            if (k11 * k11 < kMaxConditionNumber * (k11 * k22 - k12 * k12))
            {
                vc->K.ex.Set(k11, k12);
                vc->K.ey.Set(k12, k22);
                vc->normalMass = vc->K.GetInverse();
            }
            else
            {
                // Nearly redundant points: keep one for this step.
                vc->pointCount = 1;
            }
        }
    }
}

// Applies the starting impulses to the velocities so that the accumulated values and the
// velocities agree before the first pass. Skipping it with nonzero impulses would make the solver
// count pushes that no body had received. Without warm starting they are zero and nothing changes.
void b2ContactSolver::WarmStart()
{
    for (int i = 0; i < m_count; ++i)
    {
        const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const float mA = vc->invMassA, mB = vc->invMassB;
        const float iA = vc->invIA, iB = vc->invIB;
        b2Velocity& velocityA = m_velocities[vc->indexA];
        b2Velocity& velocityB = m_velocities[vc->indexB];
        const b2Vec2 tangent = b2Cross(vc->normal, 1.0f);

        for (int j = 0; j < vc->pointCount; ++j)
        {
            const b2VelocityConstraintPoint* vcp = vc->points + j;
            const b2Vec2 P = vcp->normalImpulse * vc->normal + vcp->tangentImpulse * tangent;
            velocityA.w -= iA * b2Cross(vcp->rA, P);
            velocityA.v -= mA * P;
            velocityB.w += iB * b2Cross(vcp->rB, P);
            velocityB.v += mB * P;
        }
    }
}

// One pass over the contacts. Each contact works on local velocities and writes them back at its
// end, so the next one sees the result; repeated calls let contacts that share a body come to
// agree.
void b2ContactSolver::SolveVelocityConstraints()
{
    for (int i = 0; i < m_count; ++i)
    {
        b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        const float mA = vc->invMassA, mB = vc->invMassB;
        const float iA = vc->invIA, iB = vc->invIB;
        const int pointCount = vc->pointCount;

        b2Vec2 vA = m_velocities[vc->indexA].v;
        float wA = m_velocities[vc->indexA].w;
        b2Vec2 vB = m_velocities[vc->indexB].v;
        float wB = m_velocities[vc->indexB].w;

        const b2Vec2 normal = vc->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);
        const float friction = vc->friction;

        auto apply = [&](const b2VelocityConstraintPoint& vcp, const b2Vec2& P) {
            vA -= mA * P;
            wA -= iA * b2Cross(vcp.rA, P);
            vB += mB * P;
            wB += iB * b2Cross(vcp.rB, P);
        };
        auto relativeVelocity = [&](const b2VelocityConstraintPoint& vcp) {
            return vB + b2Cross(wB, vcp.rB) - vA - b2Cross(wA, vcp.rA);
        };

        // Friction first: the normal impulses bound it.
        for (int j = 0; j < pointCount; ++j)
        {
            b2VelocityConstraintPoint& vcp = vc->points[j];
            const float vt = b2Dot(relativeVelocity(vcp), tangent) - vc->tangentSpeed;
            float lambda = vcp.tangentMass * (-vt);
            // The limit applies to the accumulated impulse, not to the step. With friction 0.5 and
            // normal impulse 4 the bound is 2; from 1.5, a step of 1 is cut to 0.5. While the
            // normal impulse is still zero there is no friction at all.
            const float maxFriction = friction * vcp.normalImpulse;
            const float newImpulse = b2Clamp(vcp.tangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - vcp.tangentImpulse;
            vcp.tangentImpulse = newImpulse;
            apply(vcp, lambda * tangent);
        }

        if (pointCount == 1)
        {
            b2VelocityConstraintPoint& vcp = vc->points[0];
            const float vn = b2Dot(relativeVelocity(vcp), normal);
            float lambda = -vcp.normalMass * (vn - vcp.velocityBias);
            // Clamping the total lets a later pass take back an earlier push without ever pulling
            // the bodies together: from 1, a step of -3 ends at 0 and applies -1.
            const float newImpulse = std::max(vcp.normalImpulse + lambda, 0.0f);
            lambda = newImpulse - vcp.normalImpulse;
            vcp.normalImpulse = newImpulse;
            apply(vcp, lambda * normal);
        }
        else
        {
            // Block solver: the two accumulated impulses x solve the linear
            // complementarity problem vn = K x + b, x >= 0, vn >= 0, vn . x = 0,
            // by trying the four cases in turn.
            b2VelocityConstraintPoint& cp1 = vc->points[0];
            b2VelocityConstraintPoint& cp2 = vc->points[1];
            const b2Vec2 a(cp1.normalImpulse, cp2.normalImpulse);

            const float vn1 = b2Dot(relativeVelocity(cp1), normal);
            const float vn2 = b2Dot(relativeVelocity(cp2), normal);
            b2Vec2 b(vn1 - cp1.velocityBias, vn2 - cp2.velocityBias);
            // The measured speeds already include the accumulated impulses a; taking K a off
            // leaves the speeds as they would be with no impulse. The cases can then solve for the
            // total x instead of an increment.
            b -= b2Mul(vc->K, a);

            auto applyBoth = [&](const b2Vec2& x) {
                // Velocities already contain a, so only the difference is applied, and it may be
                // negative.
                const b2Vec2 d = x - a;
                const b2Vec2 P1 = d.x * normal;
                const b2Vec2 P2 = d.y * normal;
                vA -= mA * (P1 + P2);
                wA -= iA * (b2Cross(cp1.rA, P1) + b2Cross(cp2.rA, P2));
                vB += mB * (P1 + P2);
                wB += iB * (b2Cross(cp1.rB, P1) + b2Cross(cp2.rB, P2));
                cp1.normalImpulse = x.x;
                cp2.normalImpulse = x.y;
            };

            // Not a real loop: it runs once, and break leaves at the first case that fits.
            for (;;)
            {
                // Both points active.
                b2Vec2 x = -b2Mul(vc->normalMass, b);
                // Take K with 2 on the diagonal and 1 off it, and b = (-4, 1). Both active gives x
                // = (3, -2), refused because point 2 would pull. Point 1 alone gives x = 2, and
                // point 2 then separates at 1 * 2 + 1 = 3, so that case is taken.
                if (x.x >= 0.0f && x.y >= 0.0f)
                {
                    applyBoth(x);
                    break;
                }
                // Only point 1.
                x.x = -cp1.normalMass * b.x;
                x.y = 0.0f;
                if (x.x >= 0.0f && vc->K.ex.y * x.x + b.y >= 0.0f)
                {
                    applyBoth(x);
                    break;
                }
                // Only point 2.
                x.x = 0.0f;
                x.y = -cp2.normalMass * b.y;
                if (x.y >= 0.0f && vc->K.ey.x * x.y + b.x >= 0.0f)
                {
                    applyBoth(x);
                    break;
                }
                // Neither.
                x.SetZero();
                // If even this case fails, velocities and accumulated impulses stay as they were
                // for this pass.
                if (b.x >= 0.0f && b.y >= 0.0f)
                    applyBoth(x);
                break;
            }
        }

        m_velocities[vc->indexA].v = vA;
        m_velocities[vc->indexA].w = wA;
        m_velocities[vc->indexB].v = vB;
        m_velocities[vc->indexB].w = wB;
    }
}

// Writes by index, as the constraint points were copied in manifold order. The contact's next
// Update passes these values on to points with the same feature key.
void b2ContactSolver::StoreImpulses()
{
    for (int i = 0; i < m_count; ++i)
    {
        const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
        b2Manifold* manifold = m_contacts[vc->contactIndex]->GetManifold();
        for (int j = 0; j < vc->pointCount; ++j)
        {
            manifold->points[j].normalImpulse = vc->points[j].normalImpulse;
            manifold->points[j].tangentImpulse = vc->points[j].tangentImpulse;
        }
    }
}

// One pass over the contacts. The result is true when no separation measured in it, before the
// pushes, was below the limit, so a caller can stop iterating early. Starting from zero means that
// gaps do not count.
bool b2ContactSolver::SolvePositions(float baumgarte, float minSeparationLimit, bool toi, int toiIndexA,
                                     int toiIndexB)
{
    float minSeparation = 0.0f;
    for (int i = 0; i < m_count; ++i)
    {
        const b2ContactPositionConstraint* pc = m_positionConstraints + i;
        const int indexA = pc->indexA;
        const int indexB = pc->indexB;
        float mA = pc->invMassA, iA = pc->invIA;
        float mB = pc->invMassB, iB = pc->invIB;
        if (toi)
        {
            // Only the two event bodies move.
            if (indexA != toiIndexA && indexA != toiIndexB)
                mA = iA = 0.0f;
            if (indexB != toiIndexA && indexB != toiIndexB)
                mB = iB = 0.0f;
        }

        b2Vec2 cA = m_positions[indexA].c;
        float aA = m_positions[indexA].a;
        b2Vec2 cB = m_positions[indexB].c;
        float aB = m_positions[indexB].a;

        // Every point of the manifold is measured from the pose the contact
        // starts from, and all its pushes are applied together. Pushing one
        // corner first would tilt the body before the other corner is
        // measured, always the same way round, and a column of boxes whose
        // skins overlap would lean further at every iteration until it fell.
        const b2Transform xfA = TransformAt(b2Position{cA, aA}, pc->localCenterA);
        const b2Transform xfB = TransformAt(b2Position{cB, aB}, pc->localCenterB);
        b2Vec2 pushes[b2MaxManifoldPoints];
        b2Vec2 pointsAt[b2MaxManifoldPoints];
        for (int j = 0; j < pc->pointCount; ++j)
        {
            PositionSolverManifold psm;
            psm.Initialize(pc, xfA, xfB, j);

            const b2Vec2 rA = psm.point - cA;
            const b2Vec2 rB = psm.point - cB;
            minSeparation = std::min(minSeparation, psm.separation);

            // Push apart, a fraction per iteration, with slop and a limit.
            const float C = b2Clamp(baumgarte * (psm.separation + b2LinearSlop), -b2MaxLinearCorrection, 0.0f);
            const float rnA = b2Cross(rA, psm.normal);
            const float rnB = b2Cross(rB, psm.normal);
            const float K = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            // With baumgarte 0.2, slop 0.005 and separation -0.055, C is -0.01 unless the limit
            // cuts it, and K = 0.5 gives an impulse of 0.02. An overlap within the slop gives C =
            // 0 and no push, which keeps resting contacts touching.
            const float impulse = K > 0.0f ? -C / K : 0.0f;
            pushes[j] = impulse * psm.normal;
            pointsAt[j] = psm.point;
        }
        for (int j = 0; j < pc->pointCount; ++j)
        {
            const b2Vec2& P = pushes[j];
            cA -= mA * P;
            // The arm is taken from the stored centre, which changes only after the loop; cA has
            // already been shifted by earlier pushes and would give the second point a different
            // arm.
            aA -= iA * b2Cross(pointsAt[j] - m_positions[indexA].c, P);
            cB += mB * P;
            aB += iB * b2Cross(pointsAt[j] - m_positions[indexB].c, P);
        }

        // Stored before the next contact is handled, so that one measures from the corrected pose.
        m_positions[indexA].c = cA;
        m_positions[indexA].a = aA;
        m_positions[indexB].c = cB;
        m_positions[indexB].a = aB;
    }
    return minSeparation >= minSeparationLimit;
}

bool b2ContactSolver::SolvePositionConstraints()
{
    // The limit is looser than the single slop the pushes aim for, so it can be met after a finite
    // number of passes. The indices are unused when toi is false.
    return SolvePositions(b2Baumgarte, -3.0f * b2LinearSlop, false, -1, -1);
}

bool b2ContactSolver::SolveTOIPositionConstraints(int toiIndexA, int toiIndexB)
{
    // A stricter limit, 1.5 slops instead of 3. The indices are island indices; other bodies count
    // as immovable here, so the event cannot shift them.
    return SolvePositions(b2ToiBaumgarte, -1.5f * b2LinearSlop, true, toiIndexA, toiIndexB);
}

// Here i is the contact's place in the array given to the constructor. The count can be 1 for a
// two-point manifold whose points were nearly redundant, and entries beyond it are left unwritten.
void b2ContactSolver::GetImpulse(int i, b2ContactImpulse* impulse) const
{
    const b2ContactVelocityConstraint* vc = m_velocityConstraints + i;
    impulse->count = vc->pointCount;
    for (int j = 0; j < vc->pointCount; ++j)
    {
        impulse->normalImpulses[j] = vc->points[j].normalImpulse;
        impulse->tangentImpulses[j] = vc->points[j].tangentImpulse;
    }
}
