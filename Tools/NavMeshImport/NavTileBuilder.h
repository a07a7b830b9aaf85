#pragma once
// Tile blobs written the way the baker lays them out (for the data builder's
// navigation meshes and the navigation tests' fixtures): convex
// polygons in one grid cell, vertices shared by position, neighbour codes
// from shared edges, border codes (0x8000 | side) on the cell's bounds,
// one detail sub-mesh per polygon (a fan over the polygon and the detail
// vertices placed on its edges) and, on request, a quantised bounds tree
// (one root spanning every leaf).
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Navigation/Runtime/NavMesh.h"

using NavTilePoint = std::array<float, 3>;

// A blob kept 4-byte aligned, as the asset keeps it.
struct NavTileBlob
{
    std::vector<uint32_t> words;
    int size = 0;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(words.data()); }
    dtTileHeader& header() { return *reinterpret_cast<dtTileHeader*>(words.data()); }
    // Sections, for tests that break or inspect a blob.
    float* verts() { return reinterpret_cast<float*>(data() + sizeof(dtTileHeader)); }
    dtPolygon* polygons() { return reinterpret_cast<dtPolygon*>(data() + sizeof(dtTileHeader) + 12 * header().vertCount); }
    dtDetailSubMesh* detailMeshes()
    {
        return reinterpret_cast<dtDetailSubMesh*>(reinterpret_cast<unsigned char*>(polygons()) +
                                                  sizeof(dtPolygon) * header().polyCount);
    }
    uint16_t* detailTris()
    {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(detailMeshes()) +
                                           sizeof(dtDetailSubMesh) * header().detailMeshCount +
                                           12 * header().detailVertCount);
    }
    dtBoundsNode* boundsNodes()
    {
        return reinterpret_cast<dtBoundsNode*>(reinterpret_cast<unsigned char*>(detailTris()) +
                                               8 * header().detailTriCount);
    }
};

class NavTileBuilder
{
public:
    NavTileBuilder(int x, int y, float tileSize, float cellSize = 0.25f) : m_X(x), m_Y(y), m_TileSize(tileSize), m_CellSize(cellSize) {}

    // Corners in the mesh's winding: for a square (x0, z0), (x0, z1),
    // (x1, z1), (x1, z0). Returns the polygon's index.
    int addPolygon(const std::vector<NavTilePoint>& corners, uint8_t area = 0);
    // The cell split into n x n squares at height y; returns the first index.
    int addGrid(int n, float y = 0.0f, uint8_t area = 0);
    // A detail vertex on edge `edge` of `polygon` (edge j runs from corner j
    // to corner j + 1), at parameter t in (0, 1), with its own height.
    void addEdgeDetail(int polygon, int edge, float t, float height);
    void setBoundsTree(bool on) { m_BoundsTree = on; }

    NavTileBlob build() const;

private:
    struct Polygon
    {
        std::vector<NavTilePoint> corners;
        uint8_t area;
        // Per edge: detail points (t, height), ascending t.
        std::vector<std::vector<std::pair<float, float>>> edgeDetails;
    };
    int m_X, m_Y;
    float m_TileSize, m_CellSize;
    bool m_BoundsTree = false;
    std::vector<Polygon> m_Polygons;
};

// The bake parameters the fixtures share (cellSize 0.25, walkableRadius 0.5,
// walkableClimb 0.4).
NavMeshParams DefaultNavTileParams(float tileSize = 4.0f);
