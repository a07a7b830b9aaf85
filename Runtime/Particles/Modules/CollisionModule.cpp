/*
 * Keeps the collision settings in range and turns the plane transforms into plane equations for
 * one frame. PrepareFrame packs the planes that resolve to the front of the array, so a frame
 * plane's index need not match its slot in `planes`.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <cmath>

#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Foundation/Math/Quaternion.h"

void CollisionModule::CheckConsistency()
{
    dampen = ClampOrLow(dampen, 0.0f, 1.0f);
    bounce = ClampOrLow(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampOrLow(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
    // A cell of no size has no cell coordinates (NaN reads as the smallest too).
    if (!(voxelSize >= kMinVoxelSize))
        voxelSize = kMinVoxelSize;
}

void CollisionModule::PrepareFrame(bool moveWithTransform, const Matrix4x4f& worldToLocal)
{
    m_FramePlaneCount = 0;
    for (const PPtr<Transform>& reference : planes)
    {
        const Transform* transform = reference.IsNull() ? nullptr : reference.Resolve();
        if (!transform)
            continue;
        Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        Vector3f point = transform->GetPosition();
        if (moveWithTransform)
        {
            normal = worldToLocal.MultiplyVector3(normal);
            point = worldToLocal.MultiplyPoint3(point);
        }
        float reciprocal = 0.0f;
        // The distance is taken with the normal before normalizing, then scaled by the same
        // reciprocal: normal (0, 2, 0) and point (0, 3, 0) give -6, times 0.5 is -3.
        const float distance = -Dot(normal, point);
        normal = NormalizeRobust(normal, reciprocal);
        m_FramePlanes[m_FramePlaneCount++] = Plane(normal, distance * reciprocal);
    }
}
