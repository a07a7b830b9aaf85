#pragma once
// The height field of one terrain: a grid of 16-bit samples, the scale that
// turns them into positions, the per-node data the patch level of detail
// needs (geometric error and height range of every node of the patch quad
// tree) and the physics heightfield its colliders use.
//
// Sample (x, z) is at index x * height + z and stands for the world height
// sample * scale.y / 32766. A patch is 17 x 17 samples; with L levels,
// level 0 has 2^L x 2^L patches of 16 sample steps and level k patches of
// 16 * 2^k steps with a sample step of 2^k; level L is the whole map. Node
// (x, z) of level k has the index x + z * 2^(L - k) + the node count of the
// finer levels, so the per-node arrays hold level 0 first and the root last.
//
// Threading: main thread (filled by the TerrainData's transfers, which may
// run on the loading thread before publication). Ownership: a member block
// of its TerrainData; owns its arrays and its physics heightfield.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Serialize/SerializeTypes.h"

class Object;
class TerrainData;
class TerrainPatchRenderer;

// Levels above the finest patch level that a stored heightmap may declare:
// 16 * 2^12 + 1 samples a side is far beyond any real terrain.
constexpr int kMaxHeightmapLevels = 12;

// Node count of a quad tree of `levels` levels above the finest: the sum of
// 4^(levels - l) for l = 0..levels.
int64_t GetQuadTreeNodeCount(int levels);
// Index of the first node of `level` (the node count of the finer levels).
int64_t GetQuadTreeLevelStart(int levels, int level);

// Where a patch's vertex data goes: a pointer and a byte stride per stream.
struct PatchVertexStreams
{
    uint8_t* positions = nullptr; // three floats
    uint8_t* normals = nullptr;   // three floats
    uint8_t* uvs = nullptr;       // two floats
    int stride = 0;
};

class Heightmap
{
public:
    explicit Heightmap(TerrainData* owner) : m_Owner(owner) {}
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const std::vector<SInt16>& GetHeights() const { return m_Heights; }

    // The raw sample and its world height, with x clamped to 0..W-1 and z to 0..H-1.
    SInt16 GetRawHeight(int x, int z) const;
    float GetHeight(int x, int z) const;
    // (scale.x * (W - 1), scale.y, scale.z * (H - 1)): the terrain's world extent.
    Vector3f GetSize() const;
    // Height at normalised (u, v), on the triangle of the quad that holds it
    // (quads split from (x0, z0) to (x0 + 1, z0 + 1)). Inline: physics,
    // details and trees ask it for many points in a row.
    float GetInterpolatedHeight(float u, float v) const
    {
        const float fx = u * float(m_Width - 1);
        const float fz = v * float(m_Height - 1);
        // Read ahead of the test so that a caller's loop over many points
        // computes them once.
        const float toWorld = m_Scale.y / 32766.0f;
        const SInt16* heights = m_Heights.data();
        const size_t count = m_Heights.size();
        // Inside the map (NaN fails these tests): the four samples directly.
        if (fx >= 0.0f && fz >= 0.0f && fx < float(m_Width - 1) && fz < float(m_Height - 1))
        {
            const int x0 = int(fx), z0 = int(fz);
            const size_t first = size_t(x0) * size_t(m_Height) + size_t(z0);
            if (first + size_t(m_Height) + 1 >= count)
                return GetInterpolatedHeightClamped(u, v);
            const SInt16* row = heights + first;
            const float dx = fx - float(x0), dz = fz - float(z0);
            // Below the diagonal the middle corner is (x0 + 1, z0), else
            // (x0, z0 + 1). Chosen with a mask: written as selects, the
            // compiler makes them a jump again, mispredicted for half of
            // scattered points. Only the three samples used are read.
            const uint32_t lower = uint32_t(0) - uint32_t(dz < dx);
            const size_t corner = size_t(1) + (size_t(int32_t(lower)) & (size_t(m_Height) - 1));
            return InterpolateOnTriangle(SelectFloat(lower, dx, dz), SelectFloat(lower, dz, dx),
                                         float(row[0]) * toWorld, float(row[corner]) * toWorld,
                                         float(row[m_Height + 1]) * toWorld);
        }
        return GetInterpolatedHeightClamped(u, v);
    }
    // Bilinear blend of the four surrounding sample normals, renormalised.
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // GetHeight, with coordinates outside the map carried into the adjoining
    // terrains of `links` (-x, +x, -z, +z in turn, each once).
    float GetHeightAcrossNeighbours(int x, int z, const TerrainPatchRenderer* links) const;
    Vector3f ComputeNormalAcrossNeighbours(int x, int z, const TerrainPatchRenderer* links) const;

    int GetPatchIndex(int x, int z, int level) const;
    // The node's error; +infinity for a node the array does not reach.
    float GetPrecomputedError(int x, int z, int level) const;
    // The patch's box in the terrain's space; y extent at least 0.0001.
    AABB GetPatchBounds(int x, int z, int level) const;
    AABB GetBounds() const { return GetPatchBounds(0, 0, m_Levels); }
    // Writes the 17 x 17 vertices of a patch, vertex 17 * i + j for sample
    // step i along x and j along z. Needs a heightmap that passed CheckSizes.
    void FillPatchVertices(int x, int z, int level, const PatchVertexStreams& streams,
                           const TerrainPatchRenderer* links) const;

    // Releases any heightfield and builds a new one through the physics
    // module (nothing without one).
    void CreatePhysicsHeightfield();
    // The heightfield, built first when there is none; null without physics.
    void* GetPhysicsHeightfield();
    // CreatePhysicsHeightfield, then every collider of the list re-creates
    // its shape ("ForceRecreateCollider").
    void RebuildPhysics();
    // The terrain colliders built on this heightmap: each links its own
    // node (owned by the collider) in at the head; the heightmap unlinks
    // them all when it goes.
    void LinkCollider(ListNode<Object>& node) { m_Colliders.push_front(node); }
    bool IsFirstCollider(const ListNode<Object>& node) const { return m_Colliders.front() == &node; }

    // The sample buffer of the physics heightfield comes from here: memory
    // of kMemTerrainPhysics (freed under that label), or null when out of
    // memory. Replaceable so that a failure can be produced; null restores
    // the memory manager's.
    typedef void* (*SampleBufferAllocator)(size_t bytes);
    static SampleBufferAllocator SetSampleBufferAllocator(SampleBufferAllocator allocator);

    // Whether the samples, levels and node arrays agree: W * H samples,
    // W and H at least 16 * 2^L + 1, L in 0..12, one error and two heights
    // per node. An empty heightmap (no samples, no node data) passes.
    bool CheckSizes(std::string& problem) const;
    // Back to an empty map (a block that failed its checks).
    void Clear();

    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Heights, "m_Heights");
        transfer.Align();
        transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
        transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_Thickness, "m_Thickness");
        transfer.Transfer(m_Levels, "m_Levels");
        transfer.Transfer(m_Scale, "m_Scale", 0x200000);
    }

    // Direct access for the data builder and tests.
    std::vector<SInt16>& Heights() { return m_Heights; }
    std::vector<float>& PrecomputedError() { return m_PrecomputedError; }
    std::vector<float>& MinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    void SetResolution(int width, int height, int levels)
    {
        m_Width = width;
        m_Height = height;
        m_Levels = levels;
    }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    void SetThickness(float thickness) { m_Thickness = thickness; }

private:
    virtual void OnChanged() {}
    // The quad's height at fractions (dx, dz) on the triangle holding them:
    // below the diagonal (dz < dx) h00 + dx (h10 - h00) + dz (h11 - h10),
    // else h00 + dz (h01 - h00) + dx (h11 - h01). Written as one expression
    // over the triangle's middle corner, the larger and the smaller fraction
    // (the same operations in the same order): which triangle holds a point
    // is a coin toss for scattered points, too costly as a branch.
    static float InterpolateOnTriangle(float along, float across, float h00, float corner, float h11)
    {
        return h00 + along * (corner - h00) + across * (h11 - corner);
    }
    static float InterpolateOnQuad(float dx, float dz, float h00, float h10, float h01, float h11)
    {
        const bool lower = dz < dx;
        return InterpolateOnTriangle(lower ? dx : dz, lower ? dz : dx, h00, lower ? h10 : h01, h11);
    }
    // a where mask is all ones, b where it is 0, bit for bit and without a jump.
    static float SelectFloat(uint32_t mask, float a, float b)
    {
        uint32_t bitsA, bitsB;
        std::memcpy(&bitsA, &a, sizeof(float));
        std::memcpy(&bitsB, &b, sizeof(float));
        const uint32_t bits = (bitsA & mask) | (bitsB & ~mask);
        float result;
        std::memcpy(&result, &bits, sizeof(float));
        return result;
    }
    // GetInterpolatedHeight at the map's edges and outside it: clamped
    // samples. Cold: kept out of the register use of the callers' loops.
    [[gnu::pure, gnu::cold]] float GetInterpolatedHeightClamped(float u, float v) const;
    float SampleWorldHeight(int x, int z) const { return float(GetRawHeight(x, z)) * (m_Scale.y / 32766.0f); }
    Vector3f ComputeSampleNormal(int x, int z) const;
    void ReleasePhysicsHeightfield();

    TerrainData* m_Owner;
    std::vector<SInt16> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    void* m_PhysicsHeightfield = nullptr;
    List<Object> m_Colliders;
};
