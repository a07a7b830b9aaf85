#include "Runtime/Particles/ParticleSystemModule.h"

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

SpeedMapping SpeedRangeToScaleOffset(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return SpeedMapping{scale, -range.x * scale, 1.0f};
}
