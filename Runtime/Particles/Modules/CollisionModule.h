#pragma once
// CollisionModule: particles collide with up to six planes given by
// transforms, or with the colliders of the 3D physics world, and bounce,
// slow down, lose lifetime or die. Here: its stored record and consistency
// rules.

#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Foundation/Geometry/CollisionCache.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Player/Transform/Transform.h"

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    SInt32 type = 0;                   // 0 planes; anything else the world
    float dampen = 0.0f;               // part of the speed a collision removes, 0..1
    float bounce = 1.0f;               // factor on the reflected normal motion, 0..2
    float energyLossOnCollision = 0.0f;  // part of the lifetime a collision removes, 0..1
    float minKillSpeed = 0.0f;         // slower particles die after a collision
    float particleRadius = 0.01f;      // against planes, >= 0.01
    UInt32 collidesWith = 0xFFFFFFFFu; // layers of the world queries
    SInt32 quality = 0;                // 0 every particle every step; 1, 2 budgeted
    float voxelSize = 0.5f;            // cell size of the plane cache
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

    // The smallest cell size of the plane cache (a stored 0 or less reads as it).
    static constexpr float kMinVoxelSize = 1e-4f;

    CollisionModule() : ParticleSystemModule(false) {}

    // dampen and energy loss into 0..1, bounce into 0..2, the radius >= 0.01,
    // the cell size above 0.
    void CheckConsistency();

    // The frame's planes from the plane transforms, in the simulation space
    // (main thread, before the update job); and their release.
    void PrepareFrame(bool moveWithTransform, const Matrix4x4f& worldToLocal);
    void ReleaseFrame() { m_FramePlaneCount = 0; }
    int GetFramePlaneCount() const { return m_FramePlaneCount; }
    const Plane& GetFramePlane(int i) const { return m_FramePlanes[i]; }

    // Planes found by world queries, by cell and direction of motion; used by
    // the update job of this system only.
    CollisionCache voxelCache;

    static const char* GetTypeString() { return "CollisionModule"; }
    // Version 1; the record ends with the message flag, unaligned.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                            "plane3", "plane4", "plane5"};
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        StoredBitField layers{collidesWith};
        transfer.Transfer(layers, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }

private:
    Plane m_FramePlanes[kMaxPlanes];
    int m_FramePlaneCount = 0;
};
