#pragma once
// A cloth fabric: the constraint layout cooked from a triangle mesh of
// particles, shared by the cloths made from it. Cooking splits the mesh's
// edges into a vertical and a horizontal stretch phase (by their angle to
// gravity), adds a bending phase (across the edge two triangles share) and,
// for particles that can reach a fixed one, a tether to the nearest fixed
// particle (by path along the edges when geodesic, else straight).
// A fabric lives while a cloth uses it; releasing it earlier is refused.
// Threading: main thread; the solver reads it during a cloth step.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class Physics;

struct ClothParticle  // 16 bytes
{
    Vec3 pos;
    float invWeight = 1.0f;  // 0: the particle is fixed
};

enum ClothMeshFlag : uint32_t
{
    kClothMesh16BitIndices = 2,
};

// Strided views of the mesh; strides in bytes.
struct ClothMeshDesc
{
    const void* points = nullptr;  // Vec3 at the start of each entry
    uint32_t pointStride = 0;
    uint32_t pointCount = 0;
    const void* invMasses = nullptr;  // float per point; null: every point 1
    uint32_t invMassStride = 0;
    const void* triangles = nullptr;  // three indices per entry, 16-bit with kClothMesh16BitIndices
    uint32_t triangleStride = 0;
    uint32_t triangleCount = 0;
    uint32_t quadCount = 0;  // quads are not cooked: must be 0
    uint32_t flags = 0;      // ClothMeshFlag bits
};

enum ClothPhaseType : int32_t
{
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
};

struct ClothDistanceConstraint
{
    uint32_t first, second;
    float restLength;  // metres, at cooking
};

struct ClothTether
{
    uint32_t particle, anchor;  // anchor: a fixed particle
    float length;               // rest distance to the anchor
};

class ClothFabric : public KitObject
{
public:
    struct Phase
    {
        ClothPhaseType type;
        std::vector<ClothDistanceConstraint> constraints;
    };
    uint32_t getNbParticles() const { return m_ParticleCount; }
    const std::vector<Phase>& getPhases() const { return m_Phases; }
    const std::vector<ClothTether>& getTethers() const { return m_Tethers; }
    uint32_t getReferenceCount() const { return m_References; }
    // Refused (reported) while a cloth uses the fabric.
    void release();

    // Cloths take and drop their reference.
    void acquire() { ++m_References; }
    void drop() { --m_References; }

private:
    friend ClothFabric* CreateClothFabric(Physics&, const ClothMeshDesc&, const Vec3&, bool);
    ClothFabric() = default;
    ~ClothFabric() = default;

    uint32_t m_ParticleCount = 0;
    std::vector<Phase> m_Phases;
    std::vector<ClothTether> m_Tethers;
    uint32_t m_References = 0;
};

// Cooks a fabric. Null (reported) for a description without points or
// triangles, with quads, strides too small, indices out of range, a
// non-finite point or a negative or non-finite inverse mass.
ClothFabric* CreateClothFabric(Physics& physics, const ClothMeshDesc& desc, const Vec3& gravity,
                               bool useGeodesicTether);
} // namespace physics3d
