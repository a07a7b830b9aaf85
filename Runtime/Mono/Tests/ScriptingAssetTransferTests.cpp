/*
 * Round-trips scripting assets through three kinds of read: a native-order stream, a byte-swapped
 * stream and a safe read driven by a type tree. The fixture creates objects, writes a source into
 * a byte vector and reads it into a fresh object, and the tests then compare the two through
 * getters. Other checks look at stored field types, flags and versions, feed a version 1 script
 * record to the safe read, and read twice into one manager. Objects made by the fixture live until
 * teardown, so references between them hold for the whole test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

namespace
{
// The object's bytes, written in native or swapped order.
std::vector<UInt8> Write(Object& object, bool swapped)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    if (swapped)
    {
        // The swapping transfer takes the same flag here as in ReadSwapped; the two must change
        // together or the bytes will not read back.
        StreamWriteTransferSwap transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        ObjectTransferTarget(object).TransferStreamWriteSwap(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        ObjectTransferTarget(object).TransferStreamWrite(transfer);
        // Writing is completed before `bytes` is returned, so the caller gets the finished buffer.
        transfer.CompleteWriting();
    }
    return bytes;
}

// Expects bytes from Write with `swapped` set. Native-order bytes would come out reversed here: a
// 32-bit 1 would read as 0x01000000.
void ReadSwapped(const std::vector<UInt8>& bytes, Object& object)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferSwap transfer(kSwapEndianess);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    ObjectTransferTarget(object).TransferStreamReadSwap(transfer);
    transfer.GetReader().EndRead();
}

// Failing expectations print these as numbers: 0 is the plain stream, 1 the swapped one, 2 the
// safe read.
enum ReadKind
{
    kStreamRead,
    kSwappedRead,
    kSafeRead,
};

// Owns the objects its helpers create. Tests only hold references to them and must not delete
// them, since TearDown deletes each recorded one.
class ScriptingAssetTransfer : public ScriptingManagerTest
{
protected:
    template<class T>
    T& Make()
    {
        T* object = NewObject<T>(kMemBaseObject, 0);
        // The ID is assigned before the object is handed out, because the manager tests add
        // scripts and compare them by instance ID.
        Object::AssignNewInstanceID(object);
        m_Made.push_back(object);
        return *object;
    }

    // Copies `source` into a new object through one read kind.
    template<class T>
    T& Copy(T& source, ReadKind kind)
    {
        // A new target for each call means that values left by an earlier read kind cannot make a
        // later comparison pass.
        T& copy = Make<T>();
        if (kind == kSwappedRead)
        {
            ReadSwapped(Write(source, true), copy);
            return copy;
        }
        std::vector<UInt8> bytes = Write(source, false);
        if (kind == kStreamRead)
        {
            ReadStream(bytes, copy);
            return copy;
        }
        // The safe read needs a description of the stored layout beside the bytes, so the tree is
        // built from the same object that wrote them.
        TypeTree tree;
        source.BuildTypeTree(tree, 0);
        SafeReadObject(tree, bytes, copy);
        return copy;
    }

    void TearDown() override
    {
        // The objects go first, while whatever the base fixture set up is still in place.
        for (Object* object : m_Made)
            DeleteSingleObject(object);
        ScriptingManagerTest::TearDown();
    }

private:
    std::vector<Object*> m_Made;
};

// Reads the version from node 0, the root of the object's type tree, so it is the version a stored
// object would carry.
int RootVersion(Object& object)
{
    TypeTree tree;
    object.BuildTypeTree(tree, 0);
    return TypeTreeIterator(&tree, 0).GetNode().m_Version;
}

const ReadKind kReadKinds[] = {kStreamRead, kSwappedRead, kSafeRead};

// A script asset written before its assembly name was stored (version 1).
struct LegacyScript
{
    std::string name = "Mover";
    SInt32 executionOrder = 0;
    std::string className = "Mover";
    std::string nameSpace;
    // Left empty, so the assembly name the test expects can only have come from the identifier.
    std::string assemblyName;
    bool isEditorScript = false;
    std::string assemblyIdentifier;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Set ahead of the fields. Current scripts report version 4, so the 1 is what marks this
        // layout as the older one.
        transfer.SetVersion(1);
        // The safe read matches values by these names, so they have to stay spelled as MonoScript
        // spells them.
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(executionOrder, "m_ExecutionOrder");
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(nameSpace, "m_Namespace");
        transfer.Transfer(assemblyName, "m_AssemblyName");
        transfer.Transfer(isEditorScript, "m_IsEditorScript");
        transfer.Transfer(assemblyIdentifier, "m_AssemblyIdentifier");
    }
};
}

TEST_F(ScriptingAssetTransfer, TextAssetKeepsItsBytesThroughEveryRead)
{
    TextAsset& text = Make<TextAsset>();
    text.SetName("Notes");
    // The explicit length keeps the embedded zeros, giving a, 0, b, 0, 0, c. Without it the string
    // would end after the first letter.
    const std::string bytes("a\0b\0\0c", 6);
    text.SetScriptText(bytes);
    text.SetPathName("Assets/Notes.bytes");
    for (ReadKind kind : kReadKinds)
    {
        TextAsset& copy = Copy(text, kind);
        // Comparing std::string values checks length and zeros too; a copy cut at the first zero
        // would hold one byte and fail.
        EXPECT_EQ(copy.GetScript(), bytes) << kind;
        EXPECT_EQ(copy.GetPathName(), "Assets/Notes.bytes") << kind;
        EXPECT_STREQ(copy.GetName(), "Notes") << kind;
    }
    const RunningField script = FindRunningField(text, "m_Script");
    EXPECT_EQ(script.type, "string");
    // Both bits of the mask must be set; other flag bits are ignored.
    EXPECT_EQ(script.metaFlags & 0x4000001u, 0x4000001u);
    EXPECT_EQ(FindRunningField(text, "m_Script.Array.data").type, "char");
    EXPECT_EQ(FindRunningField(text, "m_PathName").type, "string");
    // Compares addresses, not text: two text assets must return a reference to one shared string,
    // which the next line shows is empty.
    EXPECT_EQ(&text.GetScriptClassName(), &Make<TextAsset>().GetScriptClassName());
    EXPECT_EQ(text.GetScriptClassName(), "");
}

TEST_F(ScriptingAssetTransfer, ScriptAssetRoundTripsItsNamesAndOrder)
{
    MonoScript& script = Make<MonoScript>();
    script.SetName("Coin");
    script.Init("", "Coin", "KyvexSamples", "SampleScripts.dll", true);
    // A negative order also tests the sign and the swap: -25 is 0xFFFFFFE7, and a missed swap
    // would turn it into 0xE7FFFFFF.
    script.SetExecutionOrder(-25);
    for (ReadKind kind : kReadKinds)
    {
        MonoScript& copy = Copy(script, kind);
        EXPECT_STREQ(copy.GetName(), "Coin") << kind;
        EXPECT_EQ(copy.GetScriptClassName(), "Coin") << kind;
        EXPECT_EQ(copy.GetNameSpace(), "KyvexSamples") << kind;
        EXPECT_EQ(copy.GetAssemblyName(), "SampleScripts.dll") << kind;
        EXPECT_EQ(copy.GetExecutionOrder(), -25) << kind;
        EXPECT_TRUE(copy.IsEditorScript()) << kind;
        EXPECT_EQ(copy.GetScriptFullClassName(), "KyvexSamples.Coin");
    }
    EXPECT_EQ(RootVersion(script), 4);
    EXPECT_EQ(FindRunningField(script, "m_ExecutionOrder").metaFlags, 16u);
    EXPECT_EQ(FindRunningField(script, "m_PropertiesHash").type, "Hash128");
    // A 128-bit hash has sixteen bytes, so index 15 is the last of them.
    EXPECT_EQ(FindRunningField(script, "m_PropertiesHash.bytes[15]").type, "UInt8");
    EXPECT_EQ(FindRunningField(script, "m_IsEditorScript").type, "bool");
    EXPECT_FALSE(FindRunningField(script, "m_Script").found);  // the text asset's text is not stored
}

TEST_F(ScriptingAssetTransfer, LegacyScriptAssetsNameTheirAssemblyByIdentifier)
{
    struct Case
    {
        const char* identifier;
        const char* assemblyName;
        const char* nameSpace;
    };
    // An ordinary identifier is wrapped, so "Game" gives "Assembly - Game.dll" and the namespace
    // stays empty. The two special identifiers pick a fixed library and also fill in the
    // namespace, although the stored record has none.
    const Case cases[] = {
        {"Game", "Assembly - Game.dll", ""},
        {"Kyvex Engine Special", "KyvexEngine.dll", "KyvexEngine"},
        {"Kyvex Editor Special", "KyvexEditor.dll", "KyvexEditor"},
    };
    for (const Case& test : cases)
    {
        LegacyScript stored;
        stored.assemblyIdentifier = test.identifier;
        MonoScript& script = Make<MonoScript>();
        SafeReadStored(stored, script);
        EXPECT_EQ(script.GetAssemblyName(), test.assemblyName);
        EXPECT_EQ(script.GetNameSpace(), test.nameSpace);
        EXPECT_EQ(script.GetScriptClassName(), "Mover");
    }
}

TEST_F(ScriptingAssetTransfer, ScriptingManagerRoundTripsScriptsAndAssemblies)
{
    MonoManager& source = Make<MonoManager>();
    // The empty name in the middle must survive, because dropping it would move
    // "SampleScripts.dll" from index 2 to index 1.
    source.SetAssemblyNames({"KyvexEngine.dll", "", "SampleScripts.dll"});
    source.AddRuntimeScript(Make<MonoScript>());
    source.AddRuntimeScript(Make<MonoScript>());
    for (ReadKind kind : kReadKinds)
    {
        MonoManager& copy = Copy(source, kind);
        EXPECT_EQ(copy.GetAssemblyNames(), source.GetAssemblyNames()) << kind;
        // The scripts themselves are not copied; the references read back must lead to the same
        // instance IDs as in the source.
        EXPECT_EQ(copy.GetScriptInstanceIDs(), source.GetScriptInstanceIDs()) << kind;
    }
    EXPECT_EQ(RootVersion(source), 2);
    EXPECT_EQ(FindRunningField(source, "m_Scripts").type, "set");
    EXPECT_EQ(FindRunningField(source, "m_Scripts.Array.data").type, "PPtr<MonoScript>");
    EXPECT_EQ(FindRunningField(source, "m_Scripts.Array.data.m_PathID").type, "SInt64");
    EXPECT_EQ(FindRunningField(source, "m_AssemblyNames").type, "vector");
    EXPECT_EQ(FindRunningField(source, "m_AssemblyNames.Array.data").type, "string");
}

// A second read (a reload) replaces the set: only the second file's scripts remain.
TEST_F(ScriptingAssetTransfer, ReadingScriptsTwiceKeepsOnlyTheSecond)
{
    MonoManager& first = Make<MonoManager>();
    first.AddRuntimeScript(Make<MonoScript>());
    first.AddRuntimeScript(Make<MonoScript>());
    MonoManager& second = Make<MonoManager>();
    second.AddRuntimeScript(Make<MonoScript>());

    MonoManager& reloaded = Make<MonoManager>();
    ReadStream(Write(first, false), reloaded);
    // Shows that the first read really filled the set, so the last check tests replacement and not
    // a read into an empty manager.
    ASSERT_EQ(reloaded.GetScriptInstanceIDs().size(), 2u);
    // A read that added to the set would leave three IDs here instead of one.
    ReadStream(Write(second, false), reloaded);
    EXPECT_EQ(reloaded.GetScriptInstanceIDs(), second.GetScriptInstanceIDs());
}

namespace
{
// Flattens the lists into one text, so a single comparison covers them and a failure shows where
// they differ. A field left out here is not compared at all, so new fields of the manager or its
// entries must be added.
std::string Describe(const RuntimeInitializeOnLoadManager& manager)
{
    std::string text;
    // Appends a label and its values: {1, 1, 256} under "before" gives "before: 1 1 256; ". An
    // empty list still leaves its label, as in "after engine:; ".
    auto ints = [&text](const char* name, const std::vector<int>& values) {
        text += std::string(name) + ":";
        for (int value : values)
            text += " " + std::to_string(value);
        text += "; ";
    };
    for (const std::string& name : manager.m_AssemblyNames)
        text += "assembly " + name + "; ";
    for (const std::string& name : manager.m_NamespaceNames)
        text += "namespace " + name + "; ";
    for (const auto& info : manager.m_ClassInfos)
        text += "class " + std::to_string(info.m_AssemblyNameIndex) + " " + std::to_string(info.m_NamespaceIndex) + " " +
                info.m_ClassName + " " + std::to_string(info.m_NumOfMethods) + " " + std::to_string(info.m_MethodIndex) + " " +
                (info.m_IsKyvexClass ? "engine" : "project") + "; ";
    for (const auto& info : manager.m_ClassMethodInfos)
        text += "method " + std::to_string(info.m_ClassIndex) + " " + info.m_MethodName + " " + std::to_string(info.m_OrderNumber) + "; ";
    ints("before engine", manager.m_BeforeKyvexMethodExecutionOrders);
    ints("after engine", manager.m_AfterKyvexMethodExecutionOrders);
    ints("before", manager.m_BeforeMethodExecutionOrders);
    ints("after", manager.m_AfterMethodExecutionOrders);
    return text;
}
}

// The start-up method lists come back whole from every read, the
// other-byte-order one included (values wider than a byte show a missed swap).
TEST_F(ScriptingAssetTransfer, StartupMethodListsSurviveEveryRead)
{
    RuntimeInitializeOnLoadManager& source = Make<RuntimeInitializeOnLoadManager>();
    source.m_AssemblyNames = {"KyvexEngine.dll", "Game.dll"};
    source.m_NamespaceNames = {"", "Game.Boot"};
    RuntimeInitializeOnLoadManager::ClassInfo engine, project;
    engine.m_ClassName = "Startup";
    engine.m_NumOfMethods = 1;
    engine.m_IsKyvexClass = true;
    project.m_AssemblyNameIndex = 1;
    project.m_NamespaceIndex = 1;
    project.m_ClassName = "Loader";
    project.m_NumOfMethods = 2;
    // Start 1 and count 2 give Loader entries 1 and 2 of the method list, Prepare and Finish,
    // which both point back through class index 1.
    project.m_MethodIndex = 1;
    source.m_ClassInfos = {engine, project};
    RuntimeInitializeOnLoadManager::ClassMethodInfo first, second, third;
    first.m_MethodName = "Init";
    second.m_ClassIndex = 1;
    second.m_MethodName = "Prepare";
    // All four bytes differ, so a missed swap would give 0x04030201 and change the text.
    second.m_OrderNumber = 0x01020304;
    third.m_ClassIndex = 1;
    third.m_MethodName = "Finish";
    third.m_OrderNumber = -2;
    source.m_ClassMethodInfos = {first, second, third};
    source.m_BeforeKyvexMethodExecutionOrders = {0};
    source.m_AfterKyvexMethodExecutionOrders = {};
    // The repeated 1 must not be merged, and an unswapped 256 would read as 65536.
    source.m_BeforeMethodExecutionOrders = {1, 1, 256};
    source.m_AfterMethodExecutionOrders = {2};
    // Taken once before any read, so each kind is held to the same text.
    const std::string expected = Describe(source);
    for (ReadKind kind : kReadKinds)
        EXPECT_EQ(Describe(Copy(source, kind)), expected) << kind;
}
