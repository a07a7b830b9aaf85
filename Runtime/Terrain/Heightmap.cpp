/*
 * Answers height, normal and bounds queries on a grid of 16-bit samples, fills the vertices of its
 * render patches and keeps the matching physics heightfield. Samples are stored in runs along z,
 * one run per x, and the patches form a quadtree whose level 0 is the finest, with errors and
 * height ranges in flat arrays indexed by GetPatchIndex. CheckSizes tests that these arrays agree
 * with the declared dimensions, which FillPatchVertices relies on because it indexes the samples
 * directly. The heightfield is made on first request or by RebuildPhysics, and released with the
 * map.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"

namespace
{
constexpr int kMinPhysicsSamplesPerSide = 2;   // one quad

void* AllocateSampleBuffer(size_t bytes) { return KYVEX_MALLOC_NULL(kMemTerrainPhysics, bytes); }

// Shared by all heightmaps. The buffer is released with KYVEX_FREE under kMemTerrainPhysics, so a
// replacement has to return memory that can be freed that way, or null to report failure.
Heightmap::SampleBufferAllocator gSampleBufferAllocator = AllocateSampleBuffer;

// A float sample coordinate as an integer without undefined conversions:
// NaN and values far outside any map come out as a large negative or
// positive index, which the clamped reads then bring onto the map.
int TruncateToSample(float f)
{
    constexpr float kLimit = 1 << 30;
    // The negated test also catches NaN, which fails every comparison. The limit of 2^30 leaves
    // room for the + 1 and kernel steps that callers add to the index.
    if (!(f >= -kLimit))
        return -(1 << 30);
    if (f > kLimit)
        return 1 << 30;
    return int(f);
}

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : v;
}
// The normal at a sample from the 3 x 3 kernel of world heights around it
// (weights 1, 2, 1 across each axis; 8 is their sum, so the length is never 0).
template<class Heights>
Vector3f KernelNormal(Heights s, int x, int z, const Vector3f& scale)
{
    // The weights add up to 4 and the samples lie two steps apart, so the sum is 8 times the
    // slope, matching the 8 in y. Heights rising 1 per sample at scale.x 2 give gx = 8 / 2 = 4,
    // hence (-4, 8, 0): a slope of one half.
    const float gx = ((s(x + 1, z - 1) + 2.0f * s(x + 1, z) + s(x + 1, z + 1)) -
                      (s(x - 1, z - 1) + 2.0f * s(x - 1, z) + s(x - 1, z + 1))) / scale.x;
    const float gz = ((s(x - 1, z + 1) + 2.0f * s(x, z + 1) + s(x + 1, z + 1)) -
                      (s(x - 1, z - 1) + 2.0f * s(x, z - 1) + s(x + 1, z - 1))) / scale.z;
    return Normalized(Vector3f(-gx, 8.0f, -gz));
}
} // namespace

int64_t GetQuadTreeNodeCount(int levels) { return GetQuadTreeLevelStart(levels, levels + 1); }

int64_t GetQuadTreeLevelStart(int levels, int level)
{
    // Level l holds 4^(levels - l) nodes. With 2 levels the sizes are 16, 4 and 1, so the starts
    // are 0, 16 and 20, and the start of the level past the last, 21, is the node count.
    int64_t start = 0;
    for (int l = 0; l < level; ++l)
        start += int64_t(1) << (2 * (levels - l));
    return start;
}

Heightmap::~Heightmap() { ReleasePhysicsHeightfield(); }

SInt16 Heightmap::GetRawHeight(int x, int z) const
{
    // Must come before the clamps: with a width of 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (m_Heights.empty())
        return 0;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    // With 33 samples along z, sample (2, 5) is at 2 * 33 + 5 = 71. The bounds check covers
    // dimensions that do not match the stored data.
    const size_t index = size_t(x) * size_t(m_Height) + size_t(z);
    return index < m_Heights.size() ? m_Heights[index] : 0;
}

float Heightmap::GetHeight(int x, int z) const { return SampleWorldHeight(x, z); }

Vector3f Heightmap::GetSize() const
{
    // Samples sit on the borders, so there is one interval fewer than samples: 513 samples at a
    // spacing of 2 span 1024.
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

float Heightmap::GetInterpolatedHeightClamped(float u, float v) const
{
    // u and v run from 0 to 1 over the terrain. With 33 samples, u = 0.51 gives 16.32, so the quad
    // starts at sample 16 with fraction 0.32.
    const float fx = u * float(m_Width - 1);
    const float fz = v * float(m_Height - 1);
    const int x0 = TruncateToSample(fx);
    const int z0 = TruncateToSample(fz);
    return InterpolateOnQuad(fx - float(x0), fz - float(z0), GetHeight(x0, z0), GetHeight(x0 + 1, z0),
                             GetHeight(x0, z0 + 1), GetHeight(x0 + 1, z0 + 1));
}

Vector3f Heightmap::ComputeSampleNormal(int x, int z) const
{
    return KernelNormal([this](int a, int b) { return SampleWorldHeight(a, b); }, x, z, m_Scale);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = u * float(m_Width - 1);
    const float fz = v * float(m_Height - 1);
    const int x0 = TruncateToSample(fx);
    const int z0 = TruncateToSample(fz);
    const float dx = fx - float(x0);
    const float dz = fz - float(z0);
    const Vector3f na = ComputeSampleNormal(x0, z0);
    const Vector3f nb = ComputeSampleNormal(x0 + 1, z0);
    const Vector3f nc = ComputeSampleNormal(x0, z0 + 1);
    const Vector3f nd = ComputeSampleNormal(x0 + 1, z0 + 1);
    // Bilinear blend of the four corner normals. Mixing unit vectors shortens them, hence the
    // renormalising; if they cancel out, the zero vector is returned as it is.
    const Vector3f n = (na * (1.0f - dx) + nb * dx) * (1.0f - dz) + (nc * (1.0f - dx) + nd * dx) * dz;
    return n.x * n.x + n.y * n.y + n.z * n.z != 0.0f ? Normalized(n) : n;
}

// Reaches at most one terrain away along each axis, x first. For (-1, -1) it moves to the terrain
// on the negative x side and then to that one's negative z neighbour. Where a neighbour is
// missing, the coordinate and the links stay as they were.
float Heightmap::GetHeightAcrossNeighbours(int x, int z, const TerrainPatchRenderer* links) const
{
    const Heightmap* map = this;
    // Each step moves onto the terrain on that side when it exists, then
    // goes on with that terrain's links, so corners reach the diagonal one.
    auto hop = [&](int side) -> const Heightmap* {
        if (links == nullptr)
            return nullptr;
        const TerrainPatchRenderer* next = links->GetNeighbor(side);
        const Heightmap* nextMap = next != nullptr ? next->ResolveHeightmap() : nullptr;
        if (nextMap != nullptr)
            links = next;
        return nextMap;
    };
    if (x < 0)
        if (const Heightmap* next = hop(kTerrainNeighborNegX))
        {
            // Adjoining terrains share their border samples, so the shift is the width less one:
            // with 33 samples, -1 becomes 31, the sample just inside the shared edge.
            x += next->m_Width - 1;
            map = next;
        }
    if (x >= map->m_Width)
        if (const Heightmap* next = hop(kTerrainNeighborPosX))
        {
            // The same rule the other way: with 33 samples, 33 becomes 1, since sample 0 there is
            // the shared edge. The width is that of the map being left, so map changes afterwards.
            x += 1 - map->m_Width;
            map = next;
        }
    if (z < 0)
        if (const Heightmap* next = hop(kTerrainNeighborNegZ))
        {
            z += next->m_Height - 1;
            map = next;
        }
    if (z >= map->m_Height)
        if (const Heightmap* next = hop(kTerrainNeighborPosZ))
        {
            z += 1 - map->m_Height;
            map = next;
        }
    return map->GetHeight(x, z);
}

Vector3f Heightmap::ComputeNormalAcrossNeighbours(int x, int z, const TerrainPatchRenderer* links) const
{
    // Neighbour heights are combined with this map's own spacing, so both sides of a seam get the
    // same normal only when their scales and border heights agree.
    return KernelNormal([this, links](int a, int b) { return GetHeightAcrossNeighbours(a, b, links); }, x, z,
                        m_Scale);
}

int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    // A level has 2^(m_Levels - level) nodes per row, stored row by row along x. With 2 levels,
    // node (1, 1) of level 1 is 1 + 1 * 2 + 16 = 19.
    return int(int64_t(x) + int64_t(z) * (int64_t(1) << (m_Levels - level)) + GetQuadTreeLevelStart(m_Levels, level));
}

float Heightmap::GetPrecomputedError(int x, int z, int level) const
{
    const size_t node = size_t(GetPatchIndex(x, z, level));
    // A node without a stored error reads as infinitely inaccurate, so no finite error limit
    // accepts it.
    return node < m_PrecomputedError.size() ? m_PrecomputedError[node] : std::numeric_limits<float>::infinity();
}

AABB Heightmap::GetPatchBounds(int x, int z, int level) const
{
    const size_t node = size_t(GetPatchIndex(x, z, level));
    // Each node has a pair, lowest then highest height, as fractions of m_Scale.y. Without a pair
    // the box lies flat at height 0.
    const bool known = 2 * node + 1 < m_MinMaxPatchHeights.size();
    const float low = known ? m_MinMaxPatchHeights[2 * node] * m_Scale.y : 0.0f;
    const float high = known ? m_MinMaxPatchHeights[2 * node + 1] * m_Scale.y : 0.0f;
    // A patch covers 16 quads of 2^level samples each. At level 1 and a spacing of 2, patch x = 1
    // runs from 64 to 128, giving centre 96 and extent 32.
    const float span = float(16 << level);
    const float x0 = span * float(x) * m_Scale.x, x1 = span * float(x + 1) * m_Scale.x;
    const float z0 = span * float(z) * m_Scale.z, z1 = span * float(z + 1) * m_Scale.z;
    AABB box;
    box.m_Center = Vector3f((x0 + x1) * 0.5f, (low + high) * 0.5f, (z0 + z1) * 0.5f);
    // The minimum keeps the box of a perfectly flat patch from having no thickness.
    box.m_Extent = Vector3f((x1 - x0) * 0.5f, std::max((high - low) * 0.5f, 0.0001f), (z1 - z0) * 0.5f);
    return box;
}

void Heightmap::FillPatchVertices(int x, int z, int level, const PatchVertexStreams& streams,
                                  const TerrainPatchRenderer* links) const
{
    // A patch has 17 x 17 vertices at every level and only the spacing grows: at level 2, vertex i
    // = 3 of patch x = 1 is sample (16 + 3) * 4 = 76.
    const int step = 1 << level;
    const float heightScale = m_Scale.y / 32766.0f;
    const float toU = 1.0f / float(m_Width - 1), toV = 1.0f / float(m_Height - 1);
    for (int i = 0; i <= 16; ++i)
    {
        const int sx = (16 * x + i) * step;
        for (int j = 0; j <= 16; ++j)
        {
            const int sz = (16 * z + j) * step;
            // Byte offset of the vertex; z varies fastest. The three streams share one stride, so
            // they may be interleaved in a single buffer.
            const size_t vertex = size_t(17 * i + j) * size_t(streams.stride);
            // The sample is read without clamping, so the patch must lie on the map. The 17th
            // vertex of the last patch needs the one extra sample that CheckSizes asks for.
            const float position[3] = {m_Scale.x * float(sx),
                                       float(m_Heights[size_t(sx) * size_t(m_Height) + size_t(sz)]) * heightScale,
                                       m_Scale.z * float(sz)};
            const float uv[2] = {float(sx) * toU, float(sz) * toV};
            // The kernel uses directly adjacent samples whatever the level, so a vertex keeps its
            // normal when the patch changes level.
            const Vector3f normal = ComputeNormalAcrossNeighbours(sx, sz, links);
            std::memcpy(streams.positions + vertex, position, sizeof(position));
            std::memcpy(streams.normals + vertex, &normal.x, 3 * sizeof(float));
            std::memcpy(streams.uvs + vertex, uv, sizeof(uv));
        }
    }
}

void Heightmap::ReleasePhysicsHeightfield()
{
    if (m_PhysicsHeightfield == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseKitObject(m_PhysicsHeightfield);
    // Cleared so that a second call does nothing; both the destructor and CreatePhysicsHeightfield
    // call this without checking first.
    m_PhysicsHeightfield = nullptr;
}

Heightmap::SampleBufferAllocator Heightmap::SetSampleBufferAllocator(SampleBufferAllocator allocator)
{
    SampleBufferAllocator previous = gSampleBufferAllocator;
    // Null brings back the default allocator. The previous one is returned so that the caller can
    // restore it.
    gSampleBufferAllocator = allocator != nullptr ? allocator : AllocateSampleBuffer;
    return previous;
}

void Heightmap::CreatePhysicsHeightfield()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // The old shape goes first, so if a step below gives up, the map has no shape instead of an
    // outdated one.
    ReleasePhysicsHeightfield();
    // A heightfield needs at least one quad: an empty heightmap (never
    // filled, or refused at load with its own error) has no collision shape.
    if (m_Width < kMinPhysicsSamplesPerSide || m_Height < kMinPhysicsSamplesPerSide)
        return;
    const size_t count = m_Heights.size();
    const long long bytes = static_cast<long long>(int64_t(m_Width) * int64_t(m_Height) * 4);
    auto* samples = static_cast<uint32_t*>(gSampleBufferAllocator(size_t(count) * 4));
    if (samples == nullptr)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Insufficient memory for allocating terrain physics data of %lld bytes",
                      bytes);
        // The pointer stays null after this, so the next GetPhysicsHeightfield call tries again.
        ErrorStringObject(text, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
        return;
    }
    // The height fills the low 16 bits. Going through uint16_t stops a negative height from
    // spreading its sign into the upper bits: -1 gives 0x0080FFFF.
    for (size_t i = 0; i < count; ++i)
        samples[i] = uint32_t(uint16_t(m_Heights[i])) | 0x80u << 16;
    HeightFieldDescription description;
    // Rows run along x and columns along z, the order in which the samples are stored, so they are
    // copied without transposing.
    description.rows = uint32_t(m_Width);
    description.columns = uint32_t(m_Height);
    description.sampleFormat = 1;
    description.samples = samples;
    description.sampleStride = 4;
    description.thickness = -m_Thickness;
    description.convexEdgeThreshold = 4.0f;
    description.flags = 0;
    m_PhysicsHeightfield = physics->CreateHeightField(description);
    KYVEX_FREE(kMemTerrainPhysics, samples);
}

void* Heightmap::GetPhysicsHeightfield()
{
    // Made on demand, and may still be null: without a physics module, with fewer than two samples
    // on a side, or when memory runs out.
    if (m_PhysicsHeightfield == nullptr)
        CreatePhysicsHeightfield();
    return m_PhysicsHeightfield;
}

void Heightmap::RebuildPhysics()
{
    // The new heightfield must be in place before the colliders are told to recreate themselves
    // from it.
    CreatePhysicsHeightfield();
    // A collider re-created here links itself in again: walk a copy.
    std::vector<Object*> colliders;
    for (ListNode<Object>* node = m_Colliders.front(); node != nullptr && node != m_Colliders.end(); node = node->GetNext())
        colliders.push_back(node->GetData());
    for (Object* collider : colliders)
    {
        MessageData data;
        Kyvex::SendMessageToObject(*collider, kForceRecreateCollider, data);
    }
}

bool Heightmap::CheckSizes(std::string& problem) const
{
    char text[256];
    // Checked first, because m_Levels is used as a shift count further down and a value out of
    // range would make those shifts invalid.
    if (m_Levels < 0 || m_Levels > kMaxHeightmapLevels)
    {
        std::snprintf(text, sizeof(text), "%d levels (0 to %d allowed)", m_Levels, kMaxHeightmapLevels);
        problem = text;
        return false;
    }
    // A map that was never filled is valid. One with only some of its parts empty goes on to the
    // checks below.
    if (m_Heights.empty() && m_Width == 0 && m_Height == 0 && m_PrecomputedError.empty() &&
        m_MinMaxPatchHeights.empty())
        return true;
    // For 5 levels this asks for 16 * 32 + 1 = 513 samples a side, and for 1365 nodes with one
    // error and two heights each. Longer error and height arrays are accepted, but the sample
    // count must match exactly.
    const int64_t needed = (int64_t(16) << m_Levels) + 1;
    const int64_t nodes = GetQuadTreeNodeCount(m_Levels);
    if (m_Width < needed || m_Height < needed)
        std::snprintf(text, sizeof(text), "%d x %d samples cannot hold %d levels of patches (at least %lld a side)",
                      m_Width, m_Height, m_Levels, static_cast<long long>(needed));
    else if (int64_t(m_Width) * int64_t(m_Height) != int64_t(m_Heights.size()))
        std::snprintf(text, sizeof(text), "%d x %d samples declared, %zu stored", m_Width, m_Height, m_Heights.size());
    else if (int64_t(m_PrecomputedError.size()) < nodes || int64_t(m_MinMaxPatchHeights.size()) < 2 * nodes)
        std::snprintf(text, sizeof(text), "%zu patch errors and %zu patch heights for %lld nodes",
                      m_PrecomputedError.size(), m_MinMaxPatchHeights.size(), static_cast<long long>(nodes));
    else
        return true;
    problem = text;
    return false;
}

void Heightmap::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The result
    // passes CheckSizes as an empty map.
    std::vector<SInt16>().swap(m_Heights);
    std::vector<float>().swap(m_PrecomputedError);
    std::vector<float>().swap(m_MinMaxPatchHeights);
    m_Width = m_Height = m_Levels = 0;
}
