/*
 * Checks how a mesh renderer moves between the update queue and the shared renderer scene, and how
 * its material, sorting and lightmap settings are kept and serialized. Enabling only queues a
 * renderer; Renderer::UpdateAllRenderers gives it a scene handle, and disabling takes that handle
 * away at once. The scene keeps its nodes packed, so handles change on removal, and it lists dirty
 * handles apart from the dirty byte in each node. Tests that name exact handles depend on the
 * scene being empty when they start.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{

// A renderer added to a game object has one empty material slot, so it draws
// with the default material instead of nothing.
TEST_F(RendererTest, ARendererAddedToAGameObjectHasOneEmptyMaterialSlot)
{
    for (const char* className : {"MeshRenderer", "SkinnedMeshRenderer", "LineRenderer", "TrailRenderer"})
    {
        Kyvex::GameObject& gameObject = NewGameObject(className);
        // The lookup uses the base class ID, so the same line finds each of the four concrete
        // renderers.
        const Renderer& renderer = Get<Renderer>(gameObject);
        ASSERT_EQ(renderer.GetMaterialCount(), 1) << className;
        EXPECT_EQ(renderer.GetMaterial(0), 0) << className;
    }
}

TEST_F(RendererTest, EnablingWaitsForTheUpdateAndDisablingRemovesAtOnce)
{
    Kyvex::GameObject& gameObject = NewGameObject("MeshRenderer", "VisibilityProbe");
    MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
    // A handle of -1 means the renderer has no node in the scene; creating it has only queued it.
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    Renderer::UpdateAllRenderers(true);
    ASSERT_GE(renderer.GetSceneHandle(), 0);

    renderer.SetEnabled(false);
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    renderer.SetEnabled(true);
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    EXPECT_TRUE(renderer.IsQueuedForUpdate());
    Renderer::UpdateAllRenderers(true);
    ASSERT_GE(renderer.GetSceneHandle(), 0);

    // A visible renderer taken out of the scene is told it became invisible.
    renderer.BecameVisible();
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisibleInScene());
    // Taking the renderer out sends the second message; the first comes from the BecameVisible
    // call above. The earlier disabling sent nothing, because the renderer was not visible then.
    EXPECT_EQ(Get<VisibilityProbe>(gameObject).received,
              (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
}

namespace
{
// Copies the dirty handles into a vector, so that a test can compare the whole list, with its
// order and duplicates, in one check.
std::vector<int32_t> DirtyList(const RendererScene& scene)
{
    return std::vector<int32_t>(scene.GetDirtyList().begin(), scene.GetDirtyList().end());
}
} // namespace

// A renderer brought up to date clears its node's dirty byte; the listed
// handle it leaves behind (or one past the scene after a removal) is
// skipped when the scene brings its dirty bounds up to date.
TEST_F(RendererTest, AnUpdatedRendererClearsItsDirtyByte)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    Renderer::UpdateAllRenderers(true);
    // Empties the dirty list after the renderer has entered the scene, so the entries counted
    // below come from the SetDirty calls alone.
    scene.UpdateDirtyBounds();
    renderer.SetDirty();
    // The dirty byte is already 1, and that is what keeps the second call from adding another
    // entry.
    renderer.SetDirty(); // listed once
    EXPECT_EQ(DirtyList(scene), (std::vector<int32_t>{0}));
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 1);
    renderer.SetQueuedForUpdate(true);
    // This goes through the renderer, not through the scene's dirty list, so the byte is cleared
    // while the entry for handle 0 stays listed.
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 0);
    renderer.SetDirty(); // listed again, beside the stale entry
    EXPECT_EQ(DirtyList(scene), (std::vector<int32_t>{0, 0}));
    // The only node goes away while both entries still name handle 0, so the scene must check each
    // handle against its node count before it touches a node.
    renderer.SetEnabled(false);
    scene.UpdateDirtyBounds();
    EXPECT_TRUE(scene.GetDirtyList().empty());
    EXPECT_EQ(scene.GetNodeCount(), 0);
}

TEST_F(RendererTest, SceneMovesTheLastNodeIntoARemovedPlace)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& first = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    MeshRenderer& second = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    MeshRenderer& third = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    Renderer::UpdateAllRenderers(true);
    // The most recently queued renderer is handled first.
    ASSERT_EQ(third.GetSceneHandle(), 0);
    ASSERT_EQ(second.GetSceneHandle(), 1);
    ASSERT_EQ(first.GetSceneHandle(), 2);
    // Puts handle 2 in the dirty list. Removing handle 0 next moves this node there and leaves two
    // nodes, so the old entry 2 lies past the end and handle 0 has to be listed for the pending
    // change to survive.
    first.SetDirty();
    third.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(first.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(0).renderer, &first);
    EXPECT_EQ(scene.GetNode(0).boundsDirty, 1); // the dirty state moved with the node
    EXPECT_EQ(DirtyList(scene).back(), 0);

    // While removals are deferred, additions are refused and removals wait
    // for ProcessPendingRemovals; a refused renderer enters on a later update.
    scene.SetDeferRemovals(true);
    // The renderer loses its handle at once, but its node stays in place and is only marked
    // disabled, so the count remains 2 and no other node moves.
    second.SetEnabled(false);
    EXPECT_EQ(second.GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(scene.GetNode(1).disabled, 1);
    third.SetEnabled(true);
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(third.GetSceneHandle(), -1);
    scene.SetDeferRemovals(false);
    // The waiting node sits in the last place, 1, so removing it moves nothing and the first
    // renderer keeps handle 0.
    scene.ProcessPendingRemovals();
    EXPECT_EQ(scene.GetNodeCount(), 1);
    EXPECT_EQ(first.GetSceneHandle(), 0);
    // The refused renderer is still queued, so it enters without being enabled again and takes the
    // next free place, 1.
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(third.GetSceneHandle(), 1);
    scene.UpdateDirtyBounds();
    EXPECT_TRUE(scene.GetDirtyList().empty());
}

TEST_F(RendererTest, RendererQueuedDuringTheWalkWaitsForTheNextCall)
{
    Kyvex::GameObject& first = NewGameObject("HookedMeshRenderer");
    Kyvex::GameObject& second = NewGameObject("HookedMeshRenderer");
    auto& walking = static_cast<HookedMeshRenderer&>(Get<MeshRenderer>(first));
    auto& late = static_cast<HookedMeshRenderer&>(Get<MeshRenderer>(second));
    Renderer::UpdateAllRenderers(true);
    // Entering the scene has already run both hooks, so the counters restart here and the checks
    // below count only the walks under test.
    walking.updates = late.updates = 0;

    walking.SetQueuedForUpdate(true);
    // The hook runs inside UpdateRenderer, so the second renderer is queued while the list is
    // being walked. It must neither be updated in that walk nor be lost.
    walking.onUpdate = [&late] { late.SetQueuedForUpdate(true); };
    Renderer::UpdateAllRenderers(false);
    EXPECT_EQ(walking.updates, 1);
    EXPECT_EQ(late.updates, 0);
    // Without this the hook would queue the second renderer again in any later update of the
    // first.
    walking.onUpdate = nullptr;
    Renderer::UpdateAllRenderers(false); // pending renderers wait for a call that includes them
    EXPECT_EQ(late.updates, 0);
    Renderer::UpdateAllRenderers(true);
    EXPECT_EQ(late.updates, 1);
    // The first renderer was queued once and updated once; the later calls leave its count at 1
    // because nothing queued it again.
    EXPECT_EQ(walking.updates, 1);
}

TEST_F(RendererTest, MaterialCountAndSubsetIndices)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    renderer.SetMaterialCount(2);
    // Slot 5 is outside the two materials, yet the call still creates the list, in which each slot
    // starts with its own number.
    renderer.SetSubsetIndex(5, 9); // creates (0, 1), ignores the store
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<UInt32>{0, 1}));
    renderer.SetSubsetIndex(0, 7);
    renderer.SetSubsetIndex(1, 4);
    // Growing keeps the stored 7 and 4 and gives the new slot 2 its own number as subset.
    renderer.SetMaterialCount(3);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<UInt32>{7, 4, 2}));
    EXPECT_EQ(renderer.GetSubsetIndex(2), 2);
    renderer.ClearSubsetIndices();
    // With no list present, growing does not create one, and reading a slot then falls back to the
    // slot number: slot 3 gives 3.
    renderer.SetMaterialCount(4);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetSubsetIndex(3), 3);
}

// Each half of the key is the signed value plus 0x8000, with the layer in the upper 16 bits and
// the order in the lower. Layer 1 gives 0x8001 and order -2 gives 0x7FFE, so the key is
// 0x80017FFE. Comparing keys as unsigned numbers therefore sorts by layer first, and negative
// values come before positive ones.
TEST(RendererSortingKey, OrdersByLayerValueThenOrder)
{
    struct Case { int layer, order; uint32_t key; };
    for (const Case& c : {Case{-1, -1, 0x7FFF7FFFu}, Case{0, 0, 0x80008000u}, Case{1, -2, 0x80017FFEu},
                          Case{-32768, 32767, 0x0000FFFFu}})
        EXPECT_EQ(MakeSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;
}

// 0xFFFF is the stored form of no lightmap. Both -1 and 65535 reach it without an error. Cutting
// the other two values to 16 bits would give usable-looking indices, 65536 becoming 0 and -2
// becoming 0xFFFE, so they are refused with a message and stored as 0xFFFF.
TEST_F(RendererTest, LightmapIndexOutOfRangeStoresNoLightmap)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    ConsoleCapture console;
    struct Case { int value; uint16_t stored; bool error; };
    for (const Case& c : {Case{-1, 0xFFFF, false}, Case{0, 0, false}, Case{65535, 0xFFFF, false},
                          Case{65536, 0xFFFF, true}, Case{-2, 0xFFFF, true}})
    {
        // Removes the text of the previous case, so an earlier error cannot satisfy or spoil this
        // check.
        console.Clear();
        renderer.SetLightmapIndex(c.value, kDynamicLightmap);
        EXPECT_EQ(renderer.GetLightmapIndex(kDynamicLightmap), c.stored) << c.value;
        EXPECT_EQ(console.Text().find("Lightmap index must be less than 65535") != std::string::npos, c.error)
            << c.value;
    }
}

// The renderer's fields in a form every transfer kind must keep.
std::string Describe(MeshRenderer& renderer)
{
    // Values are joined with single spaces into one string, so one comparison covers them all. The
    // order matters: the round-trip test searches for the light probe usage directly followed by
    // the sorting layer ID.
    std::string text;
    auto add = [&text](auto value) { text += std::to_string(value) + " "; };
    add(renderer.GetEnabled());
    add(renderer.GetCastShadows());
    add(renderer.GetReceiveShadows());
    add(renderer.GetLightmapIndex(0));
    add(renderer.GetLightmapIndex(1));
    add(renderer.GetLightmapST(0).z);
    add(renderer.GetLightmapST(1).w);
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        add(renderer.GetMaterial(i));
    for (UInt32 s : renderer.GetSubsetIndices())
        add(s);
    add(renderer.GetLightProbeUsage());
    add(renderer.GetSortingLayerID());
    add(renderer.GetSortingOrder());
    return text;
}

TEST_F(RendererTest, RecordRoundTripsInEveryTransferKind)
{
    Kyvex::GameObject& source = NewGameObject("MeshRenderer");
    MeshRenderer& stored = Get<MeshRenderer>(source);
    Mesh& material = NewMeshWithSubMeshes(1); // any live object stands in for a material reference
    stored.SetCastShadows(0);
    stored.SetLightmapIndex(3, 0);
    stored.SetLightmapIndex(9, 1);
    stored.SetLightmapST(Vector4f(2, 3, 0.25f, 0.5f), 0);
    stored.SetLightmapST(Vector4f(1, 1, 0.75f, 0.125f), 1);
    stored.SetMaterialCount(2);
    // The referenced object is a mesh, so its ID is stored through the unchecked setter. Slot 0
    // keeps the empty reference, which covers both a null and a live one.
    stored.SetMaterialUnchecked(material.GetInstanceID(), 1);
    stored.SetSubsetIndex(0, 6);
    stored.SetLightProbeUsage(2); // anything but 1 is stored as false
    stored.SetSortingLayerID(77);
    stored.SetSortingOrder(-5);
    // The description ends in "2 77 -5" before storing. Searching for the usage together with the
    // layer ID 77 avoids replacing some other 2, and only the usage changes, to 0.
    const std::string expected = [&] {
        std::string text = Describe(stored);
        return text.replace(text.find(" 2 77"), 5, " 0 77");
    }();

    // Every reading starts from a new renderer, so values left by an earlier reading cannot make a
    // later one pass.
    auto fresh = [this]() -> MeshRenderer& { return Get<MeshRenderer>(NewGameObject("MeshRenderer")); };
    MeshRenderer& native = fresh();
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(Describe(native), expected);
    MeshRenderer& swapped = fresh();
    // The same flag is given to writer and reader, since a stream has to be read in the byte order
    // it was written in.
    ReadStream<true>(WriteStream<MeshRenderer, true>(stored), swapped);
    EXPECT_EQ(Describe(swapped), expected);
    MeshRenderer& safe = fresh();
    // The type tree built from the stored renderer describes the layout of the stream, and the
    // safe read finds its fields through it.
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(Describe(safe), expected);
    // The comparison covers names and order, so a renamed, moved, added or dropped field fails
    // here.
    const std::vector<std::string> fields = {"m_Enabled", "m_CastShadows", "m_ReceiveShadows", "m_LightmapIndex",
                                             "m_LightmapIndexDynamic", "m_LightmapTilingOffset",
                                             "m_LightmapTilingOffsetDynamic", "m_Materials", "m_SubsetIndices",
                                             "m_StaticBatchRoot", "m_UseLightProbes", "m_ReflectionProbeUsage",
                                             "m_ProbeAnchor", "m_SortingLayerID", "m_SortingOrder",
                                             "m_AdditionalVertexStreams"};
    std::vector<std::string> found;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        found.push_back(child.Name());
    found.erase(found.begin()); // the component's game object reference
    EXPECT_EQ(found, fields);

    struct Collect : GenerateIDFunctor
    {
        std::vector<SInt32> ids;
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override
        {
            // Records each reference and returns it unchanged, so the walk reveals which IDs are
            // visited without redirecting them.
            ids.push_back(id);
            return id;
        }
    } collect;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&collect);
    ObjectTransferTarget(stored).TransferRemapPPtrs(remap);
    EXPECT_NE(std::find(collect.ids.begin(), collect.ids.end(), material.GetInstanceID()), collect.ids.end());
    EXPECT_EQ(stored.GetLightProbeUsage(), 0); // the walk normalises the usage as a load would
}

} // namespace
