#pragma once
// Joins the triangles of a 32-bit triangle list into strips. Each strip grows
// greedily across shared edges of consistent winding (the strip's winding
// rule: triangle k is (s[k], s[k+1], s[k+2]) for even k, (s[k+1], s[k],
// s[k+2]) for odd k), and all strips are then joined into one through
// degenerate triangles that keep the parity of the next strip's start.
// Degenerate input triangles are dropped; a list made only of them gives no
// strip. Use: Initialize, ComputeStrips, then read the strips.
// Threading: one owner at a time; the index array must outlive Initialize.

#include <cstddef>
#include <cstdint>
#include <vector>

class TriangleStripBuilder
{
public:
    // False for no triangles or no index array.
    bool Initialize(int triangleCount, const uint32_t* indices);
    // False when not initialised.
    bool ComputeStrips();

    int GetStripCount() const { return static_cast<int>(m_Strips.size()); }
    int GetStripLength(int strip) const { return static_cast<int>(m_Strips[strip].size()); }
    const uint32_t* GetStripIndices(int strip) const { return m_Strips[strip].data(); }

private:
    struct Triangle
    {
        uint32_t v[3];
    };
    std::vector<uint32_t> BuildStripFrom(int first, std::vector<bool>& used) const;
    int FindUnusedTriangleWithEdge(uint32_t from, uint32_t to, const std::vector<bool>& used) const;

    std::vector<Triangle> m_Triangles;
    std::vector<std::vector<uint32_t>> m_Strips;
    bool m_Initialized = false;
};
