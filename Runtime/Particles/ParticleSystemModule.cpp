#include "Runtime/Particles/ParticleSystemModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Geometry/AABB.h"

bool GetModuleSpaceTransform(Matrix4x4f& out, bool systemInWorldSpace, bool moduleInWorldSpace,
                             const Matrix4x4f& localToWorld)
{
    if (systemInWorldSpace == moduleInWorldSpace)
    {
        out.SetIdentity();
        return false;
    }
    if (systemInWorldSpace)
        out = localToWorld;
    else
        localToWorld.InvertAffine(out);
    return true;
}

bool GetModuleSpaceTransforms(Matrix4x4f& toSystem, Matrix4x4f& toModule, bool systemInWorldSpace,
                              bool moduleInWorldSpace, const Matrix4x4f& localToWorld)
{
    const bool differ = GetModuleSpaceTransform(toSystem, systemInWorldSpace, moduleInWorldSpace, localToWorld);
    GetModuleSpaceTransform(toModule, moduleInWorldSpace, systemInWorldSpace, localToWorld);
    return differ;
}

void TurnBoxIntoLocalFrame(MinMaxAABB& box, const Matrix4x4f& localToWorld)
{
    Matrix4x4f inverse;
    localToWorld.InvertAffine(inverse);
    inverse[12] = inverse[13] = inverse[14] = 0.0f;
    MinMaxAABB turned;
    TransformMinMaxAABB(box, inverse, turned);
    box = turned;
}

namespace SpeedRangeDetail
{
constexpr double kMinSpeedRangeWidth = 0.001;

// The distance from x to the next float in that direction.
double FloatStep(float x, float toward)
{
    return std::fabs(double(std::nextafter(x, toward)) - double(x));
}

// end moved `width` away from `from` (toward `toward`), at least one float
// step; false when that leaves the finite floats.
bool MoveEnd(float from, float toward, float& end)
{
    const double width = std::max(kMinSpeedRangeWidth, FloatStep(from, toward));
    const double moved = toward < 0.0f ? double(from) - width : double(from) + width;
    float result = float(moved);
    if (result == from)
        result = std::nextafter(from, toward);
    if (!std::isfinite(result))
        return false;
    end = result;
    return true;
}
} // namespace SpeedRangeDetail

void KeepSpeedRangeOpen(Vector2f& range, bool moveLower)
{
    using namespace SpeedRangeDetail;
    if (!std::isfinite(range.x) || !std::isfinite(range.y))
        range = Vector2f(0.0f, 1.0f);
    if (double(range.y) - double(range.x) >= kMinSpeedRangeWidth)
        return;
    const float inf = std::numeric_limits<float>::infinity();
    // At the edge of the floats the other end moves instead; a range that
    // can open at neither end (from the largest float down to the lowest)
    // takes the default.
    const bool opened = moveLower ? MoveEnd(range.y, -inf, range.x) || MoveEnd(range.x, inf, range.y)
                                  : MoveEnd(range.x, inf, range.y) || MoveEnd(range.y, -inf, range.x);
    if (!opened)
        range = Vector2f(0.0f, 1.0f);
}

SpeedMapping SpeedRangeToScaleOffset(const Vector2f& range)
{
    const double scale = 1.0 / (double(range.y) - double(range.x));
    return SpeedMapping{float(scale), float(-double(range.x) * scale), 1.0f};
}
