// LOD groups registering their renderers: masks, groups that share a
// renderer, disabled groups, transform changes and older stored forms.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// The fade width is zero, so a test that uses this helper sees no cross-fade. Renderers go in by
// instance ID, not by pointer, and an empty list gives a level that selects nothing to draw.
LOD Level(float height, std::vector<Renderer*> renderers)
{
    LOD lod{height, 0.0f, {}};
    for (Renderer* renderer : renderers)
    {
        LODRenderer entry;
        entry.renderer.SetInstanceID(renderer->GetInstanceID());
        lod.renderers.push_back(entry);
    }
    return lod;
}

class LODGroupRegistrationTest : public RendererTest
{
protected:
    MeshRenderer& NewRenderer()
    {
        MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
        Renderer::UpdateAllRenderers(true); // into the scene
        return renderer;
    }
    // The lookup goes through the renderer's scene handle, so the renderer has to be in the scene
    // already. NewRenderer sees to that by running the renderer update before it returns.
    const SceneNode& NodeOf(const Renderer& renderer) { return GetRendererScene().GetNode(renderer.GetSceneHandle()); }
};

// A group added to a game object starts with three levels ending at 60 %,
// 30 % and 10 % of the screen height, without renderers or cross-fades.
TEST_F(LODGroupRegistrationTest, AnAddedGroupStartsWithThreeEmptyLevels)
{
    const LODGroup& group = Get<LODGroup>(NewGameObject("LODGroup"));
    ASSERT_EQ(group.GetLODCount(), 3);
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(group.GetLOD(i).screenRelativeHeight, heights[i]) << i;
        EXPECT_EQ(group.GetLOD(i).fadeTransitionWidth, 0.0f) << i;
        EXPECT_TRUE(group.GetLOD(i).renderers.empty()) << i;
    }
}

TEST_F(LODGroupRegistrationTest, RendererInSeveralLODsGetsTheirBits)
{
    MeshRenderer& renderer = NewRenderer();
    LODGroup& group = Get<LODGroup>(NewGameObject("LODGroup"));
    // Each level owns one bit of the mask, counted from the first. The renderer stands in levels 0
    // and 2, which gives 0b101, and the empty level 1 leaves its bit clear.
    group.SetLODs({Level(0.6f, {&renderer}), Level(0.3f, {}), Level(0.1f, {&renderer})});
    ConsoleCapture console;
    group.AwakeAfterLoad(0);
    // Index 0 is the empty record that unregistered groups point at, so a registered group has to
    // get 1 or more.
    EXPECT_GE(group.GetGroupIndex(), 1);
    EXPECT_EQ(NodeOf(renderer).lodMask, 0b101u);
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, group.GetGroupIndex());
    // Several levels of one group may share a renderer. Only a second group counts as a conflict,
    // so no warning may appear here.
    EXPECT_EQ(console.Text().find("more than one LODGroup"), std::string::npos);
    // Deactivating takes the renderers out altogether: the mask is cleared and the renderer
    // forgets its group. Disabling the group, tested further down, keeps the mask.
    group.Deactivate(0);
    EXPECT_EQ(NodeOf(renderer).lodMask, 0u);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
}

TEST_F(LODGroupRegistrationTest, SecondGroupOfARendererIsRefusedWithAWarning)
{
    MeshRenderer& renderer = NewRenderer();
    renderer.GetGameObject()->SetName("Rock");
    LODGroup& first = Get<LODGroup>(NewGameObject("LODGroup"));
    LODGroup& second = Get<LODGroup>(NewGameObject("LODGroup"));
    first.GetGameObject()->SetName("Near");
    second.GetGameObject()->SetName("Far");
    first.SetLODs({Level(0.5f, {&renderer})});
    second.SetLODs({Level(0.5f, {}), Level(0.2f, {&renderer})});
    // The order of the two awakes decides who owns the renderer: the group that registers first
    // keeps it. The capture starts afterwards, so the text can only come from the second
    // registration.
    first.AwakeAfterLoad(0);
    ConsoleCapture console;
    second.AwakeAfterLoad(0);
    // The message names the refused group first and the holder second.
    EXPECT_NE(console.Text().find("Renderer 'Rock' is registered with more than one LODGroup ('Far' and 'Near')."),
              std::string::npos);
    EXPECT_EQ(renderer.GetLODGroup(), &first);
    // The second group lists the renderer in its level 1 and would have set 0b10. The mask still
    // shows the first group's bit alone.
    EXPECT_EQ(NodeOf(renderer).lodMask, 0b1u);
}

TEST_F(LODGroupRegistrationTest, DisabledGroupKeepsMasksOnTheEmptyRecord)
{
    MeshRenderer& renderer = NewRenderer();
    LODGroup& group = Get<LODGroup>(NewGameObject("LODGroup"));
    group.SetLODs({Level(0.5f, {&renderer})});
    group.AwakeAfterLoad(0);
    group.SetEnabled(false);
    EXPECT_EQ(group.GetGroupIndex(), 0);
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 0);
    EXPECT_EQ(NodeOf(renderer).lodMask, 0b1u); // record 0 selects nothing: hidden
}

TEST_F(LODGroupRegistrationTest, ScalingRebuildsTheRecordAndMovingMovesTheReferencePoint)
{
    LODGroup& group = Get<LODGroup>(NewGameObject("LODGroup"));
    group.SetLODs({Level(0.5f, {})});
    group.AwakeAfterLoad(0);
    auto& transform = *static_cast<Transform*>(group.GetGameObject()->QueryTransform());
    const LODGroupManager& manager = GetLODGroupManager();
    transform.SetLocalPosition(Vector3f(3, 0, 0));
    // The test passes the change flag by hand. A move alone shifts the reference point and leaves
    // the switch distances as they were.
    group.TransformChanged(kPositionChanged);
    EXPECT_EQ(manager.GetRecord(group.GetGroupIndex()).referencePoint, Vector3f(3, 0, 0));
    // A switch distance is the world size divided by the level's height, here 1 / 0.5 = 2.
    EXPECT_EQ(manager.GetRecord(group.GetGroupIndex()).switchDistances[0], 2.0f);
    transform.SetLocalScale(Vector3f(1, -4, 2));
    group.TransformChanged(kScaleChanged);
    // The world size follows the largest scale component by magnitude: of (1, -4, 2) that is 4,
    // with the sign dropped. The switch distance grows with it to 4 / 0.5 = 8.
    EXPECT_EQ(manager.GetRecord(group.GetGroupIndex()).worldSize, 4.0f);
    EXPECT_EQ(manager.GetRecord(group.GetGroupIndex()).switchDistances[0], 8.0f);
}

// The older stored form, as files of type version 1 hold it.
class OldLODGroup : public Kyvex::Component
{
public:
    static constexpr int kClassID = 309;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    std::vector<LODStruct50> lods;
};

template<class TransferFunction>
void OldLODGroup::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(1);
    // Except for the levels, the fields are locals with fixed defaults. The class exists to write
    // an old stream, and anything read into these locals would be lost.
    Vector3f reference;
    float size = 1.0f;
    int fadeMode = 0;
    bool animate = false, enabled = true;
    transfer.Transfer(reference, "m_LocalReferencePoint", 0x200000);
    transfer.Transfer(size, "m_Size");
    transfer.Transfer(fadeMode, "m_FadeMode");
    transfer.Transfer(animate, "m_AnimateCrossFading");
    transfer.Align();
    transfer.Transfer(lods, "m_LODs");
    transfer.Transfer(enabled, "m_Enabled", 1);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(OldLODGroup)

TEST_F(LODGroupRegistrationTest, OlderFilesSwapFadeModesAndLongListsAreCutToEight)
{
    OldLODGroup old(kMemDefault, 0);
    // Nine levels, one more than a group keeps, with heights falling from 0.9 to 0.1. Only the
    // first carries a fade mode of its own, 1.
    for (int i = 0; i < 9; ++i)
        old.lods.push_back(LODStruct50{0.9f - 0.1f * float(i), i == 0 ? 1 : 0, 0.25f, {}});
    TypeTree tree;
    old.BuildTypeTree(tree, 0);
    LODGroup& loaded = Get<LODGroup>(NewGameObject("LODGroup"));
    // The type tree must be the old class's, since it describes the layout of the bytes that
    // WriteStream produces from the same object.
    SafeReadObject(tree, WriteStream(old), loaded);
    // The group's own stored mode is 0, so the 2 comes from the 1 held in the first level,
    // translated on loading.
    EXPECT_EQ(loaded.GetFadeMode(), 2);
    ASSERT_EQ(loaded.GetLODCount(), 8);
    EXPECT_EQ(loaded.GetLOD(7).fadeTransitionWidth, 0.25f);
}
} // namespace
