#pragma once
// Triangle adjacency of an indexed triangle list for the strip builder. Each
// triangle (A, B, C) keeps its vertices and one link per edge (edge 0 = A-B,
// 1 = A-C, 2 = B-C): kBoundary, or the neighbour's triangle index with the
// neighbour's edge number in the top two bits. Threading: one owner at a time.

#include <cstdint>
#include <vector>

struct StripTriangle
{
    uint32_t v[3];
    uint32_t link[3];

    // The edge number of the undirected edge (a, b), or -1.
    int FindEdge(uint32_t a, uint32_t b) const;
    // The vertex that is neither a nor b (the last vertex when all match).
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
    // Whether the winding A->B, B->C, C->A holds the directed edge from -> to.
    bool HasDirectedEdge(uint32_t from, uint32_t to) const;
};

class StripAdjacency
{
public:
    static constexpr uint32_t kBoundary = 0xFFFFFFFFu;
    static uint32_t LinkedTriangle(uint32_t link) { return link & 0x3FFFFFFFu; }

    // Reads the 16-bit indices when given, else the 32-bit ones. False (with
    // the adjacency dropped) for no triangles, no indices, or a mesh that is
    // not manifold: an edge shared by three or more triangles.
    bool Init(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);

    const std::vector<StripTriangle>& GetTriangles() const { return m_Triangles; }

private:
    bool LinkEdges();

    std::vector<StripTriangle> m_Triangles;
};
