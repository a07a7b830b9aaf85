#pragma once
// Keeps the distance between the two frames' origins within [min, max]
// (each bound when its flag is set). With kDistanceSpringEnabled a bound
// is held by a spring of the joint's stiffness and damping instead of
// rigidly. Solved by one row along the line between the origins.
// Threading: as Joint.
#include "Kits/Physics3D/Joint.h"

namespace physics3d
{
class Physics;

enum DistanceJointFlag : uint16_t
{
    kDistanceMaxEnabled = 2,
    kDistanceMinEnabled = 4,
    kDistanceSpringEnabled = 8,
};

class DistanceJoint : public Joint
{
public:
    float getDistance() const;  // metres, now
    // Each refused (reported) when negative or not a number.
    void setMinDistance(float distance);
    float getMinDistance() const { return m_Settings.minDistance; }
    void setMaxDistance(float distance);
    float getMaxDistance() const { return m_Settings.maxDistance; }
    void setTolerance(float tolerance);  // stored only
    float getTolerance() const { return m_Settings.tolerance; }
    void setStiffness(float stiffness);
    float getStiffness() const { return m_Settings.stiffness; }
    void setDamping(float damping);
    float getDamping() const { return m_Settings.damping; }
    void setDistanceJointFlag(DistanceJointFlag flag, bool value);
    uint16_t getDistanceJointFlags() const { return m_Settings.flags; }

    struct Settings
    {
        float minDistance = 0.0f, maxDistance = 0.0f, tolerance = 0.025f;
        float stiffness = 0.0f, damping = 0.0f;
        uint16_t flags = kDistanceMaxEnabled;
    };

private:
    friend class Joint;
    using Joint::Joint;
    KitConstraint* createConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                    const btTransform& frame1) override;
    static void setNonNegative(float& field, float value, const char* message);

    Settings m_Settings;
};

// Null (reported) when the two actors are the same or both are null.
DistanceJoint* DistanceJointCreate(Physics& physics, RigidActor* actor0, const Pose& localFrame0, RigidActor* actor1,
                                   const Pose& localFrame1);
} // namespace physics3d
