#pragma once
// ShapeModule: where a new particle starts and which way it leaves: inside
// or on a sphere, hemisphere, cone, box, circle, edge or mesh. It moves each
// new particle by an offset drawn from the shape and turns its velocity into
// the drawn direction, keeping its speed; it widens the procedural bounds by
// the shape's reach. The module's own generator is reseeded with the system
// (after the initial module, so that systems seeded from the counter give
// the shape the next seed).
//
// The mesh shape works on copies of the mesh's vertices and triangles
// (largest first), rebuilt when the mesh sends "OnDidModifyMesh"; the
// module's node in the mesh's user list carries those messages to the
// owning system. A deleted mesh clears cachedMesh, so nothing is placed on
// it until the next set-up.
//
// Threading: Start runs in the system's update (maybe a job) and touches
// only the generator, the caches (read) and the buffer; the cache rebuilds
// run on the main thread once the frame's jobs are done. Memory: the caches
// use the "DynamicArray" label.

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntimeState;

// A mesh vertex as the mesh shape places particles on it.
struct ShapeVertex
{
    Vector3f position;
    Vector3f normal;    // zero when the mesh has none
    ColorRGBA32 color;  // opaque white when the mesh has none
};

// A mesh triangle and its area.
struct ShapeTriangle
{
    float area;
    UInt16 indices[3];
};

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

    Mesh* cachedMesh = nullptr;  // m_Mesh at set-up; null while no usable mesh
    dynamic_array<ShapeVertex> vertexCache;
    dynamic_array<ShapeTriangle> triangleCache;  // largest area first
    float totalArea = 0.0f;
    ListNode<Object> meshUserNode;  // the owner is the particle system

    ShapeModule() : ParticleSystemModule(true) {}
    ~ShapeModule() override { LeaveMeshUserList(); }

    // Shape positions and directions for the particles [first, count) that
    // the initial module has just started; `emission` is the system's
    // emission frame (identity in local simulation).
    void Start(const ParticleSystemSettings& settings, const ParticleSystemRuntimeState& state,
               ParticleBuffer& buffer, const Matrix4x4f& emission, size_t first);
    // The local extent particles reach, travelling minDistance to
    // maxDistance from the shape; replaces `box`.
    void CalculateBounds(MinMaxAABB& box, const Vector3f& emitterScale, float minDistance, float maxDistance) const;
    // Set-up after loading: binds the mesh (joining its user list as
    // `system`), builds the caches, reseeds.
    void AwakeFromLoad(Object& system, const ParticleSystemSettings& settings);
    // Rebuilds the caches from cachedMesh ("OnDidModifyMesh").
    void BuildMeshCache();
    // The mesh is going away ("OnDidModifyMeshDelete"); the caches stay.
    void DidDeleteMesh() { cachedMesh = nullptr; }
    void LeaveMeshUserList() { meshUserNode.RemoveFromList(); }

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

private:
    // Offset and direction of one particle from its draws, by type (all but
    // the mesh); answers whether the final step draws a random direction.
    bool DrawShapePoint(Vector3f& position, Vector3f& direction);
    // The cones: a volume pushes the point along its direction; a base or
    // rim cone draws its own random direction within the cone.
    bool FinishCone(bool volume, float sinAlpha, float cosAlpha, Vector3f& position, Vector3f& direction);
    // The mesh shape: false (nothing written) without a usable cache.
    bool DrawMeshPoint(Vector3f& position, Vector3f& direction, ColorRGBA32& color);
    void ApplyPositionAndDirection(ParticleBuffer& buffer, size_t i, const Matrix4x4f& emission,
                                   const Vector3f& emitterScale, Vector3f position, Vector3f direction,
                                   bool drawDirection);
    void BuildVertexCache();
    void BuildTriangleCache(const dynamic_array<UInt16>& indices);
};
