/*
 * Builds serialized files in memory with SerializedFileWriter, opens them with SerializedFile and
 * checks the result code, the tables, the objects read back and the log text. A typical test runs
 * from writer options, through Write and a byte vector, to Open, and then to ReadObjectData with a
 * transfer target wrapping a local value. Failure tests change the bytes or the type tree between
 * writing and opening. Objects may be read only after the open result has been checked, since
 * their offsets and types come from the tables loaded then. Log captures are created just before
 * the step whose messages matter. Converters and field renames are registered globally, so tests
 * that register them also clear them at the end.
 */
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile/ObjectBytes.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
const UInt16 kEverythingClassID = 1001;
const UInt16 kBehaviourClassID = 8;

// A file owned by the test; released at the end of scope.
struct OpenedFile
{
    // Pass this struct by reference only: a copy would hold the same pointer, and its destructor
    // would call Release on the file a second time.
    SerializedFile* file = new SerializedFile();
    // Starts as a failure, so a test that checks the result without having opened the file cannot
    // pass by accident.
    int result = kSerializedFileOpenFailed;
    ~OpenedFile() { file->Release(); }
    SerializedFile* operator->() { return file; }
};

void Open(OpenedFile& opened, const std::vector<UInt8>& bytes, UInt32 options = 0)
{
    // The file takes ownership of the reader through the unique_ptr. The result is stored without
    // being checked, because many tests expect a failure code here.
    opened.result = opened.file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), options);
}

std::vector<UInt8> EverythingFile(const SerializedFileWriteOptions& options)
{
    // The identifiers are written in the order 1, 7, 3, so the last object written does not have
    // the highest identifier. Objects 1 and 3 share a class and differ only in name, which lets a
    // test notice when a lookup returns the wrong one of the two.
    SerializedFileWriter writer(options);
    TestEverything everything = TestEverything::Sample();
    TestBehaviour behaviour;
    behaviour.gameObject.instanceID = 5;
    behaviour.enabled = 1;
    writer.AddValue(1, kEverythingClassID, "Everything", everything);
    writer.AddValue(7, kBehaviourClassID, "Behaviour", behaviour);
    everything.name = "second";
    writer.AddValue(3, kEverythingClassID, "Everything", everything);
    return writer.Write();
}

void PutBigEndian(std::vector<UInt8>& bytes, size_t at, UInt32 value)
{
    // The most significant byte goes first: 0x7FFFFFF0 is stored as 7F FF FF F0, with shifts of
    // 24, 16, 8 and 0. There is no bounds check, so the caller must make sure that at + 4 lies
    // within the vector. Header numbers are patched this way even though the object table of the
    // same file is little-endian.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<UInt8>(value >> (24 - 8 * i));
}

// A version 13 file without type trees holding one 8-byte object; its object
// entry's fields sit at fixed offsets.
std::vector<UInt8> SmallFile(const std::string& engineVersion = kSerializedFileEngineVersion, SInt32 buildTarget = 9)
{
    // Without type trees, opening depends on the engine version and build target stored in the
    // file, which is why both are parameters. The defaults give a file that opens; a test changes
    // one of them to see that check alone refuse it.
    SerializedFileWriteOptions options;
    options.version = 13;
    options.typeTrees = false;
    options.engineVersion = engineVersion;
    options.buildTarget = buildTarget;
    SerializedFileWriter writer(options);
    writer.AddObjectBytes(2, 241, 241, std::vector<UInt8>(8, 0xAB));
    return writer.Write();
}
// The sum is 45, which puts the start field at 49 and the size field at 53. The 8 covers the seven
// characters of the default engine version plus its terminator, so these offsets hold only for a
// SmallFile made with that version string. The object count fills the four bytes just before the
// entry, at kSmallFileEntry - 4.
const size_t kSmallFileEntry = 20 + 8 + 4 + 1 + 4 + 4 + 4; // header, version, target, flag, counts, skipped int
const size_t kSmallFileStart = kSmallFileEntry + 4;
const size_t kSmallFileSize = kSmallFileEntry + 8;
}

TEST(SerializedFile, EveryVersionAndByteOrderOpensAndReadsBack)
{
    // Fourteen versions, two byte orders and two tree settings give 56 combinations. Ten of them,
    // versions 2 to 6 without trees, are expected to fail on opening.
    for (int version = 2; version <= 15; ++version)
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {true, false})
            {
                SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little")
                                                << (typeTrees ? " trees" : " no trees"));
                SerializedFileWriteOptions options;
                options.version = version;
                options.bigEndian = bigEndian;
                options.typeTrees = typeTrees;
                // Takes the messages logged while opening, including those of the combinations
                // that are meant to fail. Reads get their own capture further down, so the check
                // for an empty log covers reading only.
                LogCapture openLog;
                OpenedFile opened;
                Open(opened, EverythingFile(options));
                if (version < 7 && !typeTrees)
                {
                    // Without an engine version string such a file cannot pass the version check.
                    EXPECT_EQ(opened.result, kSerializedFileOpenFailed);
                    continue;
                }
                ASSERT_EQ(opened.result, kSerializedFileOpened);
                EXPECT_EQ(opened->GetVersion(), version);
                EXPECT_EQ(opened->IsSwapped(), bigEndian);
                EXPECT_EQ(opened->HasTypeTrees(), typeTrees);
                ASSERT_EQ(opened->GetObjects().size(), 3u);
                // The highest identifier is expected, not the last one written: object 3 was added
                // after object 7.
                EXPECT_EQ(opened->GetLastLocalID(), 7);

                // Version 3 trees store no meta flags, so they cannot describe the
                // alignment of today's data: such a file opens, but its objects
                // are not read back here.
                if (version == 3 && typeTrees)
                    continue;
                LogCapture log;
                TestEverything read;
                TransferTargetFor<TestEverything> target(read, kEverythingClassID, "Everything");
                // Set to the opposite of the expected value, so the check below passes only if
                // ReadObjectData really writes the flag. Stored and current layouts agree here, so
                // the safe reader must not be used.
                bool safeRead = true;
                const TypeTree* stored = nullptr;
                opened->ReadObjectData(1, 1, true, &stored, &safeRead, target);
                EXPECT_TRUE(read == TestEverything::Sample());
                EXPECT_FALSE(safeRead);
                // A stored tree can be handed back only if the file contains one. Files without
                // trees must give null, and the object is then read with the current layout.
                EXPECT_EQ(stored != nullptr, typeTrees);
                // The target still wraps the value filled from object 1. A read that left it
                // untouched would keep the sample's name instead of "second".
                opened->ReadObjectData(3, 1, true, nullptr, nullptr, target);
                EXPECT_EQ(read.name, "second");

                TestBehaviour behaviour;
                TransferTargetFor<TestBehaviour> behaviourTarget(behaviour, kBehaviourClassID, "Behaviour");
                opened->ReadObjectData(7, 1, true, nullptr, nullptr, behaviourTarget);
                EXPECT_EQ(behaviour.gameObject.instanceID, 5);
                EXPECT_EQ(behaviour.enabled, 1);
                // The streamed message is evaluated only when the expectation fails, so front() is
                // never called on an empty list.
                EXPECT_TRUE(log.messages.empty()) << log.messages.front();
            }
}

TEST(SerializedFile, BehaviourBytesStandInTheFileExactly)
{
    TestBehaviour behaviour;
    behaviour.gameObject.instanceID = 5;
    behaviour.enabled = 1;
    SerializedFileWriter writer;
    writer.AddValue(1, kBehaviourClassID, "Behaviour", behaviour);
    std::vector<UInt8> bytes = writer.Write();
    OpenedFile opened;
    Open(opened, bytes);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    // byteStart is used as an offset from the beginning of the whole file, so it can index the
    // written bytes directly.
    const SerializedObjectEntry& entry = opened->GetObjects()[0];
    ASSERT_EQ(entry.byteSize, 16u);
    std::vector<UInt8> stored(bytes.begin() + entry.byteStart, bytes.begin() + entry.byteStart + 16);
    // The 16 bytes are a 4-byte file index of 0, an 8-byte local identifier of 5, one byte for
    // enabled and three bytes of padding. A change in any of these widths would make existing
    // files unreadable.
    EXPECT_EQ(Hex(stored), "00000000" "0500000000000000" "01" "000000");
}

TEST(SerializedFile, MalformedHeadersAndTablesFailWithoutCrashing)
{
    // One file is built and each case changes a fresh copy of it, so a failure can come only from
    // that case's own mutation. The "valid" case proves that the unchanged bytes do open.
    std::vector<UInt8> valid = SmallFile();
    struct Case
    {
        const char* what;
        std::function<void(std::vector<UInt8>&)> mutate;
        int expected;
    };
    // The header patches show its layout: metadata size at byte 0, file size at 4, version at 8,
    // data offset at 12 and byte order at 16, in 20 bytes altogether. A stream of 19 bytes is
    // therefore one short, and a data offset of 22 clears the header but lands in the metadata
    // after it. In the entry, writing 0x40 to the low byte of the size turns 8 into 64, more than
    // the file holds. Only a version above the supported range has a result code of its own.
    const Case cases[] = {
        {"valid", [](std::vector<UInt8>&) {}, kSerializedFileOpened},
        {"19 bytes", [](std::vector<UInt8>& b) { b.resize(19); }, kSerializedFileOpenFailed},
        {"version 16", [](std::vector<UInt8>& b) { PutBigEndian(b, 8, 16); }, kSerializedFileVersionTooNew},
        {"version 1", [](std::vector<UInt8>& b) { PutBigEndian(b, 8, 1); }, kSerializedFileOpenFailed},
        {"metadata size -1", [](std::vector<UInt8>& b) { PutBigEndian(b, 0, 0xFFFFFFFF); }, kSerializedFileOpenFailed},
        {"metadata past the file", [](std::vector<UInt8>& b) { PutBigEndian(b, 0, 0x7FFFFFF0); }, kSerializedFileOpenFailed},
        {"byte order 2", [](std::vector<UInt8>& b) { b[16] = 2; }, kSerializedFileOpenFailed},
        {"data offset inside the header", [](std::vector<UInt8>& b) { PutBigEndian(b, 12, 0); }, kSerializedFileOpenFailed},
        {"data offset inside the metadata", [](std::vector<UInt8>& b) { PutBigEndian(b, 12, 22); }, kSerializedFileOpenFailed},
        {"data offset past the file", [](std::vector<UInt8>& b) { PutBigEndian(b, 12, static_cast<UInt32>(b.size() + 1)); }, kSerializedFileOpenFailed},
        {"file larger than the stream", [](std::vector<UInt8>& b) { PutBigEndian(b, 4, static_cast<UInt32>(b.size() + 1)); }, kSerializedFileOpenFailed},
        {"object past the end", [](std::vector<UInt8>& b) { b[kSmallFileSize] = 0x40; }, kSerializedFileOpenFailed},
        {"object start overflows", [](std::vector<UInt8>& b) { std::memset(&b[kSmallFileStart], 0xFF, 4); }, kSerializedFileOpenFailed},
        {"object count huge", [](std::vector<UInt8>& b) { std::memset(&b[kSmallFileEntry - 4], 0x7F, 4); }, kSerializedFileOpenFailed},
        {"object count negative", [](std::vector<UInt8>& b) { std::memset(&b[kSmallFileEntry - 4], 0xFF, 4); }, kSerializedFileOpenFailed},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes = valid;
        c.mutate(bytes);
        OpenedFile opened;
        Open(opened, bytes);
        EXPECT_EQ(opened.result, c.expected) << c.what;
    }
}

TEST(SerializedFile, EveryTruncationOfAValidFileFails)
{
    SerializedFileWriteOptions options;
    std::vector<UInt8> valid = EverythingFile(options);
    // Runs from the empty stream up to one byte short of the full file; the full length is left
    // out because it opens. Even when only the last byte is missing, the file must be refused on
    // opening and not later, when an object is read.
    for (size_t length = 0; length < valid.size(); ++length)
    {
        std::vector<UInt8> cut(valid.begin(), valid.begin() + length);
        OpenedFile opened;
        Open(opened, cut);
        EXPECT_EQ(opened.result, kSerializedFileOpenFailed) << length;
    }
}

TEST(SerializedFile, OtherBuildTargetIsRefusedWithItsNumber)
{
    LogCapture log;
    OpenedFile opened;
    // The engine version is the accepted one, so the target number 10, in place of the default 9,
    // is the only reason for refusal.
    Open(opened, SmallFile(kSerializedFileEngineVersion, 10));
    EXPECT_EQ(opened.result, kSerializedFileOpenFailed);
    EXPECT_TRUE(log.Contains("File's Build target is: 10\n"));
}

TEST(SerializedFile, EngineVersionIsCheckedForFilesWithoutTypeTrees)
{
    struct Case
    {
        const char* version;
        UInt32 options;
        int expected;
    };
    // A plain version string must match exactly, unless the builtin resources option is passed. If
    // the string contains a line break, the number after it decides and the text before it is not
    // compared: "anything\n2" opens while "anything\n3" does not.
    const Case cases[] = {
        {"5.2.1f1", 0, kSerializedFileOpened},
        {"5.2.1f2", 0, kSerializedFileOpenFailed},
        {"5.2.1f2", kIsBuiltinResourcesFile, kSerializedFileOpened},
        {"anything\n2", 0, kSerializedFileOpened},
        {"anything\n3", 0, kSerializedFileOpenFailed},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        OpenedFile opened;
        Open(opened, SmallFile(c.version), c.options);
        EXPECT_EQ(opened.result, c.expected) << c.version;
        if (c.expected != kSerializedFileOpened)
        {
            // The file is named "MemoryStream" because it was opened from a memory reader and has
            // no path. The refused version appears in full, including any line break in it.
            EXPECT_TRUE(log.Contains("Invalid serialized file version. File: \"MemoryStream\". Expected version: 5.2.1f1. Actual version: " +
                                     std::string(c.version) + "."));
        }
    }
}

TEST(SerializedFile, RemappedClassIDs)
{
    OpenedFile opened;
    Open(opened, SmallFile());
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    // The object was written with class 241, yet the file reports 240: old class numbers are
    // translated on loading, so callers never see the stored one.
    EXPECT_EQ(opened->GetClassIDOf(2), 240);
    EXPECT_TRUE(opened->HasObject(2));
    EXPECT_FALSE(opened->HasObject(3));

    // Each pass lets only one property identify the builtin file. The first has the matching path
    // and 1 in the third GUID word; the second has an unrelated path and 14 in that word. Either
    // must be enough.
    for (bool byGuid : {false, true})
    {
        SerializedFileWriter writer;
        writer.AddObjectBytes(1, 114, 114, {}, 0);
        // File index 1 refers to the external added just below, and 12000 is the script's
        // identifier inside it. This pair turns a class 114 object into class 218.
        writer.AddScriptType(1, 12000);
        FileIdentifier builtin{byGuid ? "elsewhere" : "library/kyvex default resources", 0, {{0, 0, byGuid ? 14u : 1u, 0}}};
        writer.AddExternal(builtin);
        OpenedFile scripts;
        Open(scripts, writer.Write());
        ASSERT_EQ(scripts.result, kSerializedFileOpened);
        int classID = 0;
        SerializedScriptType script;
        ASSERT_TRUE(scripts->GetObjectEntryInfo(1, classID, script));
        EXPECT_EQ(classID, 218);
        // A remapped object is no longer a script component, so its script reference is reported
        // as absent with a file index of -1.
        EXPECT_EQ(script.fileIndex, -1);
    }
}

// Entries are found by local identifier in any order of asking, in files
// numbered without gaps and with gaps (negative and 64-bit identifiers too).
TEST(SerializedFile, ObjectEntriesAreFoundByLocalIdentifierInAnyOrder)
{
    // The first list has consecutive identifiers, where a position could be computed as identifier
    // minus 3. The second has gaps, a negative number and one above 32 bits, where such a
    // computation would fail and a real search is needed.
    const std::vector<SInt64> numberings[] = {{3, 4, 5, 6, 7}, {-7, 2, 3, 9, SInt64(1) << 40}};
    const UInt16 classIDs[] = {1, 4, 21, 23, 33};
    for (const std::vector<SInt64>& ids : numberings)
    {
        SerializedFileWriter writer;
        for (size_t i = 0; i < ids.size(); ++i)
            writer.AddObjectBytes(ids[i], classIDs[i], classIDs[i], std::vector<UInt8>(4, 0));
        OpenedFile opened;
        Open(opened, writer.Write());
        ASSERT_EQ(opened.result, kSerializedFileOpened);
        // The order jumps to the end, back to the start, repeats an entry and moves both ways, so
        // an answer must not depend on which entry was asked for before.
        for (size_t i : {4, 0, 2, 2, 1, 3, 0})
            EXPECT_EQ(opened->GetClassIDOf(ids[i]), classIDs[i]) << ids[i];
        // For the consecutive list, 8 is just past the last identifier: 8 - 3 gives 5, one beyond
        // the last valid index of 4. The other values lie below the range, in a gap or above 32
        // bits, and none of them occurs in either list.
        for (SInt64 missing : {SInt64(0), SInt64(8), SInt64(-8), ids.back() + 1, SInt64(1) << 41})
            EXPECT_FALSE(opened->HasObject(missing)) << missing;
    }
}

TEST(SerializedFile, HostileStoredTreesAreRejected)
{
    TestEverything everything;
    TypeTree good;
    // A valid tree serves as the starting point. Each case copies it before damaging it, so
    // mutations do not add up.
    BuildTypeTreeOf(everything, "Everything", good, 0);
    struct Case
    {
        const char* what;
        int version;
        std::function<void(TypeTree&)> mutate;
        bool nestedMessage;
    };
    // Makes a tree that is one long branch. Every new node becomes the parent of the next, so a
    // depth of 50 puts 50 nodes below the root.
    auto chain = [](TypeTree& tree, int depth) {
        tree.Clear();
        TypeTreeIterator node = tree.Root();
        for (int i = 0; i < depth; ++i)
            node = tree.AddChildNode(node);
    };
    // Version 15 stores a tree as a blob of nodes with a string buffer, version 9 as nested nodes,
    // and both readers need their own limits. In the blob, a name or type offset with the top bit
    // set points into the common string table, otherwise into the tree's local buffer. Levels may
    // grow by only one from node to node, and only the first node may be at level 0.
    const Case cases[] = {
        {"local string offset past the buffer", 15, [](TypeTree& t) { t.GetNode(1).m_NameStrOffset = 0x7FFFFFF0; }, false},
        {"common string offset past the table", 15, [](TypeTree& t) { t.GetNode(1).m_TypeStrOffset = 0x80000000u | 2000; }, false},
        {"level jumps", 15, [](TypeTree& t) { t.GetNode(2).m_Level = 5; }, false},
        {"second root", 15, [](TypeTree& t) { t.GetNode(2).m_Level = 0; }, false},
        {"array without element", 15, [](TypeTree& t) { t.GetNode(1).m_IsArray = 1; }, false},
        {"blob depth 50", 15, [&](TypeTree& t) { chain(t, 50); }, false},
        {"nested depth 50", 9, [&](TypeTree& t) { chain(t, 50); }, true},
        {"nested 5001 children", 9, [](TypeTree& t) {
             t.Clear();
             for (int i = 0; i < 5001; ++i)
                 t.AddChildNode(t.Root());
         }, true},
    };
    for (const Case& c : cases)
    {
        TypeTree tree = good;
        c.mutate(tree);
        SerializedFileWriteOptions options;
        options.version = c.version;
        SerializedFileWriter writer(options);
        // No object is added, so the refusal must come from loading the type table and not from a
        // later object read.
        writer.AddType(kEverythingClassID, &tree);
        LogCapture log;
        OpenedFile opened;
        Open(opened, writer.Write());
        EXPECT_EQ(opened.result, kSerializedFileOpenFailed) << c.what;
        // Compares in both directions: the nested reader must log this message, and the blob
        // reader must fail without it.
        EXPECT_EQ(log.Contains("Fatal error while reading file. Header is invalid!"), c.nestedMessage) << c.what;
    }
    // The limits themselves are allowed.
    TypeTree deep;
    // With 49 nodes below the root the tree is one level under the refused depth and must still
    // open. This keeps the limit from being tightened unnoticed.
    chain(deep, 49);
    SerializedFileWriteOptions nested;
    nested.version = 9;
    SerializedFileWriter writer(nested);
    writer.AddType(kEverythingClassID, &deep);
    OpenedFile opened;
    Open(opened, writer.Write());
    EXPECT_EQ(opened.result, kSerializedFileOpened);
}

TEST(SerializedFile, OldFilesRecoverScriptTypesFromObjectData)
{
    struct Case
    {
        bool variableBefore;
        int expected;
    };
    for (Case c : {Case{false, kSerializedFileOpened}, Case{true, kSerializedFileOpenFailed}})
    {
        // Stored layout of the script component: a byte, alignment, maybe an array, then m_Script.
        TypeTree tree;
        tree.SetName(0, "Base");
        tree.SetType(0, "MonoBehaviour");
        // Appends a field directly below the root. A size of -1 marks a field whose length varies
        // from object to object.
        auto add = [&tree](const char* name, const char* type, SInt32 size, UInt32 flags) {
            TypeTreeIterator node = tree.AddChildNode(tree.Root());
            tree.SetName(node.Index(), name);
            tree.SetType(node.Index(), type);
            tree.GetNode(node.Index()).m_ByteSize = size;
            tree.GetNode(node.Index()).m_MetaFlag = flags;
        };
        add("m_Enabled", "UInt8", 1, kAlignBytesFlag);
        if (c.variableBefore)
            add("m_Name", "string", -1, kAlignBytesFlag);
        // The script reference can be found only if everything before it has a fixed size. With
        // m_Enabled alone, one byte aligned to four puts m_Script at offset 4. With a string in
        // between, no fixed offset exists and opening must fail.
        add("m_Script", "PPtr<MonoScript>", 8, 0);
        SerializedFileWriteOptions options;
        options.version = 10;
        SerializedFileWriter writer(options);
        writer.AddType(114, &tree);
        // At offset 4 stands the file index 2 and at offset 8 the identifier 0x55, each in four
        // bytes. The same bytes are used in both cases, so the outcome depends on the tree alone.
        writer.AddObjectBytes(1, 114, 114, {1, 0, 0, 0, 2, 0, 0, 0, 0x55, 0, 0, 0});
        LogCapture log;
        OpenedFile opened;
        Open(opened, writer.Write());
        EXPECT_EQ(opened.result, c.expected);
        if (c.expected == kSerializedFileOpenFailed)
            EXPECT_TRUE(log.Contains("Script extraction failure"));
        else
        {
            ASSERT_EQ(opened->GetScriptTypes().size(), 1u);
            EXPECT_EQ(opened->GetScriptTypes()[0].fileIndex, 2);
            EXPECT_EQ(opened->GetScriptTypes()[0].localIdentifier, 0x55);
            // The recovered script becomes entry 0 of the script table, and the object must be
            // linked to it as if the file had stored that index itself.
            EXPECT_EQ(opened->GetObjects()[0].scriptTypeIndex, 0);
        }
    }
}

namespace
{
struct StoredV1
{
    // StoredV1 and CurrentV2 share the type string "Mover", so they count as two layouts of one
    // type. Between them speed changes from integer to float, unused disappears and m_OldName is
    // renamed.
    SInt32 speed = 3;
    // Variable-length data placed before m_OldName. The current layout has no such field, so the
    // safe reader must step over the strings using the stored tree, or m_OldName would be read
    // from the wrong position.
    std::vector<std::string> unused{"a", "bcd"};
    SInt32 m_OldName = 17;
    static const char* GetTypeString() { return "Mover"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(speed, "speed");
        t.Transfer(unused, "unused");
        t.Transfer(m_OldName, "m_OldName");
    }
};

struct Floats
{
    std::vector<float> values{1, 2};
    static const char* GetTypeString() { return "Floats"; }
    template<class T> void Transfer(T& t) { t.Transfer(values, "values"); }
};

struct CurrentV2
{
    float speed = 0;
    SInt32 m_NewName = 0;
    static const char* GetTypeString() { return "Mover"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(speed, "speed");
        t.Transfer(m_NewName, "m_NewName");
    }
};
}

TEST(SerializedFile, ChangedLayoutsGoThroughTheSafeReader)
{
    // The converter turns the stored integer speed into a float, and the rename lets m_NewName
    // find the stored m_OldName. Both must be registered before the read.
    RegisterBasicTypeConverters();
    RegisterFieldRename("Mover", "m_OldName", "m_NewName");
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriteOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        StoredV1 stored;
        writer.AddValue(1, 500, "Mover", stored);
        OpenedFile opened;
        Open(opened, writer.Write());
        ASSERT_EQ(opened.result, kSerializedFileOpened);
        CurrentV2 current;
        TransferTargetFor<CurrentV2> target(current, 500, "Mover");
        // Starts false, so true can come only from ReadObjectData choosing the safe reader.
        bool safeRead = false;
        opened->ReadObjectData(1, 1, true, nullptr, &safeRead, target);
        EXPECT_TRUE(safeRead);
        EXPECT_EQ(current.speed, 3.0f);
        EXPECT_EQ(current.m_NewName, 17);
        // The result of comparing the stored layout with the current one stays in the type entry
        // after the read.
        EXPECT_EQ(opened->GetTypes().at(500).comparison, 1);
    }
    // The registrations outlive the files opened above. Left in place, they would change how later
    // tests read differing layouts.
    ClearFieldRenames();
    ClearBasicTypeConverters();
}

TEST(SerializedFile, SizeMismatchIsReportedAndHostileCountsAreBounded)
{
    // Stored data whose float array claims 0x7FFFFFFF elements.
    Floats floats;
    SerializedFileWriter writer;
    writer.AddValue(1, 600, "Floats", floats);
    std::vector<UInt8> bytes = writer.Write();
    // Opened only to learn where the object begins. The bytes are then patched at that offset and
    // opened again as a second file.
    OpenedFile probe;
    Open(probe, bytes);
    ASSERT_EQ(probe.result, kSerializedFileOpened);
    // The array begins with its element count in little-endian order, so FF FF FF 7F reads as
    // 0x7FFFFFFF.
    std::memset(&bytes[probe->GetObjects()[0].byteStart], 0xFF, 3);
    bytes[probe->GetObjects()[0].byteStart + 3] = 0x7F;

    LogCapture log;
    OpenedFile opened;
    Open(opened, bytes);
    Floats read;
    TransferTargetFor<Floats> target(read, 600, "Floats");
    opened->ReadObjectData(1, 1, true, nullptr, nullptr, target);
    // A default Floats holds two values, so an empty vector shows that the refused count cleared
    // it.
    EXPECT_TRUE(read.values.empty());
    EXPECT_TRUE(log.Contains("[Position out of bounds!]"));
    // The object has 12 bytes, a 4-byte count and two 4-byte floats. Reading stops after the
    // count, so 4 bytes are reported against 12.
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'Floats'. (Read 4 bytes but expected 12 bytes)"));
}

TEST(SerializedFile, RefusedStoredSizeWithTheRightLengthIsReportedAsAnOutOfBoundsRead)
{
    // An item with an empty name (8 bytes) whose name length claims 100
    // bytes: the name is refused and the read still ends after 8 bytes.
    TestItem item;
    item.weight = 7;
    SerializedFileWriter writer;
    writer.AddValue(1, 601, "Item", item);
    std::vector<UInt8> bytes = writer.Write();
    OpenedFile probe;
    Open(probe, bytes);
    ASSERT_EQ(probe.result, kSerializedFileOpened);
    ASSERT_EQ(probe->GetObjects()[0].byteSize, 8u);
    // Changes only the low byte of the name's length, from 0 to 100. Four bytes are then consumed
    // for the length and four for the weight, exactly the stored 8, so comparing sizes alone would
    // notice nothing.
    bytes[probe->GetObjects()[0].byteStart] = 100;

    LogCapture log;
    OpenedFile opened;
    Open(opened, bytes);
    TestItem read;
    TransferTargetFor<TestItem> target(read, 601, "Item");
    opened->ReadObjectData(1, 1, true, nullptr, nullptr, target);
    EXPECT_EQ(read.name, "");
    EXPECT_TRUE(log.Contains("[Position out of bounds!]"));
    EXPECT_TRUE(log.Contains("Out of bounds read in the builtin class 'Item'. (A stored count or size reaches past the object's 8 bytes)"));
    // The two reports exclude each other: the mismatch message is for reads that end at the wrong
    // position, and this one ends at the right one.
    EXPECT_FALSE(log.Contains("Mismatched serialization"));
}

TEST(SerializedFile, OpensFromDiskThroughTheFileCacher)
{
    SerializedFileWriter writer;
    TestEverything everything = TestEverything::Sample();
    for (int id = 1; id <= 200; ++id)
    {
        // Every object carries its own identifier as its count, so a block fetched from the wrong
        // place in the file shows up as a wrong number.
        everything.count = id;
        writer.AddValue(id, kEverythingClassID, "Everything", everything);
    }
    // Must be a writable array, because mkstemp replaces the X characters in place. The descriptor
    // is closed at once, since only the created name is needed for writing and opening by path.
    char path[] = "/tmp/kyvex-serialized-XXXXXX";
    close(mkstemp(path));
    ASSERT_TRUE(writer.WriteToFile(path));
    OpenedFile opened;
    opened.result = opened->OpenForReading(path, nullptr, kSerializedFileBlockSize, 2, 0);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    std::vector<SInt64> creatable;
    // The callback decides by class which objects are listed. All 200 have the accepted class, so
    // none may be dropped.
    opened->ListCreatableObjects(creatable, [](int classID) { return classID == kEverythingClassID; });
    EXPECT_EQ(creatable.size(), 200u);
    LogCapture log;
    for (SInt64 id : creatable)
    {
        TestEverything read;
        TransferTargetFor<TestEverything> target(read, kEverythingClassID, "Everything");
        opened->ReadObjectData(id, 1, true, nullptr, nullptr, target);
        EXPECT_EQ(read.count, id);
        EXPECT_EQ(read.items, everything.items);
    }
    EXPECT_TRUE(log.messages.empty());
    // The file object is still alive here. POSIX allows a name to be removed while the file is
    // open.
    std::remove(path);
}

TEST(ObjectBytes, CopyObjectDataCopiesSameClassesOnly)
{
    TestEverything source = TestEverything::Sample(), destination;
    TransferTargetFor<TestEverything> from(source, kEverythingClassID, "Everything");
    TransferTargetFor<TestEverything> to(destination, kEverythingClassID, "Everything");
    EXPECT_TRUE(CopyObjectData(from, to));
    EXPECT_TRUE(destination == source);

    TestBehaviour behaviour;
    TransferTargetFor<TestBehaviour> other(behaviour, kBehaviourClassID, "Behaviour");
    LogCapture log;
    // The classes are 1001 and 8. The copy must be refused with a false result and a logged
    // reason, not attempted.
    EXPECT_FALSE(CopyObjectData(from, other));
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
}

TEST(SerializedFile, OpensInsideALargerStream)
{
    for (int version : {15, 8})
    {
        SerializedFileWriteOptions options;
        options.version = version;
        std::vector<UInt8> file = EverythingFile(options);
        // A hundred filler bytes precede the file, so any offset that is not shifted by the file's
        // start would read 0xEE instead of real data.
        std::vector<UInt8> stream(100, 0xEE);
        stream.insert(stream.end(), file.begin(), file.end());
        // A size of -1 means that the file extends to the end of the stream. Here that is the same
        // range as the explicit size, so both must give the same object.
        for (SInt64 size : {SInt64(-1), static_cast<SInt64>(file.size())})
        {
            OpenedFile opened;
            opened.result = opened->OpenForReading(std::make_unique<OwningMemoryCacheReader>(stream), 0, 100, size);
            ASSERT_EQ(opened.result, kSerializedFileOpened) << version;
            TestEverything read;
            TransferTargetFor<TestEverything> target(read, kEverythingClassID, "Everything");
            opened->ReadObjectData(1, 1, true, nullptr, nullptr, target);
            EXPECT_TRUE(read == TestEverything::Sample());
        }
        OpenedFile tooShort;
        // One byte less than the file needs is refused, although the missing byte is present in
        // the stream. The given size is a boundary, not a hint.
        tooShort.result = tooShort->OpenForReading(std::make_unique<OwningMemoryCacheReader>(stream), 0, 100, file.size() - 1);
        EXPECT_EQ(tooShort.result, kSerializedFileOpenFailed);
        OpenedFile pastTheEnd;
        // One byte more makes the range end beyond the stream itself, which is refused as well.
        pastTheEnd.result = pastTheEnd->OpenForReading(std::make_unique<OwningMemoryCacheReader>(stream), 0, 100, file.size() + 1);
        EXPECT_EQ(pastTheEnd.result, kSerializedFileOpenFailed);
    }
}

namespace
{
// A script component stand-in: its layout is that of the script it was told
// (a Mover of the current layout for script 0x55, nothing without one). It
// records whether it was told to resolve its script on the loading thread.
class ScriptedTarget : public TransferTarget
{
public:
    SInt32 script = 0;
    bool scriptResolvedThreaded = false;
    CurrentV2 fields;

    SInt32 GetClassID() const override { return 114; }
    const char* GetClassName() const override { return "MonoBehaviour"; }
    // Class 114 alone does not fix the layout: BuildTypeTree's answer depends on the script, so
    // SetLayoutScript has to be called before it.
    bool HasInstanceSpecificLayout() const override { return true; }
    void SetLayoutScript(SInt32 scriptInstanceID, bool threaded) override
    {
        script = scriptInstanceID;
        scriptResolvedThreaded = threaded;
    }
    void BuildTypeTree(TypeTree& tree, UInt32 options) override
    {
        // Without the script an empty "Mover" is described. Asking for the layout too early would
        // therefore make even current data look changed and send it to the safe reader, which the
        // test would notice.
        if (script == 0x55)
            BuildTypeTreeOf(fields, "Mover", tree, options);
        else
            BuildTypeTreeOf(empty, "Mover", tree, options);
    }
    void TransferStreamWrite(StreamWriteTransfer& transfer) override { fields.Transfer(transfer); }
    void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) override { fields.Transfer(transfer); }
    void TransferStreamRead(StreamReadTransfer& transfer) override { fields.Transfer(transfer); }
    void TransferStreamReadSwap(StreamReadTransferSwap& transfer) override { fields.Transfer(transfer); }
    void TransferSafeRead(SafeReadTransfer& transfer) override { TransferRootSafeRead(transfer, fields, "Mover"); }
    void TransferRemapPPtrs(PPtrRemapTransfer&) override {}

private:
    struct Empty
    {
        static const char* GetTypeString() { return "Mover"; }
        template<class T> void Transfer(T&) {}
    } empty;
};
}

// Script components are compared with the layout of their script: the
// current layout is read by the stream reader, an older one by the safe reader.
// A read by the persistent manager (mode 1) runs on its loading thread, so the
// script is resolved through the thread-safe path there and only there.
TEST(SerializedFile, ScriptComponentsAreComparedWithTheirScriptsLayout)
{
    RegisterBasicTypeConverters();
    for (bool older : {false, true})
    {
        SerializedFileWriter writer;
        TypeTree tree;
        std::vector<UInt8> bytes;
        {
            // The object's bytes are written by hand so that they can be stored with a script
            // index. CompleteWriting must run before bytes is used, and the inner scope ends the
            // writer's life before that.
            MemoryCacheWriter out(bytes);
            StreamWriteTransfer transfer(0);
            transfer.SetupWrite(out);
            if (older)
            {
                StoredV1 stored;
                BuildTypeTreeOf(stored, "Mover", tree, 0);
                stored.Transfer(transfer);
            }
            else
            {
                CurrentV2 stored;
                stored.speed = 4;
                stored.m_NewName = 9;
                BuildTypeTreeOf(stored, "Mover", tree, 0);
                stored.Transfer(transfer);
            }
            transfer.CompleteWriting();
        }
        // The type is stored under -1 instead of 114, and the object refers to it with the same
        // -1. Its last argument, 0, selects the script entry added in between, which identifies
        // the script as 0x55.
        writer.AddType(-1, &tree);
        writer.AddScriptType(0, 0x55);
        writer.AddObjectBytes(1, 114, -1, bytes, 0);
        const std::vector<UInt8> file = writer.Write();
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "older " << older << ", mode " << mode);
            OpenedFile opened;
            Open(opened, file);
            ASSERT_EQ(opened.result, kSerializedFileOpened);
            ScriptedTarget target;
            // Both flags start as the opposite of what is expected, so they show that
            // SetLayoutScript was called and that safeRead was written.
            target.scriptResolvedThreaded = mode == 0;
            bool safeRead = !older;
            opened->ReadObjectData(1, mode, true, nullptr, &safeRead, target);
            EXPECT_EQ(target.script, 0x55);
            EXPECT_EQ(target.scriptResolvedThreaded, mode == 1);
            EXPECT_EQ(safeRead, older);
            // The older data holds the integer 3 and needs the registered converter, while the
            // current data holds the float 4. No rename is registered here, so only speed is
            // compared.
            EXPECT_EQ(target.fields.speed, older ? 3.0f : 4.0f);
        }
    }
    ClearBasicTypeConverters();
}
