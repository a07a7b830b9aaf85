/*
 * Cuts convex polygons with prisms and turns the remains back into a linked convex mesh. For a
 * hull, ClipPolys finds the covered part of a listed polygon, triangulates what lies around it,
 * merges the triangles and appends the results under the source number of the polygon they
 * replace, so later hulls can cut them again. m_Polygons and m_Sources are parallel arrays and
 * must change together. Once an addition would pass a limit, m_Overflowed stays set and cutting
 * stops. Loading comes first, then cutting, then FinalizePolys, whose steps renumber polygons and
 * vertices.
 */
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <algorithm>
#include <cmath>

namespace DynamicMeshGeometry
{
// Twice the signed x-z area of the triangle; y plays no part. The corners (0,0), (0,4), (4,4) in
// (x,z) give 4 * 4 - 0 * 4 = 16, and the reverse order gives -16.
float Turn(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// Positive outside the plane, negative inside. Comparing the result with m_Epsilon as a length
// relies on a unit normal.
float PlaneDistance(const NavCarvePlane& plane, const Vector3f& p)
{
    return Dot(plane.normal, p) + plane.distance;
}

// Appends the triangle unless its edge vectors are parallel (3D); false when
// it was degenerate.
bool EmitTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, std::vector<Vector3f>& out)
{
    if (Cross(b - a, c - a) == Vector3f::zero)
        return false;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return true;
}
}  // namespace DynamicMeshGeometry

DynamicMesh::DynamicMesh(float tolerance) : m_Weld(tolerance, 2048), m_Epsilon(tolerance) {}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    m_Vertices.reserve(size_t(std::max(vertexCount, 0)));
    m_Polygons.reserve(size_t(std::max(polygonCount, 0)));
    m_Sources.reserve(size_t(std::max(polygonCount, 0)));
}

void DynamicMesh::SetLimits(int maxVertices, int maxPolygons)
{
    // The limits can only be lowered: a larger request is cut back to what the 16-bit indices can
    // hold.
    m_MaxVertices = std::min<int>(maxVertices, kMaxVertices);
    m_MaxPolygons = std::min<int>(maxPolygons, kMaxPolygons);
}

int DynamicMesh::AddVertex(const Vector3f& position)
{
    if (int(m_Vertices.size()) >= m_MaxVertices)
    {
        m_Overflowed = true;
        return -1;
    }
    return m_Weld.Add(m_Vertices, position);
}

void DynamicMesh::AddPolygon(const uint16_t* verts, int vertCount, int32_t source)
{
    // A polygon index must stay below kNoPolygon, and index + 1 must still fit the 16-bit
    // neighbour field.
    if (int(m_Polygons.size()) >= m_MaxPolygons)
    {
        m_Overflowed = true;
        return;
    }
    Poly poly = {};
    // Vertices past the sixth are dropped, so the copy below cannot run over the fixed array.
    poly.vertCount = uint8_t(std::clamp(vertCount, 0, int(kMaxVertsPerPoly)));
    std::copy(verts, verts + poly.vertCount, poly.verts);
    m_Polygons.push_back(poly);
    m_Sources.push_back(source);
}

int DynamicMesh::FindOrAddVertex(const Vector3f& position)
{
    // Searching first means that a full mesh still accepts positions it already holds; only a new
    // one sets m_Overflowed.
    const int found = m_Weld.Find(m_Vertices, position);
    return found != -1 ? found : AddVertex(position);
}

// Clips by one plane after another, each working on the result of the one before, and carries the
// edge tags along so that SubtractPolygon can tell which edges are original and which were made by
// a plane.
void DynamicMesh::ClipPolygonToHull(std::vector<Vector3f>& verts, std::vector<uint16_t>& tags,
                                    const std::vector<NavCarvePlane>& planes) const
{
    std::vector<float> dist;
    std::vector<Vector3f> nextVerts;
    std::vector<uint16_t> nextTags;
    for (size_t i = 0; i < planes.size() && !verts.empty(); ++i)
    {
        const size_t n = verts.size();
        dist.resize(n);
        bool allOutside = true, allInside = true;
        for (size_t k = 0; k < n; ++k)
        {
            float d = DynamicMeshGeometry::PlaneDistance(planes[i], verts[k]);
            // Vertices within the tolerance count as lying on the plane. Without this snap a plane
            // passing almost through a corner would add a second vertex right next to it.
            if (std::fabs(d) < m_Epsilon)
                d = 0.0f;
            dist[k] = d;
            allOutside = allOutside && d > 0.0f;
            allInside = allInside && d < 0.0f;
        }
        // All vertices must be strictly outside. A polygon that only touches the plane goes on
        // with its one or two touching vertices, so the result can be a point or a segment.
        if (allOutside)
        {
            verts.clear();
            tags.clear();
            return;
        }
        if (allInside || n == 1)
            continue;
        const uint16_t planeTag = uint16_t(kTagPlane | i);
        nextVerts.clear();
        nextTags.clear();
        for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
        {
            // The edge runs from prev to cur; a and b are the signed distances of its two ends.
            const float a = dist[prev], b = dist[cur];
            if (a > 0.0f && b < 0.0f)
            {
                // s is the weight of the outside end, here and in the leaving case below. With a =
                // 3 and b = -1, s = 1/4, and 3 * 1/4 - 1 * 3/4 = 0 lies on the plane. Both cases
                // use the same arithmetic, so two polygons that walk a shared edge in opposite
                // directions get the same point.
                const float s = -b / (a - b);
                nextVerts.push_back(verts[prev] * s + verts[cur] * (1.0f - s));
                // The polygon re-enters here, so the edge arriving at this point runs along the
                // plane. In the leaving case the arriving edge is still the original one and keeps
                // its tag.
                nextTags.push_back(planeTag);
            }
            else if (a < 0.0f && b > 0.0f)
            {
                const float s = -a / (b - a);
                nextVerts.push_back(verts[prev] * (1.0f - s) + verts[cur] * s);
                nextTags.push_back(tags[cur]);
            }
            if (b <= 0.0f)
            {
                nextVerts.push_back(verts[cur]);
                // A vertex on the plane reached from outside needs no new point, but its arriving
                // edge now runs along the plane.
                nextTags.push_back(a > 0.0f && b == 0.0f ? planeTag : tags[cur]);
            }
        }
        verts.swap(nextVerts);
        tags.swap(nextTags);
    }
}

// Fills the ring between outer and inside in two steps: a triangle from each plane edge to the
// outer vertex farthest beyond it, then fans from the inside vertices over the outer edges still
// open. Take outer (0,0), (0,4), (4,4), (4,0) and inside the square from 1 to 3: four triangles of
// area 1 and four of area 2 make 12, which is 16 - 4.
void DynamicMesh::SubtractPolygon(const std::vector<Vector3f>& outer, const std::vector<Vector3f>& inside,
                                  const std::vector<uint16_t>& tags, const std::vector<NavCarvePlane>& planes,
                                  std::vector<Vector3f>& outTriangles) const
{
    const int m = int(outer.size()), k = int(inside.size());
    // used[e] marks the outer edge from vertex e - 1 to e as done: part of it still bounds the
    // inside polygon, or a fan triangle already covers it.
    std::vector<bool> used(size_t(m), false);
    for (uint16_t tag : tags)
    {
        if (!(tag & kTagPlane) && tag < m)
            used[tag] = true;
    }
    // The hull meets the polygon in a single point, so a fan around that point covers the whole
    // polygon. If the point is a corner, the triangles on its two edges have no area and
    // EmitTriangle drops them.
    if (k == 1)
    {
        for (int i = 0; i < m; ++i)
        {
            if (!used[size_t(i)])
                DynamicMeshGeometry::EmitTriangle(inside[0], outer[size_t(i)], outer[size_t((i + 1) % m)],
                                                  outTriangles);
        }
        return;
    }
    // A[j] / B[j]: the outer vertex facing the plane edge that arrives at /
    // leaves inside vertex j.
    std::vector<int> A(size_t(k), -1), B(size_t(k), -1);
    for (int j = 0; j < k; ++j)
    {
        if (!(tags[size_t(j)] & kTagPlane))
            continue;
        const NavCarvePlane& plane = planes[tags[size_t(j)] & ~kTagPlane];
        int best = -1;
        // Starting at the tolerance skips plane edges with no outer vertex clearly beyond them:
        // such an edge lies on the outer border and leaves no gap. On a tie the lowest vertex
        // number wins.
        float bestDistance = m_Epsilon;
        for (int x = 0; x < m; ++x)
        {
            const float d = DynamicMeshGeometry::PlaneDistance(plane, outer[size_t(x)]);
            if (d > bestDistance)
            {
                best = x;
                bestDistance = d;
            }
        }
        if (best == -1)
            continue;
        const int previous = (j + k - 1) % k;
        A[size_t(j)] = best;
        B[size_t(previous)] = best;
        // The inside edge is taken backwards because the triangle lies on its other side; this
        // keeps the turn positive.
        DynamicMeshGeometry::EmitTriangle(inside[size_t(j)], inside[size_t(previous)], outer[size_t(best)],
                                          outTriangles);
    }
    for (int j = 0; j < k; ++j)
    {
        const Vector3f& apex = inside[size_t(j)];
        // Walks forward from A to B, one triangle per outer edge. It stops early at an edge that
        // is already used, or at one in line with the apex, since neither leaves an area to fill.
        if (A[size_t(j)] != -1 && A[size_t(j)] != B[size_t(j)])
        {
            for (int x = A[size_t(j)];;)
            {
                const int n = (x + 1) % m;
                if (used[size_t(n)] ||
                    !DynamicMeshGeometry::EmitTriangle(apex, outer[size_t(x)], outer[size_t(n)], outTriangles))
                    break;
                used[size_t(n)] = true;
                x = n;
                if (x == B[size_t(j)])
                    break;
            }
        }
        // Walks backward from B to cover what the forward walk could not reach, as when an
        // original edge through the apex separates A from B or when A is -1. If the forward walk
        // got to B, the first edge is already used and this ends at once. Each step marks an edge,
        // so the walk is bounded.
        if (B[size_t(j)] != -1 && B[size_t(j)] != A[size_t(j)])
        {
            for (int x = B[size_t(j)];;)
            {
                if (used[size_t(x)])
                    break;
                const int p = (x + m - 1) % m;
                if (!DynamicMeshGeometry::EmitTriangle(apex, outer[size_t(p)], outer[size_t(x)], outTriangles))
                    break;
                used[size_t(x)] = true;
                x = p;
                if (x == A[size_t(j)])
                    break;
            }
        }
    }
}

bool DynamicMesh::MergePolygons(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b,
                                std::vector<Vector3f>& out)
{
    const int na = int(a.size()), nb = int(b.size());
    // The shared edge's two vertices are counted in both polygons: two quads give 4 + 4 - 2 = 6
    // and fit, a quad and a pentagon give 7 and are refused.
    if (na <= 2 || nb <= 2 || na + nb - 2 > kMaxVertsPerPoly)
        return false;
    // Wraps any index, including the -1 that si - 1 or sj - 1 can give.
    auto A = [&](int i) -> const Vector3f&
    {
        return a[size_t(((i % na) + na) % na)];
    };
    auto B = [&](int j) -> const Vector3f&
    {
        return b[size_t(((j % nb) + nb) % nb)];
    };
    int si = -1, sj = -1;
    for (int i = 0; i < na && si == -1; ++i)
    {
        for (int j = 0; j < nb; ++j)
        {
            // Both polygons turn the same way, so a shared edge runs in opposite directions in
            // them.
            if (A(i) == B(j + 1) && A(i + 1) == B(j))
            {
                si = i;
                sj = j;
                break;
            }
        }
    }
    if (si == -1)
        return false;
    // Tests the two corners where the outlines join; the merged polygon can only be convex if both
    // still turn the right way.
    if (DynamicMeshGeometry::Turn(A(si - 1), A(si), B(sj + 2)) <= 0.0f ||
        DynamicMeshGeometry::Turn(A(si + 1), A(si + 2), B(sj - 1)) <= 0.0f)
        return false;
    std::vector<Vector3f> merged;
    // Starts after the shared edge in each polygon and takes all but one vertex of each, so both
    // shared vertices appear exactly once.
    for (int k = 1; k < na; ++k)
        merged.push_back(A(si + k));
    for (int k = 1; k < nb; ++k)
        merged.push_back(B(sj + k));
    const int n = int(merged.size());
    for (int k = 0; k < n; ++k)
    {
        // A fixed threshold on twice the corner's area, not scaled by the tolerance. It refuses
        // straight corners and also tiny ones: a right angle with sides of 0.05 gives 0.0025 and
        // blocks the merge.
        if (DynamicMeshGeometry::Turn(merged[size_t((k + n - 1) % n)], merged[size_t(k)],
                                      merged[size_t((k + 1) % n)]) <= 0.01f)
            return false;
    }
    out.swap(merged);
    return true;
}

void DynamicMesh::MergePolygonList(std::vector<std::vector<Vector3f>>& polygons)
{
    std::vector<Vector3f> merged;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        std::vector<Vector3f> accumulator = polygons[i];
        // Going from the back lets an entry be erased without skipping another, and entry i stays
        // in place because j > i.
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            if (MergePolygons(accumulator, polygons[j], merged))
            {
                accumulator.swap(merged);
                polygons.erase(polygons.begin() + std::ptrdiff_t(j));
            }
        }
        polygons[i].swap(accumulator);
    }
}

// False means the hull misses the polygon and it must stay. True with no pieces means the hull
// covers it completely: all outer edges are used and no plane edge remains, so nothing is left to
// emit.
bool DynamicMesh::ClipPolygon(int q, const DetailHull& hull, std::vector<std::vector<Vector3f>>& outPieces)
{
    const Poly& poly = m_Polygons[size_t(q)];
    std::vector<Vector3f> outer, inside;
    std::vector<uint16_t> tags;
    for (int k = 0; k < poly.vertCount; ++k)
    {
        outer.push_back(m_Vertices[poly.verts[k]]);
        tags.push_back(uint16_t(k));
    }
    inside = outer;
    ClipPolygonToHull(inside, tags, hull.planes);
    if (inside.empty())
        return false;
    std::vector<Vector3f> triangles;
    SubtractPolygon(outer, inside, tags, hull.planes, triangles);
    outPieces.clear();
    for (size_t t = 0; t < triangles.size(); t += 3)
        outPieces.push_back({triangles[t], triangles[t + 1], triangles[t + 2]});
    MergePolygonList(outPieces);
    return true;
}

bool DynamicMesh::AddClippedPolygon(const std::vector<Vector3f>& piece, int32_t source, int removed)
{
    // Polygons already cut in this pass still occupy slots, so they are subtracted to compare the
    // live count with the limit.
    if (int(m_Polygons.size()) - removed >= m_MaxPolygons)
    {
        m_Overflowed = true;
        return false;
    }
    Poly poly = {};
    poly.flags = kFlagClipped;
    for (const Vector3f& v : piece)
    {
        // Welding gives pieces of neighbouring polygons common vertex numbers, which
        // LinkNeighbours needs to join them. Two close vertices of one piece may get the same
        // number; RemoveRepeatedVertices drops the repeat.
        const int index = FindOrAddVertex(v);
        if (m_Overflowed)
            return false;
        poly.verts[poly.vertCount++] = uint16_t(index);
    }
    m_Polygons.push_back(poly);
    m_Sources.push_back(source);
    return true;
}

bool DynamicMesh::ClipPolys(const std::vector<DetailHull>& hulls)
{
    bool cut = false;
    std::vector<std::vector<Vector3f>> pieces;
    for (const DetailHull& hull : hulls)
    {
        // Fixed before the loop, so pieces appended in this pass are not tested against the hull
        // that made them.
        const int n = int(m_Polygons.size());
        int removed = 0;
        for (int q = 0; q < n && !m_Overflowed; ++q)
        {
            // Copied, because the slot may be overwritten and the array may grow before the pieces
            // are added.
            const int32_t source = m_Sources[size_t(q)];
            if (std::find(hull.polys.begin(), hull.polys.end(), source) == hull.polys.end())
                continue;
            if (!ClipPolygon(q, hull, pieces))
                continue;
            cut = true;
            // Dead slots are gathered at the front: the survivor in slot `removed` moves into the
            // freed slot q. With P0 to P3 and cuts at 1 and 3, P0 moves to slot 1 and then to slot
            // 3, leaving P2 and P0 alive behind two dead slots. One erase after the loop then
            // suffices, but polygon order is not kept.
            if (q != removed)
            {
                m_Polygons[size_t(q)] = m_Polygons[size_t(removed)];
                m_Sources[size_t(q)] = m_Sources[size_t(removed)];
            }
            ++removed;
            for (const std::vector<Vector3f>& piece : pieces)
            {
                if (!AddClippedPolygon(piece, source, removed))
                    break;
            }
        }
        if (m_Overflowed)
            return cut;
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + removed);
        m_Sources.erase(m_Sources.begin(), m_Sources.begin() + removed);
    }
    return cut;
}

// The last polygon takes over the index, so a loop that removes this way must look at the same
// index again.
void DynamicMesh::RemovePolygonBySwap(int index)
{
    m_Polygons[size_t(index)] = m_Polygons.back();
    m_Sources[size_t(index)] = m_Sources.back();
    m_Polygons.pop_back();
    m_Sources.pop_back();
}

// Merges the polygon's vertices along its shortest edges until two remain, then removes it.
// Replacing the vertices in the other polygons too pulls the surroundings together, where plain
// removal would leave a slit.
void DynamicMesh::CollapsePolygon(int index)
{
    const Poly& poly = m_Polygons[size_t(index)];
    // A copy, since the replacement loop below also rewrites this polygon's own entry.
    std::vector<uint16_t> verts(poly.verts, poly.verts + poly.vertCount);
    std::vector<float> lengths;
    for (size_t e = 0; e < verts.size(); ++e)
        lengths.push_back(SqrMagnitude(m_Vertices[verts[(e + 1) % verts.size()]] - m_Vertices[verts[e]]));
    while (verts.size() > 2)
    {
        const size_t e = size_t(std::min_element(lengths.begin(), lengths.end()) - lengths.begin());
        const uint16_t from = verts[e], to = verts[(e + 1) % verts.size()];
        for (Poly& other : m_Polygons)
        {
            for (int k = 0; k < other.vertCount; ++k)
            {
                if (other.verts[k] == from)
                {
                    other.verts[k] = to;
                    other.flags |= kFlagClipped;
                }
            }
        }
        verts.erase(verts.begin() + std::ptrdiff_t(e));
        lengths.erase(lengths.begin() + std::ptrdiff_t(e));
    }
    RemovePolygonBySwap(index);
}

void DynamicMesh::RemoveDegeneratePolys()
{
    const float minArea = 0.01f * m_Epsilon;
    for (size_t i = 0; i < m_Polygons.size();)
    {
        const Poly& poly = m_Polygons[i];
        bool degenerate = poly.vertCount < 3;
        if (!degenerate)
        {
            const Vector3f& first = m_Vertices[poly.verts[0]];
            float area = 0.0f, longest = 0.0f;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                const Vector3f& v = m_Vertices[poly.verts[k]];
                longest = std::max(longest, SqrMagnitude(v - first));
                if (k + 1 < poly.vertCount)
                    area += DynamicMeshGeometry::Turn(first, v, m_Vertices[poly.verts[k + 1]]);
            }
            // area is twice the polygon's area, so this compares its width, area / sqrt(longest),
            // with minArea without taking a root. With a tolerance of 0.01 and a farthest vertex
            // 10 away, an area up to 0.0001 * 10 = 0.001 is degenerate. The sign is tested first
            // because squaring would hide a reversed polygon.
            degenerate = area <= 0.0f || area * area <= minArea * minArea * longest;
        }
        if (degenerate)
            CollapsePolygon(int(i));
        else
            ++i;
    }
}

void DynamicMesh::RemoveRepeatedVertices()
{
    for (size_t i = 0; i < m_Polygons.size();)
    {
        Poly& poly = m_Polygons[i];
        for (int k = 0; k < poly.vertCount && poly.vertCount > 1;)
        {
            // The last vertex is compared with the first: 5, 7, 9, 5 becomes 5, 7, 9. After a
            // removal k stays, so a run of equal numbers shrinks to one. The neighbour fields are
            // not shifted, as LinkNeighbours rewrites them.
            if (poly.verts[k] == poly.verts[(k + 1) % poly.vertCount])
            {
                std::copy(poly.verts + k + 1, poly.verts + poly.vertCount, poly.verts + k);
                --poly.vertCount;
                poly.flags |= kFlagClipped;
            }
            else
            {
                ++k;
            }
        }
        if (poly.vertCount <= 2)
            RemovePolygonBySwap(int(i));
        else
            ++i;
    }
}

// Renumbers vertices in the order the polygons first use them; those no polygon uses disappear.
// m_Weld is left as it was, so vertices are looked up and added before this step.
void DynamicMesh::CompactVertices()
{
    std::vector<int32_t> remap(m_Vertices.size(), -1);
    std::vector<Vector3f> kept;
    for (Poly& poly : m_Polygons)
    {
        for (int k = 0; k < poly.vertCount; ++k)
        {
            int32_t& to = remap[poly.verts[k]];
            if (to == -1)
            {
                to = int32_t(kept.size());
                kept.push_back(m_Vertices[poly.verts[k]]);
            }
            poly.verts[k] = uint16_t(to);
        }
    }
    m_Vertices.swap(kept);
}

// Matches edges by their vertex numbers. An edge is stored by the polygon that walks it from the
// lower to the higher number and found by the one walking it back. If polygon 0 has 3 to 7 and
// polygon 4 has 7 to 3, they get the neighbour values 5 and 1.
void DynamicMesh::LinkNeighbours()
{
    std::vector<Edge> edges;
    // Linked lists of edges, one per lower vertex: firstEdge holds the newest edge and nextEdge
    // leads to the older ones.
    std::vector<int32_t> firstEdge(m_Vertices.size(), -1), nextEdge;
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        Poly& poly = m_Polygons[i];
        std::fill(poly.neis, poly.neis + kMaxVertsPerPoly, uint16_t(0));
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t v0 = poly.verts[e], v1 = poly.verts[(e + 1) % poly.vertCount];
            if (v0 >= v1)
                continue;
            edges.push_back(Edge{v0, v1, uint16_t(i), kNoPolygon, uint16_t(e), 0});
            nextEdge.push_back(firstEdge[v0]);
            firstEdge[v0] = int32_t(edges.size() - 1);
        }
    }
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        const Poly& poly = m_Polygons[i];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t v0 = poly.verts[e], v1 = poly.verts[(e + 1) % poly.vertCount];
            if (v0 <= v1)
                continue;
            for (int32_t k = firstEdge[v1]; k != -1; k = nextEdge[size_t(k)])
            {
                if (edges[size_t(k)].vb == v0)
                {
                    edges[size_t(k)].pb = uint16_t(i);
                    edges[size_t(k)].eb = uint16_t(e);
                    break;
                }
            }
        }
    }
    for (const Edge& edge : edges)
    {
        // No polygon walks the edge the other way, so it is a border and its neighbour value stays
        // 0.
        if (edge.pb == kNoPolygon)
            continue;
        m_Polygons[edge.pa].neis[edge.ea] = uint16_t(edge.pb + 1);
        m_Polygons[edge.pb].neis[edge.eb] = uint16_t(edge.pa + 1);
    }
}

// The order matters: collapsing creates repeated and unused vertices, dropping repeats can remove
// more polygons, and links hold final polygon indices and compare final vertex numbers, so they
// come last.
void DynamicMesh::FinalizePolys()
{
    RemoveDegeneratePolys();
    RemoveRepeatedVertices();
    CompactVertices();
    LinkNeighbours();
}
