/*
 * Brings stored joint limits into range and converts angles to the kit's radians. The functions
 * return new values or fill their output arguments, share no state and can be called in any order.
 */
#include "Runtime/Physics/SoftJointLimit.h"

namespace
{
namespace soft_limits
{
// The float just below the largest finite one, so an infinite input also comes out finite.
constexpr float kLargestBelowMax = 3.4028233e38f;

SoftJointLimit Ranged(SoftJointLimit limit)
{
    limit.bounciness = std::clamp(limit.bounciness, 0.0f, 1.0f);
    limit.contactDistance = std::clamp(limit.contactDistance, 0.0f, kLargestBelowMax);
    return limit;
}
} // namespace soft_limits
} // namespace

SoftJointLimitSpring SoftJointLimitSpring::Clamped() const
{
    return {std::clamp(spring, 0.0f, soft_limits::kLargestBelowMax), std::clamp(damper, 0.0f, soft_limits::kLargestBelowMax)};
}

SoftJointLimit NormalizeTwistLimit(const SoftJointLimit& low, const SoftJointLimit& high, TwistSide side)
{
    // Both sides are clamped before they are compared, so swapped input still gives an ordered
    // pair: low 30 and high -20 become -20 and 30.
    const float lowLimit = std::clamp(low.limit, -177.0f, 177.0f), highLimit = std::clamp(high.limit, -177.0f, 177.0f);
    SoftJointLimit result = soft_limits::Ranged(side == TwistSide::kLow ? low : high);
    result.limit = side == TwistSide::kLow ? std::min(lowLimit, highLimit) : std::max(lowLimit, highLimit);
    return result;
}

SoftJointLimit NormalizeSwingLimit(const SoftJointLimit& limit)
{
    SoftJointLimit result = soft_limits::Ranged(limit);
    // Exact zero has to skip the clamp, which would open a locked axis to 3 degrees; 1 and -5 both
    // become 3.
    if (result.limit != 0.0f)
        result.limit = std::clamp(result.limit, 3.0f, 177.0f);
    return result;
}

void ConvertOldLimits(const SoftJointLimitOld& low, const SoftJointLimitOld& high, SoftJointLimitSpring& spring,
                      SoftJointLimit& newLow, SoftJointLimit& newHigh)
{
    // Two springs have to become one, so the larger spring and the larger damper win, even from
    // different sides.
    spring = {std::max(low.spring, high.spring), std::max(low.damper, high.damper)};
    newLow = {low.limit, low.bounciness, 0.0f};
    newHigh = {high.limit, high.bounciness, 0.0f};
}

float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

float JointContactDistance(float contactDegrees, float range, float restitution)
{
    // A stored 20 degrees is about 0.349 rad and is kept; 5 degrees is about 0.087 and rises to
    // 0.2.
    const float c = contactDegrees > 0.0f ? JointRadians(contactDegrees) : std::min(0.1f, 0.49f * range);
    return restitution > 0.0f ? 1e-5f : std::max(c, 0.2f);
}
