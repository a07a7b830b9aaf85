#include "Kits/Physics3D/ContactSolver.h"

#include <tuple>

#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "LinearMath/btMatrix3x3.h"
#include "LinearMath/btVector3.h"

namespace physics3d
{
namespace
{
// cos 37 degrees: steeper contacts hold a body mostly by friction or not at all.
constexpr btScalar kLeastUpright = 0.8f;

// Whether two bodies first touch this step, at rest against each other:
// every point of their manifold found this step, touching or within a
// millimetre (one further apart carries nothing yet), and the bodies
// closing or parting no faster than gravity makes them in two steps. A
// point that takes another's place in a manifold that already carries the
// weight gets none: it would carry it twice, and such a kick in every step
// that a point changes keeps a pile awake; nor does a body that lands or
// bounces, whose touch the impact decides.
bool IsFirstRestingTouch(const btPersistentManifold& manifold, const btRigidBody& upper, const btRigidBody* lower, btScalar step)
{
    const btVector3 lowerVelocity = lower ? lower->getLinearVelocity() : btVector3(0, 0, 0);
    if (btFabs((upper.getLinearVelocity() - lowerVelocity).dot(upper.getGravity().normalized())) >
        2.0f * upper.getGravity().length() * step)
        return false;
    constexpr btScalar kTouching = 0.001f;  // metres
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        if (point.getLifeTime() > 1 || point.m_appliedImpulse != 0.0f || point.getDistance() > kTouching)
            return false;
    }
    return true;
}

// Where a point of a body lies across the body's up axis from its centre
// of mass (metres, along two axes square to up).
struct Across
{
    Across(const btRigidBody& body, const btManifoldPoint& point)
    {
        btVector3 first, second;
        btPlaneSpace1(-body.getGravity().normalized(), first, second);
        const btVector3 offset = point.getPositionWorldOnB() - body.getCenterOfMassPosition();
        x = offset.dot(first);
        z = offset.dot(second);
    }
    btScalar x, z;
};
} // namespace

btScalar ContactSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                                     int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info, btIDebugDraw* debugDraw)
{
    seedNewPoints(manifolds, numManifolds, info.m_timeStep);
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(bodies, numBodies, manifolds, numManifolds,
                                                                            constraints, numConstraints, info, debugDraw);
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                             int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDraw)
{
    const btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDraw);
    releaseUnheldFriction(info);
    return residual;
}

void ContactSolver::releaseUnheldFriction(const btContactSolverInfo& info)
{
    const int directions = (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) ? 2 : 1;
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i)
    {
        const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[i];
        if (contact.m_appliedImpulse > 0.0f)
            continue;
        for (int d = 0; d < directions; ++d)
        {
            btSolverConstraint& friction = m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex + d];
            if (friction.m_appliedImpulse == 0.0f)
                continue;
            // Bounds of nothing take back what the row has applied.
            friction.m_lowerLimit = 0.0f;
            friction.m_upperLimit = 0.0f;
            resolveSingleConstraintRowGeneric(m_tmpSolverBodyPool[friction.m_solverBodyIdA],
                                              m_tmpSolverBodyPool[friction.m_solverBodyIdB], friction);
        }
    }
}

void ContactSolver::seedNewPoints(btPersistentManifold** manifolds, int numManifolds, btScalar step)
{
    bool anyNew = false;
    m_Rests.resize(0);
    for (int i = 0; i < numManifolds; ++i)
    {
        btPersistentManifold& manifold = *manifolds[i];
        if (manifold.getNumContacts() == 0)
            continue;
        const btRigidBody* body0 = btRigidBody::upcast(manifold.getBody0());
        const btRigidBody* body1 = btRigidBody::upcast(manifold.getBody1());
        // The normal points from body 1 to body 0.
        const btVector3& normal = manifold.getContactPoint(0).m_normalWorldOnB;
        const btRigidBody* upper = nullptr;
        const btRigidBody* lower = nullptr;
        for (const auto& [top, bottom, sign] : {std::tuple{body0, body1, 1.0f}, std::tuple{body1, body0, -1.0f}})
        {
            if (!top || top->getInvMass() == 0.0f || top->getGravity().length2() == 0.0f)
                continue;
            const btVector3 up = -top->getGravity().normalized();
            if (sign * normal.dot(up) > kLeastUpright)
            {
                upper = top;
                lower = bottom;
                break;
            }
        }
        if (!upper)
            continue;
        const btVector3 up = -upper->getGravity().normalized();
        const bool seeded = IsFirstRestingTouch(manifold, *upper, lower, step);
        m_Rests.push_back({&manifold, upper, lower, up.dot(upper->getWorldTransform().getOrigin()), seeded});
        anyNew = anyNew || seeded;
    }
    if (!anyNew)
        return;
    m_Loads.clear();
    for (int i = 0; i < m_Rests.size(); ++i)
    {
        const Rest& rest = m_Rests[i];
        const btHashPtr key(rest.upper);
        Load* load = m_Loads.find(key);
        if (!load)
        {
            Load own;
            own.impulse = rest.upper->getGravity().length() * step / rest.upper->getInvMass();
            m_Loads.insert(key, own);
            load = m_Loads.find(key);
        }
        for (int j = 0; j < rest.manifold->getNumContacts(); ++j)
        {
            const Across at(*rest.upper, rest.manifold->getContactPoint(j));
            load->count += 1.0f;
            load->x += at.x;
            load->z += at.z;
            load->xx += at.x * at.x;
            load->xz += at.x * at.z;
            load->zz += at.z * at.z;
        }
    }
    for (int i = 0; i < m_Loads.size(); ++i)
    {
        Load& load = *m_Loads.getAtIndex(i);
        // a n + b sum x + c sum z = 1 and no turn about either axis.
        const btMatrix3x3 sums(load.count, load.x, load.z, load.x, load.xx, load.xz, load.z, load.xz, load.zz);
        const btScalar determinant = sums.determinant();
        if (btFabs(determinant) > 1e-9f * load.count * load.count * load.count)
        {
            const btVector3 abc = sums.inverse() * btVector3(1.0f, 0.0f, 0.0f);
            load.a = abc.x();
            load.b = abc.y();
            load.c = abc.z();
        }
        else  // points in a line or one point: even shares
            load.a = 1.0f / load.count;
    }
    // The shares sum to the load. Where the centre of mass lies outside
    // the points (a body that overhangs what holds it, or about to tip),
    // some would be negative and the others more than the load: even
    // shares then, so that no point starts with more than the body weighs.
    for (int i = 0; i < m_Rests.size(); ++i)
    {
        const Rest& rest = m_Rests[i];
        Load& load = *m_Loads.find(btHashPtr(rest.upper));
        for (int j = 0; j < rest.manifold->getNumContacts(); ++j)
        {
            const Across at(*rest.upper, rest.manifold->getContactPoint(j));
            const btScalar weight = load.a + load.b * at.x + load.c * at.z;
            if (!(weight >= 0.0f && weight <= 1.0f))
            {
                load.a = 1.0f / load.count;
                load.b = load.c = 0.0f;
                break;
            }
        }
    }
    // Highest first, so that a body's load is whole before it passes on
    // to what holds it.
    m_Rests.quickSort([](const Rest& a, const Rest& b) { return a.upperHeight > b.upperHeight; });
    for (int i = 0; i < m_Rests.size(); ++i)
    {
        const Rest& rest = m_Rests[i];
        const Load& load = *m_Loads.find(btHashPtr(rest.upper));
        Load* below = rest.lower ? m_Loads.find(btHashPtr(rest.lower)) : nullptr;
        const btVector3 up = -rest.upper->getGravity().normalized();
        btPersistentManifold& manifold = *rest.manifold;
        for (int j = 0; j < manifold.getNumContacts(); ++j)
        {
            btManifoldPoint& point = manifold.getContactPoint(j);
            const Across at(*rest.upper, point);
            const btScalar share = load.impulse * (load.a + load.b * at.x + load.c * at.z);
            if (below)
                below->impulse += share;
            // The part of the weight along the normal; friction carries the rest.
            if (rest.seeded)
                point.m_appliedImpulse = share * btFabs(point.m_normalWorldOnB.dot(up));
        }
    }
}
} // namespace physics3d
