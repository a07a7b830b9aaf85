// The controller asset: its stored form, the load check, the links to its
// clips and users, the behaviour table, the name table, and the merged
// clip bindings that follow its clips' changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace controllerasset
{
using namespace torvane;

// Objects made here are destroyed when their pointer is reset or leaves scope, which the tests use
// to unload clips and controllers.
template<class T>
TestObjectPtr<T> New(int classID)
{
    return MakeTestObject<T>(classID);
}
using ControllerPtr = TestObjectPtr<AnimatorController>;
using ClipPtr = TestObjectPtr<AnimationClip>;
using ProbePtr = TestObjectPtr<Avatar>;

// What the users heard, and whether the controller still had its constant then.
struct Heard
{
    std::string message;
    bool hadConstant;
};
// Kept global because message callbacks are plain functions that carry no state of their own.
std::vector<Heard> gHeard;
// The controller Hear looks at, not owned. While it is null, every record has hadConstant false,
// so only a test that sets it can draw anything from that field.
AnimatorController* gWatched = nullptr;

// Runs while the message is being delivered, so it captures the controller as its users would find
// it at that moment, not as it is after the call.
void Hear(Object*, int messageID, MessageData&)
{
    gHeard.push_back({GetMessageHandler().GetMessageName(messageID), gWatched && gWatched->GetControllerConstant()});
}

// Makes a clip with dense data and one generic binding, keyed by the CRC32 of the attribute name.
// A controller over one such clip therefore merges exactly one float binding.
ClipPtr MuscleClip(const char* attribute)
{
    ClipPtr clip = New<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    source.dense = {{0.0f, 1.0f}};
    cliptest::CompileMuscleClip(*clip, source);
    GenericBinding binding;
    binding.attribute = CRC32OfText(attribute);
    binding.classID = 114;
    clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    return clip;
}

// A controller of one layer and one state over clip 0, given its clips.
ControllerPtr MakeController(std::vector<int> clipInstanceIDs, const char* name = "Locomotion")
{
    // The IDs need not belong to loaded objects: they are stored as references, which lets tests
    // name absent clips. The result is not awake yet, so nothing is linked to the clips until
    // AwakeAfterLoad.
    ControllerPtr controller = New<AnimatorController>(AnimatorController::kClassID);
    controller->SetName(name);
    cliptest::ControllerSource source;
    source.parameters = {{"Speed", kFloatType, 0.5f}};
    source.stateMachines.push_back({"Base", {{"Walk", {}}}, {}, {}, 0});
    source.layers = {{0}};
    // The constant is built in the controller's own allocator, as it is then handed over to the
    // controller by SetController.
    cliptest::CompiledController compiled = cliptest::CompileController(source, controller->GetAllocator());
    AnimationClipVector clips;
    for (int id : clipInstanceIDs)
        clips.push_back(PPtr<AnimationClip>::FromInstanceID(id));
    controller->SetController(compiled.constant, compiled.byteSize, compiled.names, clips);
    return controller;
}

// The byte order is a template argument, so a caller choosing at run time has to name both
// instances.
template<bool kSwap>
std::vector<UInt8> WriteController(AnimatorController& controller)
{
    return WriteObjectBytes<kSwap>(controller);
}

// Read kinds: 0 native stream, 1 swapped stream, 2 safe, 3 swapped safe.
ControllerPtr ReadController(AnimatorController& source, int kind, std::vector<UInt8>* patched = nullptr)
{
    // Odd kinds are swapped, and kinds from 2 up go through the type tree. Patched bytes replace
    // the written ones as they are, so they must already be in the byte order of the kind; the
    // source still supplies the type tree for safe reads.
    const bool swapped = kind % 2 == 1;
    const std::vector<UInt8> bytes =
        patched ? *patched : (swapped ? WriteController<true>(source) : WriteController<false>(source));
    ControllerPtr read = New<AnimatorController>(AnimatorController::kClassID);
    const UInt32 options = swapped ? UInt32(kSwapEndianess) : 0u;
    if (kind < 2)
    {
        MemoryCacheReader reader(bytes);
        if (swapped)
        {
            StreamReadTransferT<true> transfer(options);
            transfer.GetReader().InitRead(reader, 0, bytes.size());
            read->Transfer(transfer);
            // Ending exactly at the last byte shows that reading consumes just what writing
            // produced; a field missing or extra on one side would shift the end.
            EXPECT_EQ(transfer.GetReader().EndRead(), bytes.size());
        }
        else
        {
            StreamReadTransferT<false> transfer(options);
            transfer.GetReader().InitRead(reader, 0, bytes.size());
            read->Transfer(transfer);
            EXPECT_EQ(transfer.GetReader().EndRead(), bytes.size());
        }
    }
    else
    {
        // The tree describes the layout of the bytes as the source writes them, and the safe read
        // finds the fields by it.
        TypeTree tree;
        BuildTypeTreeOf(source, "AnimatorController", tree, options);
        SafeReadValue(tree, bytes, *read, "AnimatorController", options);
    }
    return read;
}

class ControllerAssetTest : public testing::Test
{
protected:
    // The message handler has to exist before callbacks are registered with it. Hear is registered
    // for the Avatar class, so plain avatars serve as the controller's users in these tests and
    // record what reaches them.
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        AnimatorController::InitializeClass();
        RegisterMessageCallback(Avatar::kClassID, kOnDidModifyAnimatorController, Hear, 0);
        InitializeMessageForwarders();
        torvane::InitializeAnimatorAttributeTable();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
    void SetUp() override
    {
        // Both globals outlive a test, so messages from the one before would upset the counts, and
        // gWatched could point at a destroyed controller.
        gHeard.clear();
        gWatched = nullptr;
    }
};

TEST_F(ControllerAssetTest, AwakeWithoutAConstantLinksNothing)
{
    ClipPtr clip = MuscleClip("x");
    ControllerPtr fresh = New<AnimatorController>(AnimatorController::kClassID);
    // Puts the clip straight into the list, leaving the controller with a clip but no constant.
    // Awaking twice must then create neither a binding set nor a link on either side.
    fresh->GetAnimationClipList().push_back(PPtr<AnimationClip>(clip.get()));
    fresh->AwakeAfterLoad(0);
    fresh->AwakeAfterLoad(0);
    EXPECT_EQ(fresh->GetClipBindingSet(), nullptr);
    EXPECT_EQ(fresh->GetClipListLinks().size(), 0u);
    EXPECT_EQ(clip->GetUsers().size(), 0u);

    // With a constant: linked and bound once; a second awake changes nothing.
    ControllerPtr controller = MakeController({clip->GetInstanceID()});
    controller->AwakeAfterLoad(0);
    ClipBindingSet* set = controller->GetClipBindingSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->floatBindingCount, 1u);
    controller->AwakeAfterLoad(0);
    // The same pointer shows that the second awake keeps the set, and the single user below that
    // it does not link the clip again.
    EXPECT_EQ(controller->GetClipBindingSet(), set);
    EXPECT_EQ(clip->GetUsers().size(), 1u);
    // Destroying the controller must take it off the clip's user list, or the clip would later
    // notify an object that is gone.
    controller.reset();
    EXPECT_EQ(clip->GetUsers().size(), 0u);
}

TEST_F(ControllerAssetTest, AMissingClipIsSkippedButKeepsItsIndex)
{
    ClipPtr clip = MuscleClip("x");
    // No loaded object has the first ID, so the controller has two clip references but only one
    // link.
    ControllerPtr controller = MakeController({987654, clip->GetInstanceID()});
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(controller->GetAnimationClips().size(), 2u);
    EXPECT_EQ(controller->GetAnimationClips()[1].GetInstanceID(), clip->GetInstanceID());
    EXPECT_EQ(controller->GetClipListLinks().size(), 1u);
    ClipBindingSet* set = controller->GetClipBindingSet();
    ASSERT_NE(set, nullptr);
    // The missing clip keeps an empty entry. States refer to clips by index, so dropping the entry
    // would make index 1 name nothing and index 0 the wrong clip.
    EXPECT_EQ(set->clipSet->entries[0].clip, nullptr);
    EXPECT_EQ(set->clipSet->entries[1].clip, clip.get());
}

TEST_F(ControllerAssetTest, ClipChangesReachEveryUserAndRebuildTheBindings)
{
    ClipPtr clip = MuscleClip("x");
    ControllerPtr controller = MakeController({clip->GetInstanceID()});
    controller->AwakeAfterLoad(0);
    ProbePtr first = New<Avatar>(Avatar::kClassID), second = New<Avatar>(Avatar::kClassID);
    // Links both user lists, making the avatar a user of the controller. Messages from the
    // controller then reach the avatar, and either side can undo the link.
    ObjectUserList::AddUser(first->GetUsers(), controller->GetUsers());
    ObjectUserList::AddUser(second->GetUsers(), controller->GetUsers());
    // Builds the set before the change, so the rename has something to invalidate.
    ASSERT_NE(controller->GetClipBindingSet(), nullptr);

    // Renaming counts as a clip change. It passes from the clip to the controller and on to both
    // avatars, hence one record each.
    clip->SetName("Renamed");
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].message, "OnDidModifyAnimatorController");
    ClipBindingSet* rebuilt = controller->GetClipBindingSet();
    ASSERT_NE(rebuilt, nullptr);
    // The check looks at the contents, not at the pointer, since a new set may be given the old
    // one's address.
    EXPECT_EQ(rebuilt->clipSet->entries[0].clip, clip.get());

    // A clip destroyed under the controller (a bundle unload): the set goes
    // with it, and the next one has no clip there.
    gHeard.clear();
    clip.reset();
    EXPECT_EQ(gHeard.size(), 2u);
    ClipBindingSet* after = controller->GetClipBindingSet();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->clipSet->entries[0].clip, nullptr);
    // The only clip is gone, so no binding is left to merge, though its entry stays in the clip
    // set.
    EXPECT_EQ(after->floatBindingCount, 0u);
    EXPECT_EQ(controller->GetClipListLinks().size(), 0u);
}

TEST_F(ControllerAssetTest, DestroyingTellsEachUserOnceAfterTheConstantIsGone)
{
    // Two clips are used so that unlinking each of them could show up as a message of its own; the
    // users must still hear only one.
    ClipPtr a = MuscleClip("x"), b = MuscleClip("y");
    ControllerPtr controller = MakeController({a->GetInstanceID(), b->GetInstanceID()});
    controller->AwakeAfterLoad(0);
    ProbePtr first = New<Avatar>(Avatar::kClassID), second = New<Avatar>(Avatar::kClassID);
    ObjectUserList::AddUser(first->GetUsers(), controller->GetUsers());
    ObjectUserList::AddUser(second->GetUsers(), controller->GetUsers());
    gWatched = controller.get();
    // Called directly instead of through reset, which keeps the object alive so that its state
    // after the cleanup can be checked.
    controller->CleanupBeforeDestroy();
    ASSERT_EQ(gHeard.size(), 2u);
    // Both users are told when the constant has already gone, so a user that asks for it during
    // the message gets null instead of data about to be freed.
    EXPECT_FALSE(gHeard[0].hadConstant || gHeard[1].hadConstant);
    EXPECT_EQ(a->GetUsers().size() + b->GetUsers().size(), 0u);
    // The link is undone on the avatar's side too, so it keeps no entry for the destroyed
    // controller.
    EXPECT_EQ(first->GetUsers().size(), 0u);
    EXPECT_EQ(controller->GetClipBindingSet(), nullptr);
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    // Cleared while the controller still exists, so no later message makes Hear follow a dangling
    // pointer.
    gWatched = nullptr;
}

TEST_F(ControllerAssetTest, BehaviourRangesAreFoundByStateAndLayer)
{
    StateMachineBehaviourVectorDescription description;
    // An empty table gives the default range instead of reading a first entry that is not there.
    EXPECT_EQ(FindStateMachineBehaviourRange(description, 5, 0), StateRange{});
    // Each entry maps a state and layer to a start and a count in the behaviour indices. The
    // entries are given out of order. State 0xFFFFFFF0 must sort as unsigned: as a signed number
    // it would be negative and come before state 5.
    description.m_StateMachineBehaviourRanges = {{{5, 0}, {2, 3}}, {{5, -1}, {0, 2}}, {{0xFFFFFFF0u, 1}, {5, 1}}};
    EXPECT_EQ(description.m_StateMachineBehaviourRanges.begin()->first.m_LayerIndex, -1);  // -1 sorts first
    struct Case
    {
        UInt32 state;
        SInt32 layer;
        StateRange range;
    };
    // A lookup needs both parts of the key to match: state 5 on layer 1 gives the default range
    // although state 5 has entries on layers -1 and 0.
    for (const Case& c : {Case{5, -1, {0, 2}}, Case{5, 0, {2, 3}}, Case{5, 1, {}}, Case{6, 0, {}},
                          Case{0xFFFFFFF0u, 1, {5, 1}}, Case{0, -1, {}}})
        EXPECT_EQ(FindStateMachineBehaviourRange(description, c.state, c.layer), c.range) << c.state << " " << c.layer;
}

TEST_F(ControllerAssetTest, ControllersRoundTripInEveryReadKind)
{
    ControllerPtr source = MakeController({11, 12});
    // The range starts at 0 and covers two indices, just what the loop below adds, so the load
    // check accepts it.
    source->GetDescription().m_StateMachineBehaviourRanges = {{{CRC32OfText("Base.Walk"), 0}, {0, 2}}};
    // Stored as 1 then 0.
    for (UInt32 index : {1u, 0u})
        source->GetDescription().m_StateMachineBehaviourIndices.push_back(index);
    source->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(21));
    source->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(22));
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationLog log;
        ControllerPtr read = ReadController(*source, kind);
        // A refused constant would be logged, so an empty log shows that the load check passed for
        // this kind.
        EXPECT_TRUE(log.Texts().empty());
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(read->GetControllerConstant()->m_LayerArray.size(), 1u);
        EXPECT_EQ(read->GetControllerSize(), source->GetControllerSize());
        EXPECT_EQ(read->GetNameTable(), source->GetNameTable());
        EXPECT_EQ(read->StringFromID(CRC32OfText("Speed")), "Speed");
        // An ID that is not in the name table gives an empty string, not an error.
        EXPECT_EQ(read->StringFromID(12345), "");
        ASSERT_EQ(read->GetAnimationClips().size(), 2u);
        EXPECT_EQ(read->GetAnimationClips()[1].GetInstanceID(), 12);
        EXPECT_EQ(FindStateMachineBehaviourRange(read->GetStateMachineBehaviourVectorDescription(),
                                                 CRC32OfText("Base.Walk"), 0),
                  (StateRange{0, 2}));
        EXPECT_EQ(read->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourIndices.size(), 2u);
        ASSERT_EQ(read->GetStateMachineBehaviours().size(), 2u);
        EXPECT_EQ(read->GetStateMachineBehaviours()[0].GetInstanceID(), 21);
    }
    TypeTree tree;
    BuildTypeTreeOf(*source, "AnimatorController", tree, 0);
    // The version written into the type tree for this class. A change of the stored layout that
    // raises it has to be matched here.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
}

TEST_F(ControllerAssetTest, AFreshControllerWritesAnEmptyConstant)
{
    ControllerPtr fresh = New<AnimatorController>(AnimatorController::kClassID);
    EXPECT_EQ(fresh->GetControllerConstant(), nullptr);
    EXPECT_EQ(fresh->GetControllerSize(), 0u);
    // A null constant is written as an empty one, so a write and read turn null into an empty
    // constant rather than back into null.
    const std::vector<UInt8> bytes = WriteController<false>(*fresh);
    ASSERT_GE(bytes.size(), 8u);
    // Starts off nonzero, so that the 0 checked below can only come from the written bytes.
    UInt32 storedSize = 0xFFFF;
    std::memcpy(&storedSize, bytes.data() + 4, 4);  // after the empty name's length
    EXPECT_EQ(storedSize, 0u);
    ControllerPtr read = ReadController(*fresh, 0);
    const ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_LayerArray.size(), 0u);
    EXPECT_EQ(constant->m_StateMachineArray.size(), 0u);
    // Even the empty constant has its value array object, so code that reads the value count needs
    // no null case after a load.
    ASSERT_FALSE(constant->m_Values.IsNull());
    EXPECT_EQ(constant->m_Values->m_ValueArray.size(), 0u);
}

TEST_F(ControllerAssetTest, OfTwoStoredNamesForOneIDTheFirstIsKept)
{
    ControllerPtr source = New<AnimatorController>(AnimatorController::kClassID);
    // The name table holds one name per ID, so a duplicate cannot be set up through the
    // controller. Two IDs are stored and one of them is patched in the bytes.
    source->SetController(nullptr, 0, {{1, "first"}, {2, "other"}}, AnimationClipVector());
    std::vector<UInt8> bytes = WriteController<false>(*source);
    // The entry (2, "other"): its ID, the length 5, then the text.
    const UInt8 entry[] = {2, 0, 0, 0, 5, 0, 0, 0, 'o', 't', 'h'};
    // The pattern holds the ID, the length and the start of the text, because a bare 2 could match
    // elsewhere. Its bytes are in little-endian order; setting the first to 1 changes the ID from
    // 2 to 1.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(entry), std::end(entry));
    ASSERT_NE(at, bytes.end());
    *at = 1;
    // Only the unswapped kinds fit, since the patched bytes were written in native order.
    for (int kind : {0, 2})
    {
        ControllerPtr read = ReadController(*source, kind, &bytes);
        EXPECT_EQ(read->StringFromID(1), "first") << kind;
        EXPECT_EQ(read->GetNameTable().size(), 1u) << kind;
    }
}

TEST_F(ControllerAssetTest, BrokenConstantsAndRangesAreRefusedOnLoad)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // damages the source after it is built, so the bad value is written out and first met by
        // the load check.
        void (*spoil)(AnimatorController&);
        const char* reason;
    };
    const Case cases[] = {
        {"layer past the state machines",
         [](AnimatorController& c) {
             const_cast<ControllerConstant*>(c.GetControllerConstant())->m_LayerArray[0]->m_StateMachineIndex = 4;
         },
         "state machine"},
        {"behaviour range past the indices",
         [](AnimatorController& c) { c.GetDescription().m_StateMachineBehaviourRanges = {{{1, 0}, {0, 3}}}; },
         "a state machine behaviour range leaves the behaviour indices"},
    };
    for (const Case& c : cases)
        for (int kind = 0; kind < 4; ++kind)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
            // The name set here has to appear in the logged error, so it must already be read when
            // the constant is refused.
            ControllerPtr source = MakeController({5}, "Broken");
            c.spoil(*source);
            AnimationLog log;
            ControllerPtr read = ReadController(*source, kind);
            const std::vector<std::string> errors = log.Texts();
            // Exactly one error per load: the refusal is not reported twice, and nothing else
            // complains about the rest of the object.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("AnimatorController Broken has an invalid controller constant ("),
                      std::string::npos)
                << errors[0];
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
            // The constant is dropped as a whole, also when only a behaviour range is wrong. The
            // controller then acts like one that never had a constant, and awaking it builds no
            // binding set.
            EXPECT_EQ(read->GetControllerConstant(), nullptr);
            read->AwakeAfterLoad(0);
            EXPECT_EQ(read->GetClipBindingSet(), nullptr);
        }
}
} // namespace controllerasset
