// The LOD group's stored form: its fields by name and a round trip of the
// levels with their renderers.
#include <gtest/gtest.h>

#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
TEST_F(RendererTest, LODGroupLevelsSurviveTheStoredForm)
{
    LODGroup& stored = Get<LODGroup>(NewGameObject("LODGroup"));
    const int renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer")).GetInstanceID();
    LOD fine, coarse;
    fine.screenRelativeHeight = 0.5f;
    fine.fadeTransitionWidth = 0.25f;
    LODRenderer entry;
    entry.renderer.SetInstanceID(renderer);
    // The same renderer is entered twice on purpose: the list has to come back with both entries,
    // not merged into one.
    fine.renderers = {entry, entry};
    coarse.screenRelativeHeight = 0.1f;
    stored.SetLODs({fine, coarse});

    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    // Stored data is matched by field name, so renaming one of these would cut existing files off
    // from their values.
    for (const char* field : {"m_LocalReferencePoint", "m_Size", "m_FadeMode", "m_AnimateCrossFading", "m_LODs",
                              "m_Enabled"})
        EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), field).IsNull()) << field;

    LODGroup& loaded = Get<LODGroup>(NewGameObject("LODGroup"));
    SafeReadObject(tree, WriteStream(stored), loaded);
    // A new group starts with three levels, so a count of two shows that loading replaces the list
    // instead of adding to it.
    ASSERT_EQ(loaded.GetLODCount(), 2);
    // Exact comparison holds even for 0.1f, because the floats are stored and read back without
    // arithmetic.
    EXPECT_EQ(loaded.GetLOD(0).screenRelativeHeight, 0.5f);
    EXPECT_EQ(loaded.GetLOD(0).fadeTransitionWidth, 0.25f);
    ASSERT_EQ(loaded.GetLOD(0).renderers.size(), 2u);
    EXPECT_EQ(loaded.GetLOD(0).renderers[1].renderer.GetInstanceID(), renderer);
    EXPECT_EQ(loaded.GetLOD(1).screenRelativeHeight, 0.1f);
    EXPECT_TRUE(loaded.GetLOD(1).renderers.empty());
}
}
