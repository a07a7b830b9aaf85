#pragma once
// Value records of the kit joints: limits, drives and the constraint flags.
// Angles are radians, distances metres. A limit's contact distance is how
// far inside the limit the solver starts to hold it (a speculative row:
// the body may close the gap but not cross it).
// Threading: values only.
#include <cfloat>
#include <cstdint>

namespace physics3d
{
enum ConstraintFlag : uint16_t
{
    kConstraintBroken = 1,
    kConstraintProjection = 6,           // towards either actor; stored only
    kConstraintCollisionEnabled = 8,     // the two jointed actors collide
    kConstraintVisualization = 16,       // stored only
    kConstraintDisablePreprocessing = 512,  // stored only
};

// A spring that holds a limit softly; stiffness 0 makes the limit hard.
struct JointLimitParameters
{
    float restitution = 0.0f;      // 0..1; a hard limit only
    float bounceThreshold = 0.0f;  // m/s or rad/s: slower approaches do not bounce
    float stiffness = 0.0f;    // N/m or N m/rad
    float damping = 0.0f;      // N s/m or N m s/rad
    float contactDistance = 0.0f;
};

struct JointLinearLimit : JointLimitParameters
{
    float value = FLT_MAX;  // metres from the origin of frame 0
};

struct JointLinearLimitPair : JointLimitParameters
{
    float upper = FLT_MAX, lower = -FLT_MAX;
};

struct JointAngularLimitPair : JointLimitParameters
{
    float upper = 1.5707964f, lower = -1.5707964f;
};

// Elliptical swing cone: yAngle bounds the swing about frame 0's y axis,
// zAngle the swing about its z axis.
struct JointLimitCone : JointLimitParameters
{
    float yAngle = 1.5707964f, zAngle = 1.5707964f;
};

// A drive pulls towards its target pose (stiffness) and velocity (damping)
// with at most forceLimit (N or N m).
struct D6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = FLT_MAX;
    bool isAcceleration = false;  // stored only
};
} // namespace physics3d
