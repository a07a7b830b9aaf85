#pragma once
// Joints: a constraint between two actors' frames (local poses in each
// actor's frame), or between one actor and the world when the other actor
// is null (its local pose is then a world pose). A joint is solved while
// its non-null actors are all in one scene and at least one is dynamic;
// otherwise it waits. Releasing an actor detaches it from its joints (the
// joint then holds against the world), so no joint ever keeps a released
// actor. After each step the scene reads each joint's force and torque;
// above the break force or torque the joint breaks: it is no longer
// solved, kConstraintBroken is set, and the scene reports it through
// onConstraintBreak at the next fetchResults.
// Subclasses make the kit constraint; frames are re-sent to it before
// every step, so mass-frame changes and moved static actors stay exact.
// Unless kConstraintDisablePreprocessing is set, the solver sees the
// locked rows made independent of each other under the bodies' masses, so
// that a light body far from its anchor holds as well as a heavy one.
// Bullet's solver sweeps a joint's rows kSolverPassesPerIteration times
// for each solver position iteration its bodies ask (contacts keep the
// scene's count): one sweep moves a pull along a chain by one link only.
// After each step the locked rows' position errors are corrected by
// moving the bodies (velocities untouched), in up to
// kPositionPassesPerIteration passes per position iteration over all the
// scene's joints, until every error is below kSettledError: a joint does
// not stretch with the drift of fast turns, and gains no energy from it.
// Threading: main thread, not during a simulate/fetchResults window.
#include <cstdint>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/JointLimits.h"
#include "Kits/Physics3D/Physics3DTypes.h"

class btRigidBody;
class btTransform;
struct btJointFeedback;

namespace physics3d
{
class KitConstraint;
class RigidActor;
class Scene;

class Joint : public KitObject
{
public:
    void setActors(RigidActor* actor0, RigidActor* actor1);
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const;
    void setLocalPose(int index, const Pose& pose);  // index 0 or 1; refused (reported) when invalid
    Pose getLocalPose(int index) const;
    // Force (N) and torque (N m) above which the joint breaks; each > 0.
    void setBreakForce(float force, float torque);
    void getBreakForce(float& force, float& torque) const;
    void setConstraintFlag(ConstraintFlag flag, bool value);
    uint16_t getConstraintFlags() const { return m_Flags; }
    // Stored only: below this the solver may drop the joint's rows.
    void setMinResponseThreshold(float threshold) { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const { return m_MinResponseThreshold; }
    // What the joint applied to actor 0 in the last step, world frame:
    // force (N) and torque about the joint's frame (N m), the two the break
    // limits are held against. Zero when it was not solved.
    void getForce(Vec3& force, Vec3& torque) const;
    // Whether the joint is being solved in a scene.
    bool isSolved() const { return m_Scene != nullptr; }
    void release();
    void* userData = nullptr;

    // What the creation functions share (kit internal): null (reported
    // with the function's name) when the actors are the same or a frame
    // is invalid.
    template<class J>
    static J* make(const char* function, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
    {
        if (!validArguments(function, actor0, frame0, actor1, frame1))
            return nullptr;
        J* joint = new J(frame0, frame1);
        joint->setActors(actor0, actor1);
        return joint;
    }

    // Scene and actor hooks (kit internal).
    void actorSceneChanged() { rebuild(); }
    void actorReleased(RigidActor& actor);
    void brokenReported() { detach(); }
    // Before a step of dt seconds: frames and per-step settings.
    void prepareStep(float dt);
    // After a step: reads the force; true when the joint broke just now.
    bool checkBreak(float dt);
    // Position passes after a step: how many the joint takes at most (0
    // while none of its dynamic actors is awake), and one pass, which
    // answers the largest error it found (metres or radians).
    uint32_t positionPasses() const;
    float correctPositions();
    static constexpr uint32_t kSolverPassesPerIteration = 10;
    static constexpr uint32_t kPositionPassesPerIteration = 5;
    static constexpr float kSettledError = 1e-5f;

protected:
    // The creation functions call setActors once the subclass exists.
    Joint(const Pose& pose0, const Pose& pose1);
    virtual ~Joint();
    // The kit constraint between the two bodies at the frames given in
    // each body's (mass) frame.
    virtual KitConstraint* createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                            const btTransform& frame1) = 0;
    KitConstraint* constraint() const { return m_Constraint; }
    // Re-makes the Bullet constraint (after a change it cannot take live).
    void rebuild();

private:
    static bool validArguments(const char* function, const RigidActor* actor0, const Pose& frame0,
                               const RigidActor* actor1, const Pose& frame1);
    void detach();
    void attach();
    // The most solver position iterations the joint's dynamic actors ask
    // (of the awake ones only when awakeOnly); 0 without such an actor.
    uint32_t positionIterations(bool awakeOnly) const;
    Scene* targetScene() const;
    btTransform bodyFrame(int index) const;

    RigidActor* m_Actors[2];
    Pose m_LocalPoses[2];
    float m_BreakForce = FLT_MAX, m_BreakTorque = FLT_MAX;
    uint16_t m_Flags = 0;
    float m_MinResponseThreshold = 0.0f;
    KitConstraint* m_Constraint = nullptr;
    btJointFeedback* m_Feedback;
    Scene* m_Scene = nullptr;
    Vec3 m_Force, m_Torque;
};
} // namespace physics3d
