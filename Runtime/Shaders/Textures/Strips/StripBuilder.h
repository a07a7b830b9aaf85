#pragma once
// Turns an indexed triangle list into triangle strips and joins them into one
// strip through degenerate triangles, keeping every triangle's winding. In a
// strip s, triangle k is (s[k], s[k+1], s[k+2]) for even k and (s[k+1], s[k],
// s[k+2]) for odd k. Strips start from the triangles with the fewest
// neighbours; from each, the longest of three starting edges wins.
// Use: Init, then Compute. Threading: one owner at a time; the result points
// into the builder and lives until the next Compute or destruction.

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/Textures/Strips/StripAdjacency.h"
#include "Runtime/Shaders/Textures/Strips/StripArray.h"

struct StripResult
{
    uint32_t stripCount = 0;
    const int32_t* lengths = nullptr; // stripCount entries
    const int32_t* indices = nullptr; // the strips one after the other
};

class StripBuilder
{
public:
    // Uses the 16-bit indices when given, else the 32-bit ones. False when the
    // mesh is not manifold (or empty); the caller then keeps its list.
    bool Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);
    // False when not initialised; else the result holds one strip.
    bool Compute(StripResult& result);

private:
    struct Strip
    {
        std::vector<uint32_t> indices;
        std::vector<uint32_t> triangles;
        uint32_t firstLength = 0; // indices found by the first, forward tracking
    };
    Strip BestStripFrom(uint32_t triangle) const;
    Strip StripFromEdge(uint32_t triangle, uint32_t oldest, uint32_t middle) const;
    // Walks across shared edges from `triangle`, writing indices from
    // `position` (the pair oldest, middle is written there first) and the
    // tracked triangles from the same position. Returns the indices written.
    uint32_t Track(uint32_t triangle, uint32_t oldest, uint32_t middle, int parity, uint32_t position,
                   std::vector<bool>& done, Strip& strip) const;
    static void FixWinding(Strip& strip);
    void Join(StripResult& result);

    StripAdjacency m_Adjacency;
    std::vector<bool> m_Done;
    StripArray m_Lengths;
    StripArray m_Runs;
    StripArray m_SingleStrip;
    bool m_Initialized = false;
};
