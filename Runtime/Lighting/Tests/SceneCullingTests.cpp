#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/SceneCulling.h"

namespace
{
// The unit frustum of an orthographic view along -z: |x|, |y| <= 10,
// 1 <= -z <= 100, as six inward planes (left, right, bottom, top, near, far).
void SetBoxFrustum(CullingParameters& parameters)
{
    const Plane planes[6] = {Plane(Vector3f(1, 0, 0), 10), Plane(Vector3f(-1, 0, 0), 10),
                             Plane(Vector3f(0, 1, 0), 10), Plane(Vector3f(0, -1, 0), 10),
                             Plane(Vector3f(0, 0, -1), -1), Plane(Vector3f(0, 0, 1), 100)};
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = 0xFFFFFFFFu;
}

struct Scene
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

Scene RandomScene(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f), depth(-150.0f, 20.0f), size(0.0f, 2.0f);
    Scene scene;
    for (int i = 0; i < count; ++i)
    {
        SceneNode node;
        node.layer = random() % 32;
        scene.nodes.push_back(node);
        scene.bounds.emplace_back(Vector3f(coordinate(random), coordinate(random), depth(random)),
                                  Vector3f(size(random), size(random), size(random)));
    }
    return scene;
}
} // namespace

TEST(SceneCulling, JobsFindWhatTheSerialTestFindsInNodeOrder)
{
    const Scene scene = RandomScene(20000);
    for (int workers : {-1, 0, 2})
    {
        if (workers >= 0)
            CreateJobScheduler(workers);
        IndexList lists[kCullingNodeGroupCount];
        SceneCullingParameters parameters;
        SetBoxFrustum(parameters);
        parameters.cullingMask = 0x7FFFFFFEu; // layers 0 and 31 are not drawn
        parameters.visibleLists = lists;
        parameters.renderers[kDynamicRenderers] = RendererCullData{scene.bounds.data(), scene.nodes.data(), 20000};
        parameters.renderers[kCameraIntermediateRenderers] = RendererCullData{scene.bounds.data(), scene.nodes.data(), 3};
        JobFence fence;
        ScheduleSceneCulling(fence, parameters, JobFence());
        if (fence.HasGroup())
            SyncJobFence(fence);
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < 20000; ++i)
            if (scene.nodes[i].layer != 0 && scene.nodes[i].layer != 31 &&
                IntersectAABBFrustum(scene.bounds[i], parameters.cullingPlanes))
                expected.push_back(i);
        ASSERT_GT(expected.size(), 100u);
        std::vector<int32_t> found(lists[kDynamicRenderers].indices.begin(),
                                   lists[kDynamicRenderers].indices.begin() + lists[kDynamicRenderers].size);
        EXPECT_EQ(found, expected) << "workers " << workers;
        EXPECT_EQ(lists[kStaticRenderers].size, 0);
        EXPECT_LE(lists[kCameraIntermediateRenderers].size, 3);
        if (workers >= 0)
            DestroyJobScheduler();
    }
}

TEST(SceneCulling, LayerDistancesAndLODMasks)
{
    CullingParameters parameters;
    SetBoxFrustum(parameters);
    parameters.position = Vector3f(0, 0, 0);
    SceneNode node;
    node.layer = 2;
    const AABB at40(Vector3f(0, 0, -40), Vector3f(1, 1, 1));
    struct Case
    {
        int mode;
        float distance;
        bool visible;
    } cases[] = {
        {kLayerCullNone, 0.0f, true},
        {kLayerCullPlanar, 41.0f, true},      // the far side of the box is at 41
        {kLayerCullPlanar, 38.5f, false},     // the near side at 39
        {kLayerCullSpherical, 0.0f, true},    // 0: no limit
        {kLayerCullSpherical, 39.5f, true},
        {kLayerCullSpherical, 38.5f, false},
    };
    for (const Case& c : cases)
    {
        parameters.layerCull = c.mode;
        parameters.layerFarCullDistances[2] = c.distance;
        EXPECT_EQ(IsNodeVisible(parameters, node, at40), c.visible) << c.mode << " " << c.distance;
    }
    parameters.layerCull = kLayerCullNone;
    // LOD masks: shown when they share a bit with the selection of their group.
    node.lodMask = 0b101;
    node.lodGroupIndex = 1;
    EXPECT_FALSE(IsNodeVisible(parameters, node, at40)); // no selection
    // The engine's manager (0) shows LOD 1 of group 1; a second manager LOD 0.
    const uint16_t ownMasks[2] = {0, 0b10}, secondMasks[2] = {0, 0b1};
    const LODSelection selections[2] = {{ownMasks, nullptr, 2}, {secondMasks, nullptr, 2}};
    parameters.lodSelections = selections;
    parameters.lodSelectionCount = 1;
    EXPECT_FALSE(IsNodeVisible(parameters, node, at40));
    node.lodMask = 0b10;
    EXPECT_TRUE(IsNodeVisible(parameters, node, at40));
    node.lodGroupIndex = 0; // the empty record of disabled groups
    EXPECT_FALSE(IsNodeVisible(parameters, node, at40));
    // Nodes of another manager read its selection; beyond the selections none shows.
    node.lodGroupIndex = 1;
    node.lodIndexManager = 1;
    node.lodMask = 0b1;
    EXPECT_FALSE(IsNodeVisible(parameters, node, at40));
    parameters.lodSelectionCount = 2;
    EXPECT_TRUE(IsNodeVisible(parameters, node, at40));
    node.lodMask = 0b10;
    EXPECT_FALSE(IsNodeVisible(parameters, node, at40));
}

TEST(SceneCulling, PlanesArePackedFourAtATimeRepeatingTheLast)
{
    CullingParameters parameters;
    SetBoxFrustum(parameters);
    EXPECT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.packedPlaneCount, 8);
    EXPECT_EQ(parameters.packedPlanes[1].z[1], 1.0f);  // plane 5
    EXPECT_EQ(parameters.packedPlanes[1].d[3], 100.0f); // plane 5 again
}
