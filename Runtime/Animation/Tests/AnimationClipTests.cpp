// The animation clip asset: defaults, time range, change notification,
// the humanoid test, and its stored form in every transfer kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<std::string> gReceived;

void RecordMessage(Object*, int messageID, MessageData&)
{
    gReceived.push_back(GetMessageHandler().MessageIDToName(messageID));
}

struct ClipDeleter
{
    void operator()(AnimationClip* clip) const { DeleteSingleObject(clip); }
};
using ClipPtr = std::unique_ptr<AnimationClip, ClipDeleter>;

// A clip as a reader finds it: constructed, not yet awake.
ClipPtr NewClip(const char* name = "Walk")
{
    auto* clip = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    clip->SetName(name);
    return ClipPtr(clip);
}

KeyframeTpl<Quaternionf> RotationKey(float time, const Quaternionf& value = Quaternionf(0, 0, 0, 1))
{
    return KeyframeTpl<Quaternionf>(time, value, Quaternionf(0.5f, 0, 0, 0), Quaternionf(0.5f, 0, 0, 0));
}

ClipQuaternionCurve RotationCurve(std::initializer_list<float> times, const char* path = "Hips")
{
    ClipQuaternionCurve record;
    record.path = path;
    for (float time : times)
        record.curve.AddKey(RotationKey(time));
    return record;
}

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
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        RegisterMessageCallback(Avatar::kClassID, kOnDidModifyMotion, RecordMessage, 0);
        RegisterMessageCallback(Avatar::kClassID, kOnDidDeleteMotion, RecordMessage, 0);
        InitializeMessageForwarders();
        torvane::InitializeAnimatorAttributeTable();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
    void SetUp() override { gReceived.clear(); }
};

// Whether two clips hold the same curves, events and settings.
void ExpectSameClip(const AnimationClip& expected, const AnimationClip& actual)
{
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
            EXPECT_EQ(actual.m_RotationCurves[i].curve.GetKey(k).time, expected.m_RotationCurves[i].curve.GetKey(k).time);
            // Packed values come back within their 9- or 10-bit steps.
            const float tolerance = expected.m_Compressed ? 2.0f / 511.0f : 0.0f;
            const Quaternionf& a = actual.m_RotationCurves[i].curve.GetKey(k).value;
            const Quaternionf& e = expected.m_RotationCurves[i].curve.GetKey(k).value;
            EXPECT_NEAR(a.x, e.x, tolerance);
            EXPECT_NEAR(a.y, e.y, tolerance);
            EXPECT_NEAR(a.z, e.z, tolerance);
            EXPECT_NEAR(a.w, e.w, tolerance);
        }
    }
    ASSERT_EQ(actual.m_PositionCurves.size(), expected.m_PositionCurves.size());
    for (size_t i = 0; i < expected.m_PositionCurves.size(); ++i)
        EXPECT_TRUE(actual.m_PositionCurves[i].curve.GetKey(0).value == expected.m_PositionCurves[i].curve.GetKey(0).value);
    ASSERT_EQ(actual.m_FloatCurves.size(), expected.m_FloatCurves.size());
    for (size_t i = 0; i < expected.m_FloatCurves.size(); ++i)
    {
        EXPECT_EQ(actual.m_FloatCurves[i].attribute, expected.m_FloatCurves[i].attribute);
        EXPECT_EQ(actual.m_FloatCurves[i].classID, expected.m_FloatCurves[i].classID);
        EXPECT_EQ(actual.m_FloatCurves[i].cachedHash, 0);
    }
    ASSERT_EQ(actual.m_PPtrCurves.size(), expected.m_PPtrCurves.size());
    for (size_t i = 0; i < expected.m_PPtrCurves.size(); ++i)
    {
        ASSERT_EQ(actual.m_PPtrCurves[i].curve.size(), expected.m_PPtrCurves[i].curve.size());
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

ClipPtr SampleClip(bool compressed)
{
    ClipPtr clip = NewClip("Run");
    clip->m_Compressed = compressed;
    clip->m_UseHighQualityCurve = false;
    clip->m_SampleRate = 30.0f;
    clip->m_WrapMode = 2;
    clip->m_Bounds.m_Extent = Vector3f(1, 2, 3);
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 0.5f, 1.25f}));
    clip->m_RotationCurves.push_back(RotationCurve({0.25f}, "Hips/Spine"));
    ClipVector3Curve position;
    position.path = "Hips";
    position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    clip->m_PositionCurves.push_back(position);
    clip->m_ScaleCurves.push_back(position);
    ClipFloatCurve weight = AnimatorCurve("RootT.x");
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

template<bool kSwap>
size_t ReadClip(const std::vector<UInt8>& bytes, AnimationClip& clip, UInt32 options = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(options | (kSwap ? UInt32(kSwapEndianess) : 0u));
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    clip.Transfer(transfer);
    return transfer.GetReader().EndRead();
}

int FindNode(const TypeTree& tree, const char* name)
{
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (std::string(TypeTreeIterator(&tree, i).Name()) == name)
            return i;
    return -1;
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
    EXPECT_EQ(clip->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(clip->m_Bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(clip->m_Bounds.m_Extent, Vector3f(0, 0, 0));
    AnimationClipStateNode& states = clip->GetLegacyStates();
    EXPECT_EQ(states.next, &states);
    EXPECT_EQ(states.previous, &states);
}

TEST_F(AnimationClipTest, TheRangeCoversCurvesAndEvents)
{
    struct Case
    {
        const char* name;
        void (*fill)(AnimationClip&);
        bool awake;
        float start, stop;
    };
    const Case cases[] = {
        {"no content", [](AnimationClip&) {}, true, 0.0f, 1.0f},
        {"one object-reference curve at rate 30",
         [](AnimationClip& clip) {
             clip.m_SampleRate = 30.0f;
             ClipPPtrCurve curve;
             curve.curve.push_back(PPtrKeyframe{0.0f, {}});
             curve.curve.push_back(PPtrKeyframe{2.0f, {}});
             clip.m_PPtrCurves.push_back(curve);
         },
         true, 0.0f, 2.0f + 1.0f / 30.0f},
        {"events around a rotation curve",
         [](AnimationClip& clip) {
             clip.m_RotationCurves.push_back(RotationCurve({1.0f, 2.0f}));
             clip.m_Events.resize_initialized(2);
             clip.m_Events[0].time = 0.5f;
             clip.m_Events[1].time = 3.0f;
         },
         true, 0.5f, 3.0f},
        {"object-reference curve at rate 0 counts 60 a second",
         [](AnimationClip& clip) {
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
        if (c.awake)
            clip->AwakeAfterLoad(kDidLoadFromFile);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_EQ(range.first, c.start) << c.name;
        EXPECT_FLOAT_EQ(range.second, c.stop) << c.name;
    }
}

TEST_F(AnimationClipTest, UsersHearOfRenamesAndDeletion)
{
    Avatar* user = CreateObjectFromCode<Avatar>();
    ObjectUserList userList(user, kMemDynamicArray);
    ClipPtr clip = NewClip("Walk");
    clip->AddUser(userList);
    clip->SetName("Walk");
    EXPECT_TRUE(gReceived.empty());
    clip->SetName("Run");
    EXPECT_EQ(gReceived, std::vector<std::string>{"OnDidModifyMotion"});
    clip->AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(gReceived.size(), 2u);
    gReceived.clear();
    clip.reset();
    EXPECT_EQ(gReceived, std::vector<std::string>{"OnDidDeleteMotion"});
    EXPECT_EQ(userList.size(), 0u);
    DeleteSingleObject(user);
}

namespace
{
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
    gHookCalls.clear();
    AnimationClip::SetLegacyStateHook(RecordHook);
    ClipPtr clip = NewClip();
    AnimationClipStateNode& head = clip->GetLegacyStates();
    AnimationClipStateNode node;
    node.previous = node.next = &head;
    head.previous = head.next = &node;
    clip->AwakeAfterLoad(kDidLoadFromFile);
    AnimationClip* const raw = clip.get();
    clip.reset();
    AnimationClip::SetLegacyStateHook(nullptr);
    ASSERT_EQ(gHookCalls.size(), 2u);
    EXPECT_EQ(gHookCalls[0].clip, raw);
    EXPECT_EQ(gHookCalls[1].clip, nullptr);
    EXPECT_EQ(gHookCalls[1].firstNode, &node); // still listed when the hook runs
    EXPECT_EQ(node.previous, nullptr);
    EXPECT_EQ(node.next, nullptr);
}

TEST_F(AnimationClipTest, OnlyChannelsBeyondTheRootAreHumanoid)
{
    ClipPtr clip = NewClip();
    for (const char* channel : {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w", "MotionT.x"})
        clip->m_FloatCurves.push_back(AnimatorCurve(channel));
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
    for (bool compressed : {false, true})
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (compressed ? "compressed" : "plain") << (swapped ? " swapped" : " native"));
            ClipPtr source = SampleClip(compressed);
            const std::vector<UInt8> bytes = swapped ? WriteClip<true>(*source) : WriteClip<false>(*source);
            ClipPtr streamed = NewClip("");
            // The reader keeps the stored count, whatever it held before.
            streamed->m_RotationCurves.resize_initialized(5);
            EXPECT_EQ(swapped ? ReadClip<true>(bytes, *streamed) : ReadClip<false>(bytes, *streamed), bytes.size());
            ExpectSameClip(*source, *streamed);

            TypeTree tree;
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
    EXPECT_EQ(tree.GetNode(0).m_Version, 6);
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_Compressed")).m_MetaFlag & 0x10u, 0x10u);
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_RotationCurves")).m_MetaFlag & 1u, 1u);
    EXPECT_EQ(tree.GetNode(FindNode(tree, "m_Events")).m_MetaFlag & 1u, 1u);
    EXPECT_GE(FindNode(tree, "m_CompressedRotationCurves"), 0);

    // A compressed clip walked for unused assets describes no packed curves.
    clip->m_Compressed = true;
    TypeTree skipped;
    BuildTypeTreeOf(*clip, "AnimationClip", skipped, kReferenceWalkForUnusedAssets);
    EXPECT_EQ(FindNode(skipped, "m_CompressedRotationCurves"), -1);
}

TEST_F(AnimationClipTest, TheUnusedAssetWalkFlagSkipsThePackedCurvesOnBothSides)
{
    ClipPtr source = SampleClip(true);
    const std::vector<UInt8> with = WriteClip<false>(*source, kReferenceWalkForUnusedAssets);
    const std::vector<UInt8> without = WriteClip<false>(*source);
    EXPECT_LT(with.size(), without.size());

    ClipPtr reader = NewClip("");
    reader->m_Compressed = true;
    reader->m_RotationCurves.push_back(RotationCurve({4.0f}, "Kept"));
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
    const std::vector<UInt8> bytes = WriteClip<false>(*source);
    struct Case
    {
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
    EXPECT_EQ(shifted.GetKey(0).time, 0.0f);
    EXPECT_EQ(shifted.GetKey(1).time, 0.5f);
    EXPECT_EQ(shifted.GetKey(2).time, 1.5f);
}

// Key times are kept to the nearest hundredth of a second through a write and
// a read (0.53 is held as 0.52999997: truncation would give 0.52).
TEST_F(AnimationClipTest, CompressedKeyTimesComeBackToTheNearestHundredth)
{
    ClipPtr clip = NewClip();
    clip->m_Compressed = true;
    clip->m_RotationCurves.push_back(RotationCurve({0.015f, 0.53f, 2.1f}));
    ClipPtr read = NewClip("");
    ReadClip<false>(WriteClip<false>(*clip), *read);
    const QuaternionCurve& curve = read->m_RotationCurves[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.01f);
    EXPECT_EQ(curve.GetKey(1).time, 0.53f);
    EXPECT_EQ(curve.GetKey(2).time, 2.1f);
}

TEST_F(AnimationClipTest, AMalformedPackedCurveIsReadWithoutKeysAndOneError)
{
    AnimationLog log;
    ClipPtr clip = NewClip("Broken");
    dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "A"));
    clip->m_RotationCurves.push_back(RotationCurve({0.0f, 1.0f}, "B"));
    clip->CompressRotationCurves(packed);
    packed[0].m_Times.m_BitSize = 40;
    packed[1].m_Values.m_Data.resize(3);
    clip->DecompressRotationCurves(packed);
    ASSERT_EQ(clip->m_RotationCurves.size(), 2u);
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->m_RotationCurves[1].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->m_RotationCurves[1].path, "B");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Animation Clip Broken has a malformed compressed rotation curve; it is read without keys."});
}
