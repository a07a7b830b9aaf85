/*
 * Checks the safe reader, which finds fields through the type tree of the stored data and fits
 * them to what the current type asks for. Many tests use SafeRoundTrip, which makes the tree and
 * bytes from one type and reads them into another. Tests of damaged data alter the tree or the
 * bytes themselves and call SafeReadValue. Converters and registered renames are state shared
 * between tests, so the SafeRead fixture sets up and clears the converters, and a test that
 * registers renames clears them before it ends. The id remapper and the built-in renames are
 * tested without the fixture.
 */
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Stored layout: a, an extra array of strings, b.
struct OldLayout
{
    SInt32 a = 11;
    // Strings of 3, 5 and 5 characters between a and b. The position of b cannot be worked out
    // from fixed sizes, so the reader has to walk through the strings to reach it.
    std::vector<std::string> extra{"one", "three", "fives"};
    SInt32 b = 22;
    static const char* GetTypeString() { return "Layout"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(extra, "extra");
        t.Transfer(b, "b");
    }
};

struct NewLayout
{
    SInt32 a = 0;
    SInt32 b = 0;
    // Has no stored counterpart. A value other than 0 shows that the reader leaves such a field
    // alone and does not clear it.
    SInt32 added = -9;
    static const char* GetTypeString() { return "Layout"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(added, "added");
    }
};

// Asks for b before a, so after reading b the reader must go back to an earlier stored field.
struct ReversedLayout
{
    SInt32 a = 0;
    SInt32 b = 0;
    static const char* GetTypeString() { return "Layout"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(b, "b");
        t.Transfer(a, "a");
    }
};

template<class V>
struct One
{
    V value{};
    static const char* GetTypeString() { return "One"; }
    template<class T> void Transfer(T& t) { t.Transfer(value, "value"); }
};

struct FormerName
{
    SInt32 m_Former = 0;
    static const char* GetTypeString() { return "RenameHost"; }
    template<class T> void Transfer(T& t) { t.Transfer(m_Former, "m_Former"); }
};

// Shares the type string of FormerName, because renames are looked up by type and field name
// together.
struct CurrentName
{
    SInt32 m_Current = 0;
    static const char* GetTypeString() { return "RenameHost"; }
    template<class T> void Transfer(T& t) { t.Transfer(m_Current, "m_Current"); }
};

struct Versioned
{
    SInt32 value = 0;
    int version = 1;
    // Answers noted during Transfer; they are not stored themselves.
    bool current = false, smallerOrEqualTwo = false;
    static const char* GetTypeString() { return "Versioned"; }
    template<class T> void Transfer(T& t)
    {
        // Has to come before the queries, since IsCurrentVersion compares the stored version with
        // the one set here. Stored as 2 and read with 3, it answers false.
        t.SetVersion(version);
        current = t.IsCurrentVersion();
        smallerOrEqualTwo = t.IsVersionSmallerOrEqual(2);
        t.Transfer(value, "value");
    }
};

struct Typeless
{
    std::vector<UInt8> data;
    static const char* GetTypeString() { return "Typeless"; }
    template<class T> void Transfer(T& t)
    {
        SInt32 size = static_cast<SInt32>(data.size());
        // When reading, this replaces size with the stored length, so the buffer must be resized
        // before the data call fills it. When writing, size is already the buffer's length and the
        // resize changes nothing.
        t.TransferTypeless(&size, "m_Data");
        data.resize(size);
        t.TransferTypelessData(size, data.data());
    }
};

// A host of one reference, and the same host stored with the reference's
// node but none of its members.
struct RefHost
{
    TestRef ref;
    static const char* GetTypeString() { return "RefHost"; }
    template<class T> void Transfer(T& t) { t.Transfer(ref, "ref"); }
};

// Has the type string of TestRef, so the types agree and the reader gets as far as looking for the
// id inside.
struct MemberlessRef
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    template<class T> void Transfer(T&) {}
};

struct MemberlessRefHost
{
    MemberlessRef ref;
    static const char* GetTypeString() { return "RefHost"; }
    template<class T> void Transfer(T& t) { t.Transfer(ref, "ref"); }
};

// Both objects are taken by value, so the caller's own stay as they were. What read holds
// beforehand matters: fields that the reader does not touch come back with those values.
template<class Stored, class Read>
Read SafeRoundTrip(Stored stored, Read read, UInt32 options = 0, const FieldRenameMap* renames = nullptr)
{
    TypeTree tree;
    BuildTypeTreeOf(stored, Stored::GetTypeString(), tree, 0);
    // The same option picks the swapping writer here and is passed to the reader below, which
    // keeps the two in step.
    std::vector<UInt8> bytes = (options & kSwapEndianess) ? WriteValue<true>(stored) : WriteValue<false>(stored);
    SafeReadValue(tree, bytes, read, Read::GetTypeString(), options, renames);
    return read;
}

class SafeRead : public ::testing::Test
{
protected:
    void SetUp() override { RegisterBasicTypeConverters(); }
    void TearDown() override { ClearBasicTypeConverters(); }
};
}

TEST_F(SafeRead, TheSameLayoutReadsLikeTheStreamReader)
{
    TestEverything sample = TestEverything::Sample();
    EXPECT_TRUE(SafeRoundTrip(sample, TestEverything()) == sample);
    EXPECT_TRUE(SafeRoundTrip(sample, TestEverything(), kSwapEndianess) == sample);
}

TEST_F(SafeRead, SkipsStoredFieldsNobodyAsksForAndKeepsMissingOnes)
{
    NewLayout read = SafeRoundTrip(OldLayout(), NewLayout());
    EXPECT_EQ(read.a, 11);
    EXPECT_EQ(read.b, 22);
    EXPECT_EQ(read.added, -9);
}

TEST_F(SafeRead, FindsFieldsAskedForInReverseOrder)
{
    ReversedLayout read = SafeRoundTrip(OldLayout(), ReversedLayout());
    EXPECT_EQ(read.a, 11);
    EXPECT_EQ(read.b, 22);
}

TEST_F(SafeRead, ReadsRenamedFieldsOnlyForTheirOwnType)
{
    FormerName stored;
    stored.m_Former = 99;
    FieldRenameMap renames;
    // This rename is for another type, so it must not apply to RenameHost, and m_Current keeps its
    // 0.
    renames[{"OtherHost", "m_Current"}].push_back("m_Former");
    EXPECT_EQ(SafeRoundTrip(stored, CurrentName(), 0, &renames).m_Current, 0);

    // No table is passed to the next read, so the reader falls back on the registered renames.
    RegisterFieldRename("RenameHost", "m_Former", "m_Current");
    EXPECT_EQ(SafeRoundTrip(stored, CurrentName()).m_Current, 99);
    ClearFieldRenames();
}

TEST_F(SafeRead, ConvertsBasicTypes)
{
    EXPECT_EQ(BasicTypeConverterCount(), 75u);
    EXPECT_EQ(SafeRoundTrip(One<SInt32>{7}, One<float>()).value, 7.0f);
    EXPECT_EQ(SafeRoundTrip(One<float>{2.5f}, One<SInt32>{-3}).value, -3); // no converter: untouched
    EXPECT_EQ(SafeRoundTrip(One<UInt64>{0x100000001ULL}, One<bool>()).value, true);
    // Only bits 0 and 32 are set, and the conversion to 16 bits keeps the low part, which is 1.
    EXPECT_EQ(SafeRoundTrip(One<UInt64>{0x100000001ULL}, One<UInt16>()).value, 1);
    EXPECT_EQ(SafeRoundTrip(One<SInt8>{-1}, One<SInt32>()).value, -1);
    // 200 has the top bit of its byte set; taken as signed it would arrive as -56.
    EXPECT_EQ(SafeRoundTrip(One<UInt8>{200}, One<SInt64>()).value, 200);
    EXPECT_FLOAT_EQ(SafeRoundTrip(One<double>{0.1}, One<float>()).value, 0.1f);
    EXPECT_EQ(SafeRoundTrip(One<float>{0.5f}, One<double>()).value, 0.5);
}

TEST_F(SafeRead, ConvertsSwappedValuesAfterReversingThem)
{
    // Stored big-endian bytes 80 01.
    EXPECT_EQ(SafeRoundTrip(One<UInt16>{0x8001}, One<SInt64>(), kSwapEndianess).value, 0x8001);
    // -32767 has the same 16 bits as 0x8001, so the stored type alone decides between 32769 and
    // -32767. Without the reversal, the bytes 80 01 would give 0x0180, or 384, on a little-endian
    // host.
    EXPECT_EQ(SafeRoundTrip(One<SInt16>{-32767}, One<SInt64>(), kSwapEndianess).value, -32767);
}

TEST_F(SafeRead, VersionQueriesAnswerForTheStoredVersion)
{
    Versioned stored;
    stored.version = 2;
    Versioned read;
    read.version = 3;
    read = SafeRoundTrip(stored, read);
    EXPECT_FALSE(read.current);
    EXPECT_TRUE(read.smallerOrEqualTwo);
    // Now equal to the stored version, so the same data counts as current.
    read.version = 2;
    EXPECT_TRUE(SafeRoundTrip(stored, read).current);
}

TEST_F(SafeRead, TypelessBlockThatIsNotStoredReadsNothing)
{
    Typeless stored;
    stored.data = {1, 2, 3};
    Typeless read = SafeRoundTrip(stored, Typeless());
    EXPECT_EQ(read.data, stored.data);
    One<SInt32> other;
    Typeless missing;
    // The 9 must go: a block that is not found gives a size of 0, and Typeless::Transfer then
    // resizes data to nothing.
    missing.data = {9};
    EXPECT_TRUE(SafeRoundTrip(other, missing).data.empty());
}

TEST_F(SafeRead, HostileStoredCountsAreBoundedByTheObjectBytes)
{
    struct Case
    {
        SInt32 count;
        bool strings;
    };
    for (Case c : {Case{0x7FFFFFFF, false}, Case{-1, false}, Case{0x7FFFFFFF, true}, Case{-5, true}})
    {
        // One capture per case, so the message of an earlier case cannot satisfy a later check.
        LogCapture log;
        TypeTree tree;
        One<std::vector<float>> floats;
        One<std::vector<std::string>> strings;
        if (c.strings)
            BuildTypeTreeOf(strings, "One", tree, 0);
        else
            BuildTypeTreeOf(floats, "One", tree, 0);
        // The count and eight zero bytes, enough for two floats at most. Negative counts are tried
        // too, since the count is signed.
        std::vector<UInt8> bytes(12, 0);
        std::memcpy(bytes.data(), &c.count, 4);
        if (c.strings)
            SafeReadValue(tree, bytes, strings, "One");
        else
            SafeReadValue(tree, bytes, floats, "One");
        EXPECT_TRUE(floats.value.empty() && strings.value.empty()) << c.count;
        EXPECT_TRUE(log.Contains("[Position out of bounds!]")) << c.count;
    }
}

TEST_F(SafeRead, AStoredArrayNodeWithoutChildrenReadsAsEmpty)
{
    // Nodes: One, value (vector), Array, size, data. Lifting size and data to
    // the level of Array leaves a node named and typed "Array" with no children.
    One<std::vector<float>> stored;
    TypeTree tree;
    BuildTypeTreeOf(stored, "One", tree, 0);
    // The node indexes used below, 2 for Array, 3 for size and 4 for data, depend on this layout.
    ASSERT_EQ(tree.NodeCount(), 5);
    tree.GetNode(2).m_IsArray = 0;
    // A node's parent follows from its level in the flat node list, so at equal levels nodes 3 and
    // 4 become siblings of node 2.
    tree.GetNode(3).m_Level = tree.GetNode(4).m_Level = tree.GetNode(2).m_Level;
    One<std::vector<float>> read;
    // Old contents, which show that the vector is emptied and not just left alone.
    read.value = {1.0f, 2.0f};
    SafeReadValue(tree, std::vector<UInt8>(8, 0xFF), read, "One");
    EXPECT_TRUE(read.value.empty());
}

TEST_F(SafeRead, RootNameMismatchIsAssertedAndReadingGoesOn)
{
    One<SInt32> stored{5};
    TypeTree tree;
    BuildTypeTreeOf(stored, "One", tree, 0);
    // Node 0 is the root. Its name is checked before the members are read, and the assertion's own
    // text ends up in the log.
    tree.SetName(0, "NotBase");
    std::vector<UInt8> bytes = WriteValue<false>(stored);
    LogCapture log;
    One<SInt32> read;
    SafeReadValue(tree, bytes, read, "One");
    EXPECT_TRUE(log.Contains("name != m_OldBaseType.Name ()"));
    EXPECT_EQ(read.value, 5);
}

TEST(PPtrRemapTransfer, MetaFlagsCombineWithTheFieldsOwn)
{
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<SInt32, UInt32>> calls;
        SInt32 GenerateInstanceID(SInt32 id, UInt32 flags) override
        {
            calls.push_back({id, flags});
            // The shifted id makes it visible whether the result was written back.
            return id + 100;
        }
    } recorder;
    TestEverything everything = TestEverything::Sample();
    // With true as the second argument the functor's result replaces the id, so 42 becomes 142.
    // collectOnly passes false, and the id stays at 142 although the functor is called again.
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&recorder);
    transfer.PushMetaFlag(kStrongPPtrMask);
    transfer.Transfer(everything.target, "target", kHideInEditorMask);
    // The field's own flag counts only during its own transfer, while the pushed one stays until
    // PopMetaFlag.
    EXPECT_EQ(transfer.GetCurrentMetaFlags(), UInt32(kStrongPPtrMask));
    transfer.PopMetaFlag();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, 42);
    EXPECT_EQ(recorder.calls[0].second, 0x41u);
    EXPECT_EQ(everything.target.instanceID, 142);

    PPtrRemapTransfer collectOnly(0, false);
    collectOnly.SetGenerateIDFunctor(&recorder);
    SerializeTraits<TestEverything>::Transfer(everything, collectOnly);
    // The whole object is visited this time, but target is its only reference, so just one call is
    // added.
    EXPECT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(everything.target.instanceID, 142);
}

TEST_F(SafeRead, StoredBoolBytesOtherThanOneReadAsTrue)
{
    One<bool> stored;
    TypeTree tree;
    BuildTypeTreeOf(stored, "One", tree, 0);
    One<bool> read;
    // Copied directly into a bool, 0x7F would not be a valid value, so the reader has to turn any
    // nonzero byte into true.
    SafeReadValue(tree, std::vector<UInt8>{0x7F}, read, "One");
    EXPECT_TRUE(read.value);
}

TEST(FieldRenames, BuiltinRenamesAreRegisteredPerType)
{
    RegisterBuiltinFieldRenames();
    const std::vector<const char*>* mesh = FindFormerFieldNames(GetFieldRenames(), "MeshFilter", "m_Mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ((*mesh)[0], "m_LodMesh");
    EXPECT_EQ(FindFormerFieldNames(GetFieldRenames(), "Camera", "m_Mesh"), nullptr);
    // Script objects and skins stored under their earlier field names.
    const std::vector<const char*>* script = FindFormerFieldNames(GetFieldRenames(), "MonoBehaviour", "m_ScriptingClassIdentifier");
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ((*script)[0], "m_EditorClassIdentifier");
    const std::vector<const char*>* skin = FindFormerFieldNames(GetFieldRenames(), "GUISkin", "m_CustomStyles");
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ((*skin)[0], "customStyles");
    size_t count = 0;
    // Sums the former names and not the entries, because one field may have several.
    for (const auto& entry : GetFieldRenames())
        count += entry.second.size();
    EXPECT_EQ(count, 38u);
    ClearFieldRenames();
}

TEST_F(SafeRead, AStoredSizeThatLeadsBeforeTheObjectReadsZeroInsteadOfWrappingAround)
{
    ReversedLayout stored;  // stored in the order b, a
    stored.a = 5;
    stored.b = 7;
    TypeTree tree;
    BuildTypeTreeOf(stored, ReversedLayout::GetTypeString(), tree, 0);
    // Node 1 is b, the first stored field, and the position of a is worked out from its size.
    tree.GetNode(1).m_ByteSize = -1000;  // puts "a" 1000 bytes before the object
    std::vector<UInt8> bytes = WriteValue<false>(stored);
    LogCapture log;
    ReversedLayout read;
    // Shows that the refused read sets the field to 0 and does not keep the old value.
    read.a = 9;
    SafeReadValue(tree, bytes, read, ReversedLayout::GetTypeString());
    EXPECT_EQ(read.b, 7);
    EXPECT_EQ(read.a, 0);
    EXPECT_TRUE(log.Contains("[Position out of bounds!]"));
}

TEST_F(SafeRead, AReferenceWithoutStoredMembersIsZeroFromAFileAndKeptOutsideOne)
{
    RefHost kept;
    kept.ref.instanceID = 42;
    // Each call gets its own copy of kept, so both start from 42 and differ only in the option.
    EXPECT_EQ(SafeRoundTrip(MemberlessRefHost(), kept).ref.instanceID, 42);
    EXPECT_EQ(SafeRoundTrip(MemberlessRefHost(), kept, kReadWriteFromSerializedFile).ref.instanceID, 0);
}
