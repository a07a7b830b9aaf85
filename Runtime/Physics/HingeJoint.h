#pragma once
// HingeJoint: the connected body turns about m_Axis through m_Anchor,
// with optional angle limits, a motor (angular velocity) and a spring
// towards a target angle. With the spring on and the motor off the kit
// joint is a six-axis joint with only the twist free (limits and spring);
// otherwise a revolute joint (limits and motor). Every awake builds a new
// kit joint of the kind the flags ask for, carrying the two local frames
// over. Angles are degrees here and radians in the kit, where the hinge's
// minimum becomes the upper limit (the kit measures the other way).
// Threading: main thread.
#include "Runtime/Physics/Joint.h"

struct JointLimits
{
    float min = 0.0f, max = 0.0f;  // degrees
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;  // m/s
    float contactDistance = 0.0f;    // degrees; 0 picks one from the range
    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct JointMotor
{
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;           // N m
    int freeSpin = 0;             // a bool
    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace Kyvex
{
class HingeJoint : public Joint
{
public:
    static constexpr int kClassID = 59;
    using Joint::Joint;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Motor values to [0, 3.4028233e38]; limits ordered; spring clamped.
    void CheckConsistency() override;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
    bool m_UseD6 = false;  // the current kit joint is the six-axis form

protected:
    void Create() override;

private:
    void ApplyLimits();
    void ApplySpring();
    void ApplyMotor();
    void WakeActors();
};
} // namespace Kyvex
