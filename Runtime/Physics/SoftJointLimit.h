#pragma once
// Soft limit records of the character and configurable joints, and the
// rules that bring stored limits into range. Angles are degrees.
// Threading: values only.
#include <algorithm>

#include "Runtime/Serialize/SerializeTypes.h"

struct SoftJointLimit
{
    float limit = 0.0f;            // degrees, or metres for a linear limit
    float bounciness = 0.0f;       // 0..1
    float contactDistance = 0.0f;  // as limit; 0 or less picks the default
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(contactDistance, "contactDistance", 0x800);
    }
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
    // spring and damper to [0, 3.4028233e38].
    SoftJointLimitSpring Clamped() const;
};

// The limit record of older data: one spring per limit.
struct SoftJointLimitOld
{
    float limit = 0.0f, bounciness = 0.0f, spring = 0.0f, damper = 0.0f;
    static const char* GetTypeString() { return "SoftJointLimit_Kyvex4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
};

enum class TwistSide
{
    kLow,
    kHigh,
};
// Both limits to [-177, 177]; the low side takes the smaller, the high
// side the larger, each with its own bounciness (0..1) and contact distance.
SoftJointLimit NormalizeTwistLimit(const SoftJointLimit& low, const SoftJointLimit& high, TwistSide side);
// 0 stays 0 (locked); otherwise to [3, 177].
SoftJointLimit NormalizeSwingLimit(const SoftJointLimit& limit);
// The older pair as today's spring and two limits.
void ConvertOldLimits(const SoftJointLimitOld& low, const SoftJointLimitOld& high, SoftJointLimitSpring& spring,
                      SoftJointLimit& newLow, SoftJointLimit& newHigh);
// Degrees to the kit's radians, (x / 360) x 2 x 3.1415927 in that order.
float JointRadians(float degrees);
// The kit contact distance of an angular limit: the stored one (degrees)
// when above 0, else a share of the range, floored at 0.2 rad; 1e-5 for a
// bouncing limit.
float JointContactDistance(float contactDegrees, float range, float restitution);
