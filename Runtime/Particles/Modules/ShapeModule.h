#pragma once
// ShapeModule: where a new particle starts and which way it leaves: inside
// or on a sphere, hemisphere, cone, box, circle, edge or mesh. This holds
// the stored shape, its consistency rules and the module's own generator,
// which is reseeded with the system (after the initial module, so that
// systems seeded from the counter give the shape the next seed).
//
// Threading: plain calls from the particle system.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

struct ParticleSystemSettings;

enum ParticleShapeType : SInt32
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeSingleSidedEdge = 12,
};

class ShapeModule : public ParticleSystemModule
{
public:
    SInt32 type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;   // cone half-angle, degrees
    float length = 5.0f;   // cone volume length
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    float arc = 360.0f;    // degrees
    SInt32 placementMode = 0;  // mesh: 0 vertex, 1 edge, 2 triangle
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    XorShiftRandom random;

    ShapeModule() : ParticleSystemModule(true) {}

    // Type 0..12, placement 0..2, angle 0..90, radius above 0.01, lengths
    // and box edges >= 0, arc 0..360.
    void CheckConsistency();
    // As the initial module: the settings' seed, or the next automatic seed.
    void ResetSeed(const ParticleSystemSettings& settings);

    static const char* GetTypeString() { return "ShapeModule"; }
    // Version 2; a version-1 cone (type 4) read by name gets randomDirection.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(arc, "arc");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1) && type == kShapeCone)
            randomDirection = true;
    }
};
