// The mixer constant's stored forms in every transfer kind, and the
// refusal of corrupt constants (mixers come from downloaded bundles).
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Audio/Tests/mixer/MixerTestSupport.h"
#include "Runtime/Serialize/Tests/BlobTestSupport.h"

namespace
{
// Builds constants from one allocator and remembers each, so a test can make as many as it likes
// and free none.
class MixerConstantTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the allocator is still there when the constants
    // are handed back to it.
    void TearDown() override
    {
        for (AudioMixerConstant* constant : made)
            FreeAudioMixerConstant(constant, allocator);
    }
    AudioMixerConstant* Keep(AudioMixerConstant* constant)
    {
        made.push_back(constant);
        return constant;
    }
    AudioMixerConstant* Empty() { return Keep(CreateAudioMixerConstant(allocator)); }
    // A mixer with every kind of part: a send into Duck Volume, an echo with
    // a wet level and parameters, transitions, exposed names, a plug-in name.
    AudioMixerConstant* Full()
    {
        // Starts from the shared three-group mixer, whose valid group indices are 0 to 2, and adds
        // three effects, also 0 to 2. The send in group 1 targets effect 1, the Duck Volume in
        // group 2.
        MixerDescription d = ThreeGroupMixer();
        d.effects = {{kMixerEffectSend, 1, 6, 1}, {kMixerEffectDuckVolume, 2, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, {7}},
                     {6, 0, 6, kMixerNoIndex, kMixerNoIndex, {7, 7}}};
        // The two added values take indices 6 and 7, which the effects above use for their levels
        // and parameters. Each snapshot then has 8 values, so 8 is the first index out of range.
        // Both snapshots must grow alike, or the constant is refused for different value counts.
        for (auto& snapshot : d.snapshots)
            snapshot.values.insert(snapshot.values.end(), {0.0f, -10.0f});
        d.snapshots[1].transitions = {{2, kMixerTransitionJumpAtEnd}};
        d.plugins = {"Flanger"};
        // One buffer for the one Duck Volume that receives a side chain; the validator compares
        // the two counts.
        d.sideChainBuffers = 1;
        return Keep(BuildMixerConstant(d, allocator));
    }
    // kSwap has to match the byte order the bytes were written in. The read goes into a fresh
    // constant, so nothing in the result can be left over from the source.
    template<bool kSwap>
    AudioMixerConstant* ReadBack(const std::vector<UInt8>& bytes)
    {
        AudioMixerConstant* read = Empty();
        EXPECT_TRUE(ReadBlobStream<kSwap>(bytes, *read, &allocator));
        return read;
    }

    // Frees every block at the end: the corruptions below replace arrays.
    RecordingBlobAllocator allocator;
    std::vector<AudioMixerConstant*> made;
};

TEST_F(MixerConstantTest, AnEmptyConstantIsElevenZeroCountsAndNoSideChains)
{
    const std::vector<UInt8> bytes = WriteBlobStream<false>(*Empty(), &allocator);
    // Eleven counts of four bytes make 44, and the number of side-chain buffers adds four: 48
    // bytes, all zero.
    EXPECT_EQ(bytes, std::vector<UInt8>(48, 0));
    AudioMixerConstant* read = ReadBack<false>(bytes);
    // Arrays read with a count of 0 must stay null rather than point to an empty block.
    for (const void* data : {(const void*)read->groups.data(), (const void*)read->groupGUIDs.data(),
                             (const void*)read->effects.data(), (const void*)read->snapshots.data(),
                             (const void*)read->groupNameBuffer.data(), (const void*)read->exposedParameterIndices.data()})
        EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(read->groups.m_Data.IsNull() && read->snapshotGUIDs.m_Data.IsNull());
}

TEST_F(MixerConstantTest, NameBuffersArePaddedToFourBytes)
{
    const struct
    {
        size_t nameBytes;
        // The 48 bytes of an empty constant, plus the names, plus padding up to a multiple of
        // four. Five bytes need 3 more and give 56, eight need none, and one byte takes 4.
        size_t streamBytes;
    } cases[] = {{5, 48 + 5 + 3}, {8, 48 + 8}, {1, 48 + 4}};
    for (const auto& test : cases)
    {
        AudioMixerConstant* constant = Empty();
        constant->groupNameBuffer.Resize(UInt32(test.nameBytes), allocator);
        std::fill(constant->groupNameBuffer.begin(), constant->groupNameBuffer.end(), 'n');
        const std::vector<UInt8> bytes = WriteBlobStream<false>(*constant, &allocator);
        EXPECT_EQ(bytes.size(), test.streamBytes) << test.nameBytes;
        // The next count (of the snapshot names) sits on the padded boundary.
        AudioMixerConstant* read = ReadBack<false>(bytes);
        // The stored count is the real length, so the padding does not come back as part of the
        // names.
        EXPECT_EQ(read->groupNameBuffer.size(), test.nameBytes);
        EXPECT_EQ(read->snapshotNameBuffer.size(), 0u);
    }
}

TEST_F(MixerConstantTest, EveryReadKindGivesTheWrittenConstantBackByteForByte)
{
    AudioMixerConstant* source = Full();
    const std::vector<UInt8> native = WriteBlobStream<false>(*source, &allocator);
    const std::vector<UInt8> swapped = WriteBlobStream<true>(*source, &allocator);
    // Shows that swapping changes the stream; if it did nothing, the swapped reads below would
    // prove nothing.
    EXPECT_NE(native, swapped);
    // Constants are compared by writing them out again in native order, which covers every stored
    // field and array without following pointers by hand.
    EXPECT_EQ(WriteBlobStream<false>(*ReadBack<false>(native), &allocator), native);
    EXPECT_EQ(WriteBlobStream<false>(*ReadBack<true>(swapped), &allocator), native);

    TypeTree tree;
    BuildBlobTypeTree(*source, tree);
    // The third way of reading goes by the type tree of the stored data instead of the compiled
    // layout, once for each byte order.
    for (bool swap : {false, true})
    {
        AudioMixerConstant* read = Empty();
        EXPECT_TRUE(SafeReadBlob(tree, swap ? swapped : native, *read, &allocator, swap));
        EXPECT_EQ(WriteBlobStream<false>(*read, &allocator), native) << swap;
    }
    // Looks at single fields as well, since a mistake made alike in writing and reading would pass
    // the byte comparison.
    AudioMixerConstant* read = ReadBack<true>(swapped);
    EXPECT_STREQ(MixerNameAt(read->groupNameBuffer, 2), "B");
    EXPECT_STREQ(MixerNameAt(read->pluginEffectNameBuffer, 0), "Flanger");
    EXPECT_EQ(read->effects[2].parameterIndices[1], 7u);
    EXPECT_EQ(read->snapshots[1].values[2], -80.0f);
    // Full sets a transition type on this snapshot, but the type is not part of the stream, so the
    // constant read back has 0.
    EXPECT_EQ(read->snapshots[1].transitionType, 0);
    EXPECT_EQ(read->groupGUIDs[1], MixerGroupGUID(0, 1));
    EXPECT_EQ(CountReferenceVisits(*read), 0);
}

TEST_F(MixerConstantTest, TheTypeTreeDeclaresTheStoredLayout)
{
    TypeTree tree;
    // Made from an empty constant: the tree has to describe the elements of arrays, such as a
    // group's parentConstantIndex, even when there are none.
    BuildBlobTypeTree(*Empty(), tree);
    const struct
    {
        const char* name;
        const char* type;
    } nodes[] = {{"groups", "vector"},          {"parentConstantIndex", "int"},  {"volumeIndex", "unsigned int"},
                 {"bypassEffects", "bool"},     {"groupGUIDs", "vector"},       {"data[3]", "unsigned int"},
                 {"effects", "vector"},         {"prevEffectIndex", "unsigned int"}, {"parameterIndices", "vector"},
                 {"numSideChainBuffers", "unsigned int"}, {"nameHash", "unsigned int"}, {"values", "vector"},
                 {"transitionIndices", "vector"}, {"groupNameBuffer", "vector"}, {"pluginEffectNameBuffer", "vector"},
                 {"exposedParameterIndices", "vector"}};
    // The tree is flattened into name and type pairs, so a node is found at any depth. Only its
    // name and type are checked, not its place.
    std::vector<std::pair<std::string, std::string>> found;
    for (int i = 0; i < tree.NodeCount(); ++i)
        found.emplace_back(TypeTreeIterator(&tree, i).Name(), TypeTreeIterator(&tree, i).Type());
    for (const auto& node : nodes)
        EXPECT_NE(std::find(found.begin(), found.end(), std::make_pair(std::string(node.name), std::string(node.type))),
                  found.end())
            << node.name;
    // "transitionType" is not stored.
    for (const auto& [name, type] : found)
        EXPECT_NE(name, "transitionType");
}

TEST_F(MixerConstantTest, ACorruptConstantIsRefusedWithItsReason)
{
    // Each case breaks one rule of the Full mixer. Indices are set just past the end where that is
    // the fault: 3 for three groups or effects, 8 for eight values. Where arrays are cleared,
    // their GUID arrays go too, and the effects with the groups, so that the mismatched counts are
    // not what gets reported.
    const struct
    {
        const char* fault;
        // Takes the allocator as well, because growing or shrinking an array needs the one the
        // constant was built with.
        std::function<void(AudioMixerConstant&, torvane::memory::Allocator&)> corrupt;
        const char* reason;
    } cases[] = {
        {"more group GUIDs", [](auto& c, auto& a) { c.groupGUIDs.Resize(4, a); }, "group GUID count"},
        {"fewer effect GUIDs", [](auto& c, auto& a) { c.effectGUIDs.Resize(1, a); }, "effect GUID count"},
        {"more snapshot GUIDs", [](auto& c, auto& a) { c.snapshotGUIDs.Resize(3, a); }, "snapshot GUID count"},
        {"transition indices", [](auto& c, auto& a) { c.snapshots[1].transitionIndices.Resize(2, a); },
         "transition index count"},
        {"exposed indices", [](auto& c, auto& a) { c.exposedParameterIndices.Resize(2, a); }, "exposed index count"},
        {"parent index", [](auto& c, auto&) { c.groups[2].parentConstantIndex = 3; }, "parent index 3"},
        {"second root", [](auto& c, auto&) { c.groups[1].parentConstantIndex = -1; }, "parent index -1"},
        {"parent cycle", [](auto& c, auto&) { c.groups[1].parentConstantIndex = 2, c.groups[2].parentConstantIndex = 1; },
         "parent cycle"},
        {"value count", [](auto& c, auto& a) { c.snapshots[1].values.Resize(3, a); }, "different value counts"},
        {"volume index", [](auto& c, auto&) { c.groups[1].volumeIndex = 8; }, "volume index 8"},
        {"pitch index", [](auto& c, auto&) { c.groups[0].pitchIndex = 99; }, "pitch index 99"},
        {"parameter index", [](auto& c, auto&) { c.effects[2].parameterIndices[0] = 8; }, "parameter index 8"},
        {"send target", [](auto& c, auto&) { c.effects[0].sendTargetEffectIndex = 3; }, "send-target index 3"},
        {"previous effect", [](auto& c, auto&) { c.effects[1].prevEffectIndex = 7; }, "previous-effect index 7"},
        {"wet level", [](auto& c, auto&) { c.effects[2].wetMixLevelIndex = 8; }, "wet-level index 8"},
        {"effect group", [](auto& c, auto&) { c.effects[1].groupConstantIndex = 3; }, "group index 3"},
        {"exposed index", [](auto& c, auto&) { c.exposedParameterIndices[0] = 8; }, "exposed parameter's index 8"},
        {"transition target", [](auto& c, auto&) { c.snapshots[1].transitionIndices[0] = 8; }, "transition index 8"},
        {"no snapshot", [](auto& c, auto&) { c.snapshots.Clear(), c.snapshotGUIDs.Clear(); }, "no snapshot"},
        {"no group", [](auto& c, auto&) { c.groups.Clear(), c.groupGUIDs.Clear(), c.effects.Clear(), c.effectGUIDs.Clear(); },
         "no group"},
        {"receivers", [](auto& c, auto&) { c.numSideChainBuffers = 0; }, "1 side-chain receivers for 0"},
        {"unended name", [](auto& c, auto&) { c.groupNameBuffer[c.groupNameBuffer.size() - 1] = 'x'; }, "name buffer"},
    };
    std::string reason;
    // The untouched mixer must pass first; otherwise each refusal below could come from a fault
    // they all share.
    ASSERT_TRUE(ValidateAudioMixerConstant(*Full(), reason)) << reason;
    for (const auto& test : cases)
    {
        AudioMixerConstant* constant = Full();
        test.corrupt(*constant, allocator);
        reason.clear();
        EXPECT_FALSE(ValidateAudioMixerConstant(*constant, reason)) << test.fault;
        // The reason has to name the fault that was planted, since being refused for something
        // else would hide a missing check.
        EXPECT_NE(reason.find(test.reason), std::string::npos) << test.fault << ": " << reason;
    }
}

TEST_F(MixerConstantTest, NamesAreFoundByTheirCrc32)
{
    AudioMixerConstant* constant = Full();
    EXPECT_EQ(MixerNameHash("123456789"), 0xCBF43926u);   // zlib's crc32
    // The second snapshot is found through the hash of its name; a name without a match gives -1.
    EXPECT_EQ(FindSnapshotIndex(*constant, "Quiet"), 1);
    EXPECT_EQ(FindSnapshotIndex(*constant, "Loud"), -1);
    EXPECT_EQ(FindExposedParameterIndex(*constant, "AVolume"), 0);
    EXPECT_EQ(FindGroupIndexByGUID(*constant, MixerGroupGUID(0, 2)), 2);
    EXPECT_EQ(FindGroupIndexByGUID(*constant, MixerGroupGUID(1, 2)), -1);
    // There are three names, so index 3 is one past the last. It gives an empty string rather than
    // reading beyond the buffer.
    EXPECT_STREQ(MixerNameAt(constant->groupNameBuffer, 3), "");
}
} // namespace
