// The controller constant: its stored form in every transfer kind, former
// names and upgrades, its edges, the refusal of indices outside their
// arrays; and the controller and avatar memories built from constants,
// copied and restored.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Animation/Runtime/RootBlob.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Serialize/Tests/BlobTestSupport.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

using namespace torvane;
using namespace cliptest;

namespace
{
// Holds a constant as the controller asset does: its size, then the root.
struct ControllerOwner
{
    // Stored ahead of the root; Compile sets it to the byte size the compiler reports, which
    // matches the size of the written image.
    UInt32 size = 0;
    ControllerConstant* root = nullptr;
    // Owns the memory that root points into, so the constant lives exactly as long as its owner
    // and must not be used after it.
    memory::ChainedAllocator allocator;
    // SizeOnlyOwner returns the same name, so a tree built from either owner can be read into this
    // one.
    static const char* GetTypeString() { return "ControllerOwner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TransferRootBlob(transfer, allocator, size, root, "m_ControllerSize", "m_Controller");
    }
};

// An owner whose stored form has no constant.
struct SizeOnlyOwner
{
    // The one field here carries the same stored name as in ControllerOwner, so a safe read finds
    // the size and no node for the constant.
    UInt32 size = 0;
    static const char* GetTypeString() { return "ControllerOwner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(size, "m_ControllerSize");
    }
};

// Two layers over one state machine (the second synchronized, additive),
// a 1D blend tree, a direct blend tree, a clip state, any-state and
// selector transitions.
ControllerSource TwoLayers()
{
    ControllerSource source;
    // By kind this gives three floats, one int and two values in the bool table, because a trigger
    // is kept with the bools. Slots count within a kind: Jump and Grounded take bool slots 0 and
    // 1, while Mode is parameter 2 but int slot 0. Several tests below rely on these slots.
    source.parameters = {{"Speed", kFloatType, 0.5f}, {"Jump", kTriggerType, 0.0f}, {"Mode", kInt32Type, 3.0f},
                         {"Grounded", kBoolType, 1.0f}, {"Left", kFloatType, 0.8f}, {"Right", kFloatType, 0.6f}};
    // Both layers name state machine 0 but play motion sets 0 and 1, which is why the compiled
    // machine reports a motion set count of 2.
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f, false}, {0, 1, kLayerBlendingAdditive, 0.25f, true}};
    StateMachineSource machine;
    machine.name = "Base";
    // Clips 0, 1 and 2 sit at the thresholds 0, 0.5 and 1. With clip 3 in the next state the
    // highest clip index is 3, hence the clip count of 4 passed to the validator.
    StateSource locomotion{"Locomotion", {MotionSource::kBlend1D, 0, 1.0f, "Speed", {0, 1, 2}, {0.0f, 0.5f, 1.0f}}, {}};
    // The first number is the destination. Values below 30000 are state indices, so 1 is Jump;
    // from 30000 on they count selectors, so 30000 is selector 0.
    locomotion.transitions = {{1, {{1, "Jump", 0.0f}}, 0.1f, 0.9f, false}, {30000, {{6, "Mode", 3.0f}}, 0.2f, 0.75f, true}};
    // The last two numbers are the speed 1.5 and the cycle offset 0.5; both differ from the values
    // an unread field would plausibly hold, so a lost field shows up in the checks.
    StateSource jump{"Jump", {MotionSource::kClip, 3, 0.8f}, {{0, {}, 0.25f, 0.9f, true}}, 1.5f, 0.5f};
    StateSource blend{"Lean", {MotionSource::kDirect, 0, 1.0f, "", {1, 2}, {}, {"Left", "Right"}, true}, {}};
    machine.states = {locomotion, jump, blend};
    machine.anyState = {{2, {{3, "Speed", 2.0f}, {2, "Grounded", 0.0f}}, 0.3f, 0.9f, false}};
    // The second selector transition has no conditions and leads to state 1. The single selector
    // makes 30000 the only valid selector code.
    machine.selectors = {{true, "Base.Sub", {{0, {{4, "Speed", 0.1f}}}, {1, {}}}}};
    source.stateMachines = {machine};
    return source;
}

// The constant is built inside the owner's allocator, so the two go away together. Size and root
// are set as a pair; a test that wants them to disagree changes the size afterwards.
ControllerOwner* Compile(const ControllerSource& source, ControllerOwner& owner)
{
    CompiledController compiled = CompileController(source, owner.allocator);
    owner.root = compiled.constant;
    owner.size = compiled.byteSize;
    return &owner;
}

// With kSwap true the stream has the opposite byte order, and it must then be read with an odd
// kind in Read.
template<bool kSwap>
std::vector<UInt8> Write(ControllerOwner& owner)
{
    return WriteBlobStream<kSwap>(owner, nullptr);
}

// The tree describes native and swapped bytes alike, since byte order is given to the safe reader
// separately.
TypeTree OwnerTree(ControllerOwner& owner)
{
    TypeTree tree;
    BuildBlobTypeTree(owner, tree);
    return tree;
}

// Read kinds: 0 native stream, 1 swapped stream, 2 safe, 3 swapped safe.
bool Read(const std::vector<UInt8>& bytes, const TypeTree& tree, ControllerOwner& read, int kind,
          const FieldRenameMap* renames = nullptr)
{
    // The kind encodes two choices: odd means swapped, and 2 or more means the safe reader. Kind 3
    // is therefore both, and the tree and the renames matter only for kinds 2 and 3.
    const bool swapped = kind % 2 == 1;
    if (kind < 2)
        return swapped ? ReadBlobStream<true>(bytes, read, nullptr) : ReadBlobStream<false>(bytes, read, nullptr);
    // The safe read gives no result here, so the function returns true for it whatever happened.
    // Callers have to inspect the owner that was read.
    SafeReadValue(tree, bytes, read, "ControllerOwner", swapped ? UInt32(kSwapEndianess) : 0u, renames);
    return true;
}

std::vector<UInt8> Image(ControllerConstant& constant)
{
    // The image is gathered in temporary memory and copied out, so the caller gets a plain vector
    // that compares with == and outlives the temporary block.
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(constant, image);
    return std::vector<UInt8>(image.begin(), image.end());
}
} // namespace

TEST(ControllerConstant, ControllersRoundTripInEveryTransferKind)
{
    ControllerOwner source;
    Compile(TwoLayers(), source);
    // An empty string is the validator's answer for a sound constant; otherwise it returns the
    // reason for the refusal.
    EXPECT_EQ(ValidateControllerConstant(*source.root, 4), "");
    const std::vector<UInt8> image = Image(*source.root);
    EXPECT_EQ(source.size, image.size());
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const bool swapped = kind % 2 == 1;
        // The bytes are written in the order the kind expects, while the comparison further down
        // writes native order on both sides, so a swapped read is judged by its values and not by
        // its layout.
        const std::vector<UInt8> bytes = swapped ? Write<true>(source) : Write<false>(source);
        ControllerOwner read;
        ASSERT_TRUE(Read(bytes, OwnerTree(source), read, kind));
        ASSERT_NE(read.root, nullptr);
        EXPECT_EQ(read.size, source.size);
        // Every field came back: written again, the bytes are the same.
        EXPECT_EQ(Write<false>(read), Write<false>(source));
        const ControllerConstant& c = *read.root;
        ASSERT_EQ(c.m_LayerArray.size(), 2u);
        EXPECT_TRUE(c.m_LayerArray[1]->IsAdditive());
        EXPECT_EQ(c.m_LayerArray[1]->m_StateMachineMotionSetIndex, 1u);
        EXPECT_EQ(c.m_LayerArray[1]->m_DefaultWeight, 0.25f);
        const StateMachineConstant& machine = *c.m_StateMachineArray[0];
        EXPECT_EQ(machine.m_MotionSetCount, 2u);
        const StateConstant& jump = *machine.m_StateConstantArray[1];
        // The path ID hashes the machine name, a dot and the state name, so renaming the machine
        // in TwoLayers changes the ID of each of its states.
        EXPECT_EQ(jump.m_PathID, CRC32OfText("Base.Jump"));
        EXPECT_EQ(jump.m_CycleOffset, 0.5f);
        EXPECT_EQ(jump.m_Speed, 1.5f);
        const BlendTreeNodeConstant& root = *machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
        EXPECT_EQ(root.m_BlendEventID, CRC32OfText("Speed"));
        ASSERT_EQ(root.m_Blend1dData->m_ChildThresholdArray.size(), 3u);
        EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[2], 1.0f);
        EXPECT_EQ(machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[1]->m_Destination, 1u);
        EXPECT_EQ(c.m_DefaultValues->m_IntValues[0], 3);
        // Grounded is the only bool value that defaults to true. Finding it in slot 1 shows that
        // the trigger Jump, declared before it, took slot 0.
        EXPECT_TRUE(c.m_DefaultValues->m_BoolValues[1]);
        EXPECT_EQ(ValidateControllerConstant(c, 4), "");
    }
    // The reference remap does not enter the blob.
    EXPECT_EQ(CountReferenceVisits(source), 0);
}

TEST(ControllerConstant, TheStoredTreeNamesRecordsBehindPointers)
{
    ControllerOwner source;
    Compile(TwoLayers(), source);
    TypeTree tree = OwnerTree(source);
    // FindNode gives a node index, and the check for 0 or more must come first because the index
    // goes straight into the iterator.
    const int state = FindNode(tree, "m_StateConstantArray");
    ASSERT_GE(state, 0);
    // "vector" > "Array" > "data" ("OffsetPtr") > "data" (the record).
    TypeTreeIterator array = TypeTreeIterator(&tree, state).Children();
    EXPECT_STREQ(array.Name(), "Array");
    // The element is the second child of the array node, so the first one is stepped over.
    TypeTreeIterator pointer = array.Children().Next();
    EXPECT_STREQ(pointer.Type(), "OffsetPtr");
    EXPECT_STREQ(pointer.Children().Type(), "StateConstant");
    // The version sits on the record node below the pointer, not on the pointer. The upgrade test
    // sets it on nodes of this type for the same reason.
    EXPECT_EQ(pointer.Children().GetNode().m_Version, 2);
    const int node = FindNode(tree, "m_NodeArray");
    // The same walk as above in one expression: from the vector to its array, to the array's
    // second child, then through the pointer to the record.
    EXPECT_EQ(TypeTreeIterator(&tree, node).Children().Children().Next().Children().GetNode().m_Version, 2);
    // The cast is part of the stored name, so a lookup by the bare field name would not be the
    // same lookup.
    EXPECT_GE(FindNode(tree, "(int&)m_LayerBlendingMode"), 0);
}

// Former names and upgrades of the safe read, as a table.
TEST(ControllerConstant, OlderControllersAreUpgradedByTheSafeReader)
{
    struct Case
    {
        const char* name;
        // When this is null the case changes only the version of the state records.
        const char* storedField; // renamed in the stored tree, or null
        const char* storedAs;
        int stateVersion;
        // The expected result, not an input. The source always stores 0.5 for Jump, and only the
        // version 1 case expects 0.
        float cycleOffset;
    };
    const Case cases[] = {
        {"former layer array name", "m_LayerArray", "m_HumanLayerArray", 2, 0.5f},
        {"former state path name", "m_PathID", "m_ID", 2, 0.5f},
        {"version 1 state", nullptr, nullptr, 1, 0.0f},
        {"version 2 state", nullptr, nullptr, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerOwner source;
        Compile(TwoLayers(), source);
        // The bytes stay those of the current form. An older controller is imitated by changing
        // only the tree that describes them, so layout and description still agree on sizes and
        // order.
        const std::vector<UInt8> bytes = Write<false>(source);
        TypeTree tree = OwnerTree(source);
        if (c.storedField != nullptr)
            tree.SetName(FindNode(tree, c.storedField), c.storedAs);
        // Each node of the state type is changed, since a version left at 2 on one of them would
        // describe a mixture of old and new records.
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (std::string(TypeTreeIterator(&tree, i).Type()) == "StateConstant")
                tree.GetNode(i).m_Version = SInt16(c.stateVersion);
        ControllerOwner read;
        Read(bytes, tree, read, 2, &GetFieldRenames());
        ASSERT_NE(read.root, nullptr);
        ASSERT_EQ(read.root->m_LayerArray.size(), 2u);
        const StateConstant& jump = *read.root->m_StateMachineArray[0]->m_StateConstantArray[1];
        EXPECT_EQ(jump.m_PathID, CRC32OfText("Base.Jump"));
        // For version 1 the stored 0.5 must not come through: the upgrade yields 0. The version 2
        // row proves that the same bytes otherwise keep 0.5.
        EXPECT_EQ(jump.m_CycleOffset, c.cycleOffset);
    }
}

namespace
{
// A blend tree node as version 1 stored it: thresholds on the node.
struct Version1BlendTreeNode
{
    UInt32 m_BlendType = 0;
    UInt32 m_BlendEventID = 7;
    UInt32 m_BlendEventYID = 0;
    OffsetPtrArray<UInt32> m_ChildIndices;
    // The current node has no such array of its own; the values belong in its one-dimensional data
    // after the upgrade.
    OffsetPtrArray<float> m_ChildThresholdArray;
    UInt32 m_ClipID = 0xFFFFFFFFu;
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
    // Takes the current type name, so the safe reader treats the stored node as an earlier form of
    // BlendTreeNodeConstant instead of an unrelated type.
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The order of these calls is the stored order, and the tree is built from the same calls,
        // so bytes and description cannot drift apart.
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        // The bool before this takes a single byte; the padding restores alignment for whatever
        // follows the node.
        transfer.Align();
    }
};
} // namespace

TEST(ControllerConstant, AVersion1NodeKeepsItsThresholdsInTheOneDimensionalData)
{
    memory::ChainedAllocator allocator;
    Version1BlendTreeNode old;
    const std::vector<UInt32> children = {1, 2, 3};
    // Resize takes its storage from the allocator and has to come before the copy, which writes
    // through begin without growing the array.
    old.m_ChildIndices.Resize(3, allocator);
    std::copy(children.begin(), children.end(), old.m_ChildIndices.begin());
    old.m_ChildThresholdArray.Resize(3, allocator);
    old.m_ChildThresholdArray[0] = -1.0f;
    old.m_ChildThresholdArray[1] = 0.0f;
    old.m_ChildThresholdArray[2] = 2.5f;
    const std::vector<UInt8> bytes = WriteBlobStream<false>(old, nullptr);
    TypeTree tree;
    BuildBlobTypeTree(old, tree);
    // The old node declares no version and so counts as version 1. The upgrade depends on that
    // number, so the test stops here if it is different.
    ASSERT_EQ(tree.GetNode(0).m_Version, 1);
    // The read node gets an allocator of its own, so its arrays cannot be mistaken for those of
    // the old node.
    memory::ChainedAllocator target;
    BlendTreeNodeConstant node;
    EXPECT_TRUE(SafeReadBlob(tree, bytes, node, &target));
    EXPECT_EQ(node.m_BlendEventID, 7u);
    // The stored tree has no record of this name. A pointer that is set here was therefore made by
    // the upgrade, which moved -1, 0 and 2.5 into it.
    ASSERT_FALSE(node.m_Blend1dData.IsNull());
    ASSERT_EQ(node.m_Blend1dData->m_ChildThresholdArray.size(), 3u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[0], -1.0f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[2], 2.5f);
    // Records the stored tree lacks stay null.
    EXPECT_TRUE(node.m_Blend2dData.IsNull());
}

TEST(ControllerConstant, LayerBlendingModeOneIsTheOnlyAdditiveMode)
{
    for (SInt32 mode : {0, 1, 2})
    {
        ControllerSource source = TwoLayers();
        // Raw numbers replace the enum value, so 2 can be tried as well. It has to come back
        // unchanged yet not count as additive, which rules out a test for "not zero".
        source.layers[1].blendingMode = mode;
        ControllerOwner written;
        Compile(source, written);
        ControllerOwner read;
        ASSERT_TRUE(Read(Write<false>(written), OwnerTree(written), read, 0));
        EXPECT_EQ(read.root->m_LayerArray[1]->m_LayerBlendingMode, mode);
        EXPECT_EQ(read.root->m_LayerArray[1]->IsAdditive(), mode == 1) << mode;
    }
}

TEST(ControllerConstant, NullAndMissingValueTables)
{
    // A null table is written as an empty one and reads back non-null.
    ControllerOwner written;
    memory::ChainedAllocator& allocator = written.allocator;
    // Built directly in the owner's allocator instead of being compiled, so its arrays are empty,
    // its tables are null and the stored size stays 0.
    written.root = new (allocator.Allocate(sizeof(ControllerConstant), 8)) ControllerConstant();
    const std::vector<UInt8> bytes = Write<false>(written);
    // The step of 2 visits kinds 0 and 2, the native stream and the native safe read; the bytes
    // were written unswapped, so the odd kinds do not apply.
    for (int kind = 0; kind < 3; kind += 2)
    {
        ControllerOwner read;
        ASSERT_TRUE(Read(bytes, OwnerTree(written), read, kind));
        ASSERT_FALSE(read.root->m_Values.IsNull()) << kind;
        EXPECT_TRUE(read.root->m_Values->m_ValueArray.empty());
        // A clip count of 0 is accepted because nothing in an empty constant names a clip.
        EXPECT_EQ(ValidateControllerConstant(*read.root, 0), "");
    }
    // Stored data without a constant gives an empty root with null tables.
    SizeOnlyOwner stored;
    TypeTree tree;
    BuildBlobTypeTree(stored, tree);
    const std::vector<UInt8> sizeOnly = WriteBlobStream<false>(stored, nullptr);
    ControllerOwner read;
    SafeReadValue(tree, sizeOnly, read, "ControllerOwner");
    ASSERT_NE(read.root, nullptr);
    EXPECT_TRUE(read.root->m_LayerArray.empty());
    EXPECT_TRUE(read.root->m_StateMachineArray.empty());
    // Compare with the null table above: a table written while null comes back as an empty one,
    // whereas a table the stored tree does not describe stays null. Code that reads the tables has
    // to cope with both.
    EXPECT_TRUE(read.root->m_Values.IsNull());
    EXPECT_TRUE(read.root->m_DefaultValues.IsNull());
}

// Hostile constants, one fault each, read back through the stream reader
// and checked: each is refused with its reason.
TEST(ControllerConstant, IndicesOutsideTheirArraysAreRefused)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. The allocator is
        // passed for the faults that have to grow or add an array.
        void (*spoil)(ControllerConstant&, memory::Allocator&);
        // Only a part of the validator's text, so the cases do not fix the whole message.
        const char* reason;
    };
    const Case cases[] = {
        {"state machine 5 of 1", [](ControllerConstant& c, memory::Allocator&) { c.m_LayerArray[0]->m_StateMachineIndex = 5; },
         "layer 0 runs the state machine 5 of 1"},
        {"destination 29999 with 3 states",
         [](ControllerConstant& c, memory::Allocator&) {
             // The largest value below 30000, so it is taken as a state index and must be below
             // the state count of 3.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 29999;
         },
         "leads to 29999 of 3 states"},
        {"selector past the selectors",
         [](ControllerConstant& c, memory::Allocator&) {
             // Stands for selector 1, one past the single selector of the machine.
             c.m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30001;
         },
         "leads to 30001"},
        {"clip past the clip list",
         [](ControllerConstant& c, memory::Allocator&) {
             // The smallest bad index: the validator is told there are 4 clips, so 0 to 3 are
             // valid.
             c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 4;
         },
         "names the clip 4 of 4"},
        {"pair array not n x n",
         [](ControllerConstant& c, memory::Allocator& a) {
             // The direct blend node of Lean has two children. For two children the pair array
             // needs 2 x 2 = 4 entries and gets 3, while the other arrays have fitting sizes, so
             // the pair array alone can cause the refusal.
             BlendTreeNodeConstant& root = *c.m_StateMachineArray[0]->m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
             // The type has to change too, since a direct node gives the validator no cause to
             // look at two-dimensional data.
             root.m_BlendType = kBlendTreeFreeformCartesian2D;
             auto* data = new (a.Allocate(sizeof(Blend2dDataConstant), 8)) Blend2dDataConstant();
             data->m_ChildPositionArray.Resize(2, a);
             data->m_ChildPairVectorArray.Resize(3, a);
             data->m_ChildPairAvgMagInvArray.Resize(4, a);
             data->m_ChildNeighborListArray.Resize(2, a);
             root.m_Blend2dData.Set(data);
         },
         "pair array of children x children"},
        {"motion set past the count",
         [](ControllerConstant& c, memory::Allocator&) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; },
         "plays the motion set 2 of 2"},
        {"default counts unlike the parameters",
         [](ControllerConstant& c, memory::Allocator& a) { c.m_DefaultValues->m_FloatValues.Resize(4, a); },
         "hold 4 values of kind 1 for 3 parameters"},
        {"parameter slot past its kind's values",
         [](ControllerConstant& c, memory::Allocator&) { c.m_Values->m_ValueArray[2].m_Index = 1; }, "has the slot 1 of 1"},
        {"child index not after its node",
         [](ControllerConstant& c, memory::Allocator&) {
             // Index 0 is the root itself. Children must come after their node, which keeps a walk
             // down the tree from running in a circle.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 0;
         },
         "child index outside the tree"},
        {"thresholds unlike children",
         [](ControllerConstant& c, memory::Allocator& a) {
             // The node keeps its three children, so two thresholds leave the last child without
             // one.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData
                 ->m_ChildThresholdArray.Resize(2, a);
         },
         "one threshold per child"},
        {"default state past the states", [](ControllerConstant& c, memory::Allocator&) { c.m_StateMachineArray[0]->m_DefaultState = 3; },
         "default state is 3 of 3"},
        {"blend tree index past the trees",
         [](ControllerConstant& c, memory::Allocator&) {
             // Jump has a single blend tree, so index 1 is one past the end; the entry before it
             // is left valid.
             c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[1] = 1;
         },
         "blend tree index is 1 of 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerOwner source;
        Compile(TwoLayers(), source);
        // The fault goes in after compiling and before writing, so it travels through the stored
        // bytes like any other value.
        c.spoil(*source.root, source.allocator);
        ControllerOwner read;
        // The stream read is expected to succeed even with a faulty index. Refusal is the
        // validator's work, so a constant that was read must still be validated before its indices
        // are used.
        ASSERT_TRUE(Read(Write<false>(source), OwnerTree(source), read, 0));
        const std::string problem = ValidateControllerConstant(*read.root, 4);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
    // 29999 is a state code, 30000 the first selector.
    ControllerOwner codes;
    Compile(TwoLayers(), codes);
    codes.root->m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30000;
    EXPECT_EQ(ValidateControllerConstant(*codes.root, 4), "");
}

// A stored size is not trusted: the reservation is bounded by the bytes left.
TEST(ControllerConstant, AHugeStoredSizeReservesAtMostTheBytesLeft)
{
    ControllerOwner source;
    Compile(TwoLayers(), source);
    // Changed after compiling, so only the number is wrong and the constant behind it is intact.
    source.size = 0xFFFFFFF0u;
    const std::vector<UInt8> bytes = Write<false>(source);
    ControllerOwner read;
    ASSERT_TRUE(Read(bytes, OwnerTree(source), read, 0));
    EXPECT_EQ(read.size, 0xFFFFFFF0u);
    // The stored size may serve as a hint for the first block but never beyond the length of the
    // stream. Without that bound this read would ask for nearly 4 GB.
    EXPECT_LE(read.allocator.GetBlockCapacity(0), bytes.size());
    EXPECT_EQ(ValidateControllerConstant(*read.root, 4), "");
}

TEST(AnimationMemory, AControllerMemoryStartsFromTheConstantsDefaults)
{
    ControllerSource source = TwoLayers();
    // Conditions and blend trees refer to parameters by name, so transitions, any-state, selectors
    // and blend motions are removed along with them below.
    source.parameters.clear();
    source.stateMachines[0].defaultState = 2;
    for (StateSource& state : source.stateMachines[0].states)
        state.transitions.clear();
    source.stateMachines[0].anyState.clear();
    source.stateMachines[0].selectors.clear();
    for (StateSource& state : source.stateMachines[0].states)
        state.motion = MotionSource{MotionSource::kClip, 0, 1.0f};
    memory::ChainedAllocator allocator;
    CompiledController compiled = CompileController(source, allocator);
    memory::TorvaneAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*compiled.constant, heap);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_LayerWeights.size(), 2u);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    const ValueArray& values = *memory->m_Values;
    EXPECT_EQ(values.m_BoolValues.size() + values.m_IntValues.size() + values.m_FloatValues.size() +
                  values.m_PositionValues.size() + values.m_QuaternionValues.size() + values.m_ScaleValues.size(),
              0u);
    // With no parameters the value arrays are not merely of size 0, they have no data at all, so
    // nothing may read through the pointer before checking the size.
    EXPECT_TRUE(values.m_FloatValues.m_Data.IsNull());
    ASSERT_EQ(memory->m_StateMachineMemory.size(), 1u);
    const StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
    // All bits set means that no transition is running; 0 would be a valid transition index.
    EXPECT_EQ(machine.m_TransitionIndex, 0xFFFFFFFFu);
    EXPECT_EQ(machine.m_TransitionSourceStateIndex, 0xFFFFFFFFu);
    EXPECT_EQ(machine.m_CurrentStateIndex, 2u);
    EXPECT_EQ(machine.m_TransitionType, 1u);
    // One weight for each motion set of the machine, and the two layers use two.
    ASSERT_EQ(machine.m_MotionSetAutoWeightArray.size(), 2u);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    EXPECT_FALSE(memory->m_InPlayback);
    DestroyControllerMemory(memory, heap);

    // Parameters start at their defaults.
    memory::ChainedAllocator withParameters;
    CompiledController full = CompileController(TwoLayers(), withParameters);
    ControllerMemory* filled = CreateControllerMemory(*full.constant, heap);
    EXPECT_EQ(filled->m_Values->m_FloatValues[0], 0.5f);
    EXPECT_EQ(filled->m_Values->m_IntValues[0], 3);
    DestroyControllerMemory(filled, heap);
}

TEST(AnimationMemory, ARestoredControllerMemoryIsTheRecordedOneInPlayback)
{
    memory::ChainedAllocator allocator;
    CompiledController compiled = CompileController(TwoLayers(), allocator);
    memory::TorvaneAllocator heap(kMemAnimation);
    ControllerMemory* live = CreateControllerMemory(*compiled.constant, heap);
    // Each value set here differs from what a newly created memory holds, so a restore that merely
    // rebuilt the defaults would be noticed.
    live->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    live->m_StateMachineMemory[0]->m_TransitionTime = 0.3f;
    live->m_LayerWeights[1] = 0.75f;
    live->m_Values->m_FloatValues[1] = 0.125f;
    live->m_FirstEval = 1;
    size_t recordedSize = 0;
    // The copy is one contiguous block, and its size comes back through the last argument. That is
    // what allows the comparison byte by byte.
    ControllerMemory* recorded = CopyBlob(*live, heap, &recordedSize);
    ASSERT_NE(recorded, nullptr);
    const std::vector<UInt8> recordedBytes(reinterpret_cast<UInt8*>(recorded), reinterpret_cast<UInt8*>(recorded) + recordedSize);

    // Size 0 and false describe a memory that is not a single block, so the restore cannot write
    // into it and replaces it. From here on the test goes through the owner and no longer uses
    // live.
    MemoryBlock<ControllerMemory> owner{live, 0, false};
    ASSERT_TRUE(RestoreControllerMemory(*recorded, owner, heap));
    ASSERT_TRUE(owner.isBlobCopy);
    ControllerMemory* block = owner.memory;
    EXPECT_TRUE(block->m_InPlayback);
    ASSERT_EQ(owner.blockSize, recordedSize);
    std::vector<UInt8> restored(reinterpret_cast<UInt8*>(block), reinterpret_cast<UInt8*>(block) + recordedSize);
    const size_t playback = offsetof(ControllerMemory, m_InPlayback);
    EXPECT_EQ(restored[playback], 1);
    // The playback flag is the one byte that may differ. With it put back, the two blocks must
    // match although they lie at different addresses, so their inner pointers cannot be stored as
    // absolute addresses.
    restored[playback] = recordedBytes[playback];
    EXPECT_EQ(restored, recordedBytes);
    EXPECT_EQ(block->m_StateMachineMemory[0]->m_TransitionTime, 0.3f);
    EXPECT_EQ(block->m_Values->m_FloatValues[1], 0.125f);

    // The second restore fits in the same block.
    block->m_LayerWeights[1] = 0.0f;
    ASSERT_TRUE(RestoreControllerMemory(*recorded, owner, heap));
    // The owner now has a block of exactly the recorded size, so the same address is reused and
    // pointers to the block stay valid across restores.
    EXPECT_EQ(owner.memory, block);
    EXPECT_EQ(block->m_LayerWeights[1], 0.75f);
    // Both are single blocks and go back to the heap with one call each, without walking their
    // inner arrays.
    heap.Deallocate(owner.memory);
    heap.Deallocate(recorded);
}

TEST(AnimationMemory, ACompactedControllerMemoryKeepsEachMachinesSettledFieldsOnOneLine)
{
    // Two machines (the base one with two motion sets), the block starting
    // at each of a line's four 16-byte boundaries.
    ControllerSource source = TwoLayers();
    StateMachineSource upper;
    upper.name = "Upper";
    upper.states = {StateSource{"Wave", {MotionSource::kClip, 0, 1.0f}, {}}};
    source.stateMachines.push_back(upper);
    // Runs machine 1 with motion set 0, so the second machine has one weight where the first has
    // two, and the two need different amounts of room.
    source.layers.push_back({1, 0, kLayerBlendingOverride, 0.5f, false});
    memory::ChainedAllocator allocator;
    CompiledController compiled = CompileController(source, allocator);
    memory::TorvaneAllocator heap(kMemAnimation);
    ControllerMemory* built = CreateControllerMemory(*compiled.constant, heap);
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->m_StateMachineMemory.size(), 2u);
    for (UInt32 i = 0; i < 2; ++i)
    {
        // Adding the index gives each machine its own values, so mixing up the two machines during
        // compaction would fail the checks.
        StateMachineMemory& machine = *built->m_StateMachineMemory[i];
        machine.m_CurrentStateIndex = i;
        machine.m_TransitionTime = 0.25f + float(i);
        machine.m_CurrentStatePreviousTime = 0.5f + float(i);
        machine.m_InTransition = i == 0;
        machine.m_MotionSetAutoWeightArray[0] = 0.125f + float(i);
    }
    built->m_LayerWeights[2] = 0.75f;
    built->m_Values->m_FloatValues[1] = 0.375f;
    built->m_FirstEval = 1;
    size_t blobSize = 0;
    ControllerMemory* recorded = CopyBlob(*built, heap, &blobSize);
    ASSERT_NE(recorded, nullptr);

    // Aligned to 64 so that the start offset is also the position within a cache line. The extra
    // 64 bytes leave 4096 or more for the block at each of the starts.
    alignas(64) static UInt8 buffer[64 + 4096];
    for (size_t start : {0, 16, 32, 48})
    {
        SCOPED_TRACE(start);
        memory::InPlaceAllocator blocks(buffer + start, sizeof(buffer) - start);
        size_t size = 0;
        ControllerMemory* compact = CompactControllerMemory(*built, blocks, &size);
        // The block must begin exactly where the allocator does; space needed for alignment may
        // only be added further in.
        ASSERT_EQ(static_cast<void*>(compact), static_cast<void*>(buffer + start));
        // Moving a machine onto one line can leave gaps, so the compact form may be larger than
        // the plain copy but not smaller.
        EXPECT_GE(size, blobSize);
        EXPECT_EQ(compact->m_FirstEval, 1u);
        ASSERT_EQ(compact->m_LayerWeights.size(), 3u);
        EXPECT_EQ(compact->m_LayerWeights[2], 0.75f);
        EXPECT_EQ(compact->m_Values->m_FloatValues[1], 0.375f);
        EXPECT_EQ(compact->m_Values->m_IntValues[0], 3);
        for (UInt32 i = 0; i < 2; ++i)
        {
            const StateMachineMemory& machine = *compact->m_StateMachineMemory[i];
            EXPECT_EQ(machine.m_CurrentStateIndex, i);
            EXPECT_EQ(machine.m_TransitionTime, 0.25f + float(i));
            EXPECT_EQ(machine.m_CurrentStatePreviousTime, 0.5f + float(i));
            EXPECT_EQ(machine.m_InTransition, i == 0);
            ASSERT_EQ(machine.m_MotionSetAutoWeightArray.size(), built->m_StateMachineMemory[i]->m_MotionSetAutoWeightArray.size());
            EXPECT_EQ(machine.m_MotionSetAutoWeightArray[0], 0.125f + float(i));
            const uintptr_t settled = reinterpret_cast<uintptr_t>(&machine.m_TransitionIndex);
            const uintptr_t last = reinterpret_cast<uintptr_t>(machine.m_MotionSetAutoWeightArray.end()) - 1;
            EXPECT_EQ(settled / 64, last / 64) << "machine " << i;
            EXPECT_LE(last, reinterpret_cast<uintptr_t>(compact) + size);
        }
        // A recorded copy goes back into the block in place.
        MemoryBlock<ControllerMemory> owner{compact, size, true};
        ASSERT_TRUE(RestoreControllerMemory(*recorded, owner, heap));
        EXPECT_EQ(owner.memory, compact);
        EXPECT_EQ(owner.memory->m_StateMachineMemory[1]->m_TransitionTime, 1.25f);
    }
    heap.Deallocate(recorded);
    DestroyControllerMemory(built, heap);
}

TEST(AnimationMemory, AnAvatarMemoryStartsWithoutAPivotAndRestoresInPlace)
{
    memory::TorvaneAllocator heap(kMemAnimation);
    // No avatar constant is needed; with null the memory still gets its starting values.
    AvatarMemory* memory = CreateAvatarMemory(nullptr, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_AvatarX, math::xform());
    EXPECT_EQ(memory->m_Pivot, math::float4());
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    memory->m_PivotWeight = 0.25f;
    AvatarMemory* recorded = CopyBlob(*memory, heap);
    // Changed after the copy was taken, so the 0.25 seen later can only come from the recording.
    memory->m_PivotWeight = 0.9f;
    MemoryBlock<AvatarMemory> owner{memory, 0, false};
    ASSERT_TRUE(RestoreAvatarMemory(*recorded, owner, heap));
    AvatarMemory* block = owner.memory;
    EXPECT_EQ(block->m_PivotWeight, 0.25f);
    // The first restore may replace the memory, since the owner starts with size 0. The second
    // must find room in what the first one left.
    ASSERT_TRUE(RestoreAvatarMemory(*recorded, owner, heap));
    EXPECT_EQ(owner.memory, block);
    DestroyAvatarMemory(owner.memory, heap);
    DestroyAvatarMemory(recorded, heap);
}
