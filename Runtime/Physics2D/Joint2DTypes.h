#pragma once
// The plain records the 2D joint components store (motor, angle and
// translation limits, wheel suspension) with their range checks, and the
// reference angle that hinges and sliders keep across rebuilds of their
// world joint. Threading: main thread.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace joint2d_types
{
constexpr float kLimit = 1e6f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.1415927f;

inline float ClampLimit(float value, float lower = -kLimit)
{
    return std::clamp(value, lower, kLimit);
}
} // namespace joint2d_types

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;              // per second; hinge and wheel: degrees
    float m_MaximumMotorForce = 10000.0f;   // [0, 1e6]

    static const char* GetTypeString() { return "JointMotor2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
    void CheckConsistency()
    {
        m_MotorSpeed = joint2d_types::ClampLimit(m_MotorSpeed);
        m_MaximumMotorForce = joint2d_types::ClampLimit(m_MaximumMotorForce, 0.0f);
    }
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;    // degrees; either order
    float m_UpperAngle = 359.0f;  // degrees

    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
    void CheckConsistency()
    {
        m_LowerAngle = joint2d_types::ClampLimit(m_LowerAngle);
        m_UpperAngle = joint2d_types::ClampLimit(m_UpperAngle);
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;  // never below the lower one after the check

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
    void CheckConsistency()
    {
        m_LowerTranslation = joint2d_types::ClampLimit(m_LowerTranslation);
        m_UpperTranslation = std::max(joint2d_types::ClampLimit(m_UpperTranslation), m_LowerTranslation);
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;  // [0, 1]
    float m_Frequency = 2.0f;     // Hz, [0, 1e6]
    float m_Angle = 90.0f;        // degrees, of the axis in the own body's space

    static const char* GetTypeString() { return "JointSuspension2D"; }
    // Version 1 stored the axis as a vector, "m_LocalAxis".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                Vector2f axis(0.0f, 1.0f);
                transfer.Transfer(axis, "m_LocalAxis");
                if (transfer.DidReadLastField())
                    m_Angle = AngleOfAxis(axis);
                return;
            }
        }
        transfer.Transfer(m_Angle, "m_Angle");
    }
    void CheckConsistency()
    {
        m_DampingRatio = std::clamp(m_DampingRatio, 0.0f, 1.0f);
        m_Frequency = joint2d_types::ClampLimit(m_Frequency, 0.0f);
        m_Angle = joint2d_types::ClampLimit(m_Angle);
    }
    static float AngleOfAxis(const Vector2f& axis)
    {
        if (!std::isfinite(axis.x) || !std::isfinite(axis.y))
            return 90.0f;
        return std::atan2(axis.y, axis.x) * 0.5f / joint2d_types::kPi * 360.0f;
    }
};

// The rest angle (body B's angle minus body A's, radians) a hinge or slider
// was first built with, kept while its world joint is rebuilt.
struct KeptReferenceAngle
{
    float angle = 0.0f;
    bool valid = false;

    void Keep(float referenceAngle)
    {
        angle = referenceAngle;
        valid = true;
    }
};
