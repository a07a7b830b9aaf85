#include <barrier>
#include <thread>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
// "name:kind" of each top-level command (callbacks as "before"/"after",
// nested and array commands with their sub-command count).
std::vector<std::string> Describe(const SerializationCommandList& list)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < list.commands.size(); i += 1 + list.commands[i].subCommandCount)
    {
        const SerializationCommand& command = list.commands[i];
        if (command.method != nullptr)
            out.push_back(command.isBeforeSerialize ? "before" : "after");
        else
            out.push_back(std::string(command.descriptor.name) + ":" + std::to_string(command.descriptor.kind) +
                          (command.subCommandCount ? "+" + std::to_string(command.subCommandCount) : ""));
    }
    return out;
}

SerializationCommandList Build(const char* className, SerializationTransferKey key = kTransferKeyWrite)
{
    SerializationCommandList list;
    BuildSerializationCommands(TestClass(className), key, 0, list);
    return list;
}

std::vector<CapturedLog> ErrorsContaining(const LogCapture& capture, const std::string& text)
{
    std::vector<CapturedLog> found;
    for (const CapturedLog& entry : capture.WithMode(kScriptingLogError))
        if (entry.text.find(text) != std::string::npos)
            found.push_back(entry);
    return found;
}
}

// The whole selection table on one class: base fields first; a command per
// serialized field with its kind; nothing for the rest.
TEST_F(ScriptFieldTest, FieldSelectionTable)
{
    LogCapture capture;
    const std::vector<std::string> expected = {
        "baseField:5",          // the base class's fields first
        "publicField:5",
        "privateWithAttribute:5",
        "nested:0+1",           // a serializable class: its one field follows
        "nestedStruct:0+4",     // x, inner, and inner's a and s
        "byteEnum:2",
        "intEnum:5",
        "flag:2",
        "letter:4",
        "probe:26",
        "nestedArray:0+1",      // a class array
        "byteEnums:2",          // list of a byte enum
    };
    EXPECT_EQ(Describe(Build("Selection")), expected);
    EXPECT_EQ(Describe(Build("PrivateVariables")), std::vector<std::string>{"hidden:5"});
    EXPECT_EQ(Describe(Build("SelfReferencingProbe")), std::vector<std::string>{"other:26"});

    // Meta flags: every field 0x800, Boolean 0x100, Char 0x2000000.
    const SerializationCommandList list = Build("Selection");
    for (const SerializationCommand& command : list.commands)
    {
        const std::string name = command.descriptor.name;
        const uint32_t extra = name == "flag" ? uint32_t(kScriptFieldMetaBoolean) : name == "letter" ? uint32_t(kScriptFieldMetaChar) : 0u;
        EXPECT_EQ(command.descriptor.metaFlags, kScriptFieldMetaSerialized | extra) << name;
    }
}

TEST_F(ScriptFieldTest, FieldsWithADotInTheNameAreNeverSerialized)
{
    ScriptingClassPtr dotted = ScriptingClassFromSystemType(CallStatic("DottedFieldClass", "Make"));
    ASSERT_NE(dotted, nullptr);
    SerializationCommandList list;
    BuildSerializationCommands(dotted, kTransferKeyWrite, 0, list);
    EXPECT_EQ(Describe(list), std::vector<std::string>{"c:5"});
}

TEST_F(ScriptFieldTest, UnsupportedEnumIsLoggedAndSkipped)
{
    LogCapture capture;
    Build("Selection");
    const auto errors = ErrorsContaining(capture, "Unsupported enum type");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.substr(0, errors[0].text.find('\n')),
              "Unsupported enum type 'KyvexTests.ShortEnum' used for field 'shortEnum' in class 'Selection'");
}

// A cycle of two classes: logged once per table build; eight levels kept.
TEST_F(ScriptFieldTest, DepthLimitLoggedOncePerTableAndEightLevelsKept)
{
    LogCapture capture;
    bool depthErrorReported = false;
    SerializationCommandTable* table = BuildSerializationCommandTable(TestClass("CycleHolder"), depthErrorReported);
    EXPECT_TRUE(depthErrorReported);
    const auto errors = ErrorsContaining(capture, "Serialization depth limit exceeded");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.substr(0, errors[0].text.find('\n')),
              "Serialization depth limit exceeded at 'KyvexTests::CycleB'. There may be an object composition cycle in "
              "one or more of your serialized classes.");
    for (SerializationTransferKey key : {kTransferKeyWrite, kTransferKeyNativeOrderRead, kTransferKeyTypeTree, kTransferKeySafeRead})
    {
        const SerializationCommandList* list = FindSerializationCommandList(table, key);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->commands.size(), 8u);  // a, b, a, ... : one nested command per level
        for (int level = 0; level < 8; ++level)
            EXPECT_EQ(list->commands[level].subCommandCount, 7 - level);
    }
    // Nothing in the cycle can hold a reference.
    EXPECT_TRUE(FindSerializationCommandList(table, kTransferKeyRemap)->commands.empty());
    EXPECT_EQ(FindSerializationCommandList(table, kTransferKeySwappedOrderRead), nullptr);
    DestroySerializationCommandTable(table);
}

TEST_F(ScriptFieldTest, CallbackCommandsOpenAndCloseEachImplementingClass)
{
    const std::vector<std::string> outer = {"before", "value:5", "inner:0+3", "after"};
    EXPECT_EQ(Describe(Build("CallbackOuter")), outer);
    // Base levels add none of their own: the derived class's pair only.
    const std::vector<std::string> child = {"before", "value:5", "inner:0+3", "childValue:5", "after"};
    EXPECT_EQ(Describe(Build("CallbackChild")), child);
    // The reference-only list of a class without references keeps the callbacks alone
    // (the nested class's own pair under its command).
    const std::vector<std::string> referencesOnly = {"before", "inner:0+2", "after"};
    EXPECT_EQ(Describe(Build("CallbackOuter", kTransferKeyRemap)), referencesOnly);
}

// Two threads take the first list of one class at once: one table is
// installed and both run it; the other thread's table is destroyed.
TEST_F(ScriptFieldTest, RacingFirstUsesInstallOneTable)
{
    for (int round = 0; round < 20; ++round)
    {
        MonoScriptCache cache;
        cache.scriptClass = TestClass("AllKinds");
        std::barrier start(2);
        const SerializationCommandList* seen[2] = {};
        auto take = [&](int slot) {
            start.arrive_and_wait();
            seen[slot] = GetCachedSerializationCommands(&cache, kTransferKeyWrite);
        };
        std::thread loading([&] {
            ASSERT_NE(ScriptingAttachThreadCounted(ScriptingGetRootDomain()), nullptr);
            take(1);
            ScriptingDetachThreadCounted();
        });
        take(0);
        loading.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        auto* table = static_cast<SerializationCommandTable*>(cache.serializationCommands.load());
        EXPECT_EQ(FindSerializationCommandList(table, kTransferKeyWrite), seen[0]);
        DestroySerializationCommandTable(table);
    }
}

// Every transfer kind has its key; the kinds whose routines are not present
// yet (swapped-order read, safe read, type tree, remap) transfer nothing.
TEST_F(ScriptFieldTest, EveryTransferKindHasItsKey)
{
    static_assert(ScriptFieldTransferKey<StreamReadTransfer>::kKey == 1);
    static_assert(ScriptFieldTransferKey<StreamReadTransferSwap>::kKey == 2);
    static_assert(ScriptFieldTransferKey<StreamWriteTransfer>::kKey == 3);
    static_assert(ScriptFieldTransferKey<SafeReadTransfer>::kKey == 5);
    static_assert(ScriptFieldTransferKey<TypeTreeBuilder>::kKey == 6);
    static_assert(ScriptFieldTransferKey<PPtrRemapTransfer>::kKey == 263);
    const std::vector<UInt8> bytes = Words({1, 2});
    ScriptingObjectPtr object = ScriptingObjectNew(TestClass("BoolThenInt"));
    MemoryCacheReader reader(bytes);
    StreamReadTransferSwap transfer(0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    TransferScriptFields(transfer, object, TestClass("BoolThenInt"), nullptr);
    EXPECT_EQ(transfer.GetReader().EndRead(), 8u);
    EXPECT_EQ(Field<int>(object, "i"), 0x02000000);  // the stored bytes in the other order
}

// A cached list serves every later transfer; key 2 is never cached.
TEST_F(ScriptFieldTest, CachedListsAreBuiltOnceAndReused)
{
    MonoScriptCache cache;
    cache.scriptClass = TestClass("BoolThenInt");
    const SerializationCommandList* first = GetCachedSerializationCommands(&cache, kTransferKeyNativeOrderRead);
    void* table = cache.serializationCommands.load();
    ASSERT_NE(first, nullptr);
    ScriptingObjectPtr object = New("BoolThenInt");
    EXPECT_EQ(Write(object, &cache), Write(object));
    EXPECT_EQ(cache.serializationCommands.load(), table);
    EXPECT_EQ(GetCachedSerializationCommands(&cache, kTransferKeyNativeOrderRead), first);
    EXPECT_EQ(GetCachedSerializationCommands(&cache, kTransferKeySwappedOrderRead), nullptr);
    EXPECT_EQ(GetCachedSerializationCommands(nullptr, kTransferKeyWrite), nullptr);
    DestroySerializationCommandTable(static_cast<SerializationCommandTable*>(table));
}
