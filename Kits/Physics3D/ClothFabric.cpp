/*
 * Turns a strided triangle mesh into the constraint lists of a cloth fabric. CreateClothFabric has
 * ReadMesh check the description and copy it into a MeshView, then EdgesOf builds one edge map
 * that feeds both the stretch and bending constraints and the search for fixed particles. Tethers
 * turns the result of that search into limits for the moving particles. Refusals all come from
 * ReadMesh, before the fabric is allocated, so no half-built fabric has to be undone. The fabric
 * counts the cloths that use it, and release deletes it only at a count of zero.
 */
#include "Kits/Physics3D/ClothFabric.h"

#include <cstring>
#include <limits>
#include <map>
#include <queue>
#include <utility>

#include "Kits/Physics3D/ClothMath.h"

namespace physics3d
{
namespace clothcooking
{
using namespace clothmath;

// Tightly packed copy of the description. After ReadMesh succeeds, points and invMasses have the
// same length and each index is below it, so the later steps index without checks.
struct MeshView
{
    std::vector<Vec3> points;
    std::vector<float> invMasses;
    std::vector<uint32_t> indices;  // three per triangle
};

// Returns false so that a check can report and fail in a single return statement.
bool Refuse(const char* message)
{
    PHYSICS3D_INVALID_PARAMETER(message);
    return false;
}

// Stops at the first bad value and may leave mesh partly filled, so the caller must drop it on
// false.
bool ReadMesh(const ClothMeshDesc& desc, MeshView& mesh)
{
    const bool wide = !(desc.flags & kClothMesh16BitIndices);
    // A triangle entry therefore needs a stride of at least 12 bytes with 32-bit indices, or 6
    // with 16-bit ones.
    const uint32_t indexSize = wide ? 4 : 2;
    if (!desc.points || desc.pointCount == 0 || desc.pointStride < sizeof(Vec3))
        return Refuse("Cloth mesh: no points or point stride too small");
    if (!desc.triangles || desc.triangleCount == 0 || desc.triangleStride < 3 * indexSize)
        return Refuse("Cloth mesh: no triangles or triangle stride too small");
    if (desc.quadCount != 0)
        return Refuse("Cloth mesh: quads are not supported");
    if (desc.invMasses && desc.invMassStride < sizeof(float))
        return Refuse("Cloth mesh: inverse mass stride too small");
    const auto* points = static_cast<const unsigned char*>(desc.points);
    const auto* masses = static_cast<const unsigned char*>(desc.invMasses);
    mesh.points.resize(desc.pointCount);
    // These ones stay in place when the description gives no inverse masses.
    mesh.invMasses.assign(desc.pointCount, 1.0f);
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        // The stride may put an entry at an unaligned address, hence memcpy. Widening to size_t
        // keeps the byte offset from wrapping at 32 bits.
        std::memcpy(&mesh.points[i], points + size_t(i) * desc.pointStride, sizeof(Vec3));
        if (masses)
            std::memcpy(&mesh.invMasses[i], masses + size_t(i) * desc.invMassStride, sizeof(float));
        // The finite test on the mass is needed beside the sign test, since NaN < 0 is false.
        if (!IsFinite(mesh.points[i]) || !IsFinite(mesh.invMasses[i]) || mesh.invMasses[i] < 0.0f)
            return Refuse("Cloth mesh: a point or inverse mass is not valid");
    }
    const auto* triangles = static_cast<const unsigned char*>(desc.triangles);
    mesh.indices.resize(size_t(desc.triangleCount) * 3);
    for (size_t i = 0; i < mesh.indices.size(); ++i)
    {
        // i / 3 is the triangle and i % 3 its corner. With 16-bit indices and a stride of 8, i = 7
        // is corner 1 of triangle 2, at byte 2 * 8 + 1 * 2 = 18.
        const unsigned char* at = triangles + (i / 3) * desc.triangleStride + (i % 3) * indexSize;
        uint32_t index = 0;
        if (wide)
            std::memcpy(&index, at, 4);
        else
        {
            // Copying into a 16-bit variable first makes the widening independent of byte order.
            uint16_t narrow;
            std::memcpy(&narrow, at, 2);
            index = narrow;
        }
        if (index >= desc.pointCount)
            return Refuse("Cloth mesh: a triangle index is out of range");
        mesh.indices[i] = index;
    }
    return true;
}

using Edge = std::pair<uint32_t, uint32_t>;  // lower index first

// Gives both directions of an edge the same key: (5, 2) and (2, 5) both become {2, 5}, so
// neighbouring triangles meet in one map entry.
Edge MakeEdge(uint32_t a, uint32_t b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// Every edge with the corners opposite it (one per triangle using it).
std::map<Edge, std::vector<uint32_t>> EdgesOf(const MeshView& mesh)
{
    // The map is sorted by index pair, which fixes the order of the constraints made from it.
    std::map<Edge, std::vector<uint32_t>> edges;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            // Triangle 4, 7, 9 adds edge {4, 7} with 9 opposite, {7, 9} with 4, and {4, 9} with 7.
            const uint32_t a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            if (a != b)
                edges[MakeEdge(a, b)].push_back(mesh.indices[t + (k + 2) % 3]);
        }
    return edges;
}

// The rest length is the straight distance in the mesh as given, so the cooked pose is the
// unstretched one.
ClothDistanceConstraint Constraint(const MeshView& mesh, uint32_t a, uint32_t b)
{
    return {a, b, Length(mesh.points[b] - mesh.points[a])};
}

// Infinity loses to any finite distance, so the first path found to a particle is taken without a
// special case.
constexpr float kUnreached = std::numeric_limits<float>::infinity();

// The nearest fixed particle of every particle and the distance to it, by
// path along the edges (geodesic) or straight; kUnreached when none.
struct Anchors
{
    std::vector<float> distance;
    std::vector<uint32_t> anchor;
};

// The geodesic search is Dijkstra's algorithm started from all fixed particles at once, so one
// pass finds the nearest for each particle. The straight search compares each particle with each
// fixed one; its strict comparison keeps the lowest-numbered fixed particle on a tie. Without
// fixed particles both leave every distance at kUnreached, and the anchor value 0 then means
// nothing.
Anchors FindAnchors(const MeshView& mesh, const std::map<Edge, std::vector<uint32_t>>& edges, bool geodesic)
{
    const size_t count = mesh.points.size();
    std::vector<uint32_t> fixed;
    for (uint32_t i = 0; i < count; ++i)
        if (mesh.invMasses[i] == 0.0f)
            fixed.push_back(i);
    Anchors found{std::vector<float>(count, kUnreached), std::vector<uint32_t>(count, 0)};
    auto& [distance, anchor] = found;
    if (geodesic)
    {
        // Each edge is entered at both ends, because paths may run along it either way.
        std::vector<std::vector<std::pair<uint32_t, float>>> links(count);
        for (const auto& [edge, opposite] : edges)
        {
            const float length = Length(mesh.points[edge.second] - mesh.points[edge.first]);
            links[edge.first].push_back({edge.second, length});
            links[edge.second].push_back({edge.first, length});
        }
        using Entry = std::pair<float, uint32_t>;
        // std::greater puts the shortest distance on top; the default order would give the
        // longest.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        for (uint32_t f : fixed)
        {
            distance[f] = 0.0f;
            anchor[f] = f;
            open.push({0.0f, f});
        }
        while (!open.empty())
        {
            const auto [d, at] = open.top();
            open.pop();
            // A particle is pushed again when a shorter path turns up, and its older entry stays
            // queued. This skips such entries.
            if (d > distance[at])
                continue;
            for (const auto& [next, length] : links[at])
                if (d + length < distance[next])
                {
                    distance[next] = d + length;
                    // The anchor is handed on along the path, so it names the fixed particle where
                    // the path began.
                    anchor[next] = anchor[at];
                    open.push({distance[next], next});
                }
        }
    }
    else
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t f : fixed)
                if (const float d = Length(mesh.points[i] - mesh.points[f]); d < distance[i])
                    distance[i] = d, anchor[i] = f;
    return found;
}

// Fixed particles get no tether, and neither do particles with no path to a fixed one, such as a
// separate piece of cloth in the geodesic case.
std::vector<ClothTether> Tethers(const MeshView& mesh, const Anchors& anchors)
{
    std::vector<ClothTether> tethers;
    for (uint32_t i = 0; i < mesh.points.size(); ++i)
        if (mesh.invMasses[i] != 0.0f && anchors.distance[i] != kUnreached)
            tethers.push_back({i, anchors.anchor[i], anchors.distance[i]});
    return tethers;
}

} // namespace clothcooking

void ClothFabric::release()
{
    if (m_References != 0)
    {
        PHYSICS3D_INVALID_OPERATION("ClothFabric::release: the fabric is still used by a cloth");
        return;
    }
    delete this;
}

ClothFabric* CreateClothFabric(Physics&, const ClothMeshDesc& desc, const Vec3& gravity, bool useGeodesicTether)
{
    using namespace clothcooking;
    MeshView mesh;
    if (!ReadMesh(desc, mesh))
        return nullptr;
    const auto edges = EdgesOf(mesh);
    const float gravityLength = Length(gravity);
    // Only the direction of gravity matters here. Zero gravity has none, so -y stands in and the
    // division by zero is avoided.
    const Vec3 down = gravityLength > 0.0f ? gravity * (1.0f / gravityLength) : Vec3{0.0f, -1.0f, 0.0f};

    auto* fabric = new ClothFabric();
    fabric->m_ParticleCount = desc.pointCount;
    ClothFabric::Phase vertical{kClothPhaseVertical, {}}, horizontal{kClothPhaseHorizontal, {}},
        bending{kClothPhaseBending, {}};
    for (const auto& [edge, opposite] : edges)
    {
        const ClothDistanceConstraint c = Constraint(mesh, edge.first, edge.second);
        const Vec3 along = mesh.points[edge.second] - mesh.points[edge.first];
        // 0.7071 is about the cosine of 45 degrees. With gravity along -y, an edge (3, 4, 0) has
        // length 5 and 4 > 3.54, so it is vertical; (4, 3, 0) gives 3 and is horizontal. fabs
        // makes the edge's direction irrelevant, and an edge of zero length counts as horizontal.
        const bool upright = c.restLength > 0.0f && std::fabs(Dot(along, down)) > 0.7071f * c.restLength;
        (upright ? vertical : horizontal).constraints.push_back(c);
        // A border edge has one opposite corner and adds nothing, an inner edge has two and adds
        // one constraint, and an edge shared by three triangles adds two, linking neighbours in
        // the list.
        for (size_t i = 0; i + 1 < opposite.size(); ++i)
            if (opposite[i] != opposite[i + 1])
                bending.constraints.push_back(Constraint(mesh, opposite[i], opposite[i + 1]));
    }
    const Anchors anchors = FindAnchors(mesh, edges, useGeodesicTether);
    fabric->m_Phases = {std::move(vertical), std::move(horizontal), std::move(bending)};
    fabric->m_Tethers = Tethers(mesh, anchors);
    return fabric;
}
} // namespace physics3d
