/*
 * Grows strips by walking from triangle to triangle across shared edges, then chains them into one
 * index run. Compute needs a successful Init. For each triangle not yet in a strip, BestStripFrom
 * tries three edges and grows both ways from each; the winner's triangles are marked in m_Done,
 * and FixWinding makes it start on even parity. Its indices go to m_Runs and their count to
 * m_Lengths, which Join reads side by side.
 */
#include "Runtime/Shaders/Textures/Strips/StripBuilder.h"

#include <algorithm>

#include "Runtime/Shaders/Textures/Strips/RadixSort.h"

bool StripBuilder::Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    m_Initialized = m_Adjacency.Init(triangleCount, indices32, indices16);
    return m_Initialized;
}

// Each turn adds one index and one triangle, so n triangles return n + 2. Cutting the strip back
// to `position` lets a second walk overwrite the tail of the first. `triangle` itself is not
// tested against `done`, so a walk may restart from a marked one.
uint32_t StripBuilder::Track(uint32_t triangle, uint32_t oldest, uint32_t middle, int parity, uint32_t position,
                             std::vector<bool>& done, Strip& strip) const
{
    const std::vector<StripTriangle>& triangles = m_Adjacency.GetTriangles();
    strip.indices.resize(position);
    strip.triangles.resize(position);
    strip.indices.push_back(oldest);
    strip.indices.push_back(middle);
    uint32_t length = 2;
    for (;;)
    {
        const StripTriangle& current = triangles[triangle];
        const uint32_t newest = current.OppositeVertex(oldest, middle);
        strip.indices.push_back(newest);
        strip.triangles.push_back(triangle);
        ++length;
        done[triangle] = true;

        const uint32_t link = current.link[current.FindEdge(middle, newest)];
        if (link == StripAdjacency::kBoundary)
            return length;
        const uint32_t next = StripAdjacency::LinkedTriangle(link);
        // Neighbours of equal winding run along their shared edge in opposite directions. An even
        // triangle holds middle to newest, so the odd one after it must hold newest to middle;
        // after an odd triangle it is the other way round.
        const bool keepsWinding = parity == 0 ? triangles[next].HasDirectedEdge(newest, middle)
                                              : triangles[next].HasDirectedEdge(middle, newest);
        if (done[next] || !keepsWinding)
            return length;
        triangle = next;
        parity ^= 1;
        oldest = middle;
        middle = newest;
    }
}

// Tracks forwards from the edge, then again from the same triangle over the
// reversed result, so the strip also grows past the other side of the edge.
StripBuilder::Strip StripBuilder::StripFromEdge(uint32_t triangle, uint32_t oldest, uint32_t middle) const
{
    // A copy, so losing candidates claim nothing in m_Done, while the two walks share it and
    // cannot both take a neighbour.
    std::vector<bool> done = m_Done;
    Strip strip;
    const uint32_t firstLength = Track(triangle, oldest, middle, 0, 0, done, strip);
    std::reverse(strip.indices.begin(), strip.indices.end());
    std::reverse(strip.triangles.begin(), strip.triangles.end());
    // Forward a b c d (length 4) reverses to d c b a, and restart is 1: d stays, c b and the first
    // triangle's a are written again, and the walk goes on past edge b a. Reading that triangle
    // backwards flips it, hence parity 1.
    const uint32_t restart = firstLength - 3;
    Track(triangle, strip.indices[restart], strip.indices[restart + 1], 1, restart, done, strip);
    strip.firstLength = firstLength;
    return strip;
}

StripBuilder::Strip StripBuilder::BestStripFrom(uint32_t triangle) const
{
    const uint32_t* v = m_Adjacency.GetTriangles()[triangle].v;
    // Each pair follows the triangle's own direction, as the forward walk's parity 0 requires.
    const uint32_t starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    Strip best;
    for (const auto& start : starts)
    {
        Strip candidate = StripFromEdge(triangle, start[0], start[1]);
        if (candidate.indices.size() > best.indices.size())
            best = std::move(candidate);
    }
    return best;
}

// A strip whose forward part has odd length would start on the wrong winding:
// flip it, padding a reversed strip when its parity would change.
void StripBuilder::FixWinding(Strip& strip)
{
    if (strip.firstLength % 2 == 0)
        return;
    std::vector<uint32_t>& s = strip.indices;
    if (s.size() <= 4)
    {
        // With 3 indices the swap turns the triangle over. With 4, s[1] and s[2] are the edge both
        // triangles share, so both are kept and both flip.
        std::swap(s[1], s[2]);
        return;
    }
    std::reverse(s.begin(), s.end());
    // With firstLength 5, a strip of 5 is right once reversed; a strip of 6 still starts odd, so
    // its first index is doubled to shift the rest by one.
    if ((s.size() - strip.firstLength) % 2 != 0)
        s.insert(s.begin(), s.front());
}

bool StripBuilder::Compute(StripResult& result)
{
    result = StripResult();
    if (!m_Initialized)
        return false;
    const std::vector<StripTriangle>& triangles = m_Adjacency.GetTriangles();
    const uint32_t triangleCount = static_cast<uint32_t>(triangles.size());
    std::vector<int32_t> neighbours(triangleCount, 0);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (uint32_t link : triangles[t].link)
            neighbours[t] += link != StripAdjacency::kBoundary ? 1 : 0;
    RadixSort sorter;
    const uint32_t* order = sorter.Sort(neighbours.data(), triangleCount, true);

    m_Done.assign(triangleCount, false);
    m_Lengths = StripArray();
    m_Runs = StripArray();
    for (uint32_t i = 0; i < triangleCount; ++i)
    {
        if (m_Done[order[i]])
            continue;
        Strip strip = BestStripFrom(order[i]);
        for (uint32_t t : strip.triangles)
            m_Done[t] = true;
        FixWinding(strip);
        for (uint32_t index : strip.indices)
            m_Runs.Add(static_cast<int32_t>(index));
        m_Lengths.Add(static_cast<int32_t>(strip.indices.size()));
    }
    Join(result);
    return true;
}

// Joins the strips through degenerate triangles: the previous strip's last
// index and this strip's first, plus one index more where needed so this
// strip starts at an even position.
void StripBuilder::Join(StripResult& result)
{
    const int32_t* lengths = m_Lengths.Collapse();
    const int32_t* runs = m_Runs.Collapse();
    m_SingleStrip = StripArray();
    const size_t stripCount = m_Lengths.GetCount();
    for (size_t s = 0, offset = 0; s < stripCount; offset += lengths[s], ++s)
    {
        const int32_t* strip = runs + offset;
        int32_t first = 0;
        if (s > 0)
        {
            m_SingleStrip.Add(runs[offset - 1]);
            m_SingleStrip.Add(strip[0]);
            // After a b c, adding c d makes 5 entries, so a second d is added and d e f starts at
            // index 6.
            if (m_SingleStrip.GetCount() % 2 != 0)
            {
                // The strip already begins with a doubled index from FixWinding: dropping one copy
                // corrects the parity without a longer run.
                if (strip[0] == strip[1])
                    first = 1;
                else
                    m_SingleStrip.Add(strip[0]);
            }
        }
        for (int32_t k = first; k < lengths[s]; ++k)
            m_SingleStrip.Add(strip[k]);
    }
    if (stripCount == 0)
        return;
    // The per-strip lengths have been read by now, so m_Lengths can hold the joined length that
    // the result points to.
    m_Lengths = StripArray();
    m_Lengths.Add(static_cast<int32_t>(m_SingleStrip.GetCount()));
    result.stripCount = 1;
    result.lengths = m_Lengths.Collapse();
    result.indices = m_SingleStrip.Collapse();
}
