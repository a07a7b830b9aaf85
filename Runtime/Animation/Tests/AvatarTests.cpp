// The avatar asset and its constant: the stored form in every transfer
// kind, upgrades of older data, the asset's edges, and the refusal of
// constants whose indices or counts leave their arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

using namespace torvane;
using torvane::math::xform;

namespace
{
// Objects made by CreateByClassID go back through DeleteSingleObject. As the deleter of a
// unique_ptr it also runs when a failed ASSERT leaves a test early, so the avatar is still
// released.
struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteSingleObject(object); }
};
using AvatarPtr = std::unique_ptr<Avatar, ObjectDeleter>;

// ReadBack and the upgrade tests pass an empty name for the avatar they read into, so a name that
// matches afterwards must have come from the stored bytes.
AvatarPtr NewAvatar(const char* name = "Rig")
{
    auto* avatar = static_cast<Avatar*>(Object::CreateByClassID(Avatar::kClassID, 0, kMemBaseObject));
    avatar->SetName(name);
    return AvatarPtr(avatar);
}

xform At(float x, float y, float z)
{
    xform local;
    local.t = {x, y, z, 0.0f};
    return local;
}

// Root, Hips below it, then a spine and two legs; listed children first to
// show the compiler's parents-first order.
cliptest::RigSource Biped(bool human)
{
    cliptest::RigSource source;
    // The second value is the parent's index in this list, not in the compiled order: 2 is Hips
    // and 3 is Root. Compiling gives Root, Hips, Spine, LeftLeg, RightLeg, the numbering the
    // tests' expected indices use.
    source.nodes = {{"Spine", 2, At(0, 0.2f, 0)}, {"LeftLeg", 2, At(-0.1f, -0.4f, 0)}, {"Hips", 3, At(0, 1, 0)},
                    {"Root", -1, xform()},        {"RightLeg", 2, At(0.1f, -0.4f, 0)}};
    // The two forms fill different parts of the constant: human bone slots in one, a root-motion
    // node in the other. A test that must cover both has to run with both values of `human`.
    if (human)
        source.humanBones = {{0, "Hips"}, {1, "LeftLeg"}, {2, "RightLeg"}, {7, "Spine"}};
    else
        source.rootMotionNode = "Hips";
    return source;
}

// A generic rig of `count` nodes in a chain.
cliptest::RigSource Chain(int count)
{
    cliptest::RigSource source;
    // The parent i - 1 gives Bone0 the parent -1, which makes it the root, and puts parents before
    // their children without any reordering.
    for (int i = 0; i < count; ++i)
        source.nodes.push_back({"Bone" + std::to_string(i), i - 1, At(0, float(i), 0)});
    return source;
}

template<bool kSwap>
std::vector<UInt8> WriteAvatar(Avatar& avatar)
{
    // The source is taken by non-const reference because the transfer functions are shared by
    // reading and writing.
    return WriteObjectBytes<kSwap>(avatar);
}

template<bool kSwap>
size_t ReadAvatar(const std::vector<UInt8>& bytes, Avatar& avatar)
{
    MemoryCacheReader reader(bytes);
    // The byte order is chosen twice, by the template argument and by this flag, and the two must
    // agree.
    StreamReadTransferT<kSwap> transfer(kSwap ? UInt32(kSwapEndianess) : 0u);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    avatar.Transfer(transfer);
    // Callers compare this result with the byte count, so a read that stops short of the end, or
    // leaves the stream out of step, fails the test.
    return transfer.GetReader().EndRead();
}

// The tree describes the layout of the stored data for the safe reader. `swapped` must match the
// byte order the bytes were written in.
TypeTree AvatarTree(Avatar& avatar, bool swapped = false)
{
    TypeTree tree;
    BuildTypeTreeOf(avatar, "Avatar", tree, swapped ? UInt32(kSwapEndianess) : 0u);
    return tree;
}

// Read kinds: 0 native stream, 1 swapped stream, 2 safe, 3 swapped safe.
AvatarPtr ReadBack(Avatar& source, int kind)
{
    // Odd kinds are swapped and kinds below 2 are streamed. Kind 3, for example, writes swapped
    // bytes and reads them by way of the type tree.
    const bool swapped = kind % 2 == 1;
    const std::vector<UInt8> bytes = swapped ? WriteAvatar<true>(source) : WriteAvatar<false>(source);
    AvatarPtr read = NewAvatar("");
    if (kind < 2)
    {
        // This holds for refused constants too: the stream must be consumed to its end even when
        // the avatar drops what it read.
        EXPECT_EQ(swapped ? ReadAvatar<true>(bytes, *read) : ReadAvatar<false>(bytes, *read), bytes.size());
    }
    else
        SafeReadValue(AvatarTree(source, swapped), bytes, *read, "Avatar", swapped ? UInt32(kSwapEndianess) : 0u);
    return read;
}

void ExpectSameSkeleton(const Skeleton& actual, const Skeleton& expected)
{
    // Both sizes are asserted because the loop indexes nodes and IDs by the one node count. An
    // ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(actual.GetNodeCount(), expected.GetNodeCount());
    ASSERT_EQ(actual.m_ID.size(), expected.m_ID.size());
    for (UInt32 i = 0; i < expected.GetNodeCount(); ++i)
    {
        EXPECT_EQ(actual.m_Node[i].m_ParentId, expected.m_Node[i].m_ParentId) << i;
        EXPECT_EQ(actual.m_Node[i].m_AxesId, expected.m_Node[i].m_AxesId) << i;
        EXPECT_EQ(actual.m_ID[i], expected.m_ID[i]) << i;
    }
}

void ExpectSamePose(const SkeletonPose& actual, const SkeletonPose& expected)
{
    ASSERT_EQ(actual.m_X.size(), expected.m_X.size());
    // Exact comparison is right here: the transforms are stored and loaded again, not recomputed,
    // so no rounding is expected.
    for (UInt32 i = 0; i < expected.m_X.size(); ++i)
        EXPECT_EQ(actual.m_X[i], expected.m_X[i]) << i;
}

template<class Array>
std::vector<SInt64> Values(const Array& array)
{
    // Widening to SInt64 lets arrays of signed indices and of unsigned IDs be compared with the
    // same kind of literal list. A signed -1 stays -1, and a 32-bit ID keeps its value instead of
    // turning negative.
    return std::vector<SInt64>(array.begin(), array.end());
}

void ExpectSameAvatar(const Avatar& actual, const Avatar& expected)
{
    EXPECT_STREQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.GetAvatarSize(), expected.GetAvatarSize());
    EXPECT_EQ(actual.GetNameTable(), expected.GetNameTable());
    const AvatarConstant* a = actual.GetAsset();
    const AvatarConstant* e = expected.GetAsset();
    // The comparisons below dereference the constant, so a read that left none has to stop here.
    // The expected avatar must have been compiled by the caller; its constant is not checked.
    ASSERT_NE(a, nullptr);
    ExpectSameSkeleton(*a->m_AvatarSkeleton, *e->m_AvatarSkeleton);
    ExpectSamePose(*a->m_AvatarSkeletonPose, *e->m_AvatarSkeletonPose);
    ExpectSamePose(*a->m_DefaultPose, *e->m_DefaultPose);
    EXPECT_EQ(Values(a->m_SkeletonNameIDArray), Values(e->m_SkeletonNameIDArray));
    EXPECT_EQ(Values(a->m_HumanSkeletonIndexArray), Values(e->m_HumanSkeletonIndexArray));
    EXPECT_EQ(Values(a->m_HumanSkeletonReverseIndexArray), Values(e->m_HumanSkeletonReverseIndexArray));
    EXPECT_EQ(a->m_RootMotionBoneIndex, e->m_RootMotionBoneIndex);
    EXPECT_EQ(a->m_RootMotionBoneX, e->m_RootMotionBoneX);
    EXPECT_EQ(Values(a->m_RootMotionSkeletonIndexArray), Values(e->m_RootMotionSkeletonIndexArray));
    // Without a root-motion skeleton in the source there is nothing to compare with, and whatever
    // the read avatar holds in its place is left to other tests.
    if (!e->m_RootMotionSkeleton.IsNull())
    {
        ExpectSameSkeleton(*a->m_RootMotionSkeleton, *e->m_RootMotionSkeleton);
        ExpectSamePose(*a->m_RootMotionSkeletonPose, *e->m_RootMotionSkeletonPose);
    }
    EXPECT_EQ(actual.IsHuman(), expected.IsHuman());
    // A rig without a human reads back with an empty one.
    ASSERT_FALSE(a->m_Human.IsNull());
    // Past this point both sides are expected to hold a full human. A generic source may have
    // none, so its human must not be dereferenced.
    if (!expected.IsHuman())
        return;
    const Human& h = *a->m_Human;
    const Human& eh = *e->m_Human;
    ExpectSameSkeleton(*h.m_Skeleton, *eh.m_Skeleton);
    ExpectSamePose(*h.m_SkeletonPose, *eh.m_SkeletonPose);
    for (size_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        EXPECT_EQ(h.m_HumanBoneIndex[bone], eh.m_HumanBoneIndex[bone]) << bone;
        EXPECT_EQ(h.m_HumanBoneMass[bone], eh.m_HumanBoneMass[bone]) << bone;
        // The collider, hand and arm-stretch checks use literals instead of the source's values,
        // so they also fail when source and copy agree on a wrong number.
        EXPECT_EQ(h.m_ColliderIndex[bone], -1);
    }
    EXPECT_EQ(h.m_LeftHand->m_HandBoneIndex[14], -1);
    EXPECT_EQ(h.m_ArmStretch, 0.05f);
    EXPECT_EQ(h.m_Scale, eh.m_Scale);
}

// The message callback is a plain function with no place for a test's own state, so it records
// into this global. SetUp clears it, which keeps one test's messages out of the next.
std::vector<std::string> gReceived;

// The name is stored in place of the number so that a failed comparison prints something readable.
// The receiving object and the message data are ignored.
void RecordMessage(Object*, int messageID, MessageData&)
{
    gReceived.push_back(GetMessageHandler().GetMessageName(messageID));
}

class AvatarTest : public ::testing::Test
{
protected:
    // The handler has to exist before a callback can be registered with it, and the forwarders are
    // set up once the callback is in place. The callback belongs to AnimationClip because the test
    // that listens uses a clip as the avatar's user.
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        RegisterMessageCallback(AnimationClip::kClassID, kOnDidModifyAvatar, RecordMessage, 0);
        InitializeMessageForwarders();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
    void SetUp() override { gReceived.clear(); }
};
} // namespace

TEST_F(AvatarTest, TheCompilerListsParentsFirstByPath)
{
    AvatarPtr avatar = NewAvatar();
    cliptest::CompileAvatar(*avatar, Biped(false));
    // The root's own name is left out: its path is empty and its children's paths start with their
    // own names. Siblings keep their listed order, so Spine comes before LeftLeg.
    EXPECT_EQ(cliptest::CompiledPaths(Biped(false)),
              (std::vector<std::string>{"", "Hips", "Hips/Spine", "Hips/LeftLeg", "Hips/RightLeg"}));
    const AvatarConstant& constant = *avatar->GetAsset();
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    // A node's ID is the CRC32 of its full path, not of its bare name, so equally named nodes in
    // different branches get separate IDs.
    EXPECT_EQ(Values(skeleton.m_ID), (std::vector<SInt64>{CRC32OfText(""), CRC32OfText("Hips"), CRC32OfText("Hips/Spine"),
                                                          CRC32OfText("Hips/LeftLeg"), CRC32OfText("Hips/RightLeg")}));
    // Node 4 is RightLeg. Its parent was entry 2 in the source list and is node 1 once Hips has
    // moved up.
    EXPECT_EQ(skeleton.m_Node[4].m_ParentId, 1);
    EXPECT_EQ(avatar->GetNameTable().at(CRC32OfText("Hips/Spine")), "Hips/Spine");
    // The bare name is entered besides the path, under its own hash, so a lookup works with
    // either.
    EXPECT_EQ(avatar->GetNameTable().at(CRC32OfText("Spine")), "Spine");
    // The root-motion node is given by name, and the index stored for it is the one after sorting.
    EXPECT_EQ(constant.m_RootMotionBoneIndex, 1);
    EXPECT_EQ(Values(constant.m_RootMotionSkeletonIndexArray), (std::vector<SInt64>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ValidateAvatarConstant(constant), "");
    EXPECT_GT(avatar->GetAvatarSize(), 0u);
}

TEST_F(AvatarTest, AvatarsRoundTripInEveryReadKind)
{
    for (bool human : {false, true})
        for (int kind = 0; kind < 4; ++kind)
        {
            SCOPED_TRACE(testing::Message() << (human ? "humanoid" : "generic") << " kind " << kind);
            AvatarPtr source = NewAvatar(human ? "Human" : "Generic");
            cliptest::CompileAvatar(*source, Biped(human));
            EXPECT_EQ(source->IsHuman(), human);
            AnimationLog log;
            AvatarPtr read = ReadBack(*source, kind);
            // A refused constant would be reported in the log, so an empty log shows that
            // validation accepted what was read.
            EXPECT_TRUE(log.Texts().empty());
            ExpectSameAvatar(*read, *source);
            if (human)
            {
                // The human skeleton of this rig takes in all five nodes, Root included, in the
                // same order, so the reverse index maps each node to itself.
                EXPECT_EQ(Values(read->GetAsset()->m_HumanSkeletonReverseIndexArray), (std::vector<SInt64>{0, 1, 2, 3, 4}));
            }
        }
}

TEST_F(AvatarTest, TheStoredTreeCarriesTheConstantsVersion)
{
    AvatarPtr avatar = NewAvatar();
    // This avatar was never compiled, so the nodes found below show that the layout is described
    // in full even when there is no constant.
    TypeTree tree = AvatarTree(*avatar);
    const int constant = FindNode(tree, "m_Avatar");
    ASSERT_GE(constant, 0);
    EXPECT_STREQ(TypeTreeIterator(&tree, constant).Type(), "AvatarConstant");
    // The upgrade test below writes lower numbers into this same node to make current data pass
    // for older data.
    EXPECT_EQ(tree.GetNode(constant).m_Version, 3);
    EXPECT_GE(FindNode(tree, "m_TOS"), 0);
    EXPECT_GE(FindNode(tree, "m_HumanBoneMass"), 0);
}

// Older stored data, as a table: the former field name, the root-motion
// skeleton of version 1 and the reverse human index of version 2.
TEST_F(AvatarTest, OlderConstantsAreUpgradedByTheSafeReader)
{
    {
        SCOPED_TRACE("former name of the avatar skeleton");
        AvatarPtr source = NewAvatar();
        cliptest::CompileAvatar(*source, Biped(false));
        const std::vector<UInt8> bytes = WriteAvatar<false>(*source);
        TypeTree tree = AvatarTree(*source);
        // The name is changed in the tree alone. The bytes carry no field names, so they serve
        // unchanged as data stored under the former name.
        tree.SetName(FindNode(tree, "m_AvatarSkeleton"), "m_Skeleton");
        AvatarPtr read = NewAvatar("");
        // The rename table is what lets the reader match the former name to the present field; the
        // other safe reads in these tests do without it.
        SafeReadValue(tree, bytes, *read, "Avatar", 0, &GetFieldRenames());
        ASSERT_NE(read->GetAsset(), nullptr);
        ExpectSameSkeleton(*read->GetAsset()->m_AvatarSkeleton, *source->GetAsset()->m_AvatarSkeleton);
    }
    struct Case
    {
        int version;
        bool rootMotionBuilt;
        std::vector<SInt64> reverse;
    };
    // Ten entries of -1 are what the source is filled with further down. Version 3 data must come
    // back like this, since a current constant is taken as stored and not rebuilt.
    const std::vector<SInt64> stored(10, -1);
    std::vector<SInt64> rebuilt;
    for (SInt64 i = 0; i < 10; ++i)
        rebuilt.push_back(i);
    // The steps add up: version 1 gets the root-motion skeleton and the reverse index, version 2
    // the reverse index alone, version 3 neither.
    for (const Case& c : {Case{1, true, rebuilt}, Case{2, false, rebuilt}, Case{3, false, stored}})
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        AvatarPtr source = NewAvatar();
        cliptest::RigSource rig = Chain(10);
        rig.humanBones = {{0, "Bone9"}};  // the whole chain above it is the human skeleton
        cliptest::CompileAvatar(*source, rig);
        AvatarConstant& constant = const_cast<AvatarConstant&>(*source->GetAsset());
        // The rig names no root-motion node, so one is set by hand; 3 lies within the ten nodes
        // and passes validation. The skeleton built for version 1 still covers the whole chain,
        // not just the nodes down to Bone3.
        constant.m_RootMotionBoneIndex = 3;
        // Wiping the index before writing makes the result telling: values 0 to 9 after the read
        // can only come from the upgrade.
        std::fill(constant.m_HumanSkeletonReverseIndexArray.begin(), constant.m_HumanSkeletonReverseIndexArray.end(), -1);
        const std::vector<UInt8> bytes = WriteAvatar<false>(*source);
        TypeTree tree = AvatarTree(*source);
        // Only the version number differs between the three cases; bytes and fields stay the same.
        // The upgrade must therefore be driven by the version, not by a missing field.
        tree.GetNode(FindNode(tree, "m_Avatar")).m_Version = SInt16(c.version);
        AvatarPtr read = NewAvatar("");
        SafeReadValue(tree, bytes, *read, "Avatar");
        const AvatarConstant* upgraded = read->GetAsset();
        ASSERT_NE(upgraded, nullptr);
        EXPECT_EQ(Values(upgraded->m_HumanSkeletonReverseIndexArray), c.reverse);
        if (c.rootMotionBuilt)
        {
            ExpectSameSkeleton(*upgraded->m_RootMotionSkeleton, *upgraded->m_AvatarSkeleton);
            ExpectSamePose(*upgraded->m_RootMotionSkeletonPose, *upgraded->m_AvatarSkeletonPose);
            EXPECT_EQ(Values(upgraded->m_RootMotionSkeletonIndexArray), rebuilt);
        }
        else
        {
            // The skeleton object exists here but has no nodes, so the check is on its node count
            // and not on the pointer being null.
            EXPECT_EQ(upgraded->m_RootMotionSkeleton->GetNodeCount(), 0u);
            EXPECT_TRUE(upgraded->m_RootMotionSkeletonIndexArray.empty());
        }
    }
}

TEST_F(AvatarTest, AFreshAvatarWritesAnEmptyConstant)
{
    AvatarPtr fresh = NewAvatar("Fresh");
    EXPECT_EQ(fresh->GetAsset(), nullptr);
    EXPECT_FALSE(fresh->IsHuman());
    // Writing an avatar without a constant stores an empty one, so after a round trip GetAsset is
    // no longer null. Code that asks whether a rig is present has to look at the node count as
    // well.
    const std::vector<UInt8> bytes = WriteAvatar<false>(*fresh);
    AvatarPtr read = NewAvatar("");
    ASSERT_EQ(ReadAvatar<false>(bytes, *read), bytes.size());
    EXPECT_EQ(read->GetAvatarSize(), 0u);
    EXPECT_TRUE(read->GetNameTable().empty());
    const AvatarConstant* constant = read->GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetAvatarNodeCount(), 0u);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    // The human is there but has no skeleton nodes: not humanoid.
    ASSERT_FALSE(constant->m_Human.IsNull());
    EXPECT_FALSE(read->IsHuman());
    // A stored size of 0 reserves nothing: the records come from 4096-byte blocks.
    ASSERT_GE(read->GetAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(read->GetAllocator().GetBlockCapacity(0), memory::ChainedAllocator::kDefaultBlockSize);
}

TEST_F(AvatarTest, OfTwoStoredNamesForOneIDTheFirstIsKept)
{
    AvatarPtr source = NewAvatar();
    // The map cannot hold one key twice, so the duplicate is made afterwards by patching the
    // written bytes.
    source->SetAsset(nullptr, 0, {{1, "first"}, {2, "other"}});
    std::vector<UInt8> bytes = WriteAvatar<false>(*source);
    // The last entry: the ID 2, the length 5, "other" and its padding.
    ASSERT_GE(bytes.size(), 16u);
    // ID and length take 4 bytes each, and the 5 letters are padded to 8, 16 in all. This relies
    // on the name table being the last thing stored.
    const size_t key = bytes.size() - 16;
    // Finding the 2 here confirms the offset and that the low byte comes first; changing that one
    // byte then turns the ID into 1.
    ASSERT_EQ(bytes[key], 2);
    bytes[key] = 1;
    for (int kind = 0; kind < 2; ++kind)
    {
        AvatarPtr read = NewAvatar("");
        if (kind == 0)
            ReadAvatar<false>(bytes, *read);
        else
            SafeReadValue(AvatarTree(*source), bytes, *read, "Avatar");
        EXPECT_EQ(read->GetNameTable(), (Avatar::NameTable{{1, "first"}})) << kind;
    }
}

TEST_F(AvatarTest, ADefaultConstantHasEmptyIndexArrays)
{
    memory::ChainedAllocator allocator;
    // The constant is destroyed with the same allocator that made it, which must outlive it.
    AvatarConstant* constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->m_HumanSkeletonIndexArray.empty());
    EXPECT_TRUE(constant->m_HumanSkeletonReverseIndexArray.empty());
    EXPECT_TRUE(constant->m_RootMotionSkeletonIndexArray.empty());
    EXPECT_EQ(constant->m_RootMotionBoneX, xform());
    // Null skeletons pass validation, unlike the empty ones a read produces, so users of a valid
    // constant must allow for both.
    EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(ValidateAvatarConstant(*constant), "");
    DestroyAvatarConstant(constant, allocator);

    const Human human;
    float sum = 0.0f;
    for (size_t bone = 0; bone < kHumanBoneCount; ++bone)
        sum += human.m_HumanBoneMass[bone];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // The default masses are shares of a total: bone 8 has 24 of 82.5, about 0.29. Changing one
    // bone's mass alone would break the sum of 1 checked above.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[8], 24.0f / 82.5f);
    EXPECT_EQ(human.m_HumanBoneIndex[23], -1);
}

TEST_F(AvatarTest, LoadingAndDestroyingTellTheUsers)
{
    AvatarPtr avatar = NewAvatar();
    auto* probe = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    // The link is entered in the user lists of both objects; through it the avatar's messages
    // reach the clip.
    ObjectUserList::AddUser(probe->GetUsers(), avatar->GetUsers());
    avatar->AwakeAfterLoad(0);
    EXPECT_EQ(gReceived, (std::vector<std::string>{"OnDidModifyAvatar"}));
    avatar->CleanupBeforeDestroy();
    // One message came from loading and the second from the cleanup. The count is taken before the
    // avatar is deleted, so it says nothing about messages sent by deletion itself.
    EXPECT_EQ(gReceived.size(), 2u);
    avatar.reset();
    // The probe is a raw pointer and needs this call. The checks above are EXPECTs, which do not
    // return early, so it is reached even when one fails.
    DeleteSingleObject(probe);
}

TEST_F(AvatarTest, AShortHumanIndexIsRebuiltByNodeID)
{
    AvatarPtr source = NewAvatar();
    cliptest::CompileAvatar(*source, Biped(true));
    AvatarConstant& constant = const_cast<AvatarConstant&>(*source->GetAsset());
    // The array is cut from five entries to two while the human skeleton keeps its five nodes.
    // That mismatch is what CheckConsistency has to notice and repair.
    constant.m_HumanSkeletonIndexArray.Resize(2, source->GetAllocator());
    source->CheckConsistency();
    EXPECT_EQ(Values(source->GetAsset()->m_HumanSkeletonIndexArray), (std::vector<SInt64>{0, 1, 2, 3, 4}));
}

// Hostile constants, one fault each: the read refuses the constant with one
// error naming the avatar, and the avatar has none.
TEST_F(AvatarTest, ConstantsOutsideTheirArraysAreRefused)
{
    struct Case
    {
        const char* name;
        bool human;
        // A plain function pointer is enough because the lambdas capture nothing. The allocator is
        // passed for the cases that resize an array.
        void (*spoil)(AvatarConstant&, memory::Allocator&);
        const char* reason;
    };
    // The rig has nodes 0 to 4, so 5 is the first index past the end. A parent must come before
    // its node, so node 2 may not name itself, and -1 is the one negative parent allowed. The rig
    // has no axes and no colliders, so even index 0 is out of range there.
    const Case cases[] = {
        {"ID count unlike node count", false,
         [](AvatarConstant& c, memory::Allocator& a) { c.m_AvatarSkeleton->m_ID.Resize(3, a); }, "5 nodes and 3 node IDs"},
        {"parent not below its node", false,
         [](AvatarConstant& c, memory::Allocator&) { c.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; },
         "node 2 has the parent index 2"},
        {"parent below -1", false, [](AvatarConstant& c, memory::Allocator&) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = -7; },
         "node 1 has the parent index -7"},
        {"axes past the axes array", false,
         [](AvatarConstant& c, memory::Allocator&) { c.m_AvatarSkeleton->m_Node[1].m_AxesId = 0; }, "axes index 0"},
        {"human bone past the skeleton", true,
         [](AvatarConstant& c, memory::Allocator&) { c.m_Human->m_HumanBoneIndex[3] = 5; }, "human bone 3 is node 5 of 5"},
        {"finger past the skeleton", true,
         [](AvatarConstant& c, memory::Allocator&) { c.m_Human->m_LeftHand->m_HandBoneIndex[0] = 40; }, "finger bone"},
        {"root-motion node past the skeleton", false,
         [](AvatarConstant& c, memory::Allocator&) { c.m_RootMotionBoneIndex = 5; }, "root-motion node is 5 of 5"},
        {"reverse index past the human skeleton", true,
         [](AvatarConstant& c, memory::Allocator&) { c.m_HumanSkeletonReverseIndexArray[4] = 9; }, "reverse human index entry 4"},
        {"short pose", false, [](AvatarConstant& c, memory::Allocator& a) { c.m_AvatarSkeletonPose->m_X.Resize(2, a); },
         "avatar pose holds 2 transforms for 5 nodes"},
        {"collider past the list", true,
         [](AvatarConstant& c, memory::Allocator&) { c.m_Human->m_ColliderIndex[0] = 0; }, "collider index"},
    };
    for (const Case& c : cases)
        for (int kind = 0; kind < 4; ++kind)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
            AvatarPtr source = NewAvatar("Broken");
            cliptest::CompileAvatar(*source, Biped(c.human));
            c.spoil(const_cast<AvatarConstant&>(*source->GetAsset()), source->GetAllocator());
            // The log starts after compiling and spoiling, so it covers the write and the read.
            // Exactly one error is expected from the two together.
            AnimationLog log;
            AvatarPtr read = ReadBack(*source, kind);
            const std::vector<std::string> errors = log.Texts();
            ASSERT_EQ(errors.size(), 1u);
            // The avatar read into starts with an empty name, so the name in the message shows
            // that the stored name was read before the constant was refused.
            EXPECT_NE(errors[0].find("Avatar Broken has an invalid avatar constant ("), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
            // A refused constant leaves null, not the empty constant that a fresh avatar yields
            // after a round trip.
            EXPECT_EQ(read->GetAsset(), nullptr);
            EXPECT_FALSE(read->IsHuman());
        }
}

// A stored size is not trusted: the reservation is bounded by the bytes left.
TEST_F(AvatarTest, AHugeStoredSizeReservesAtMostTheBytesLeft)
{
    AvatarPtr source = NewAvatar();
    cliptest::CompileAvatar(*source, Biped(false));
    // The constant and the names stay as they were; just the size is replaced, by a value 16 bytes
    // short of 4 GiB.
    source->SetAsset(const_cast<AvatarConstant*>(source->GetAsset()), 0xFFFFFFF0u, source->GetNameTable());
    const std::vector<UInt8> bytes = WriteAvatar<false>(*source);
    AvatarPtr read = NewAvatar("");
    ASSERT_EQ(ReadAvatar<false>(bytes, *read), bytes.size());
    ASSERT_NE(read->GetAsset(), nullptr);
    // The stored number is still reported as it was read. The limit applies to the memory
    // reserved, not to the value kept.
    EXPECT_EQ(read->GetAvatarSize(), 0xFFFFFFF0u);
    EXPECT_LE(read->GetAllocator().GetBlockCapacity(0), bytes.size());
}
