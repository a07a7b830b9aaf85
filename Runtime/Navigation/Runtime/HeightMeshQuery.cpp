/*
 * Snaps a position's height to the highest registered surface below a raised query point.
 * Registration filters height meshes through the validity check and stores pointers to those that
 * pass, so the sampling code indexes vertices, triangles and nodes without further checks. A query
 * goes from surface to mesh bounds, to the node walk, to single triangles clipped against a small
 * square around the point. One running best height is passed down by reference and also prunes
 * whatever lies wholly below it. Terrain heights are gathered separately and compared at the end.
 */
#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"

bool IsValidHeightMesh(const HeightMeshData& mesh)
{
    if (mesh.indices.size() % 3 != 0)
        return false;
    const int64_t vertexCount = int64_t(mesh.vertices.size());
    for (int32_t index : mesh.indices)
    {
        if (index < 0 || index >= vertexCount)
            return false;
    }
    const int64_t triangleCount = int64_t(mesh.indices.size() / 3);
    const int64_t nodeCount = int64_t(mesh.nodes.size());
    for (int64_t n = 0; n < nodeCount; ++n)
    {
        const HeightMeshBVNode& node = mesh.nodes[size_t(n)];
        // The sums are taken in 64 bits so that extreme file values cannot overflow. With 10
        // triangles, a leaf with i = 8 passes with n = 2 and fails with n = 3. An inner node may
        // jump exactly to nodeCount, which ends the walk.
        const bool valid = node.i >= 0 ? node.n >= 0 && int64_t(node.i) + node.n <= triangleCount
                                       : n - int64_t(node.i) <= nodeCount;
        if (!valid)
            return false;
    }
    return true;
}

void HeightMeshQuery::initialize(float verticalOffset, float cellSize)
{
    m_VerticalOffset = verticalOffset;
    // A NaN cell size also fails this comparison and gives 0.001.
    m_SampleHalfSize = cellSize > 0.001f ? cellSize : 0.001f;
}

int HeightMeshQuery::addSurface(int surfaceId, const HeightMeshData* meshes, size_t meshCount,
                                const HeightmapData* heightmaps, size_t heightmapCount)
{
    Surface surface;
    int dropped = 0;
    for (size_t i = 0; i < meshCount; ++i)
    {
        if (IsValidHeightMesh(meshes[i]))
            surface.meshes.push_back(&meshes[i]);
        else
            ++dropped;
    }
    surface.heightmaps = heightmapCount > 0 ? heightmaps : nullptr;
    surface.heightmapCount = heightmapCount;
    // When nothing usable was passed, an entry already stored under this ID stays as it is.
    if (!surface.meshes.empty() || surface.heightmapCount > 0)
        m_Surfaces[surfaceId] = std::move(surface);
    return dropped;
}

void HeightMeshQuery::removeSurface(int surfaceId) { m_Surfaces.erase(surfaceId); }

namespace
{
enum
{
    // A triangle has 3 corners, and each of the square's 4 sides can add at most one to a convex
    // polygon.
    kMaxClipPoints = 3 + 4
};

// Keeps the part of a polygon where sign * (axis coordinate - limit) >= 0;
// returns the new point count.
int ClipAgainst(const Vector3f* in, int count, int axis, float limit, float sign, Vector3f* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = sign * (a[axis] - limit);
        const float db = sign * (b[axis] - limit);
        if (da >= 0.0f)
            out[n++] = a;
        // The edge crosses the limit, so da and db differ and the division is defined. From x = 0
        // to x = 4 with limit 1 and sign 1, da = -1 and db = 3, so the factor is 0.25 and the new
        // point has x = 1.
        if ((da >= 0.0f) != (db >= 0.0f))
            out[n++] = Lerp(a, b, da / (da - db));
    }
    return n;
}
}  // namespace

void HeightMeshQuery::sampleTriangle(const HeightMeshData& mesh, int triangle, const Vector3f& q, float& best) const
{
    const float s = m_SampleHalfSize;
    Vector3f a[kMaxClipPoints], b[kMaxClipPoints];
    for (int k = 0; k < 3; ++k)
        a[k] = mesh.vertices[size_t(mesh.indices[size_t(triangle) * 3 + size_t(k)])];
    // The four cuts alternate between the two buffers, because input and output must not overlap;
    // the last one leaves its result in a.
    int n = ClipAgainst(a, 3, 0, q.x - s, 1.0f, b);
    if (n < 3)
        return;
    n = ClipAgainst(b, n, 0, q.x + s, -1.0f, a);
    if (n < 3)
        return;
    n = ClipAgainst(a, n, 2, q.z - s, 1.0f, b);
    if (n < 3)
        return;
    n = ClipAgainst(b, n, 2, q.z + s, -1.0f, a);
    if (n < 3)
        return;
    // The clipped piece is flat, so its highest point is a corner.
    float height = a[0].y;
    for (int i = 1; i < n; ++i)
        height = std::max(height, a[i].y);
    if (best < height && height < q.y)
        best = height;
}

void HeightMeshQuery::sampleMesh(const HeightMeshData& mesh, const Vector3f& q, float& best) const
{
    const float s = m_SampleHalfSize;
    const int nodeCount = int(mesh.nodes.size());
    if (nodeCount == 0)
    {
        const int triangleCount = int(mesh.indices.size() / 3);
        for (int t = 0; t < triangleCount; ++t)
            sampleTriangle(mesh, t, q, best);
        return;
    }
    for (int i = 0; i < nodeCount;)
    {
        const HeightMeshBVNode& node = mesh.nodes[size_t(i)];
        // The test on best skips nodes that cannot beat the height already found.
        const bool overlap = q.x - s <= node.max.x && q.x + s >= node.min.x && q.z - s <= node.max.z &&
                             q.z + s >= node.min.z && best <= node.max.y && q.y >= node.min.y;
        const bool leaf = node.i >= 0;
        if (leaf && overlap)
        {
            for (int t = 0; t < node.n; ++t)
                sampleTriangle(mesh, node.i + t, q, best);
        }
        // Children follow their parent, so a step of 1 enters an overlapping inner node. A missed
        // one is skipped whole: at index 2 with i = -3 the walk continues at 5.
        i += (overlap || leaf) ? 1 : -node.i;
    }
}

bool HeightMeshQuery::snapHeight(float* pos) const
{
    if (m_Surfaces.empty())
        return false;
    const Vector3f q(pos[0], pos[1] + m_VerticalOffset, pos[2]);
    const float s = m_SampleHalfSize;
    // Negative infinity lies below any finite height, so the first hit wins without a special
    // case.
    const float none = -std::numeric_limits<float>::infinity();
    float meshBest = none;
    float terrainBest = none;
    ITerrainManager* terrains = GetITerrainManager();
    for (const auto& [surfaceId, surface] : m_Surfaces)
    {
        for (const HeightMeshData* mesh : surface.meshes)
        {
            const Vector3f lo = mesh->bounds.GetMin();
            const Vector3f hi = mesh->bounds.GetMax();
            if (q.x - s <= hi.x && q.x + s >= lo.x && q.z - s <= hi.z && q.z + s >= lo.z && lo.y <= q.y &&
                hi.y >= meshBest)
                sampleMesh(*mesh, q, meshBest);
        }
        for (size_t i = 0; i < surface.heightmapCount && terrains; ++i)
        {
            const HeightmapData& heightmap = surface.heightmaps[i];
            Object* data = InstanceIDToObjectThreadSafe(heightmap.terrainData.GetInstanceID(),
                                                        kInstanceIDThreadSafeLookup);
            float height = 0.0f;
            if (data && terrains->SampleHeight(data, heightmap.position, q, height) && terrainBest < height &&
                height < q.y)
                terrainBest = height;
        }
    }
    const bool haveMesh = meshBest != none;
    const bool haveTerrain = terrainBest != none;
    if (!haveMesh && !haveTerrain)
        return false;
    // Both heights lie below q.y, so the nearer is the higher. With q.y = 11, mesh 10.5 and
    // terrain 9.8, the distances are 0.5 and 1.2 and the mesh wins; a tie takes the terrain.
    if (haveMesh && haveTerrain)
        pos[1] = std::fabs(q.y - meshBest) < std::fabs(q.y - terrainBest) ? meshBest : terrainBest;
    else
        pos[1] = haveMesh ? meshBest : terrainBest;
    return true;
}
