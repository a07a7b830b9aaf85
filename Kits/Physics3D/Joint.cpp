#include "Kits/Physics3D/Joint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "BulletDynamics/ConstraintSolver/btTypedConstraint.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/KitConstraint.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"

namespace physics3d
{
namespace
{
bool IsDynamicActor(const RigidActor* actor)
{
    return actor && actor->getType() == kActorTypeDynamic;
}

Vec3 NegatedVector(const btVector3& v)
{
    return FromBullet(-v);
}
} // namespace

Joint::Joint(const Pose& pose0, const Pose& pose1)
    : m_Actors{nullptr, nullptr}, m_LocalPoses{pose0, pose1}, m_Feedback(new btJointFeedback())
{
}

Joint::~Joint()
{
    delete m_Feedback;
}

bool Joint::validArguments(const char* function, const RigidActor* actor0, const Pose& frame0, const RigidActor* actor1,
                           const Pose& frame1)
{
    if (actor0 != actor1 && IsValid(frame0) && IsValid(frame1))
        return true;
    ReportError(kErrorInvalidParameter, (std::string(function) + ": two different actors and valid frames are needed").c_str(),
                __FILE__, __LINE__);
    return false;
}

void Joint::release()
{
    detach();
    for (RigidActor* actor : m_Actors)
        if (actor)
            actor->jointDetached(*this);
    delete this;
}

void Joint::setActors(RigidActor* actor0, RigidActor* actor1)
{
    if (actor0 && actor0 == actor1)
        return PHYSICS3D_INVALID_PARAMETER("Joint::setActors: the two actors must differ");
    detach();
    for (RigidActor* actor : m_Actors)
        if (actor)
            actor->jointDetached(*this);
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    for (RigidActor* actor : m_Actors)
        if (actor)
            actor->jointAttached(*this);
    attach();
}

void Joint::getActors(RigidActor*& actor0, RigidActor*& actor1) const
{
    actor0 = m_Actors[0];
    actor1 = m_Actors[1];
}

void Joint::actorReleased(RigidActor& actor)
{
    // The frame in the released actor's space becomes the world frame it
    // stood at: the joint goes on holding where the actor was.
    detach();
    for (int i = 0; i < 2; ++i)
        if (m_Actors[i] == &actor)
        {
            m_LocalPoses[i] = FromBullet(ToBullet(actor.getGlobalPose()) * ToBullet(m_LocalPoses[i]));
            m_Actors[i] = nullptr;
        }
    actor.jointDetached(*this);
    attach();
}

void Joint::setLocalPose(int index, const Pose& pose)
{
    if ((index != 0 && index != 1) || !IsValid(pose))
        return PHYSICS3D_INVALID_PARAMETER("Joint::setLocalPose: invalid index or pose");
    m_LocalPoses[index] = pose;
    if (m_Constraint)
        m_Constraint->setFrames(bodyFrame(0), bodyFrame(1));
}

Pose Joint::getLocalPose(int index) const
{
    return m_LocalPoses[index == 1 ? 1 : 0];
}

void Joint::setBreakForce(float force, float torque)
{
    if (!(force > 0.0f) || !(torque > 0.0f) || std::isnan(force) || std::isnan(torque))
        return PHYSICS3D_INVALID_PARAMETER("Joint::setBreakForce: force and torque must be above zero");
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void Joint::getBreakForce(float& force, float& torque) const
{
    force = m_BreakForce;
    torque = m_BreakTorque;
}

void Joint::setConstraintFlag(ConstraintFlag flag, bool value)
{
    if (flag == kConstraintBroken)
        return PHYSICS3D_INVALID_OPERATION("Joint::setConstraintFlag: the broken flag is read-only");
    const uint16_t before = m_Flags;
    m_Flags = value ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag);
    // Bullet takes the collision choice when the constraint joins the world.
    if (flag == kConstraintCollisionEnabled && before != m_Flags)
        rebuild();
}

void Joint::getForce(Vec3& force, Vec3& torque) const
{
    force = m_Force;
    torque = m_Torque;
}

Scene* Joint::targetScene() const
{
    if (!IsDynamicActor(m_Actors[0]) && !IsDynamicActor(m_Actors[1]))
        return nullptr;
    Scene* scene = nullptr;
    for (const RigidActor* actor : m_Actors)
        if (actor)
        {
            if (!actor->getScene() || (scene && scene != actor->getScene()))
                return nullptr;
            scene = actor->getScene();
        }
    return scene;
}

// Local pose of the index actor in the frame of the Bullet body that
// stands for it: the mass frame of a dynamic actor, the world (Bullet's
// fixed body) for a static actor or none.
btTransform Joint::bodyFrame(int index) const
{
    const RigidActor* actor = m_Actors[index];
    const btTransform local = ToBullet(m_LocalPoses[index]);
    if (!actor)
        return local;
    if (IsDynamicActor(actor))
        return ToBullet(static_cast<const RigidDynamic*>(actor)->getCMassLocalPose()).inverse() * local;
    return ToBullet(actor->getGlobalPose()) * local;
}

void Joint::detach()
{
    if (m_Scene)
        m_Scene->removeJoint(*this, *m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
    m_Scene = nullptr;
}

void Joint::attach()
{
    Scene* scene = targetScene();
    if (!scene || (m_Flags & kConstraintBroken))
        return;
    auto body = [this](int index) -> btRigidBody& {
        return IsDynamicActor(m_Actors[index]) ? static_cast<btRigidBody&>(m_Actors[index]->bulletObject())
                                          : btTypedConstraint::getFixedBody();
    };
    m_Constraint = createConstraint(body(0), body(1), bodyFrame(0), bodyFrame(1));
    m_Constraint->setJointFeedback(m_Feedback);
    m_Constraint->enableFeedback(true);
    m_Scene = scene;
    // Bullet's own pair exclusion (the only kind it has) would leave a
    // reference on its shared fixed body: only two dynamic actors use it.
    const bool bothDynamic = IsDynamicActor(m_Actors[0]) && IsDynamicActor(m_Actors[1]);
    scene->addJoint(*this, *m_Constraint, bothDynamic && !(m_Flags & kConstraintCollisionEnabled));
}

void Joint::rebuild()
{
    detach();
    attach();
}

void Joint::prepareStep(float dt)
{
    *m_Feedback = btJointFeedback();
    m_Constraint->setFrames(bodyFrame(0), bodyFrame(1));
    m_Constraint->setStep(dt);
    m_Constraint->setPreprocessing(!(m_Flags & kConstraintDisablePreprocessing));
    m_Constraint->setOverrideNumSolverIterations(int(kSolverPassesPerIteration * positionIterations(false)));
}

uint32_t Joint::positionIterations(bool awakeOnly) const
{
    uint32_t iterations = 0;
    for (const RigidActor* actor : m_Actors)
        if (IsDynamicActor(actor) && (!awakeOnly || actor->bulletObject().isActive()))
            iterations = std::max(iterations, static_cast<const RigidDynamic*>(actor)->getSolverPositionIterations());
    return iterations;
}

uint32_t Joint::positionPasses() const
{
    return kPositionPassesPerIteration * positionIterations(true);
}

float Joint::correctPositions()
{
    return float(m_Constraint->correctPositions());
}

bool Joint::checkBreak(float)
{
    // The solver reports per body, the torque about that body's mass centre;
    // a static side or the world has none. The torque the joint bears is the
    // one about its own frame: a joint holding a lever by its end carries the
    // lever's weight times its length there, where about the lever's mass
    // centre the joint's force and torque cancel out.
    const bool own = IsDynamicActor(m_Actors[0]);
    const btRigidBody& body = own ? m_Constraint->getRigidBodyA() : m_Constraint->getRigidBodyB();
    const btVector3 force = own ? m_Feedback->m_appliedForceBodyA : m_Feedback->m_appliedForceBodyB;
    const btVector3 torqueAboutCentre = own ? m_Feedback->m_appliedTorqueBodyA : m_Feedback->m_appliedTorqueBodyB;
    const btVector3 anchor = m_Constraint->worldFrame(own ? 0 : 1).getOrigin();
    const btVector3 torque = torqueAboutCentre + (body.getCenterOfMassPosition() - anchor).cross(force);
    m_Force = own ? FromBullet(force) : NegatedVector(force);
    m_Torque = own ? FromBullet(torque) : NegatedVector(torque);
    const auto length = [](const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    if (length(m_Force) <= m_BreakForce && length(m_Torque) <= m_BreakTorque)
        return false;
    m_Flags |= kConstraintBroken;
    return true;
}
} // namespace physics3d
