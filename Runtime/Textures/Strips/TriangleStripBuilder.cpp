/*
 * Grows strips greedily from a triangle list and joins them into one. Initialize copies the usable
 * triangles, and ComputeStrips starts a strip at the first unused triangle until none is left. A
 * shared used list puts each triangle into exactly one strip.
 */
#include "Runtime/Textures/Strips/TriangleStripBuilder.h"

namespace
{
// Appends `strip` to `joined` through degenerate triangles; an extra repeat
// of the strip's first index makes it start at an even position.
void JoinStrip(std::vector<uint32_t>& joined, const std::vector<uint32_t>& strip)
{
    if (!joined.empty())
    {
        // With 3 indices joined, the two repeats make 5, so a third is added and the strip starts
        // at 6; with 4 they make 6 and no more is needed.
        joined.push_back(joined.back());
        joined.push_back(strip.front());
        if (joined.size() % 2 != 0)
            joined.push_back(strip.front());
    }
    joined.insert(joined.end(), strip.begin(), strip.end());
}
}

bool TriangleStripBuilder::Initialize(int triangleCount, const uint32_t* indices)
{
    // Reset first, so a failed call leaves no earlier strips readable and ComputeStrips refuses to
    // run.
    m_Triangles.clear();
    m_Strips.clear();
    m_Initialized = false;
    if (triangleCount <= 0 || indices == nullptr)
        return false;
    for (int t = 0; t < triangleCount; ++t)
    {
        const Triangle triangle = {{indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]}};
        const uint32_t* v = triangle.v;
        // Three distinct vertices are required because BuildStripFrom expects exactly one vertex
        // off the shared edge.
        if (v[0] != v[1] && v[0] != v[2] && v[1] != v[2])
            m_Triangles.push_back(triangle);
    }
    m_Initialized = true;
    return true;
}

int TriangleStripBuilder::FindUnusedTriangleWithEdge(uint32_t from, uint32_t to, const std::vector<bool>& used) const
{
    // A linear scan in which the lowest-numbered match wins; the edge is directed, so a neighbour
    // of opposite winding is not found.
    for (size_t t = 0; t < m_Triangles.size(); ++t)
    {
        if (used[t])
            continue;
        const uint32_t* v = m_Triangles[t].v;
        for (int e = 0; e < 3; ++e)
            if (v[e] == from && v[(e + 1) % 3] == to)
                return static_cast<int>(t);
    }
    return -1;
}

std::vector<uint32_t> TriangleStripBuilder::BuildStripFrom(int first, std::vector<bool>& used) const
{
    const uint32_t* start = m_Triangles[first].v;
    std::vector<uint32_t> strip(start, start + 3);
    used[first] = true;
    for (;;)
    {
        // The next triangle sits at position size - 2; its winding decides
        // which direction of the strip's last edge it must contain.
        const uint32_t x = strip[strip.size() - 2], y = strip.back();
        // After 0, 1, 2 the next position is 1, which is odd, so the edge wanted is 2 to 1:
        // triangle (2, 1, 3) fits and appends 3.
        const bool odd = (strip.size() - 2) % 2 != 0;
        const int next = odd ? FindUnusedTriangleWithEdge(y, x, used) : FindUnusedTriangleWithEdge(x, y, used);
        if (next < 0)
            return strip;
        used[next] = true;
        for (uint32_t vertex : m_Triangles[next].v)
            if (vertex != x && vertex != y)
                strip.push_back(vertex);
    }
}

bool TriangleStripBuilder::ComputeStrips()
{
    if (!m_Initialized)
        return false;
    m_Strips.clear();
    std::vector<bool> used(m_Triangles.size(), false);
    std::vector<uint32_t> joined;
    for (size_t t = 0; t < m_Triangles.size(); ++t)
        if (!used[t])
            JoinStrip(joined, BuildStripFrom(static_cast<int>(t), used));
    // Leaves one strip, or none when every input triangle was degenerate; both cases return true.
    if (!joined.empty())
        m_Strips.push_back(std::move(joined));
    return true;
}
