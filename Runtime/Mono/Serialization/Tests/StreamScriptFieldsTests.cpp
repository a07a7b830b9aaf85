#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
std::vector<UInt8> Floats(std::initializer_list<float> values)
{
    std::vector<UInt8> bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

struct GoldenCase
{
    const char* className;
    std::vector<UInt8> bytes;
};
}

TEST_F(ScriptFieldTest, WriteGoldenBytes)
{
    const GoldenCase cases[] = {
        {"BoolThenInt", Bytes({1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12})},
        {"StringField", Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0})},
        {"NullStringArrayList", std::vector<UInt8>(12, 0)},
        {"ByteArray", Bytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0})},
        {"ShortArray", Bytes({3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0})},
        {"StringArray", Bytes({2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0})},
        {"NullReference", std::vector<UInt8>(12, 0)},
        {"MatrixField", Floats({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1})},  // row by row
        {"LongAfterInt", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0})},             // no 8-byte alignment
        {"EmbeddedZero", Bytes({1, 0, 0, 0, 'a', 0, 0, 0})},                         // cut at the zero
    };
    for (const GoldenCase& c : cases)
        EXPECT_EQ(Write(New(c.className)), c.bytes) << c.className;
}

// Plain values in a row, across the base class and around a nested struct
// and a matrix: each stored in declaration order, narrow ones padded to
// four bytes, and each read back into its own field.
TEST_F(ScriptFieldTest, PlainValuesInARowAreStoredAndReadEachInItsPlace)
{
    std::vector<UInt8> expected;
    auto put = [&expected](const void* value, size_t size) {
        const UInt8* bytes = static_cast<const UInt8*>(value);
        expected.insert(expected.end(), bytes, bytes + size);
        expected.resize((expected.size() + 3) & ~size_t(3), 0);
    };
    const UInt8 b0 = 1, x = 7, b2 = 9, color[4] = {10, 11, 12, 13};
    const int32_t i0 = 2;
    const int16_t s1 = 3;
    const float v[3] = {4, 5, 6}, f = 15;
    const double y = 8;
    const int64_t l = 14;
    const float rows[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    put(&b0, 1), put(&i0, 4), put(&s1, 2), put(v, 12), put(&x, 1), put(&y, 8), put(&b2, 1), put(color, 4);
    put(&l, 8), put(rows, 64), put(&f, 4);
    EXPECT_EQ(Write(New("PlainRuns")), expected);

    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("PlainRuns"));  // every value zero
    Read(expected, target);
    EXPECT_EQ(Field<UInt8>(target, "b0"), 1);
    EXPECT_EQ(Field<int32_t>(target, "i0"), 2);
    EXPECT_EQ(Field<int16_t>(target, "s1"), 3);
    EXPECT_EQ(Field<UInt8>(target, "b2"), 9);
    EXPECT_EQ(Field<int64_t>(target, "l"), 14);
    EXPECT_EQ(Field<float>(target, "f"), 15.0f);
    EXPECT_EQ(Write(target), expected);
}

TEST_F(ScriptFieldTest, WriteLeavesNullListsAndWrappersNullAndFillsNestedObjects)
{
    ScriptingObjectPtr empty = New("NullStringArrayList");
    Write(empty);
    EXPECT_EQ(Field<ScriptingObjectPtr>(empty, "l"), nullptr);

    ScriptingObjectPtr kinds = ScriptingObjectNew(TestClass("AllKinds"));  // every field null
    const std::vector<UInt8> bytes = Write(kinds);
    EXPECT_EQ(Field<ScriptingObjectPtr>(kinds, "curve"), nullptr);
    EXPECT_EQ(Field<ScriptingObjectPtr>(kinds, "style"), nullptr);
    EXPECT_NE(Field<ScriptingObjectPtr>(kinds, "nested"), nullptr);
    // A null curve is written as a new curve (no keys, both wraps clamping).
    AnimationCurve fresh;
    std::vector<UInt8> curveBytes;
    {
        MemoryCacheWriter writer(curveBytes);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        transfer.Transfer(fresh);
        transfer.CompleteWriting();
    }
    EXPECT_EQ(curveBytes, Words({0, 2, 2}));
}

// Every kind as a field, an array and a list: write, read into a fresh
// object, and the second write gives the same bytes.
TEST_F(ScriptFieldTest, AllKindsRoundTrip)
{
    ScriptingObjectPtr probe = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr source = CallStatic("AllKinds", "Make", {probe});
    ASSERT_NE(source, nullptr);
    // Native values the managed side cannot set yet.
    WrapperNativeValue<GradientNEW>(Field<ScriptingObjectPtr>(source, "gradient"))->m_NumColorKeys = 3;
    *WrapperNativeValue<RectOffset>(Field<ScriptingObjectPtr>(source, "offset")) = RectOffset{1, 2, 3, 4};
    GUIStyle& style = *WrapperNativeValue<GUIStyle>(Field<ScriptingObjectPtr>(source, "style"));
    style.name = "button";
    style.states[3].textColor = ColorRGBAf(1, 0, 0, 1);
    style.offsets[2] = RectOffset{5, 6, 7, 8};
    style.wordWrap = true;
    style.fontSize = 14;
    style.stretchHeight = true;
    *WrapperNativeValue<RectOffset>(ScriptingArrayGetObject(Field<ScriptingObjectPtr>(source, "offsets"), 1)) = RectOffset{9, 9, 9, 9};

    const std::vector<UInt8> written = Write(source);
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("AllKinds"));
    Read(written, target);
    EXPECT_EQ(CallStaticForString("AllKinds", "Difference", {source, target}), "");
    EXPECT_EQ(Write(target), written);
    EXPECT_EQ(Field<ScriptingObjectPtr>(target, "probe"), probe);
    EXPECT_EQ(*WrapperNativeValue<GUIStyle>(Field<ScriptingObjectPtr>(target, "style")), style);
    const AnimationCurve& curve = *WrapperNativeValue<AnimationCurve>(Field<ScriptingObjectPtr>(target, "curve"));
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, 5.0f);  // the keys were given out of time order
    EXPECT_EQ(WrapperNativeValue<RectOffset>(ScriptingArrayGetObject(Field<ScriptingObjectPtr>(target, "offsets"), 1))->left, 9);
}

// A curve field that already holds a curve keeps that object and takes the
// stored keys into it.
TEST_F(ScriptFieldTest, AHeldCurveKeepsItsIdentityAndTakesTheStoredKeys)
{
    ScriptingObjectPtr source = CallStatic("AllKinds", "Make", {ScriptingWrapperFor(MakeProbe())});
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("AllKinds"));
    ScriptingObjectPtr held = NewDefaultConstructedObject(GetCommonScriptingClasses().animationCurve);
    Field<ScriptingObjectPtr>(target, "curve") = held;
    Read(Write(source), target);
    EXPECT_EQ(Field<ScriptingObjectPtr>(target, "curve"), held);
    const AnimationCurve& curve = *WrapperNativeValue<AnimationCurve>(held);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, 5.0f);
    EXPECT_EQ(curve.GetKey(1).value, 2.0f);
}

TEST_F(ScriptFieldTest, ArraysOfTheStoredLengthAreReusedOthersReplaced)
{
    const std::vector<UInt8> three = Write(CallStatic("Containers", "Three"));
    for (int length : {3, 2})
    {
        ScriptingObjectPtr target = CallStatic("Containers", "WithArray", {&length});
        ScriptingArrayPtr before = Field<ScriptingArrayPtr>(target, "array");
        Read(three, target);
        ScriptingArrayPtr after = Field<ScriptingArrayPtr>(target, "array");
        EXPECT_EQ(after == before, length == 3) << length;
        ASSERT_EQ(ScriptingArrayLength(after), 3u);
        EXPECT_EQ(ScriptingArrayElement<int>(after, 2), 9);
        EXPECT_EQ(ScriptingArrayElement<int>(before, 0), length == 3 ? 7 : 0) << "the old array keeps its values";
    }
}

// A class array of the stored length keeps its array and elements; a null
// element gets a new object before its fields are read.
TEST_F(ScriptFieldTest, ClassArraysReuseTheirElements)
{
    ScriptingObjectPtr target = CallStatic("NestedArrayHolder", "WithFirstElementOnly");
    ScriptingArrayPtr items = Field<ScriptingArrayPtr>(target, "items");
    ScriptingObjectPtr first = ScriptingArrayGetObject(items, 0);
    Read(Words({2, 31, 32}), target);
    ASSERT_EQ(Field<ScriptingArrayPtr>(target, "items"), items);
    EXPECT_EQ(ScriptingArrayGetObject(items, 0), first);
    EXPECT_EQ(Field<int>(first, "value"), 31);
    ASSERT_NE(ScriptingArrayGetObject(items, 1), nullptr);
    EXPECT_EQ(Field<int>(ScriptingArrayGetObject(items, 1), "value"), 32);

    Read(Words({0}), target);  // no elements: a new empty array
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(target, "items")), 0u);
}

// A list keeps its backing array (and capacity) when the count fits; the
// count goes to the list's own count field, so the field after the array
// reference (the sync root on this runtime) survives.
TEST_F(ScriptFieldTest, ListsKeepTheirBackingArrayWhenTheCountFits)
{
    for (int count : {3, 2})
    {
        int capacity = 8;
        ScriptingObjectPtr target = CallStatic("Containers", "WithList", {&count, &capacity});
        ScriptingObjectPtr list = Field<ScriptingObjectPtr>(target, "list");
        ScriptingObjectPtr syncRoot = CallStatic("Containers", "SyncRoot", {target});
        Read(Write(CallStatic("Containers", "Three")), target);
        EXPECT_EQ(Field<ScriptingObjectPtr>(target, "list"), list);
        EXPECT_EQ(UnboxInt(CallStatic("Containers", "Count", {target})), 3);
        EXPECT_EQ(UnboxInt(CallStatic("Containers", "Capacity", {target})), count == 3 ? 8 : 3);
        int last = 2;
        EXPECT_EQ(UnboxInt(CallStatic("Containers", "Element", {target, &last})), 9);
        EXPECT_EQ(CallStatic("Containers", "SyncRoot", {target}), syncRoot);
    }
    ScriptingObjectPtr empty = ScriptingObjectNew(TestClass("Containers"));
    Read(Write(CallStatic("Containers", "Three")), empty);
    ASSERT_NE(Field<ScriptingObjectPtr>(empty, "list"), nullptr);
    EXPECT_EQ(UnboxInt(CallStatic("Containers", "Count", {empty})), 3);

    // A list writes its count of elements, not its capacity's worth.
    int two = 2, four = 4;
    EXPECT_EQ(Write(CallStatic("Containers", "WithList", {&two, &four})), Words({0, 2, 100, 101}));

    // Stored counts of 0 still give a null array and a null list new empty ones.
    ScriptingObjectPtr none = ScriptingObjectNew(TestClass("Containers"));
    Read(Words({0, 0}), none);
    ASSERT_NE(Field<ScriptingArrayPtr>(none, "array"), nullptr);
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(none, "array")), 0u);
    ASSERT_NE(Field<ScriptingObjectPtr>(none, "list"), nullptr);
    EXPECT_EQ(UnboxInt(CallStatic("Containers", "Count", {none})), 0);
}

TEST_F(ScriptFieldTest, ReadsKeepRawBooleansAndCutStringsAtZero)
{
    ScriptingObjectPtr flags = ScriptingObjectNew(TestClass("BoolThenInt"));
    Read(Bytes({2, 0, 0, 0, 5, 0, 0, 0}), flags);
    EXPECT_EQ(Field<UInt8>(flags, "b"), 2);  // the stored byte, not 1
    EXPECT_EQ(Field<int>(flags, "i"), 5);

    // Boolean array elements keep their stored bytes too; the filler after them is skipped.
    ScriptingObjectPtr array = ScriptingObjectNew(TestClass("BoolArrayThenInt"));
    Read(Bytes({3, 0, 0, 0, 2, 0, 1, 0xEE, 6, 0, 0, 0}), array);
    ScriptingArrayPtr stored = Field<ScriptingArrayPtr>(array, "flags");
    ASSERT_EQ(ScriptingArrayLength(stored), 3u);
    EXPECT_EQ(ScriptingArrayElement<UInt8>(stored, 0), 2);
    EXPECT_EQ(ScriptingArrayElement<UInt8>(stored, 1), 0);
    EXPECT_EQ(ScriptingArrayElement<UInt8>(stored, 2), 1);
    EXPECT_EQ(Field<int>(array, "after"), 6);

    ScriptingObjectPtr text = ScriptingObjectNew(TestClass("StringField"));
    Read(Bytes({3, 0, 0, 0, 'a', 0, 'b', 0}), text);
    EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(text, "s")), "a");
    Read(Bytes({0, 0, 0, 0}), text);
    ASSERT_NE(Field<ScriptingStringPtr>(text, "s"), nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(text, "s")), "");
}

TEST_F(ScriptFieldTest, StylesAreToldOnceEachAfterTheirValueIsStored)
{
    ScriptingObjectPtr source = ScriptingObjectNew(TestClass("StyleHolder"));
    ScriptingArrayPtr styles = ScriptingArrayNew(GetCommonScriptingClasses().guiStyle, sizeof(void*), 3);
    Field<ScriptingArrayPtr>(source, "styles") = styles;
    const std::vector<UInt8> bytes = Write(source);

    // Each target style holds a cached state wrapper that the callback drops.
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("StyleHolder"));
    ScriptingObjectPtr marker = ScriptingObjectNew(ScriptingClassFromName(GetCommonScriptingClasses().engineImage, "KyvexEngine", "GUIStyleState"));
    std::vector<ScriptingObjectPtr> targets;
    ScriptingArrayPtr targetStyles = ScriptingArrayNew(GetCommonScriptingClasses().guiStyle, sizeof(void*), 3);
    for (int i = 0; i < 3; ++i)
    {
        targets.push_back(NewDefaultConstructedObject(GetCommonScriptingClasses().guiStyle));
        Field<ScriptingObjectPtr>(targets.back(), "m_Normal") = marker;
        ScriptingArraySetObject(targetStyles, i, targets.back());
    }
    Field<ScriptingArrayPtr>(target, "styles") = targetStyles;
    Read(bytes, target);
    EXPECT_EQ(Field<ScriptingArrayPtr>(target, "styles"), targetStyles);
    for (ScriptingObjectPtr style : targets)
        EXPECT_EQ(Field<ScriptingObjectPtr>(style, "m_Normal"), nullptr);
    ScriptingObjectPtr single = Field<ScriptingObjectPtr>(target, "style");
    ASSERT_NE(single, nullptr);  // a null style field gets a new style
    EXPECT_EQ(*WrapperNativeValue<GUIStyle>(single), GUIStyle());
}

// A null element of a style array is written as the default style; null
// elements of an offset array are filled with new offsets holding the data.
TEST_F(ScriptFieldTest, NullWrapperElementsAreWrittenAsDefaultsAndFilledByReads)
{
    ScriptingClassPtr styleClass = GetCommonScriptingClasses().guiStyle;
    ScriptingObjectPtr nulls = ScriptingObjectNew(TestClass("StyleHolder"));
    Field<ScriptingArrayPtr>(nulls, "styles") = ScriptingArrayNew(styleClass, sizeof(void*), 2);
    ScriptingObjectPtr defaults = ScriptingObjectNew(TestClass("StyleHolder"));
    ScriptingArrayPtr made = ScriptingArrayNew(styleClass, sizeof(void*), 2);
    for (int i = 0; i < 2; ++i)
        ScriptingArraySetObject(made, i, NewDefaultConstructedObject(styleClass));
    Field<ScriptingArrayPtr>(defaults, "styles") = made;
    EXPECT_EQ(Write(nulls), Write(defaults));

    int length = 2;
    ScriptingObjectPtr target = CallStatic("NullOffsets", "WithNulls", {&length});
    Read(Words({2, 1, 2, 3, 4, 5, 6, 7, 8}), target);
    ScriptingArrayPtr offsets = Field<ScriptingArrayPtr>(target, "offsets");
    ASSERT_EQ(ScriptingArrayLength(offsets), 2u);
    for (int i = 0; i < 2; ++i)
    {
        const RectOffset* offset = WrapperNativeValue<RectOffset>(ScriptingArrayGetObject(offsets, i));
        ASSERT_NE(offset, nullptr) << i;
        EXPECT_EQ(*offset, (RectOffset{1 + 4 * i, 2 + 4 * i, 3 + 4 * i, 4 + 4 * i})) << i;
    }
}

// OnBeforeSerialize before any field of its object is written, once;
// OnAfterDeserialize after the last field is read; nested objects get their own.
TEST_F(ScriptFieldTest, CallbackOrder)
{
    ScriptingObjectPtr outer = New("CallbackOuter");
    const std::vector<UInt8> bytes = Write(outer);
    EXPECT_EQ(CallStaticForString("CallbackOuter", "TakeLog"), "outer.before(0) inner.before ");
    EXPECT_EQ(bytes, Words({42, 0}));  // the value that OnBeforeSerialize set
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("CallbackOuter"));
    Read(Words({7, 8}), target);
    EXPECT_EQ(CallStaticForString("CallbackOuter", "TakeLog"), "inner.after(8) outer.after(7,8) ");

    ScriptingObjectPtr holder = ScriptingObjectNew(TestClass("StructCallbackHolder"));
    Read(Words({5}), holder);
    EXPECT_EQ(CallStaticForString("CallbackOuter", "TakeLog"), "struct.after(5) ");
    EXPECT_EQ(Field<int>(holder, "s"), 6);  // changed in place by its callback
    EXPECT_EQ(Write(holder), Words({6}));
    EXPECT_EQ(CallStaticForString("CallbackOuter", "TakeLog"), "struct.before(6) ");
}

namespace
{
// A ReferenceHolder read from the stored words with the transfer flags.
ScriptingObjectPtr ReadReferences(const std::vector<UInt8>& stored, UInt32 flags)
{
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("ReferenceHolder"));
    MemoryCacheReader reader(stored);
    StreamReadTransfer transfer(flags);
    transfer.GetReader().InitRead(reader, 0, stored.size());
    TransferScriptFields(transfer, target, ScriptingObjectGetClass(target), nullptr);
    transfer.GetReader().EndRead();
    return target;
}
}

// A stored reference to an object of another class reads as null, whether
// the object is looked up as on the main thread or under the map lock as on
// the loading thread.
TEST_F(ScriptFieldTest, ReferencesToObjectsOfAnotherClassReadAsNull)
{
    const int probe = MakeProbe()->GetInstanceID();
    const int other = MakeProbe(FieldProbeObject::kOtherProbeClassID)->GetInstanceID();
    const std::vector<UInt8> stored =
        Words({uint32_t(other), 0, 0, 3, uint32_t(probe), 0, 0, uint32_t(other), 0, 0, 0, 0, 0});
    for (UInt32 flags : {0u, UInt32(kLoadedByPersistentManager)})
    {
        ScriptingObjectPtr target = ReadReferences(stored, flags);
        EXPECT_EQ(Field<ScriptingObjectPtr>(target, "probe"), nullptr) << flags;
        ScriptingArrayPtr probes = Field<ScriptingArrayPtr>(target, "probes");
        ASSERT_EQ(ScriptingArrayLength(probes), 3u);
        EXPECT_EQ(ScriptingArrayGetObject(probes, 0), ScriptingWrapperForInstanceID(probe)) << flags;
        EXPECT_EQ(ScriptingArrayGetObject(probes, 1), nullptr);
        EXPECT_EQ(ScriptingArrayGetObject(probes, 2), nullptr);
    }
}

// On the loading thread a reference to an object the load has already read
// (not yet integrated) takes that object as it is: loading it there would
// run its awake off the main thread. On the main thread it is loaded.
TEST_F(ScriptFieldTest, ReferencesToObjectsTheLoadHasReadAreNotLoadedOnTheLoadingThread)
{
    static FieldProbeObject* s_Read = nullptr;
    static int s_Loads = 0;
    s_Read = MakeProbe();
    s_Loads = 0;
    const PersistenceServices saved = GetPersistenceServices();
    PersistenceServices services = saved;
    services.findReadObject = [](int) -> Object* { return s_Read; };
    services.loadObject = [](int) -> Object* { return ++s_Loads, nullptr; };
    SetPersistenceServices(services);
    const uint32_t pending = 987654;  // in no map: only the load knows it
    const std::vector<UInt8> stored = Words({pending, 0, 0, 0});
    for (UInt32 flags : {UInt32(kLoadedByPersistentManager), 0u})
    {
        ScriptingObjectPtr target = ReadReferences(stored, flags);
        const bool threaded = flags != 0;
        EXPECT_EQ(Field<ScriptingObjectPtr>(target, "probe"), threaded ? ScriptingWrapperFor(s_Read) : nullptr) << flags;
        EXPECT_EQ(s_Loads, threaded ? 0 : 1) << flags;
    }
    SetPersistenceServices(saved);
}

// A length or count the remaining bytes cannot hold: reported once, read
// as empty, and what follows reads as zero.
TEST_F(ScriptFieldTest, OversizedLengthsAndCountsAreRefused)
{
    const struct
    {
        const char* className;
        const char* sized;
    } cases[] = {{"DamagedText", "s"}, {"DamagedArray", "a"}};
    for (const auto& c : cases)
    {
        LogCapture capture;
        ScriptingObjectPtr target = ScriptingObjectNew(TestClass(c.className));
        Read(Words({0x7fffffff, 9, 9}), target);
        EXPECT_EQ(Field<int>(target, "after"), 0) << c.className;
        ScriptingObjectPtr sized = Field<ScriptingObjectPtr>(target, c.sized);
        ASSERT_NE(sized, nullptr) << c.className;
        if (std::string(c.className) == "DamagedText")
            EXPECT_EQ(ScriptingStringToUTF8(sized), "");
        else
            EXPECT_EQ(ScriptingArrayLength(sized), 0u);
        EXPECT_EQ(capture.WithMode(kScriptingLogError).size(), 1u) << c.className;
    }
}

// Elements whose class stores nothing but its callbacks take no bytes, so
// the array's count is all that is stored: it reads back whole even at the
// end of the data. A count no memory could hold is still refused.
TEST_F(ScriptFieldTest, ArraysOfElementsThatStoreNoBytesReadBackWhole)
{
    const std::vector<UInt8> bytes = Write(New("CallbackOnlyArray"));
    ASSERT_EQ(bytes, Words({3}));
    LogCapture capture;
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("CallbackOnlyArray"));
    Read(bytes, target);
    ScriptingArrayPtr items = Field<ScriptingArrayPtr>(target, "items");
    ASSERT_EQ(ScriptingArrayLength(items), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(ScriptingArrayGetObject(items, i), nullptr) << i;
    EXPECT_TRUE(capture.WithMode(kScriptingLogError).empty());

    Read(Words({0x7fffffff}), target);
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(target, "items")), 0u);
    EXPECT_EQ(capture.WithMode(kScriptingLogError).size(), 1u);
}

// Data that ends inside the object: the fields stored before the end are
// read, every later one reads as zero, empty or null, and the damaged data
// is reported once.
TEST_F(ScriptFieldTest, DataThatEndsEarlyLeavesTheLaterFieldsEmpty)
{
    ScriptingObjectPtr probe = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr source = CallStatic("AllKinds", "Make", {probe});
    std::vector<UInt8> bytes = Write(source);
    bytes.resize(40);  // the integers up to "u64"
    LogCapture capture;
    ScriptingObjectPtr target = CallStatic("AllKinds", "Make", {probe});
    Read(bytes, target);
    EXPECT_EQ(capture.WithMode(kScriptingLogError).size(), 1u);
    EXPECT_EQ(Field<int>(target, "i32"), -70000);
    EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(target, "text")), "");
    EXPECT_EQ(Field<float>(target, "rect"), 0.0f);
    EXPECT_EQ(Field<ScriptingObjectPtr>(target, "probe"), nullptr);
    EXPECT_EQ(Field<UInt8>(target, "flag"), 0);
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(target, "texts")), 0u);
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(target, "nestedArray")), 0u);
    EXPECT_EQ(WrapperNativeValue<AnimationCurve>(Field<ScriptingObjectPtr>(target, "curve"))->GetKeyCount(), 0);
    EXPECT_EQ(Field<int>(Field<ScriptingObjectPtr>(target, "nested"), "value"), 0);
}
