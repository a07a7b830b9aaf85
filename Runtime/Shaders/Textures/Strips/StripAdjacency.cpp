/*
 * Finds which triangles share an edge by sorting edge records, so that equal edges end up next to
 * each other. Init copies the indices with every link set to boundary, then LinkEdges overwrites
 * the links of edges that occur twice. If linking fails, Init drops the triangles, so no partly
 * linked list remains. Edge numbers in the links are those FindEdge returns.
 */
#include "Runtime/Shaders/Textures/Strips/StripAdjacency.h"

#include <algorithm>

#include "Runtime/Shaders/Textures/Strips/RadixSort.h"

int StripTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    auto is = [a, b](uint32_t p, uint32_t q) { return (p == a && q == b) || (p == b && q == a); };
    if (is(v[0], v[1]))
        return 0;
    if (is(v[0], v[2]))
        return 1;
    if (is(v[1], v[2]))
        return 2;
    return -1;
}

uint32_t StripTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    for (uint32_t vertex : v)
        if (vertex != a && vertex != b)
            return vertex;
    return v[2];
}

bool StripTriangle::HasDirectedEdge(uint32_t from, uint32_t to) const
{
    // The remainder wraps from the last vertex to the first: (4, 7, 9) holds 9 -> 4 but not 4 ->
    // 9.
    for (int i = 0; i < 3; ++i)
        if (v[i] == from && v[(i + 1) % 3] == to)
            return true;
    return false;
}

bool StripAdjacency::Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    m_Triangles.clear();
    if (triangleCount == 0 || (indices32 == nullptr && indices16 == nullptr))
        return false;
    m_Triangles.resize(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
        {
            m_Triangles[t].v[k] = indices16 != nullptr ? indices16[3 * t + k] : indices32[3 * t + k];
            m_Triangles[t].link[k] = kBoundary;
        }
    if (!LinkEdges())
    {
        m_Triangles.clear();
        return false;
    }
    return true;
}

// Sorts the three edge records of every triangle by (smaller, larger,
// triangle) and links the two triangles of each shared edge.
bool StripAdjacency::LinkEdges()
{
    const uint32_t edgeCount = static_cast<uint32_t>(m_Triangles.size()) * 3;
    std::vector<int32_t> smaller(edgeCount), larger(edgeCount), triangle(edgeCount);
    static const int kEdgeEnds[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (uint32_t t = 0; t < m_Triangles.size(); ++t)
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = m_Triangles[t].v[kEdgeEnds[e][0]], b = m_Triangles[t].v[kEdgeEnds[e][1]];
            // Ordering the ends makes the record independent of winding, so 4 -> 7 in one triangle
            // and 7 -> 4 in its neighbour both become (4, 7).
            smaller[3 * t + e] = static_cast<int32_t>(std::min(a, b));
            larger[3 * t + e] = static_cast<int32_t>(std::max(a, b));
            triangle[3 * t + e] = static_cast<int32_t>(t);
        }
    RadixSort sorter;
    // The least significant key goes first, and one sorter serves all three calls because each
    // builds on the previous order. The larger end is sorted last and therefore dominates, then
    // the smaller end, then the triangle; the grouping below only needs equal pairs to be
    // adjacent.
    sorter.Sort(triangle.data(), edgeCount, false);
    sorter.Sort(smaller.data(), edgeCount, false);
    const uint32_t* order = sorter.Sort(larger.data(), edgeCount, false);

    for (uint32_t begin = 0; begin < edgeCount;)
    {
        const uint32_t first = order[begin];
        uint32_t end = begin + 1;
        while (end < edgeCount && smaller[order[end]] == smaller[first] && larger[order[end]] == larger[first])
            ++end;
        if (end - begin > 2)
            return false;
        // An edge with a single record keeps the kBoundary that Init gave it.
        if (end - begin == 2)
        {
            const uint32_t t0 = static_cast<uint32_t>(triangle[first]), t1 = static_cast<uint32_t>(triangle[order[begin + 1]]);
            const uint32_t a = static_cast<uint32_t>(smaller[first]), b = static_cast<uint32_t>(larger[first]);
            const int e0 = m_Triangles[t0].FindEdge(a, b), e1 = m_Triangles[t1].FindEdge(a, b);
            if (e0 < 0 || e1 < 0)
                return false;
            // Triangle 5 across its edge 2 is stored as 0x80000005. Triangle indices must fit in
            // 30 bits, and since edge numbers stop at 2, no link can equal kBoundary, whose top
            // two bits are both set.
            m_Triangles[t0].link[e0] = t1 | (static_cast<uint32_t>(e1) << 30);
            m_Triangles[t1].link[e1] = t0 | (static_cast<uint32_t>(e0) << 30);
        }
        begin = end;
    }
    return true;
}
