#pragma once
// The U-shaped corridor the query and corridor tests share: paths round it
// and their corners can be worked out by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/NavMeshTestSupport.h"

// One 8 x 8 cell holding a U of 2 x 2 squares: the left arm P0 (bottom) to
// P2 (top) at x 0..2, the bottom P3 and P4, the right arm P5 and P6 at
// x 4..6. The inside of the U (x 2..4, z 2..6) is empty. P7 at x 6..8,
// z 6..8 touches P6 only at a corner.
// The U's tile by itself.
struct UCorridorMesh
{
    UCorridorMesh()
    {
        mesh.initialize(DefaultNavTileParams(8.0f));
        NavTileBuilder builder(0, 0, 8.0f);
        const float squares[8][2] = {{0, 0}, {0, 2}, {0, 4}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {6, 6}};
        for (const auto& s : squares)
        {
            const float x0 = s[0], z0 = s[1], x1 = x0 + 2, z1 = z0 + 2;
            builder.addPolygon({NavTilePoint{x0, 0, z0}, NavTilePoint{x0, 0, z1}, NavTilePoint{x1, 0, z1}, NavTilePoint{x1, 0, z0}});
        }
        blob = builder.build();
        mesh.insertTile(blob.data(), blob.size, 0, 1, &tile);
    }
    dtPolygonRef P(int i) const { return tile | dtPolygonRef(i); }
    dtNavMesh mesh;
    NavTileBlob blob;
    dtPolygonRef tile = 0;
};

class UCorridor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mesh.initialize(DefaultNavTileParams(8.0f)), NAV_SUCCESS);
        NavTileBuilder builder(0, 0, 8.0f);
        const float squares[8][2] = {{0, 0}, {0, 2}, {0, 4}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {6, 6}};
        for (const auto& s : squares)
        {
            const float x0 = s[0], z0 = s[1], x1 = x0 + 2, z1 = z0 + 2;
            builder.addPolygon({NavTilePoint{x0, 0, z0}, NavTilePoint{x0, 0, z1}, NavTilePoint{x1, 0, z1}, NavTilePoint{x1, 0, z0}});
        }
        blob = builder.build();
        ASSERT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &tile), NAV_SUCCESS);
        ASSERT_EQ(query.initialize(&mesh, 64), NAV_SUCCESS);
    }
    dtPolygonRef P(int i) const { return tile | dtPolygonRef(i); }
    std::vector<dtPolygonRef> Path(std::initializer_list<int> indices) const
    {
        std::vector<dtPolygonRef> refs;
        for (int i : indices)
            refs.push_back(P(i));
        return refs;
    }
    NavStatus Find(int from, int to, const float* startPos, const float* endPos, std::vector<dtPolygonRef>& path)
    {
        path.assign(32, 0);
        int count = 0;
        const NavStatus status = query.findPath(P(from), P(to), startPos, endPos, filter, path.data(), count, 32);
        path.resize(size_t(count));
        return status;
    }

    dtNavMesh mesh;
    NavTileBlob blob;
    dtPolygonRef tile = 0;
    dtNavMeshQuery query;
    dtQueryFilter filter;
    const float start[3] = {1, 0, 5};
    const float goal[3] = {5, 0, 5};
};
