#pragma once
// A mesh fixture over test-built tiles: blobs stay alive (and in place) for
// the fixture's life, inserted under a surface with the caller keeping them.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "Runtime/Navigation/Runtime/NavMesh.h"
#include "Tools/NavMeshImport/NavTileBuilder.h"

class NavMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(mesh.initialize(DefaultNavTileParams()), NAV_SUCCESS); }

    NavTileBlob& Keep(const NavTileBlob& blob)
    {
        blobs.push_back(blob);
        return blobs.back();
    }
    // Inserts and expects success; returns the tile reference.
    dtPolygonRef Insert(const NavTileBlob& blob, uint32_t surface = 1)
    {
        NavTileBlob& kept = Keep(blob);
        dtPolygonRef ref = 0;
        EXPECT_EQ(mesh.insertTile(kept.data(), kept.size, 0, surface, &ref), NAV_SUCCESS);
        return ref;
    }
    // A tile of grid x grid squares at height y.
    static NavTileBlob GridTile(int x, int y, int grid = 1, float height = 0.0f, bool boundsTree = false)
    {
        NavTileBuilder builder(x, y, DefaultNavTileParams().tileSize);
        builder.addGrid(grid, height);
        builder.setBoundsTree(boundsTree);
        return builder.build();
    }
    // The targets of a polygon's or off-mesh link's links.
    std::vector<dtPolygonRef> Targets(dtPolygonRef owner) const
    {
        std::vector<dtPolygonRef> targets;
        for (const dtPolyLink* link = mesh.firstLinkOf(owner); link; link = mesh.nextLinkOf(link))
            targets.push_back(link->ref);
        return targets;
    }
    dtPolygonRef PolygonAt(float x, float y, float z) const
    {
        const float center[] = {x, y, z};
        const float extents[] = {0.1f, 0.5f, 0.1f};
        return mesh.findNearestPoly(center, extents, nullptr);
    }

    dtNavMesh mesh;
    std::deque<NavTileBlob> blobs;
};
