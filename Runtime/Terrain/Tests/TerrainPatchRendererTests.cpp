// Patch level of detail, the neighbour rule, stitch masks and the buffers
// of drawn patches, driven step by step on a recording device.
#include <cmath>
#include <tuple>
#include <utility>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
constexpr float kHuge = 1e9f;

class PatchRendererTest : public TerrainDeviceTest
{
protected:
    // A flat terrain of `size` samples whose node errors are all 0.
    TerrainPatchRenderer& NewRenderer(int size, const Vector3f& position = Vector3f(0, 0, 0))
    {
        HeightmapRecipe recipe;
        recipe.size = size;
        recipe.height = 0.25f;
        return NewRenderer(recipe, position);
    }
    TerrainPatchRenderer& NewRenderer(const HeightmapRecipe& recipe, const Vector3f& position)
    {
        m_Data.push_back(NewTerrainData(recipe));
        m_Renderers.push_back(std::make_unique<TerrainPatchRenderer>(m_Data.back()->GetInstanceID(), position));
        return *m_Renderers.back();
    }
    void TearDown() override
    {
        drawn.Clear(0);
        m_Renderers.clear();
        m_Data.clear();
        TerrainDeviceTest::TearDown();
    }

    static QuadTreeNode& Node(TerrainPatchRenderer& renderer, int x, int z, int level)
    {
        return *renderer.FindNode(x, z, level).node;
    }
    // One frame for the renderers of one camera, in the manager's order; the
    // camera then draws what it was given.
    void Frame(std::vector<TerrainPatchRenderer*> renderers, const TerrainLODView& view, int maxLOD = 0,
               float pixelError = 1.0f, float baseMapDistance = 1e30f, int splatMaterials = 1)
    {
        drawn.Clear(0);
        for (TerrainPatchRenderer* renderer : renderers)
            renderer->SelectLOD(view, maxLOD, pixelError, baseMapDistance);
        for (TerrainPatchRenderer* renderer : renderers)
            renderer->EnforceNeighbourLevels();
        const Kyvex::Material* materials[2] = {nullptr, nullptr};
        TerrainRenderParams params;
        params.target = &drawn;
        params.splatMaterials = materials;
        params.splatMaterialCount = splatMaterials;
        for (TerrainPatchRenderer* renderer : renderers)
            renderer->Render(params);
        VertexChannelBindings channels;
        channels.sourceMask = 0x19; // position, normal, first texture coordinate
        for (const SceneNode& node : drawn.GetSceneNodes())
            node.renderer->Render(device, 0, channels);
    }
    std::vector<const QuadTreeNode*> Drawn(TerrainPatchRenderer& renderer)
    {
        std::vector<const QuadTreeNode*> nodes;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == kQuadTreeNodeDrawn)
                nodes.push_back(&node);
        return nodes;
    }
    // Every drawn node's same-level neighbour is drawn, split, or covered
    // by a drawn node one level coarser.
    void ExpectNeighboursWithinOneLevel(TerrainPatchRenderer& renderer)
    {
        for (const QuadTreeNode* node : Drawn(renderer))
            for (int side = 0; side < 4; ++side)
            {
                TerrainPatchRenderer::NodeRef neighbour = renderer.GetNeighbourNode(*node, side);
                if (!neighbour || neighbour.node->state != kQuadTreeNodeHidden)
                    continue;
                TerrainPatchRenderer::NodeRef parent = neighbour.renderer->FindNode(
                    neighbour.node->x / 2, neighbour.node->z / 2, neighbour.node->level + 1);
                ASSERT_TRUE(parent);
                EXPECT_EQ(parent.node->state, kQuadTreeNodeDrawn)
                    << "node " << node->x << "," << node->z << " level " << node->level << " side " << side;
            }
    }

    static TerrainLODView Camera(const Vector3f& position)
    {
        TerrainLODView view;
        view.position = position;
        view.fieldOfView = 60.0f;
        view.nearClip = 0.3f;
        view.pixelHeight = 600.0f;
        return view;
    }

    int LastDataID() const { return m_Data.back()->GetInstanceID(); }

    IntermediateRenderers drawn;

private:
    std::vector<TerrainDataPtr> m_Data;
    std::vector<std::unique_ptr<TerrainPatchRenderer>> m_Renderers;
};
} // namespace

TEST_F(PatchRendererTest, AFarCameraDrawsTheRootAloneWithTheBaseMapMaterial)
{
    TerrainPatchRenderer& renderer = NewRenderer(129);
    for (QuadTreeNode& node : renderer.GetNodes())
        node.error = 1.0f;
    Frame({&renderer}, Camera(Vector3f(64, 1e5f, 64)), 0, 1.0f, 100.0f, 2);
    ASSERT_EQ(Drawn(renderer).size(), 1u);
    EXPECT_EQ(Drawn(renderer)[0]->level, 3);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(device.vertexUploads, 1);
    EXPECT_EQ(device.drawnRanges.back().indexCount, 1536u);
    EXPECT_EQ(device.drawnRanges.back().vertexCount, 289u);
}

TEST_F(PatchRendererTest, TheMaximumLevelBoundsTheFinestDrawnLevel)
{
    TerrainPatchRenderer& renderer = NewRenderer(129);
    for (QuadTreeNode& node : renderer.GetNodes())
        node.error = kHuge;
    struct Case
    {
        int maxLOD, finest;
    };
    for (Case c : {Case{2, 2}, Case{0, 0}, Case{-3, 0}, Case{9, 3}})
    {
        SCOPED_TRACE(c.maxLOD);
        Frame({&renderer}, Camera(Vector3f(5, 1, 5)), c.maxLOD);
        const std::vector<const QuadTreeNode*> nodes = Drawn(renderer);
        EXPECT_EQ(nodes.size(), size_t(1) << (2 * (3 - c.finest)));
        for (const QuadTreeNode* node : nodes)
            EXPECT_EQ(node->level, c.finest);
    }
}

// Frame after frame the renderers carry the previous frame's splits (forced
// ones included) into the next selection; what they choose must be what
// renderers fresh for that frame choose, across the seam of two terrains.
TEST_F(PatchRendererTest, ACameraMovingOverTwoTerrainsGetsTheNodesOfAFreshSelectionEachFrame)
{
    HeightmapRecipe recipe;
    recipe.shape = HeightmapShape::kFractal;
    recipe.size = 513;
    recipe.height = 0.5f;
    recipe.scale = Vector3f(1.0f, 60.0f, 1.0f);
    TerrainPatchRenderer& left = NewRenderer(recipe, Vector3f(0, 0, 0));
    const int leftData = LastDataID();
    recipe.seed = 2;
    TerrainPatchRenderer& right = NewRenderer(recipe, Vector3f(512, 0, 0));
    const int rightData = LastDataID();
    left.SetNeighbors(nullptr, &right, nullptr, nullptr);
    right.SetNeighbors(nullptr, nullptr, nullptr, &left);
    size_t forcedSplits = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        SCOPED_TRACE(frame);
        const float t = float(frame) / 60.0f;
        const float x = 40.0f + 940.0f * t, z = 60.0f + 380.0f * t;
        const Heightmap& ground = *(x < 512.0f ? left : right).ResolveHeightmap();
        const float u = (x < 512.0f ? x : x - 512.0f) / 512.0f;
        const TerrainLODView view =
            Camera(Vector3f(x, ground.GetInterpolatedHeight(u, z / 512.0f) + 2.0f + 10.0f * float(frame % 3), z));
        const float baseMapDistance = frame % 2 == 0 ? 1e30f : 60.0f;
        TerrainPatchRenderer freshLeft(leftData, Vector3f(0, 0, 0)), freshRight(rightData, Vector3f(512, 0, 0));
        freshLeft.SetNeighbors(nullptr, &freshRight, nullptr, nullptr);
        freshRight.SetNeighbors(nullptr, nullptr, nullptr, &freshLeft);
        for (TerrainPatchRenderer* renderer : {&left, &right, &freshLeft, &freshRight})
            renderer->SelectLOD(view, 0, 5.0f, baseMapDistance);
        std::vector<int8_t> selected;
        for (TerrainPatchRenderer* renderer : {&left, &right})
            for (const QuadTreeNode& node : renderer->GetNodes())
                selected.push_back(node.state);
        for (TerrainPatchRenderer* renderer : {&left, &right, &freshLeft, &freshRight})
            renderer->EnforceNeighbourLevels();
        size_t i = 0;
        for (auto [reused, fresh] : {std::pair{&left, &freshLeft}, std::pair{&right, &freshRight}})
            for (size_t n = 0; n < reused->GetNodes().size(); ++n, ++i)
            {
                const QuadTreeNode &a = reused->GetNodes()[n], &b = fresh->GetNodes()[n];
                ASSERT_EQ(a.state, b.state) << "node " << n;
                if (a.state == kQuadTreeNodeDrawn) // the near flag counts only where drawn
                {
                    ASSERT_EQ(a.flags & kQuadTreeNodeNear, b.flags & kQuadTreeNodeNear) << "node " << n;
                }
                forcedSplits += selected[i] == kQuadTreeNodeDrawn && a.state == kQuadTreeNodeSplit;
            }
        ExpectNeighboursWithinOneLevel(left);
        ExpectNeighboursWithinOneLevel(right);
    }
    EXPECT_GT(forcedSplits, 0u); // the path does make the rule split nodes
}

TEST_F(PatchRendererTest, ANodeBesideOneTwoLevelsCoarserSplitsItAndTheSplitSpreads)
{
    // 257 samples: levels 0..4. Splits down the diagonal towards (7, 7) of
    // level 0, so that level-1 nodes meet the level-3 node (1, 0).
    TerrainPatchRenderer& renderer = NewRenderer(257);
    for (QuadTreeNode* node : {&Node(renderer, 0, 0, 4), &Node(renderer, 0, 0, 3), &Node(renderer, 1, 1, 2),
                               &Node(renderer, 3, 3, 1)})
        node->error = kHuge;
    const TerrainLODView camera = Camera(Vector3f(-1000, 0, -1000));
    renderer.SelectLOD(camera, 0, 1.0f, 1e30f);
    EXPECT_EQ(Node(renderer, 1, 0, 3).state, kQuadTreeNodeDrawn);
    EXPECT_EQ(Node(renderer, 7, 7, 0).state, kQuadTreeNodeDrawn);
    EXPECT_EQ(Node(renderer, 3, 2, 1).state, kQuadTreeNodeDrawn);
    renderer.EnforceNeighbourLevels();
    // Level-1 (3, 2) met level-3 (1, 0) across its +x edge: (1, 0) split;
    // its child (2, 1) split too, as level 0 (7, 6) and (7, 7) meet it two
    // levels finer.
    EXPECT_EQ(Node(renderer, 1, 0, 3).state, kQuadTreeNodeSplit);
    EXPECT_EQ(Node(renderer, 2, 1, 2).state, kQuadTreeNodeSplit);
    EXPECT_EQ(Node(renderer, 4, 2, 1).state, kQuadTreeNodeDrawn);
    EXPECT_EQ(Node(renderer, 3, 0, 2).state, kQuadTreeNodeDrawn);
    EXPECT_EQ(Node(renderer, 0, 1, 3).state, kQuadTreeNodeSplit);
    ExpectNeighboursWithinOneLevel(renderer);
}

// A drawn node beside one two levels coarser splits that node once, so that
// the neighbour is drawn one level coarser than the node, and no finer.
TEST_F(PatchRendererTest, ANodeBesideOneTwoLevelsCoarserSplitsItOnceAndMeetsItsChildren)
{
    // 129 samples: levels 0..3. Level 0 (2..3, 2..3) under level-1 (1, 1),
    // beside level-2 (1, 0) on +x and (0, 1) on +z.
    TerrainPatchRenderer& renderer = NewRenderer(129);
    for (QuadTreeNode* node : {&Node(renderer, 0, 0, 3), &Node(renderer, 0, 0, 2), &Node(renderer, 1, 1, 1)})
        node->error = kHuge;
    Frame({&renderer}, Camera(Vector3f(-1000, 0, -1000)));
    for (const auto& [x, z] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
        EXPECT_EQ(Node(renderer, x, z, 0).state, kQuadTreeNodeDrawn) << x << "," << z;
    for (const auto& [x, z, level, state] :
         {std::tuple{1, 0, 2, kQuadTreeNodeSplit}, {0, 1, 2, kQuadTreeNodeSplit}, {2, 1, 1, kQuadTreeNodeDrawn},
          {1, 2, 1, kQuadTreeNodeDrawn}, {4, 2, 0, kQuadTreeNodeHidden}, {2, 4, 0, kQuadTreeNodeHidden},
          {1, 1, 2, kQuadTreeNodeDrawn}})
        EXPECT_EQ(Node(renderer, x, z, level).state, state) << x << "," << z << " level " << level;
    // Every level-0 edge facing a level-1 node is stitched (bits: 1 -x,
    // 2 +x, 4 +z, 8 -z).
    EXPECT_EQ(Node(renderer, 3, 2, 0).stitchMask, 15 & ~(2 | 8));
    EXPECT_EQ(Node(renderer, 2, 3, 0).stitchMask, 15 & ~(1 | 4));
    EXPECT_EQ(Node(renderer, 3, 3, 0).stitchMask, 15 & ~(2 | 4));
    ExpectNeighboursWithinOneLevel(renderer);
}

TEST_F(PatchRendererTest, StitchMasksFollowTheNeighboursAndUnjoinedEdgesAreFull)
{
    TerrainPatchRenderer& renderer = NewRenderer(129);
    Node(renderer, 0, 0, 3).error = kHuge;
    Node(renderer, 0, 0, 2).error = kHuge;
    Frame({&renderer}, Camera(Vector3f(-1000, 0, -1000)));
    // Level-1 (1, 0) meets the drawn level-2 (1, 0) on +x: that edge is stitched.
    EXPECT_EQ(Node(renderer, 1, 0, 1).stitchMask, 15 & ~2);
    // Level-1 (0, 0) lies on the terrain's -x and -z edges, with nothing beyond.
    EXPECT_EQ(Node(renderer, 0, 0, 1).stitchMask, 15);
    EXPECT_EQ(Node(renderer, 1, 1, 2).stitchMask, 15);
}

TEST_F(PatchRendererTest, AStillCameraFillsNoVerticesAndAStitchChangeSwapsOnlyTheIndices)
{
    TerrainPatchRenderer& renderer = NewRenderer(129);
    Node(renderer, 0, 0, 3).error = kHuge;
    Node(renderer, 0, 0, 2).error = kHuge;
    const TerrainLODView camera = Camera(Vector3f(-1000, 0, -1000));
    Frame({&renderer}, camera);
    const int fills = device.vertexUploads;
    EXPECT_EQ(fills, 7); // four level-1 nodes and three level-2 nodes
    Frame({&renderer}, camera);
    EXPECT_EQ(device.vertexUploads, fills);

    QuadTreeNode& node = Node(renderer, 1, 0, 1);
    VertexBuffer* vertices = node.vertexBuffer;
    IndexBuffer* indices = node.indexBuffer;
    Node(renderer, 1, 0, 2).error = kHuge; // its +x neighbour now splits to level 1
    Frame({&renderer}, camera);
    EXPECT_EQ(node.stitchMask, 15);
    EXPECT_EQ(node.vertexBuffer, vertices);
    EXPECT_NE(node.indexBuffer, indices);
    EXPECT_EQ(device.vertexUploads, fills + 4); // only the new level-1 nodes
}

TEST_F(PatchRendererTest, ASplitReturnsItsBufferWhichTheChildrenTakeOldestFirst)
{
    TerrainPatchRenderer& renderer = NewRenderer(65);
    const TerrainLODView camera = Camera(Vector3f(-1000, 0, -1000));
    Frame({&renderer}, camera);
    VertexBuffer* rootBuffer = Node(renderer, 0, 0, 2).vertexBuffer;
    ASSERT_NE(rootBuffer, nullptr);
    Node(renderer, 0, 0, 2).error = kHuge;
    Frame({&renderer}, camera);
    EXPECT_EQ(Node(renderer, 0, 0, 2).vertexBuffer, nullptr);
    // The first child drawn took the pooled buffer.
    EXPECT_EQ(Node(renderer, 0, 0, 1).vertexBuffer, rootBuffer);
    EXPECT_EQ(renderer.GetPooledVertexBufferCount(), 0u);

    int stride = 0, count = 0;
    VertexBuffer* a = renderer.AcquireVertexBuffer(0, 0, 0, stride, count);
    VertexBuffer* b = renderer.AcquireVertexBuffer(1, 0, 0, stride, count);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(count, 289);
    renderer.ReturnVertexBuffer(a);
    renderer.ReturnVertexBuffer(b);
    EXPECT_EQ(renderer.AcquireVertexBuffer(0, 0, 0, stride, count), a);
    EXPECT_EQ(renderer.AcquireVertexBuffer(0, 0, 0, stride, count), b);
    renderer.ReturnVertexBuffer(a);
    renderer.ReturnVertexBuffer(b);
}

TEST_F(PatchRendererTest, ANodeDrawnWithTwoSplatPassesFillsItsVerticesOnce)
{
    TerrainPatchRenderer& renderer = NewRenderer(33);
    Frame({&renderer}, Camera(Vector3f(-1000, 0, -1000)), 0, 1.0f, 1e30f, 2);
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(device.vertexUploads, 1);
    EXPECT_EQ(device.drawnRanges.size(), 2u);
}

// Vertices are filled in the draw, so a patch the camera culls after it was
// handed over never fills any.
TEST_F(PatchRendererTest, APatchTheCameraCullsFillsNoVertices)
{
    TerrainPatchRenderer& renderer = NewRenderer(65);
    Node(renderer, 0, 0, 2).error = kHuge; // four level-1 patches
    renderer.SelectLOD(Camera(Vector3f(-1000, 0, -1000)), 0, 1.0f, 1e30f);
    renderer.EnforceNeighbourLevels();
    const Kyvex::Material* materials[1] = {nullptr};
    TerrainRenderParams params;
    params.target = &drawn;
    params.splatMaterials = materials;
    params.splatMaterialCount = 1;
    drawn.Clear(0);
    renderer.Render(params);
    ASSERT_EQ(drawn.GetSceneNodes().size(), 4u);
    EXPECT_EQ(device.vertexUploads, 0);

    VertexChannelBindings channels;
    channels.sourceMask = 0x19;
    drawn.GetSceneNodes()[0].renderer->Render(device, 0, channels); // the other three are culled
    EXPECT_EQ(device.vertexUploads, 1);
    int filled = 0;
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
            filled += Node(renderer, x, z, 1).vertexBuffer != nullptr ? 1 : 0;
    EXPECT_EQ(filled, 1);
}

TEST_F(PatchRendererTest, PatchVerticesArePositionsNormalsAndTextureCoordinatesOfTheSamples)
{
    TerrainPatchRenderer& renderer = NewRenderer(65);
    int stride = 0, count = 0;
    auto* buffer = static_cast<TestVertexBuffer*>(renderer.AcquireVertexBuffer(1, 1, 1, stride, count));
    ASSERT_EQ(buffer->contents.size(), 289u * 32);
    EXPECT_EQ(buffer->mode, 0u);
    EXPECT_EQ(buffer->usage, 1u);
    float vertex[8];
    std::memcpy(vertex, buffer->contents.data() + (17 * 3 + 5) * 32, sizeof(vertex));
    // Sample ((16 + 3) x 2, (16 + 5) x 2) of a flat map at a quarter of 100.
    EXPECT_EQ(vertex[0], 38.0f);
    EXPECT_FLOAT_EQ(vertex[1], 8192.0f * 100.0f / 32766.0f); // 0.25 of 32766, rounded
    EXPECT_EQ(vertex[2], 42.0f);
    EXPECT_EQ(vertex[3], 0.0f);
    EXPECT_EQ(vertex[4], 1.0f);
    EXPECT_FLOAT_EQ(vertex[6], 38.0f / 64.0f);
    EXPECT_FLOAT_EQ(vertex[7], 42.0f / 64.0f);
    renderer.ReturnVertexBuffer(buffer);
    // Two renderers share the mask's cache entry but own their index buffers.
    TerrainPatchRenderer& other = NewRenderer(65);
    int first = 0, second = 0;
    EXPECT_NE(renderer.GetIndexBuffer(3, first), other.GetIndexBuffer(3, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, 3 * (480 + 16));
}

TEST_F(PatchRendererTest, AdjoiningTerrainsMeetWithinOneLevelAcrossTheirSeam)
{
    TerrainPatchRenderer& left = NewRenderer(129, Vector3f(0, 0, 0));
    TerrainPatchRenderer& right = NewRenderer(129, Vector3f(128, 0, 0));
    left.SetNeighbors(nullptr, &right, nullptr, nullptr);
    right.SetNeighbors(nullptr, nullptr, nullptr, &left);
    // The left terrain is fine along its +x edge, the right one coarse.
    for (QuadTreeNode& node : left.GetNodes())
        node.error = node.x == (1 << (3 - node.level)) - 1 ? kHuge : 0.0f;
    Frame({&left, &right}, Camera(Vector3f(-1000, 0, -1000)));
    EXPECT_EQ(Node(left, 7, 0, 0).state, kQuadTreeNodeDrawn);
    ExpectNeighboursWithinOneLevel(left);
    ExpectNeighboursWithinOneLevel(right);
    // The right terrain split from its root down along the seam to level 1,
    // one level coarser than the left's edge and no finer: the left's edge
    // is stitched all along it.
    for (int z = 0; z < 4; ++z)
    {
        EXPECT_EQ(Node(right, 0, z, 1).state, kQuadTreeNodeDrawn) << z;
        EXPECT_EQ(Node(right, 0, 2 * z, 0).state, kQuadTreeNodeHidden) << z;
    }
    for (int z = 0; z < 8; ++z)
        EXPECT_EQ(Node(left, 7, z, 0).stitchMask, 15 & ~2) << z;
}

TEST_F(PatchRendererTest, ReleasingDeviceResourcesKeepsTheSelectionAndRebuildsOnTheNextDraw)
{
    TerrainPatchRenderer& renderer = NewRenderer(33);
    const TerrainLODView camera = Camera(Vector3f(-1000, 0, -1000));
    Frame({&renderer}, camera);
    renderer.ReleaseGPUResources();
    EXPECT_EQ(renderer.GetPooledVertexBufferCount(), 0u);
    renderer.ReloadGPUResources();
    Frame({&renderer}, camera);
    EXPECT_EQ(device.vertexUploads, 2);
    EXPECT_NE(Node(renderer, 0, 0, 1).vertexBuffer, nullptr);
}
