#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

namespace
{
// Box renderers A, B, C, ... added to the process's renderer scene in that
// order (handles 0, 1, 2, ...); the scene is emptied again afterwards.
class RendererSceneTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_EQ(Scene().GetNodeCount(), 0); }
    void TearDown() override
    {
        RendererScene& scene = Scene();
        while (scene.AreRemovalsDeferred())
            scene.SetDeferRemovals(false);
        scene.ProcessPendingRemovals();
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        scene.UpdateDirtyBounds();
    }
    static RendererScene& Scene() { return GetRendererScene(); }

    void Add(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const float x = float(m_Renderers.size());
            m_Renderers.push_back(std::make_unique<BoxRenderer>(AABB(Vector3f(x, 0, 0), Vector3f(0.5f, 0.5f, 0.5f))));
            BoxRenderer& renderer = *m_Renderers.back();
            renderer.handle = Scene().AddRenderer(renderer);
        }
    }
    BoxRenderer& R(char name) { return *m_Renderers[size_t(name - 'A')]; }
    char NameOf(const BaseRenderer* renderer) const
    {
        for (size_t i = 0; i < m_Renderers.size(); ++i)
            if (m_Renderers[i].get() == renderer)
                return char('A' + i);
        return '-';
    }
    // The renderers of the nodes, in node order ("-" for an empty node).
    std::string Nodes() const
    {
        std::string names;
        for (int i = 0; i < Scene().GetNodeCount(); ++i)
            names += NameOf(Scene().GetNodes()[i].renderer);
        return names;
    }
    // A cull that saw the given dynamic nodes, through the after-culling list.
    static void Saw(std::vector<int32_t> dynamicIndices)
    {
        RendererScene& scene = Scene();
        SceneNodeList lists[kCullingNodeGroupCount];
        lists[kStaticRenderers] =
            SceneNodeList{scene.GetBounds(), scene.GetNodes(), static_cast<uint64_t>(scene.GetStaticNodeCount())};
        lists[kDynamicRenderers] = SceneNodeList{scene.GetDynamicBounds(), scene.GetDynamicNodes(),
                                                 static_cast<uint64_t>(scene.GetDynamicNodeCount())};
        IndexList results[kCullingNodeGroupCount];
        const int32_t size = static_cast<int32_t>(dynamicIndices.size());
        results[kDynamicRenderers] = IndexList(dynamicIndices.data(), size, size);
        GlobalCallbacks::Get().afterCulling.Invoke(results, lists);
    }

    std::vector<std::unique_ptr<BoxRenderer>> m_Renderers;
};
} // namespace

// The removal edge cases: each starts from renderers A-D at handles 0-3.
TEST_F(RendererSceneTest, RemovalsKeepHandlesAndVisibilityInStep)
{
    const struct
    {
        const char* what;
        std::function<void(RendererSceneTest&)> act;
        const char* nodes; // afterwards
        const char* log;   // expected in the console, or ""
    } cases[] = {
        {"the last node only shortens the arrays", [](RendererSceneTest& t) { Scene().RemoveRenderer(3); }, "ABC", ""},
        {"another node takes the last one's place",
         [](RendererSceneTest& t) { EXPECT_EQ(Scene().RemoveRenderer(1), &t.R('B')); }, "ADC", ""},
        {"removals wait while deferred, then go from the highest handle down",
         [](RendererSceneTest& t) {
             Scene().SetDeferRemovals(true);
             Scene().RemoveRenderer(0);
             Scene().RemoveRenderer(3);
             EXPECT_EQ(Scene().GetNodeCount(), 4);
             EXPECT_EQ(Scene().GetNodes()[0].disabled + Scene().GetNodes()[3].disabled, 2);
             BoxRenderer late;
             EXPECT_EQ(Scene().AddRenderer(late), -1); // additions are refused meanwhile
             Scene().ProcessPendingRemovals();         // nothing while still deferred
             EXPECT_EQ(Scene().GetNodeCount(), 4);
             Scene().SetDeferRemovals(false);
             Scene().ProcessPendingRemovals();
         },
         "CB", ""},
        {"deferral nests",
         [](RendererSceneTest& t) {
             Scene().SetDeferRemovals(true);
             Scene().SetDeferRemovals(true);
             Scene().RemoveRenderer(2);
             Scene().SetDeferRemovals(false);
             Scene().ProcessPendingRemovals();
             EXPECT_EQ(Scene().GetNodeCount(), 4);
             Scene().SetDeferRemovals(false);
             Scene().ProcessPendingRemovals();
         },
         "ABD", ""},
        {"a node queued for removal keeps its place in the queue when it moves",
         [](RendererSceneTest& t) {
             Scene().SetDeferRemovals(true);
             Scene().RemoveRenderer(3);
             Scene().SetDeferRemovals(false);
             Scene().RemoveRenderer(0); // D, still queued, moves to 0
             EXPECT_EQ(Scene().GetPendingRemovals()[0], 0);
             EXPECT_EQ(t.R('D').handle, 3); // it left the scene: not told
             Scene().ProcessPendingRemovals();
         },
         "CB", ""},
        {"handle -1", [](RendererSceneTest& t) { EXPECT_EQ(Scene().RemoveRenderer(-1), nullptr); }, "ABCD",
         "Invalid SceneHandle"},
        {"handle = node count", [](RendererSceneTest& t) { EXPECT_EQ(Scene().RemoveRenderer(4), nullptr); }, "ABCD",
         "Invalid SceneHandle"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Add(4);
        ConsoleCapture capture;
        c.act(*this);
        EXPECT_EQ(Nodes(), c.nodes);
        if (*c.log != 0)
            EXPECT_NE(capture.Text().find(c.log), std::string::npos);
        else
            EXPECT_EQ(capture.Text(), "");
        for (int i = 0; i < Scene().GetNodeCount(); ++i)
        {
            BoxRenderer& renderer = *static_cast<BoxRenderer*>(Scene().GetNodes()[i].renderer);
            EXPECT_EQ(renderer.handle, i) << NameOf(&renderer);
            EXPECT_EQ(Scene().GetBounds()[i].m_Center, renderer.GetTransformInfo().worldAABB.m_Center);
        }
        EXPECT_EQ(Scene().GetStaticNodeCount(), 0); // no occlusion data: every node is dynamic
        TearDown();
        m_Renderers.clear();
    }
}

TEST_F(RendererSceneTest, AMovedNodeKeepsItsVisibility)
{
    Add(3);
    Saw({2});
    EXPECT_EQ(R('C').becameVisible, 1);
    Scene().RemoveRenderer(0); // C moves to 0, visible this frame
    EXPECT_EQ(Scene().GetVisibility()[0], RendererScene::kVisibleThisFrame | RendererScene::kBecameVisibleSent);
    Scene().BeginFrameVisibility();
    Saw({0}); // seen last frame: not new
    EXPECT_EQ(R('C').becameVisible, 1);
    EXPECT_EQ(Scene().GetVisibility()[0], RendererScene::kVisibleThisFrame | RendererScene::kVisibleLastFrame);
}

// Two cameras seeing A in one frame make one BecameVisible; a frame without
// A makes its BecameInvisible at the start of the frame after.
TEST_F(RendererSceneTest, VisibilityChangesArriveOncePerFrame)
{
    Add(2);
    const struct
    {
        std::vector<std::vector<int32_t>> culls; // the frame's cameras
        int visibleA, invisibleA, visibleB, invisibleB; // counts at the frame's end
    } frames[] = {
        {{{0}, {0, 1}}, 1, 0, 1, 0},
        {{{1}}, 1, 0, 1, 0},
        {{}, 1, 1, 1, 0}, // A: told at the start of the frame after its unseen one
        {{}, 1, 1, 1, 1},
        {{{0}}, 2, 1, 1, 1},
    };
    int number = 1;
    for (const auto& frame : frames)
    {
        Scene().BeginFrameVisibility();
        for (const std::vector<int32_t>& cull : frame.culls)
            Saw(cull);
        EXPECT_EQ(R('A').becameVisible, frame.visibleA) << "frame " << number;
        EXPECT_EQ(R('A').becameInvisible, frame.invisibleA) << "frame " << number;
        EXPECT_EQ(R('B').becameVisible, frame.visibleB) << "frame " << number;
        EXPECT_EQ(R('B').becameInvisible, frame.invisibleB) << "frame " << number;
        ++number;
    }
}

// Another cull's lists (a test's own nodes) leave the scene's bytes alone.
TEST_F(RendererSceneTest, OnlyTheScenesOwnListsMarkVisibility)
{
    Add(1);
    SceneNode node;
    AABB box;
    SceneNodeList lists[kCullingNodeGroupCount];
    lists[kDynamicRenderers] = SceneNodeList{&box, &node, 1};
    int32_t index = 0;
    IndexList results[kCullingNodeGroupCount];
    results[kDynamicRenderers] = IndexList(&index, 1, 1);
    GlobalCallbacks::Get().afterCulling.Invoke(results, lists);
    EXPECT_EQ(Scene().GetVisibility()[0], 0);
    EXPECT_EQ(R('A').becameVisible, 0);
}

// A became-visible handler that takes a renderer out of the scene does not
// move nodes under the loop: the others are still told, the node it
// removed is not, and the removal applies later.
TEST_F(RendererSceneTest, BecameVisibleHandlersRunWithRemovalsDeferred)
{
    Add(3);
    R('A').onBecameVisible = [this] { Scene().RemoveRenderer(R('B').handle); };
    Saw({0, 1, 2});
    EXPECT_EQ(R('A').becameVisible, 1);
    EXPECT_EQ(R('B').becameVisible, 0);
    EXPECT_EQ(R('C').becameVisible, 1);
    EXPECT_EQ(Nodes(), "ABC");
    Scene().ProcessPendingRemovals();
    EXPECT_EQ(Nodes(), "AC");
}

// An OnBecameInvisible handler disables its own renderer and its
// neighbour's, destroying the neighbour at once: no node is skipped, none
// is read after its removal (ASan would see the freed neighbour), and the
// removals apply once every handler has run.
TEST_F(RendererSceneTest, BecameInvisibleHandlersRemovingRenderersSkipNothing)
{
    Add(5);
    Saw({0, 1, 2, 3, 4});
    Scene().BeginFrameVisibility();
    BoxRenderer* neighbour = &R('B');
    R('A').onBecameInvisible = [&] {
        Scene().RemoveRenderer(R('A').handle);
        Scene().RemoveRenderer(neighbour->handle);
        m_Renderers[1].reset(); // the neighbour is destroyed immediately
        neighbour = nullptr;
    };
    Scene().BeginFrameVisibility(); // unseen for a frame: all are told now
    for (char name : {'A', 'C', 'D', 'E'})
        EXPECT_EQ(R(name).becameInvisible, 1) << name;
    EXPECT_EQ(Nodes(), "DEC");
    for (int i = 0; i < Scene().GetNodeCount(); ++i)
        EXPECT_EQ(static_cast<BoxRenderer*>(Scene().GetNodes()[i].renderer)->handle, i);
    EXPECT_TRUE(Scene().GetPendingRemovals().empty());
}

TEST_F(RendererSceneTest, DirtyBoundsAreRecomputedOnceAndStaleHandlesSkipped)
{
    Add(2);
    const AABB moved(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
    R('B').SetBox(moved);
    Scene().SetDirtyAABB(1);
    Scene().SetDirtyAABB(1);
    EXPECT_EQ(Scene().GetDirtyList().size(), 1u);
    Scene().SetDirtyAABB(0);
    Scene().SetCleanBoundingBox(0, AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1))); // clean again: skipped
    Scene().RemoveRenderer(1);                                                // B leaves: its handle is stale
    Add(1);                                                                   // C takes handle 1, clean
    Scene().UpdateDirtyBounds();
    EXPECT_TRUE(Scene().GetDirtyList().empty());
    EXPECT_EQ(Scene().GetBounds()[0].m_Center, Vector3f(9, 9, 9));
    EXPECT_EQ(Scene().GetBounds()[1].m_Center, R('C').GetTransformInfo().worldAABB.m_Center);
}
