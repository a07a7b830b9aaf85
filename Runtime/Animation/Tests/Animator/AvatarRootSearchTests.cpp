// The avatar root search: which transform of a hierarchy stands for the
// skeleton's root, by paths and by the names of direct children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AvatarRootSearch.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Builds small transform hierarchies from index tables and checks which transform the search picks
// against one compiled four-node rig. Build keeps the transforms in table order, so IndexOf can
// turn the search's answer back into a table index. The constant that Compile returns belongs to
// the fixture's avatar and lasts until the next Compile replaces it.
struct RootSearchNode
{
    const char* name;
    int parent; // index among the earlier nodes; -1 for the start transform
};

struct RootSearchAvatarDeleter
{
    void operator()(Avatar* avatar) const { DeleteSingleObject(avatar); }
};

// Root with Hips below it, Spine and LeftLeg below Hips.
cliptest::RigSource RootSearchRig()
{
    cliptest::RigSource source;
    source.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}, {"LeftLeg", 1, {}}};
    return source;
}

class AvatarRootSearchTest : public testing::Test
{
protected:
    // The first node's hierarchy takes the others with it, since the tables hang them all below
    // it. The list itself is not emptied here.
    void TearDown() override
    {
        if (!m_Nodes.empty())
            DestroyGameObjectHierarchy(*m_Nodes[0]->GetGameObject());
    }
    // A parent must stand earlier in the table than its children, because it is looked up among
    // the transforms already stored. The table needs at least one entry, and m_Nodes must be empty
    // beforehand or the indexes would refer to the previous scene.
    Transform& Build(const std::vector<RootSearchNode>& nodes)
    {
        for (const RootSearchNode& node : nodes)
        {
            Kyvex::GameObject& object = CreateGameObject(node.name, "Transform", nullptr);
            Transform& transform = *object.QueryComponent<Transform>();
            if (node.parent >= 0)
                transform.SetParent(m_Nodes[node.parent]);
            m_Nodes.push_back(&transform);
        }
        return *m_Nodes[0];
    }
    const torvane::AvatarConstant& Compile()
    {
        m_Avatar.reset(static_cast<Avatar*>(Object::CreateByClassID(Avatar::kClassID, 0, kMemBaseObject)));
        cliptest::CompileAvatar(*m_Avatar, RootSearchRig());
        return *m_Avatar->GetAsset();
    }
    // A null transform gives -1 too, which is what a row expecting no root compares against.
    int IndexOf(const Transform* transform) const
    {
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (m_Nodes[i] == transform)
                return int(i);
        return -1;
    }

    std::vector<Transform*> m_Nodes;
    std::unique_ptr<Avatar, RootSearchAvatarDeleter> m_Avatar;
};
} // namespace

TEST_F(AvatarRootSearchTest, ThePathMatchPicksTheTransformThatAccountsForMostNodes)
{
    struct Case
    {
        const char* what;
        std::vector<RootSearchNode> scene;
        int expected; // scene index, -1 for none
    };
    // In the second row Inner sees Hips, Hips/Spine and Hips/LeftLeg, three matches, while
    // Animator sees them behind Inner/ and matches none. In the third, A and B match one Hips
    // each.
    const Case cases[] = {
        {"the start's children carry the paths", {{"Animator", -1}, {"Hips", 0}, {"Spine", 1}, {"LeftLeg", 1}}, 0},
        {"one extra level", {{"Animator", -1}, {"Inner", 0}, {"Hips", 1}, {"Spine", 2}, {"LeftLeg", 2}}, 1},
        {"equal scores give the earlier in pre-order",
         {{"Animator", -1}, {"A", 0}, {"Hips", 1}, {"B", 0}, {"Hips", 3}, {"Padding", 0}, {"More", 0}}, 1},
        {"no name matches", {{"Animator", -1}, {"Other", 0}}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const torvane::AvatarConstant& constant = Compile();
        Transform& start = Build(c.scene);
        Transform* root = avatarroot::FindAvatarRoot(*constant.m_AvatarSkeleton, constant.m_SkeletonNameIDArray.begin(), start, true);
        EXPECT_EQ(IndexOf(root), c.expected);
        // The next row needs an empty scene, and the fixture runs TearDown again after the last
        // one. Clearing the list keeps both away from destroyed transforms, and has to come second
        // because TearDown needs the first entry.
        TearDown();
        m_Nodes.clear();
    }
}

TEST_F(AvatarRootSearchTest, ANodeNamedTransformUnderTheWrongParentDoesNotCount)
{
    const torvane::AvatarConstant& constant = Compile();
    // Spine beside Hips instead of below it.
    Transform& start = Build({{"Animator", -1}, {"Hips", 0}, {"Spine", 0}, {"LeftLeg", 1}});
    // Hips and Hips/LeftLeg are paths of the rig; a bare Spine is not. The start itself adds
    // nothing, hence 2.
    EXPECT_EQ(avatarroot::CountPathMatches(start, *constant.m_AvatarSkeleton, 0, CRC32Begin()), 2);
    EXPECT_EQ(avatarroot::FindAvatarRoot(*constant.m_AvatarSkeleton, constant.m_SkeletonNameIDArray.begin(), start, true), &start);
}

TEST_F(AvatarRootSearchTest, TheNameMatchComparesOnlyDirectChildrenAgainstEveryID)
{
    const std::vector<UInt32> names = {CRC32OfText("Root"), CRC32OfText("Hips"), CRC32OfText("Spine"), CRC32OfText("LeftLeg"),
                                       CRC32OfText("Spine")};
    torvane::Skeleton skeleton; // only its node count matters here
    Transform& start = Build({{"Animator", -1}, {"Hips", 0}, {"Deep", 0}, {"Spine", 2}, {"LeftLeg", 2}});
    // Spine occurs twice among the IDs and counts twice; Deep's children are
    // not the start's.
    EXPECT_EQ(avatarroot::CountNameMatches(start, UInt32(names.size()), names.data()), 1);
    // Below Deep, Spine matches two of the five IDs and LeftLeg one, so 3.
    EXPECT_EQ(avatarroot::CountNameMatches(*m_Nodes[2], UInt32(names.size()), names.data()), 3);
    const torvane::AvatarConstant& constant = Compile();
    std::vector<UInt32> bareNames = {CRC32OfText("Root"), CRC32OfText("Hips"), CRC32OfText("Spine"), CRC32OfText("LeftLeg")};
    // With four distinct IDs Deep scores 2 and the start 1. No length goes with the ID pointer, so
    // the array holds one ID per rig node.
    EXPECT_EQ(avatarroot::FindAvatarRoot(*constant.m_AvatarSkeleton, bareNames.data(), start, false), m_Nodes[2]);
    EXPECT_EQ(avatarroot::FindAvatarRoot(skeleton, names.data(), start, false), nullptr);
}

TEST_F(AvatarRootSearchTest, AnEmptySkeletonGivesNull)
{
    torvane::Skeleton empty;
    Transform& start = Build({{"Animator", -1}, {"Hips", 0}});
    // The ID pointer is null, so an empty skeleton has to be answered without reading an ID.
    EXPECT_EQ(avatarroot::FindAvatarRoot(empty, nullptr, start, true), nullptr);
    EXPECT_EQ(avatarroot::FindAvatarRoot(empty, nullptr, start, false), nullptr);
}
