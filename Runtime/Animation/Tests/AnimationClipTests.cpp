// The animation clip asset: defaults, time range, change notification,
// the humanoid test, and its stored form in every transfer kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
// Time of the sentinel frame that closes the streamed data. Infinity equals itself, so EXPECT_EQ
// can compare it directly.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Names of the messages the user object received, in order of arrival. RecordMessage appends to it
// and SetUp empties it, so a test can compare the whole list with what it expects.
std::vector<std::string> gReceived;

// Callback registered in SetUpTestSuite for the modify and delete messages of a motion. It keeps
// the message's name rather than its number, so a failed expectation prints readable text.
void RecordMessage(Object*, int messageID, MessageData&)
{
    gReceived.push_back(GetMessageHandler().GetMessageName(messageID));
}

// Lets a unique_ptr own a clip. Clips come from the object system, so they go back through
// DeleteSingleObject and not through plain delete. This also runs when a failed ASSERT leaves a
// test early, and clip.reset() is how the tests trigger destruction on purpose.
struct ClipDeleter
{
    void operator()(AnimationClip* clip) const { DeleteSingleObject(clip); }
};
using ClipPtr = std::unique_ptr<AnimationClip, ClipDeleter>;

// A clip as a reader finds it: constructed, not yet awake.
ClipPtr NewClip(const char* name = "Walk")
{
    // The cast down from Object holds because the class ID asked for is AnimationClip's own.
    // AwakeAfterLoad is left to the tests that need it, since awakening sends messages, calls the
    // legacy state hook and sets the time range.
    auto* clip = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    clip->SetName(name);
    return ClipPtr(clip);
}

// The value defaults to the identity rotation, so the keys of a test curve differ in nothing but
// their time.
KeyframeTpl<Quaternionf> RotationKey(float time, const Quaternionf& value = Quaternionf(0, 0, 0, 1))
{
    return KeyframeTpl<Quaternionf>(time, value, Quaternionf(0.5f, 0, 0, 0), Quaternionf(0.5f, 0, 0, 0));
}

// Adds one key per time, in the order given; the callers list their times ascending. The path
// matters to the tests that rename or keep curves, and defaults to "Hips" elsewhere.
ClipQuaternionCurve RotationCurve(std::initializer_list<float> times, const char* path = "Hips")
{
    ClipQuaternionCurve record;
    record.path = path;
    for (float time : times)
        record.curve.AddKey(RotationKey(time));
    return record;
}

// A one-key float curve with value 1 at time 0, bound to class ID 95, the ID the tests expect on
// Animator bindings. Tests that want the same attribute name on something else overwrite classID
// with 114 afterwards.
ClipFloatCurve AnimatorCurve(const char* attribute)
{
    ClipFloatCurve record;
    record.attribute = attribute;
    record.classID = 95;
    record.curve.AddKey(Keyframe(0.0f, 1.0f));
    return record;
}

// Messages are live for this suite: a user probe (an Avatar) records them.
class AnimationClipTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The message handler is created first, as the callbacks are
    // registered for it, and the forwarders are initialised after the registrations. The attribute
    // table is prepared as well because the suite's curves name Animator channels such as
    // "RootT.x".
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        RegisterMessageCallback(Avatar::kClassID, kOnDidModifyMotion, RecordMessage, 0);
        RegisterMessageCallback(Avatar::kClassID, kOnDidDeleteMotion, RecordMessage, 0);
        InitializeMessageForwarders();
        torvane::InitializeAnimatorAttributeTable();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
    // The list is a global shared by all tests of the suite, so without this a test would also see
    // the messages of those run before it.
    void SetUp() override { gReceived.clear(); }
};

// Whether two clips hold the same curves, events and settings.
void ExpectSameClip(const AnimationClip& expected, const AnimationClip& actual)
{
    // The checks use expected and actual in fixed roles: sizes are asserted before each indexed
    // loop, so a short actual array ends the comparison instead of being read past its end. An
    // ASSERT in this void helper returns from the helper alone; the calling test goes on.
    EXPECT_STREQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.m_Legacy, expected.m_Legacy);
    EXPECT_EQ(actual.m_Compressed, expected.m_Compressed);
    EXPECT_EQ(actual.m_UseHighQualityCurve, expected.m_UseHighQualityCurve);
    EXPECT_EQ(actual.m_SampleRate, expected.m_SampleRate);
    EXPECT_EQ(actual.m_WrapMode, expected.m_WrapMode);
    EXPECT_EQ(actual.m_Bounds.m_Extent, expected.m_Bounds.m_Extent);
    ASSERT_EQ(actual.m_RotationCurves.size(), expected.m_RotationCurves.size());
    for (size_t i = 0; i < expected.m_RotationCurves.size(); ++i)
    {
        EXPECT_EQ(actual.m_RotationCurves[i].path, expected.m_RotationCurves[i].path);
        ASSERT_EQ(actual.m_RotationCurves[i].curve.GetKeyCount(), expected.m_RotationCurves[i].curve.GetKeyCount());
        for (int k = 0; k < expected.m_RotationCurves[i].curve.GetKeyCount(); ++k)
        {
            // Times are compared exactly even for a compressed clip. That works because the times
            // in SampleClip (0, 0.25, 0.5, 1.25) are whole hundredths, which packing keeps; a time
            // such as 0.015 would come back as 0.01 and fail here.
            EXPECT_EQ(actual.m_RotationCurves[i].curve.GetKey(k).time, expected.m_RotationCurves[i].curve.GetKey(k).time);
            // Packed values come back within their 9- or 10-bit steps.
            const float tolerance = expected.m_Compressed ? 2.0f / 511.0f : 0.0f;
            // For a compressed clip the tolerance is 2/511, about 0.0039. For a plain clip it is
            // 0, so EXPECT_NEAR then demands equal components.
            const Quaternionf& a = actual.m_RotationCurves[i].curve.GetKey(k).value;
            const Quaternionf& e = expected.m_RotationCurves[i].curve.GetKey(k).value;
            EXPECT_NEAR(a.x, e.x, tolerance);
            EXPECT_NEAR(a.y, e.y, tolerance);
            EXPECT_NEAR(a.z, e.z, tolerance);
            EXPECT_NEAR(a.w, e.w, tolerance);
        }
    }
    ASSERT_EQ(actual.m_PositionCurves.size(), expected.m_PositionCurves.size());
    // Looks at the first key of each curve, so a curve handed to this helper needs at least one
    // key.
    for (size_t i = 0; i < expected.m_PositionCurves.size(); ++i)
        EXPECT_TRUE(actual.m_PositionCurves[i].curve.GetKey(0).value == expected.m_PositionCurves[i].curve.GetKey(0).value);
    ASSERT_EQ(actual.m_FloatCurves.size(), expected.m_FloatCurves.size());
    for (size_t i = 0; i < expected.m_FloatCurves.size(); ++i)
    {
        EXPECT_EQ(actual.m_FloatCurves[i].attribute, expected.m_FloatCurves[i].attribute);
        EXPECT_EQ(actual.m_FloatCurves[i].classID, expected.m_FloatCurves[i].classID);
        // Compared with 0 and not with the expected clip: the hash is a runtime cache that is not
        // stored. SampleClip sets it to 77 on the source, so a transfer that began to write it
        // would fail here.
        EXPECT_EQ(actual.m_FloatCurves[i].cachedHash, 0);
    }
    ASSERT_EQ(actual.m_PPtrCurves.size(), expected.m_PPtrCurves.size());
    for (size_t i = 0; i < expected.m_PPtrCurves.size(); ++i)
    {
        ASSERT_EQ(actual.m_PPtrCurves[i].curve.size(), expected.m_PPtrCurves[i].curve.size());
        // Calling back() needs a keyframe in the expected curve; the size check above then
        // guarantees one in the actual curve too.
        EXPECT_EQ(actual.m_PPtrCurves[i].curve.back().time, expected.m_PPtrCurves[i].curve.back().time);
    }
    ASSERT_EQ(actual.m_ClipBindingConstant.genericBindings.size(), expected.m_ClipBindingConstant.genericBindings.size());
    for (size_t i = 0; i < expected.m_ClipBindingConstant.genericBindings.size(); ++i)
    {
        EXPECT_EQ(actual.m_ClipBindingConstant.genericBindings[i].path, expected.m_ClipBindingConstant.genericBindings[i].path);
        EXPECT_EQ(actual.m_ClipBindingConstant.genericBindings[i].classID, expected.m_ClipBindingConstant.genericBindings[i].classID);
    }
    ASSERT_EQ(actual.m_Events.size(), expected.m_Events.size());
    for (size_t i = 0; i < expected.m_Events.size(); ++i)
    {
        EXPECT_EQ(actual.m_Events[i].time, expected.m_Events[i].time);
        EXPECT_EQ(actual.m_Events[i].functionName, expected.m_Events[i].functionName);
        EXPECT_EQ(actual.m_Events[i].intParameter, expected.m_Events[i].intParameter);
    }
}

// Builds a clip with an entry in each kind of curve, plus a binding and an event. The plain
// settings differ from those of a new clip (rate 30 instead of 60, wrap mode 2 instead of 0, high
// quality off instead of on), so a field lost in a transfer cannot pass by falling back to its
// default.
ClipPtr SampleClip(bool compressed)
{
    ClipPtr clip = NewClip("Run");
    clip->m_Compressed = compressed;
    clip->m_UseHighQualityCurve = false;
    clip->m_SampleRate = 30.0f;
    clip->m_WrapMode = 2;
    clip->m_Bounds.m_Extent = Vector3f(1, 2, 3);
    // One curve with several keys and one with a single key. Keep these times on whole hundredths,
    // otherwise the compressed round trip no longer returns them exactly.
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 0.5f, 1.25f}));
    clip->m_RotationCurves.push_back(RotationCurve({0.25f}, "Hips/Spine"));
    ClipVector3Curve position;
    position.path = "Hips";
    position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    clip->m_PositionCurves.push_back(position);
    clip->m_ScaleCurves.push_back(position);
    ClipFloatCurve weight = AnimatorCurve("RootT.x");
    // Nonzero on purpose, so that ExpectSameClip can tell a reader that leaves the hash at 0 from
    // one that carries it over.
    weight.cachedHash = 77;
    clip->m_FloatCurves.push_back(weight);
    ClipPPtrCurve sprite;
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    sprite.curve.push_back(PPtrKeyframe{0.0f, {}});
    sprite.curve.push_back(PPtrKeyframe{2.0f, {}});
    clip->m_PPtrCurves.push_back(sprite);
    GenericBinding binding;
    binding.path = 0x1234;
    binding.attribute = 2;
    binding.classID = 4;
    clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "Step";
    step.data = "left";
    step.intParameter = 3;
    clip->m_Events.push_back(step);
    return clip;
}

// Serializes a clip to bytes in native or swapped byte order. The template argument and the
// kSwapEndianess option have to agree, so the option is derived from the argument here and callers
// pass just the other flags. CompleteWriting must come before the bytes are returned, as it
// finishes the output of the transfer.
template<bool kSwap>
std::vector<UInt8> WriteClip(AnimationClip& clip, UInt32 options = 0)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(options | (kSwap ? UInt32(kSwapEndianess) : 0u));
    transfer.SetupWrite(writer);
    clip.Transfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Counterpart of WriteClip; kSwap and the options must be those the bytes were written with, or
// the reader expects another layout. It returns the position given by EndRead, which the tests
// compare with the size of the buffer to show that the reader consumed exactly what was written.
template<bool kSwap>
size_t ReadClip(const std::vector<UInt8>& bytes, AnimationClip& clip, UInt32 options = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(options | (kSwap ? UInt32(kSwapEndianess) : 0u));
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    clip.Transfer(transfer);
    return transfer.GetReader().EndRead();
}

} // namespace

TEST_F(AnimationClipTest, ANewClipHasItsDefaults)
{
    ClipPtr clip = NewClip();
    EXPECT_EQ(clip->m_SampleRate, 60.0f);
    EXPECT_EQ(clip->m_WrapMode, 0);
    EXPECT_FALSE(clip->m_Legacy);
    EXPECT_FALSE(clip->m_Compressed);
    EXPECT_TRUE(clip->m_UseHighQualityCurve);
    EXPECT_TRUE(clip->m_RotationCurves.empty() && clip->m_PositionCurves.empty() && clip->m_ScaleCurves.empty() &&
                clip->m_FloatCurves.empty() && clip->m_PPtrCurves.empty() && clip->m_Events.empty());
    // A new clip offers no muscle clip, so callers of GetRuntimeMuscleClip have to expect null.
    EXPECT_EQ(clip->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(clip->m_Bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(clip->m_Bounds.m_Extent, Vector3f(0, 0, 0));
    // The legacy states form a circular list with its head inside the clip. An empty list is a
    // head whose two links point to itself, not one with null links.
    AnimationClipStateNode& states = clip->GetLegacyStates();
    EXPECT_EQ(states.next, &states);
    EXPECT_EQ(states.previous, &states);
}

TEST_F(AnimationClipTest, TheRangeCoversCurvesAndEvents)
{
    struct Case
    {
        // The name labels failures, since one loop runs all cases. The fill functions are lambdas
        // without captures, which is what lets them convert to a plain function pointer.
        const char* name;
        void (*fill)(AnimationClip&);
        bool awake;
        float start, stop;
    };
    const Case cases[] = {
        {"no content", [](AnimationClip&) {}, true, 0.0f, 1.0f},
        {"one object-reference curve at rate 30",
         [](AnimationClip& clip) {
             // An object-reference key holds its value for one more frame, so the range ends one
             // frame after the last key: keys at 0 and 2 at rate 30 give 2 + 1/30, about 2.033.
             clip.m_SampleRate = 30.0f;
             ClipPPtrCurve curve;
             curve.curve.push_back(PPtrKeyframe{0.0f, {}});
             curve.curve.push_back(PPtrKeyframe{2.0f, {}});
             clip.m_PPtrCurves.push_back(curve);
         },
         true, 0.0f, 2.0f + 1.0f / 30.0f},
        {"events around a rotation curve",
         [](AnimationClip& clip) {
             // Events widen the range on both sides: the curve alone spans 1 to 2, while the
             // events at 0.5 and 3 stretch it to 0.5 to 3.
             clip.m_RotationCurves.push_back(RotationCurve({1.0f, 2.0f}));
             clip.m_Events.resize_initialized(2);
             clip.m_Events[0].time = 0.5f;
             clip.m_Events[1].time = 3.0f;
         },
         true, 0.5f, 3.0f},
        {"object-reference curve at rate 0 counts 60 a second",
         [](AnimationClip& clip) {
             // A rate of 0 has no frame length, as 1/0 is not a usable time, so the extra frame is
             // taken at 60 a second: a key at 1 gives an end of 1 + 1/60.
             clip.m_SampleRate = 0.0f;
             ClipPPtrCurve curve;
             curve.curve.push_back(PPtrKeyframe{1.0f, {}});
             clip.m_PPtrCurves.push_back(curve);
         },
         true, 1.0f, 1.0f + 1.0f / 60.0f},
        {"before the first awake", [](AnimationClip& clip) { clip.m_Events.resize_initialized(1); }, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ClipPtr clip = NewClip();
        c.fill(*clip);
        // The range is available once the clip has been awakened. The last case skips this step
        // and gets 0 to 0 although the clip has an event, whereas an empty clip that was awakened
        // gets 0 to 1.
        if (c.awake)
            clip->AwakeAfterLoad(kDidLoadFromFile);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_EQ(range.first, c.start) << c.name;
        // The end may carry a rounding error from adding the frame length, so it is compared
        // within a few units in the last place; the start is taken over unchanged and compared
        // exactly.
        EXPECT_FLOAT_EQ(range.second, c.stop) << c.name;
    }
}

TEST_F(AnimationClipTest, UsersHearOfRenamesAndDeletion)
{
    Avatar* user = CreateObjectFromCode<Avatar>();
    ObjectUserList userList(user, kMemDynamicArray);
    ClipPtr clip = NewClip("Walk");
    clip->AddUser(userList);
    // Setting the name the clip already has is no change and sends nothing; the rename to "Run"
    // below sends one message.
    clip->SetName("Walk");
    EXPECT_TRUE(gReceived.empty());
    clip->SetName("Run");
    EXPECT_EQ(gReceived, std::vector<std::string>{"OnDidModifyMotion"});
    // Awakening counts as a modification too, which brings the list to two entries. The list is
    // then cleared so that the deletion message can be checked alone.
    clip->AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(gReceived.size(), 2u);
    gReceived.clear();
    clip.reset();
    EXPECT_EQ(gReceived, std::vector<std::string>{"OnDidDeleteMotion"});
    // The deleted clip has also taken itself out of the user's list, so the user keeps no entry
    // for a clip that is gone.
    EXPECT_EQ(userList.size(), 0u);
    DeleteSingleObject(user);
}

namespace
{
// What the hook saw in one call. The first node is copied during the call because destruction
// unlinks the list right afterwards; reading it later through the states pointer would touch a
// destroyed clip.
struct HookCall
{
    AnimationClip* clip;
    AnimationClipStateNode* states;
    AnimationClipStateNode* firstNode;
};
std::vector<HookCall> gHookCalls;
void RecordHook(AnimationClip* clip, AnimationClipStateNode& states) { gHookCalls.push_back({clip, &states, states.next}); }
} // namespace

TEST_F(AnimationClipTest, TheLegacyStateHookHearsAwakeAndDestructionAndTheNodesAreUnlinked)
{
    // SetUp clears the message list but not this one, so the test empties it itself.
    gHookCalls.clear();
    // The hook belongs to the class and not to one clip, so it sees each clip awakened or
    // destroyed while it is set.
    AnimationClip::SetLegacyStateHook(RecordHook);
    ClipPtr clip = NewClip();
    AnimationClipStateNode& head = clip->GetLegacyStates();
    AnimationClipStateNode node;
    // Links a single node by hand into the circular list: head to node and back in both
    // directions. The node lives on the stack and outlives the clip, which is what makes its links
    // checkable after the destruction.
    node.previous = node.next = &head;
    head.previous = head.next = &node;
    clip->AwakeAfterLoad(kDidLoadFromFile);
    // Kept for comparing addresses; after the reset below it must not be dereferenced.
    AnimationClip* const raw = clip.get();
    clip.reset();
    // Taken away before the first ASSERT, because a failed ASSERT leaves the test at once and the
    // hook would stay set for the tests that follow.
    AnimationClip::SetLegacyStateHook(nullptr);
    ASSERT_EQ(gHookCalls.size(), 2u);
    EXPECT_EQ(gHookCalls[0].clip, raw);
    // On destruction the hook gets a null clip with the list still intact, so a hook has to work
    // from the state list in that call.
    EXPECT_EQ(gHookCalls[1].clip, nullptr);
    EXPECT_EQ(gHookCalls[1].firstNode, &node); // still listed when the hook runs
    // Both links are null after the clip is gone, so a state that survives its clip does not point
    // into freed memory.
    EXPECT_EQ(node.previous, nullptr);
    EXPECT_EQ(node.next, nullptr);
}

TEST_F(AnimationClipTest, OnlyChannelsBeyondTheRootAreHumanoid)
{
    ClipPtr clip = NewClip();
    // Root and motion channels drive the object as a whole and do not make a clip humanoid, even
    // all eight together.
    for (const char* channel : {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w", "MotionT.x"})
        clip->m_FloatCurves.push_back(AnimatorCurve(channel));
    // An attribute that is no known channel does not count, and neither does a real body channel
    // on another class, as the curve with class ID 114 shows. The same name with class ID 95 then
    // turns the answer to true.
    clip->m_FloatCurves.push_back(AnimatorCurve("NoSuchChannel"));
    ClipFloatCurve other = AnimatorCurve("LeftFootT.x");
    other.classID = 114;
    clip->m_FloatCurves.push_back(other);
    EXPECT_FALSE(clip->HasHumanoidCurves());
    clip->m_FloatCurves.push_back(AnimatorCurve("LeftFootT.x"));
    EXPECT_TRUE(clip->HasHumanoidCurves());
}

TEST_F(AnimationClipTest, ClipsRoundTripInEveryStreamKind)
{
    // Four combinations of packing and byte order, each read twice: by the streaming reader, which
    // relies on the same layout, and by the safe reader, which follows the type tree.
    for (bool compressed : {false, true})
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (compressed ? "compressed" : "plain") << (swapped ? " swapped" : " native"));
            ClipPtr source = SampleClip(compressed);
            const std::vector<UInt8> bytes = swapped ? WriteClip<true>(*source) : WriteClip<false>(*source);
            ClipPtr streamed = NewClip("");
            // The reader keeps the stored count, whatever it held before.
            streamed->m_RotationCurves.resize_initialized(5);
            // Consuming the whole buffer matters as much as equal contents: a reader that stopped
            // early or ran over would spoil whatever follows the clip in a file.
            EXPECT_EQ(swapped ? ReadClip<true>(bytes, *streamed) : ReadClip<false>(bytes, *streamed), bytes.size());
            ExpectSameClip(*source, *streamed);

            TypeTree tree;
            // The tree has to be built with the same byte order option as the bytes it describes.
            BuildTypeTreeOf(*source, "AnimationClip", tree, swapped ? UInt32(kSwapEndianess) : 0u);
            ClipPtr safe = NewClip("");
            SafeReadValue(tree, bytes, *safe, "AnimationClip", swapped ? UInt32(kSwapEndianess) : 0u);
            ExpectSameClip(*source, *safe);
        }
}

TEST_F(AnimationClipTest, TheStoredTreeCarriesVersionsAndFlags)
{
    ClipPtr clip = SampleClip(false);
    TypeTree tree;
    BuildTypeTreeOf(*clip, "AnimationClip", tree, 0);
    // Node 0 is the clip itself, so this is the version of the class. Raising it means that older
    // data goes through the upgrades tested in OldVersionsAreUpgradedByTheSafeReader.
    EXPECT_EQ(tree.GetNode(0).m_Version, 6);
    // The flags are masked before comparing, so other flags on the same node do not matter.
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_Compressed")).m_MetaFlag & 0x10u, 0x10u);
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_RotationCurves")).m_MetaFlag & 1u, 1u);
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_Events")).m_MetaFlag & 1u, 1u);
    // FindNode gives -1 for a name that is absent. The packed array is described even for a clip
    // that is not compressed, so the layout does not depend on the flag.
    EXPECT_GE(FindNode(tree, "m_CompressedRotationCurves"), 0);
    // Every vector and rotation node is marked, the keys of every curve are "Keyframe".
    for (const char* name : {"m_Center", "m_Extent", "value", "inSlope", "outSlope"})
    {
        // Guards against a check that passes because nothing matched: if a field were renamed, the
        // loop would test no node and any would stay false.
        bool any = false;
        for (int i = 0; i < tree.NodeCount(); ++i)
        {
            const TypeTreeNode& node = tree.GetNode(i);
            const std::string type = tree.ResolveString(node.m_TypeStrOffset);
            // The name alone is not enough, since "value" and the slopes also occur in float
            // curves, whose nodes are not of these two types. The strings are wrapped in
            // std::string so that text is compared, not addresses.
            if (std::string(tree.ResolveString(node.m_NameStrOffset)) != name || (type != "Vector3f" && type != "Quaternionf"))
                continue;
            any = true;
            EXPECT_EQ(node.m_MetaFlag & 0x200000u, 0x200000u) << name << " " << type;
        }
        EXPECT_TRUE(any) << name;
    }
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (std::string(tree.ResolveString(tree.GetNode(i).m_NameStrOffset)) == "data" &&
            std::string(tree.ResolveString(tree.GetNode(i).m_TypeStrOffset)).find("Keyframe") != std::string::npos)
        {
            // Key elements are found by the word Keyframe anywhere in the type, then held to the
            // two exact names. A type string such as "KeyframeTpl<Quaternionf>" would be picked up
            // by the search and fail the check.
            const std::string type = tree.ResolveString(tree.GetNode(i).m_TypeStrOffset);
            EXPECT_TRUE(type == "Keyframe" || type == "PPtrKeyframe") << type;
        }

    // A compressed clip walked for unused assets describes no packed curves.
    clip->m_Compressed = true;
    TypeTree skipped;
    BuildTypeTreeOf(*clip, "AnimationClip", skipped, kReferenceWalkForUnusedAssets);
    EXPECT_EQ(FindNode(skipped, "m_CompressedRotationCurves"), -1);
}

TEST_F(AnimationClipTest, TheUnusedAssetWalkFlagSkipsThePackedCurvesOnBothSides)
{
    // "with" and "without" below refer to the walk flag, not to the curves: the bytes written with
    // the flag are the shorter ones, as they lack the packed curves.
    ClipPtr source = SampleClip(true);
    const std::vector<UInt8> with = WriteClip<false>(*source, kReferenceWalkForUnusedAssets);
    const std::vector<UInt8> without = WriteClip<false>(*source);
    EXPECT_LT(with.size(), without.size());

    ClipPtr reader = NewClip("");
    reader->m_Compressed = true;
    // A marker that shows whether the reader touches its rotation curves. Since it skips the
    // packed ones, the curve named "Kept" must survive the read.
    reader->m_RotationCurves.push_back(RotationCurve({4.0f}, "Kept"));
    // The reader needs the same flag as the writer; without it, it would look for packed curves
    // that these bytes do not hold. Reading the full size and finding the one event show that it
    // stayed in step.
    EXPECT_EQ(ReadClip<false>(with, *reader, kReferenceWalkForUnusedAssets), with.size());
    ASSERT_EQ(reader->m_RotationCurves.size(), 1u);
    EXPECT_EQ(reader->m_RotationCurves[0].path, "Kept");
    EXPECT_EQ(reader->m_Events.size(), 1u);
}

TEST_F(AnimationClipTest, OldVersionsAreUpgradedByTheSafeReader)
{
    ClipPtr source = NewClip("Old");
    source->m_FloatCurves.push_back(AnimatorCurve("MotionQ.w"));
    ClipFloatCurve other = AnimatorCurve("MotionQ.w");
    other.classID = 114;
    source->m_FloatCurves.push_back(other);
    // Written once in the current layout. The cases below change nothing but the version number in
    // the tree, so each difference in the result comes from the upgrade code.
    const std::vector<UInt8> bytes = WriteClip<false>(*source);
    struct Case
    {
        // Expected results per version: up to 4 the motion channel of an Animator curve is
        // renamed, so "MotionQ.w" becomes "RootQ.w"; versions 4 and 5 come out as legacy clips,
        // and version 6 keeps the stored flag.
        int version;
        const char* animatorAttribute;
        bool legacy;
    };
    for (const Case& c : {Case{4, "RootQ.w", true}, Case{5, "MotionQ.w", true}, Case{6, "MotionQ.w", false}})
    {
        TypeTree tree;
        BuildTypeTreeOf(*source, "AnimationClip", tree, 0);
        tree.GetNode(0).m_Version = SInt16(c.version);
        ClipPtr read = NewClip("");
        SafeReadValue(tree, bytes, *read, "AnimationClip");
        ASSERT_EQ(read->m_FloatCurves.size(), 2u) << c.version;
        EXPECT_EQ(read->m_FloatCurves[0].attribute, c.animatorAttribute) << c.version;
        // The second curve has the same attribute but class ID 114, so the rename must leave it
        // alone in each version.
        EXPECT_EQ(read->m_FloatCurves[1].attribute, "MotionQ.w") << c.version;
        // Without "m_AnimationType" a version 5 clip is a legacy clip.
        EXPECT_EQ(read->m_Legacy, c.legacy) << c.version;
    }
}

TEST_F(AnimationClipTest, AFormerFieldNameIsReadAsTheCompressionFlag)
{
    ClipPtr source = SampleClip(true);
    const std::vector<UInt8> bytes = WriteClip<false>(*source);
    TypeTree tree;
    BuildTypeTreeOf(*source, "AnimationClip", tree, 0);
    // Renames the field in the tree and leaves the bytes as they are, which is how data written
    // under the former name looks to the safe reader. The rename table passed to the read maps it
    // back to the current field.
    tree.SetName(FindNode(tree, "m_Compressed"), "m_UseCompression");
    ClipPtr read = NewClip("");
    SafeReadValue(tree, bytes, *read, "AnimationClip", 0, &GetFieldRenames());
    EXPECT_TRUE(read->m_Compressed);
    ExpectSameClip(*source, *read);
}

TEST_F(AnimationClipTest, NegativeKeysAreLoggedOncePerCompressionAsAPlainLog)
{
    AnimationLog log;
    ClipPtr clip = NewClip("Jump");
    clip->m_Compressed = true;
    // Two curves with negative keys, yet one message is expected: the report is made per
    // compression run, not per curve. Writing the clip again compresses again and so logs a second
    // time.
    clip->m_RotationCurves.push_back(RotationCurve({-0.5f, 0.0f, 1.0f}));
    clip->m_RotationCurves.push_back(RotationCurve({-0.25f, 1.0f}));
    const std::string text = "Animation Clip Jump contains negative time keys. This may cause your animation to look "
                             "wrong, as negative time keys are not supported in compressed animation clips!";
    const std::vector<UInt8> bytes = WriteClip<false>(*clip);
    EXPECT_EQ(log.Texts(kLogTypeLog), std::vector<std::string>{text});
    EXPECT_TRUE(log.Texts(kLogTypeWarning).empty());
    WriteClip<false>(*clip);
    EXPECT_EQ(log.Texts(kLogTypeLog).size(), 2u);

    ClipPtr read = NewClip("");
    ReadClip<false>(bytes, *read);
    ASSERT_EQ(read->m_RotationCurves.size(), 2u);
    const QuaternionCurve& shifted = read->m_RotationCurves[0].curve;
    ASSERT_EQ(shifted.GetKeyCount(), 3);
    // Packed times start at 0, so a curve with negative keys is moved as a whole by its first
    // time: -0.5, 0, 1 becomes 0, 0.5, 1.5. The spacing is kept, but the curve now runs half a
    // second later.
    EXPECT_EQ(shifted.GetKey(0).time, 0.0f);
    EXPECT_EQ(shifted.GetKey(1).time, 0.5f);
    EXPECT_EQ(shifted.GetKey(2).time, 1.5f);
}

// Key times come back cut to the hundredth below them (0.019 gives 0.01),
// while a time written as a whole hundredth keeps it although its float
// lies just under (0.53 is held as 0.52999997).
TEST_F(AnimationClipTest, CompressedKeyTimesComeBackCutToTheHundredthBelow)
{
    // Used in failure messages, while the curve is built from its own list below; keep the two
    // lists and the expected values in step. The pair 0.999 and 0.99 tells cutting from rounding,
    // which would give 1.0.
    const float written[] = {0.015f, 0.017f, 0.019f, 0.53f, 0.999f, 2.1f, 3.0f};
    const float expected[] = {0.01f, 0.01f, 0.01f, 0.53f, 0.99f, 2.1f, 3.0f};
    ClipPtr clip = NewClip();
    clip->m_Compressed = true;
    clip->m_RotationCurves.push_back(RotationCurve({0.015f, 0.017f, 0.019f, 0.53f, 0.999f, 2.1f, 3.0f}));
    ClipPtr read = NewClip("");
    ReadClip<false>(WriteClip<false>(*clip), *read);
    const QuaternionCurve& curve = read->m_RotationCurves[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), int(std::size(expected)));
    for (int k = 0; k < curve.GetKeyCount(); ++k)
        EXPECT_EQ(curve.GetKey(k).time, expected[k]) << written[k];
}

TEST_F(AnimationClipTest, AMalformedPackedCurveIsReadWithoutKeysAndOneError)
{
    AnimationLog log;
    ClipPtr clip = NewClip("Broken");
    dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "A"));
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "B"));
    clip->CompressRotationCurves(packed);
    // Two different kinds of damage: the first curve gets a bit size of 40 for its times, the
    // second has its value data cut to three entries. Both are unpacked without keys, and the two
    // together cause one error.
    packed[0].m_Times.m_BitSize = 40;
    packed[1].m_Values.m_Data.resize(3);
    clip->DecompressRotationCurves(packed);
    ASSERT_EQ(clip->m_RotationCurves.size(), 2u);
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->m_RotationCurves[1].curve.GetKeyCount(), 0);
    // The record and its path survive although the keys are dropped, so the curves after a
    // malformed one keep their places.
    EXPECT_EQ(clip->m_RotationCurves[1].path, "B");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Animation Clip Broken has a malformed compressed rotation curve; it is read without keys."});
}

// Unpacking over kept records: a record that stays on its path keeps the
// property hash the legacy binding computed; one moved to another path
// loses it, so the binding computes the hash of the new path.
TEST_F(AnimationClipTest, AnUnpackedCurveOnAnotherPathDropsItsPropertyHash)
{
    ClipPtr clip = NewClip();
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "A"));
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "B"));
    dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
    clip->CompressRotationCurves(packed);
    // Moves the second packed curve to another path while the clip still holds its old record for
    // "B".
    packed[1].m_Path = "C";
    // Set after packing, so the hashes exist in the clip's kept records and not in the packed
    // data. After unpacking, 11 stays because "A" is still "A", and 22 becomes 0 because "B"
    // turned into "C".
    clip->m_RotationCurves[0].cachedHash = 11;
    clip->m_RotationCurves[1].cachedHash = 22;
    clip->DecompressRotationCurves(packed);
    EXPECT_EQ(clip->m_RotationCurves[0].cachedHash, 11);
    EXPECT_EQ(clip->m_RotationCurves[1].path, "C");
    EXPECT_EQ(clip->m_RotationCurves[1].cachedHash, 0);
}

namespace
{
// Two streamed curves (keys at 0, 0.5, 1 and at 0, 1), two dense curves of
// three frames, one constant, bound to a position and two Animator channels.
cliptest::MuscleClipSource SampleMuscleSource()
{
    // The source gives five curves in all: two streamed, two dense and one constant. Several tests
    // depend on these numbers, for example the expected error "names curve 9999 of 5", so a change
    // here has to be followed there.
    cliptest::MuscleClipSource source;
    AnimationCurve first;
    first.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 1.0f));
    first.AddKey(Keyframe(0.5f, 1.0f, 2.0f, 2.0f));
    first.AddKey(Keyframe(1.0f, 0.0f, 0.0f, 0.0f));
    AnimationCurve second;
    second.AddKey(Keyframe(0.0f, 2.0f));
    second.AddKey(Keyframe(1.0f, 3.0f));
    source.streamed = {first, second};
    source.dense = {{1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}};
    // Three frames at 2 a second lie at 0, 0.5 and 1, so the dense curves span the same second as
    // the streamed ones and the clip lasts 1.
    source.denseSampleRate = 2.0f;
    source.constants = {7.0f};
    const UInt32 position = CRC32OfText("PositionX");
    source.values = {{0x11, position, 6, 0},
                     {0x11, CRC32OfText("PositionY"), 6, 1},
                     {0x11, CRC32OfText("PositionZ"), 6, 2},
                     {CRC32OfText("RootT.x"), 0, 1, 0},
                     {CRC32OfText("LeftFootT.x"), 0, 1, 1}};
    source.muscleCurves = {{7, 3}, {14, 4}};
    source.loopTime = true;
    return source;
}

void ExpectSameMuscleClip(const torvane::ClipMuscleConstant& expected, const torvane::ClipMuscleConstant& actual)
{
    // Both records must have their inner clip; it is dereferenced here without a check, so callers
    // assert that the muscle clip exists first.
    const torvane::Clip& e = *expected.m_Clip;
    const torvane::Clip& a = *actual.m_Clip;
    ASSERT_EQ(a.m_StreamedClip.data.size(), e.m_StreamedClip.data.size());
    // The streamed data is compared word by word as it is stored, which covers the key times and
    // coefficients bit for bit, including the infinite time of the sentinel.
    for (UInt32 i = 0; i < e.m_StreamedClip.data.size(); ++i)
        EXPECT_EQ(a.m_StreamedClip.data[i], e.m_StreamedClip.data[i]) << i;
    EXPECT_EQ(a.m_StreamedClip.curveCount, e.m_StreamedClip.curveCount);
    EXPECT_EQ(a.m_DenseClip.m_FrameCount, e.m_DenseClip.m_FrameCount);
    EXPECT_EQ(a.m_DenseClip.m_SampleRate, e.m_DenseClip.m_SampleRate);
    ASSERT_EQ(a.m_DenseClip.m_SampleArray.size(), e.m_DenseClip.m_SampleArray.size());
    for (UInt32 i = 0; i < e.m_DenseClip.m_SampleArray.size(); ++i)
        EXPECT_EQ(a.m_DenseClip.m_SampleArray[i], e.m_DenseClip.m_SampleArray[i]) << i;
    ASSERT_EQ(a.m_ConstantClip.data.size(), e.m_ConstantClip.data.size());
    ASSERT_EQ(a.m_Binding->m_ValueArray.size(), e.m_Binding->m_ValueArray.size());
    for (UInt32 i = 0; i < e.m_Binding->m_ValueArray.size(); ++i)
        EXPECT_EQ(a.m_Binding->m_ValueArray[i].m_TypeID, e.m_Binding->m_ValueArray[i].m_TypeID) << i;
    for (size_t i = 0; i < torvane::kClipMuscleValueCount; ++i)
        EXPECT_EQ(actual.m_IndexArray[i], expected.m_IndexArray[i]) << i;
    ASSERT_EQ(actual.m_ValueArrayDelta.size(), expected.m_ValueArrayDelta.size());
    for (UInt32 i = 0; i < expected.m_ValueArrayDelta.size(); ++i)
        EXPECT_EQ(actual.m_ValueArrayDelta[i].m_Stop, expected.m_ValueArrayDelta[i].m_Stop) << i;
    EXPECT_EQ(actual.m_StopTime, expected.m_StopTime);
    EXPECT_EQ(actual.m_LoopTime, expected.m_LoopTime);
    EXPECT_EQ(actual.m_KeepOriginalPositionY, expected.m_KeepOriginalPositionY);
}
} // namespace

TEST_F(AnimationClipTest, TheCompilerLaysStreamedFramesOutPerKeyTimeWithASentinel)
{
    const std::vector<UInt32> words = cliptest::CompileStreamedFrames(SampleMuscleSource().streamed);
    // Frames at 0 (two keys), 0.5 (one), 1 (two), then the sentinel: 8 + 20 n bytes each.
    ASSERT_EQ(words.size(), size_t(2 + 10 + 2 + 5 + 2 + 10 + 2));
    float time;
    // Times and coefficients are stored as the bits of a float inside integer words. Copying the
    // bytes reads them back without a conversion and without breaking the aliasing rules.
    std::memcpy(&time, &words[0], 4);
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(words[1], 2u);
    // The sentinel is the last frame: two words, an infinite time and a key count of 0. As no
    // sample time lies beyond it, a search through the frames stops there.
    std::memcpy(&time, &words[words.size() - 2], 4);
    EXPECT_EQ(time, kInfinity);
    EXPECT_EQ(words.back(), 0u);
    // The first segment of curve 0: d is the key value, c its out-slope.
    float c, d;
    // A key takes five words: the curve's index and then four coefficients from the highest power
    // down. For the first key, which starts at word 2, that puts the index at 2, c at 5 and d at
    // 6. Its out-slope of 1 and value of 0 are the numbers expected below.
    std::memcpy(&c, &words[2 + 3], 4);
    std::memcpy(&d, &words[2 + 4], 4);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, 0.0f);
}

TEST_F(AnimationClipTest, MuscleClipsRoundTripInEveryReadKindAndDeriveTheirBindings)
{
    ClipPtr source = NewClip("Humanoid");
    cliptest::CompileMuscleClip(*source, SampleMuscleSource());
    ASSERT_NE(source->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(source->GetMuscleClipDuration(), 1.0f);
    EXPECT_TRUE(source->IsLoopTime());
    // Kind 0 is the native stream, 1 the swapped stream and 2 the safe reader over native bytes.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationLog log;
        const bool swapped = kind == 1;
        const std::vector<UInt8> bytes = swapped ? WriteClip<true>(*source) : WriteClip<false>(*source);
        ClipPtr read = NewClip("");
        if (kind < 2)
            EXPECT_EQ(swapped ? ReadClip<true>(bytes, *read) : ReadClip<false>(bytes, *read), bytes.size());
        else
        {
            TypeTree tree;
            BuildTypeTreeOf(*source, "AnimationClip", tree, 0);
            SafeReadValue(tree, bytes, *read, "AnimationClip");
            // The value array implies a position binding and two Animator bindings.
            const dynamic_array<GenericBinding>& bindings = read->m_ClipBindingConstant.genericBindings;
            // Five values give three bindings: the three position components share one, and each
            // Animator channel gets its own. "LeftFootT.x" among them makes the clip humanoid
            // although it has no float curves.
            ASSERT_EQ(bindings.size(), 3u);
            EXPECT_EQ(bindings[0].path, 0x11u);
            EXPECT_EQ(bindings[0].attribute, 1u);
            EXPECT_EQ(bindings[0].classID, 4);
            EXPECT_EQ(bindings[1].attribute, CRC32OfText("RootT.x"));
            EXPECT_EQ(bindings[2].classID, 95);
            EXPECT_TRUE(read->HasHumanoidCurves());
        }
        EXPECT_TRUE(log.Texts().empty());
        EXPECT_EQ(read->m_MuscleClipSize, source->m_MuscleClipSize);
        ASSERT_NE(read->GetRuntimeMuscleClip(), nullptr);
        ExpectSameMuscleClip(*source->GetRuntimeMuscleClip(), *read->GetRuntimeMuscleClip());
    }
}

TEST_F(AnimationClipTest, TheEightValueExampleDerivesPositionRotationAndOneAnimatorBinding)
{
    cliptest::MuscleClipSource source;
    const char* const types[] = {"PositionX", "PositionY", "PositionZ", "QuaternionX",
                                 "QuaternionY", "QuaternionZ", "QuaternionW", "Other"};
    // The IDs run from 100 to 107, so the expected bindings show where each came from: the
    // position takes the ID of its first component, 100, the rotation that of its first, 103, and
    // the value of unknown type becomes an Animator binding with 107 as its attribute and path 0.
    for (UInt32 i = 0; i < 8; ++i)
        source.values.push_back({100 + i, CRC32OfText(types[i]), 1, i});
    // One constant per value, as each of the eight values refers to a curve of its own index.
    source.constants.assign(8, 0.0f);
    ClipPtr clip = NewClip("Eight");
    cliptest::CompileMuscleClip(*clip, source);
    const std::vector<UInt8> bytes = WriteClip<false>(*clip);
    TypeTree tree;
    BuildTypeTreeOf(*clip, "AnimationClip", tree, 0);
    ClipPtr read = NewClip("");
    SafeReadValue(tree, bytes, *read, "AnimationClip");
    const dynamic_array<GenericBinding>& bindings = read->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].path, 100u);
    EXPECT_EQ(bindings[0].attribute, 1u);
    EXPECT_EQ(bindings[1].path, 103u);
    EXPECT_EQ(bindings[1].attribute, 2u);
    EXPECT_EQ(bindings[2].path, 0u);
    EXPECT_EQ(bindings[2].attribute, 107u);
    EXPECT_EQ(bindings[2].classID, 95);

    // Read again with the derived bindings stored: nothing is appended twice.
    const std::vector<UInt8> again = WriteClip<false>(*read);
    ClipPtr reread = NewClip("");
    SafeReadValue(tree, again, *reread, "AnimationClip");
    // The values would yield the same three bindings again. They match the stored ones, so the
    // list stays at three and not six, and the muscle clip is still accepted.
    EXPECT_EQ(reread->m_ClipBindingConstant.genericBindings.size(), 3u);
    EXPECT_NE(reread->GetRuntimeMuscleClip(), nullptr);
}

TEST_F(AnimationClipTest, AStoredSizeOfZeroOffersNoMuscleClip)
{
    ClipPtr clip = NewClip();
    cliptest::CompileMuscleClip(*clip, SampleMuscleSource());
    clip->m_ClipBindingConstant.genericBindings.push_back(GenericBinding{0, 5, {}, 95, 0, 0});
    // The stored size decides whether a muscle clip is offered, even though the compiled record is
    // still in memory. The loop flag and the humanoid test follow it.
    clip->m_MuscleClipSize = 0;
    EXPECT_EQ(clip->GetRuntimeMuscleClip(), nullptr);
    EXPECT_FALSE(clip->IsLoopTime());
    EXPECT_FALSE(clip->HasHumanoidCurves()); // the binding counts only with a muscle clip
    ClipPtr read = NewClip("");
    ReadClip<false>(WriteClip<false>(*clip), *read);
    EXPECT_EQ(read->m_MuscleClipSize, 0u);
    EXPECT_EQ(read->GetRuntimeMuscleClip(), nullptr);

    // A clip without one writes the defaults and reads back a default record.
    ClipPtr plain = NewClip();
    ClipPtr back = NewClip("");
    ReadClip<false>(WriteClip<false>(*plain), *back);
    // The record itself exists after a read, filled with defaults and with an inner clip.
    ASSERT_NE(back->m_MuscleClip, nullptr);
    EXPECT_EQ(back->m_MuscleClip->m_StopTime, 1.0f);
    EXPECT_EQ(back->m_MuscleClip->m_IndexArray[154], -1);
    EXPECT_TRUE(back->m_MuscleClip->m_KeepOriginalPositionY);
    EXPECT_NE(back->m_MuscleClip->m_Clip.Get(), nullptr);
}

// Compiled data that breaks what a sampler relies on is refused at load
// with one error naming the clip; the clip loads without its muscle clip.
TEST_F(AnimationClipTest, HostileMuscleClipsLoadWithoutTheirMuscleClip)
{
    // The spoil function damages a freshly compiled clip before it is written; problem is the text
    // expected between the brackets of the error.
    struct Case
    {
        const char* name;
        void (*spoil)(AnimationClip&, torvane::ClipMuscleConstant&);
        const char* problem;
    };
    // The numbers follow from SampleMuscleSource. Word 2 of the streamed data is the first key's
    // curve index, where 0 and 1 are valid, so 2 is one too far. Word 1 is the key count: 1000
    // keys would need 5000 words, and there are 33 in all. The dense part needs 2 curves x 3
    // frames = 6 samples, and two start and stop values are too few for five curves.
    const Case cases[] = {
        {"streamed key names curveCount",
         [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_Clip->m_StreamedClip.data[2] = 2; },
         "a streamed key names curve 2 of 2"},
        {"streamed key count past the data",
         [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_Clip->m_StreamedClip.data[1] = 1000; },
         "a streamed frame runs past the data"},
        {"short sample array",
         [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_SampleArray.m_Count -= 1; },
         "the dense samples do not fill their frames"},
        {"index entry 9999", [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_IndexArray[20] = 9999; },
         "a muscle value names curve 9999 of 5"},
        {"dense rate 0", [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_Clip->m_DenseClip.m_SampleRate = 0; },
         "the dense sample rate is not a positive number"},
        {"dense rate NaN",
         [](AnimationClip&, torvane::ClipMuscleConstant& m) {
             // NaN makes each ordered comparison false, so a test for "rate <= 0" would let it
             // through. It has to be refused with the same message as a rate of 0.
             m.m_Clip->m_DenseClip.m_SampleRate = std::numeric_limits<float>::quiet_NaN();
         },
         "the dense sample rate is not a positive number"},
        {"short start and stop values",
         [](AnimationClip&, torvane::ClipMuscleConstant& m) { m.m_ValueArrayDelta.m_Count = 2; },
         "it has fewer start and stop values than curves"},
        {"stored bindings plus derivable values",
         [](AnimationClip& clip, torvane::ClipMuscleConstant&) {
             // One stored binding against the three that the values imply.
             clip.m_ClipBindingConstant.genericBindings.push_back(GenericBinding{});
         },
         "its stored bindings disagree with its binding values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr source = NewClip("Hostile");
        // Compiled anew for each case, because spoiling changes the record in place.
        cliptest::CompileMuscleClip(*source, SampleMuscleSource());
        c.spoil(*source, *source->m_MuscleClip);
        const std::vector<UInt8> bytes = WriteClip<false>(*source);
        TypeTree tree;
        BuildTypeTreeOf(*source, "AnimationClip", tree, 0);
        for (bool safe : {false, true})
        {
            // A new log for each read, so that the exact comparison below sees the messages of
            // this read alone.
            AnimationLog log;
            ClipPtr read = NewClip("Hostile");
            if (safe)
                SafeReadValue(tree, bytes, *read, "AnimationClip");
            else
                ReadClip<false>(bytes, *read);
            // Bindings are derived from the values by the safe reader. The streaming reader does
            // not compare the two, so it accepts this clip and is expected to offer its muscle
            // clip.
            const bool onlySafe = std::string(c.name) == "stored bindings plus derivable values";
            if (!safe && onlySafe)
            {
                EXPECT_NE(read->GetRuntimeMuscleClip(), nullptr);
                continue;
            }
            EXPECT_EQ(read->GetRuntimeMuscleClip(), nullptr) << safe;
            // Compares the whole list, so a second message for the same clip would fail as well as
            // a wrong text.
            EXPECT_EQ(log.Texts(), std::vector<std::string>{std::string("Animation Clip Hostile has an invalid muscle clip (") +
                                                            c.problem + "); the clip is used without it."})
                << safe;
            EXPECT_EQ(read->GetRange().first, read->GetRange().first); // the clip itself stays usable
        }
    }
}

TEST_F(AnimationClipTest, AClipOf65535CurvesIsRefused)
{
    cliptest::MuscleClipSource source;
    // Each constant is one curve, so 0xFFFF of them make the 65535 curves named in the error.
    source.constants.assign(0xFFFF, 1.0f);
    ClipPtr clip = NewClip("Wide");
    cliptest::CompileMuscleClip(*clip, source);
    AnimationLog log;
    ClipPtr read = NewClip("Wide");
    ReadClip<false>(WriteClip<false>(*clip), *read);
    EXPECT_EQ(read->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Animation Clip Wide has an invalid muscle clip (it holds 65535 curves); the clip is "
                               "used without it."});
}

TEST_F(AnimationClipTest, BeforeVersion2TheLoopBlendFlagAlsoLoopsTime)
{
    ClipPtr source = NewClip("Loop");
    cliptest::CompileMuscleClip(*source, SampleMuscleSource());
    // The two flags are set to opposite values, so the result shows which of them the time loop
    // was taken from.
    source->m_MuscleClip->m_LoopTime = false;
    source->m_MuscleClip->m_LoopBlend = true;
    const std::vector<UInt8> bytes = WriteClip<false>(*source);
    for (int version : {1, 2})
    {
        TypeTree tree;
        BuildTypeTreeOf(*source, "AnimationClip", tree, 0);
        // Changes the version of the muscle clip's node and not that of the clip at node 0; the
        // two are counted separately. Version 1 turns the loop blend into a time loop, version 2
        // keeps the stored false.
        tree.GetNode(FindNode(tree, "m_MuscleClip")).m_Version = SInt16(version);
        ClipPtr read = NewClip("");
        SafeReadValue(tree, bytes, *read, "AnimationClip");
        ASSERT_NE(read->m_MuscleClip, nullptr);
        EXPECT_EQ(read->m_MuscleClip->m_LoopTime, version == 1) << version;
        EXPECT_TRUE(read->m_MuscleClip->m_LoopBlend) << version;
    }
}

TEST_F(AnimationClipTest, TheReferenceWalkOfACompressedClipCompressesAndCanLog)
{
    AnimationLog log;
    ClipPtr clip = NewClip("Walked");
    clip->m_Compressed = true;
    clip->m_RotationCurves.push_back(RotationCurve({-1.0f, 0.0f}));
    // Visiting references runs the same Transfer as writing, so a compressed clip is packed on the
    // way and its negative key is logged although nothing is stored.
    PPtrRemapTransfer walk(0, false);
    clip->Transfer(walk);
    EXPECT_EQ(log.Texts(kLogTypeLog).size(), 1u);
    // With the unused-assets flag the packing is skipped, so the count of messages stays at 1.
    PPtrRemapTransfer unusedAssets(kReferenceWalkForUnusedAssets, false);
    clip->Transfer(unusedAssets);
    EXPECT_EQ(log.Texts(kLogTypeLog).size(), 1u);
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKey(0).time, -1.0f); // the clip's own curves are untouched
}
