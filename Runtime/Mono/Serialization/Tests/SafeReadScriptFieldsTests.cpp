/*
 * Reads stored objects into managed objects whose class may lay its fields out differently, and
 * checks what was converted, kept, replaced or emptied. The stored side comes from V1Fixture, from
 * Store, which runs a native record's Transfer for both tree and bytes, or from the fixture's
 * BuildTree and Write. SafeRead then matches that tree against the target's class by field name.
 * Initial values such as 77, 8 and 5 act as markers: finding one after a read shows that the field
 * was left alone. The watcher log is managed state that outlives a single read, so tests empty it
 * before the read they examine.
 */
#include <cmath>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Mono/Serialization/Tests/SafeRead/SafeReadFixtures.h"
#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
// A stored layout described by a native record: its tree and data.
template<class Record>
StoredObject Store(Record& record)
{
    // Tree and bytes come from the same Transfer body, so the nodes describe the data in the order
    // it was written. The data has no header: a StoredValues<SInt32> of {1, 2, 3} gives a 4-byte
    // count and three 4-byte values, 16 bytes. Tests that damage data rely on these offsets.
    StoredObject stored;
    stored.className = "Stored";
    BuildTypeTreeOf(record, "Stored", *stored.tree, 0);
    MemoryCacheWriter writer(stored.data);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    SerializeTraits<Record>::Transfer(record, transfer);
    // The writer fills stored.data, so writing has to be completed before the object is handed
    // out.
    transfer.CompleteWriting();
    return stored;
}

// Reads into an existing object, so what it held before matters to the result. The flags must suit
// the data: kSwapEndianess goes with bytes from SwapStoredUnits, 0 with bytes in native order.
void SafeRead(const StoredObject& stored, ScriptingObjectPtr object, UInt32 flags = 0)
{
    // The converters are shared by the whole process; the count check keeps a second call from
    // registering them again.
    if (BasicTypeConverterCount() == 0)
        RegisterBasicTypeConverters();  // as the engine's start-up does
    MemoryCacheReader reader(stored.data);
    SafeReadTransfer transfer;
    // The tree walk and the byte reader are set up separately and must cover the same range, here
    // the whole object from 0 to its size.
    transfer.SetupReadFrom(stored.tree->Root(), 0, stored.data.size(), flags);
    transfer.GetReader().InitRead(reader, 0, stored.data.size());
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // The root has to be entered before the fields, which are looked up among its children. A
    // failed ASSERT leaves this helper but not the test that called it, so the test's later checks
    // still run.
    ASSERT_NE(transfer.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, true), kFieldNotFound);
    TransferScriptFields(transfer, object, klass, nullptr);
    transfer.EndTransfer();
    transfer.GetReader().EndRead();
}

// Creates an object of the second layout. Its constructor is run so that the fields start with
// their initial values, which lets a test tell a field that was kept from one that was zeroed.
ScriptingObjectPtr NewV2(const char* className)
{
    ScriptingClassPtr klass = ScriptingFindClass("TestScriptsV2.dll", "KyvexSafeRead", className);
    EXPECT_NE(klass, nullptr) << className;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    ScriptingObjectInvokeDefaultConstructor(object);
    return object;
}

// Fetches the text that the managed callbacks logged. Tests call it once before a read to discard
// what building the objects left there, and again afterwards to see what the read itself caused.
std::string TakeWatcherLog()
{
    ScriptingMethodPtr take = ScriptingFindMethodByName("TestScriptsV2.dll", "KyvexSafeRead", "Watcher", "TakeLog");
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToUTF8(ScriptingMethodInvokeRaw(take, nullptr, nullptr, &exception));
}

// Copies a managed array's elements into a vector for comparison. T must have the size and layout
// of the managed element, because sizeof(T) is the stride: a double[] needs T = double, 8 bytes
// per element.
template<class T>
std::vector<T> Elements(ScriptingArrayPtr array)
{
    std::vector<T> values(ScriptingArrayLength(array));
    // An empty array has no element 0 whose address could be taken.
    if (!values.empty())
        std::memcpy(values.data(), ScriptingArrayElementAddress(array, 0, sizeof(T)), values.size() * sizeof(T));
    return values;
}

// Stored records of the reader cases.
template<class T>
struct StoredValues
{
    // The name the values are stored under. It has to equal the target's field name for the read
    // to find them, which lets one record type serve "floats", "doubles" and "strings".
    const char* name;
    std::vector<T> values;
    static const char* GetTypeString() { return "Stored"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(values, name); }
};

// Keeps the type name of a complete state, so the reader accepts it as one and then finds a member
// missing inside it.
struct StoredStyleState
{
    // Borrowed from the style being written; this record must not outlive that style.
    GUIStyleState& state;
    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)  // no "m_TextColor"
    {
        guistyle_detail::StoredReference background{state.background};
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<Texture2D>");
    }
};

// A style stored without "m_RichText", "m_StretchWidth" and the hover text colour.
struct PartialStyle
{
    // A complete native style. Values set in the members that Transfer skips do not reach the
    // stored data.
    GUIStyle style;
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(style.name, "m_Name");
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            StoredStyleState partial{style.states[i]};
            // State 1 goes through the partial record but keeps its usual name. The other states
            // are stored whole, which confines the gap to one nested member.
            if (i == 1)
                transfer.Transfer(partial, GUIStyle::kStateNames[i]);
            else
                transfer.Transfer(style.states[i], GUIStyle::kStateNames[i]);
        }
        for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
            transfer.Transfer(style.offsets[i], GUIStyle::kOffsetNames[i]);
        guistyle_detail::StoredReference font{style.font};
        transfer.TransferWithTypeString(font, "m_Font", "PPtr<Font>");
        transfer.Transfer(style.fontSize, "m_FontSize");
        transfer.Transfer(style.wordWrap, "m_WordWrap");
        // The flag before this takes one byte; the alignment pads it so that the next member
        // starts at a multiple of 4.
        transfer.Align();
        transfer.Transfer(style.stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Puts the partial style under the name of the field that the managed StyleHolder reads.
struct StoredStyleHolder
{
    PartialStyle style;
    static const char* GetTypeString() { return "Stored"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(style, "style"); }
};

// An offset whose left inset was stored as a 16-bit integer.
struct ShortLeftOffset
{
    // A negative value checks that widening keeps the sign: the 16-bit pattern 0xFFFE has to
    // become -2, where filling with zeros would give 65534.
    SInt16 left = -2;
    int right = 3, top = 4, bottom = 5;
    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        // The 2 bytes of the left inset are padded to 4, so the right inset starts at offset 4 and
        // the whole record takes 16 bytes.
        transfer.Align();
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

struct StoredOffsetHolder
{
    ShortLeftOffset offset;
    static const char* GetTypeString() { return "Stored"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(offset, "offset"); }
};

// A nested class element stored with a text after its value.
struct LabelledNested
{
    // Stored before the text, so an element whose text length is damaged can still have its value
    // read.
    int value = 0;
    std::string label;
    static const char* GetTypeString() { return "Nested"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(label, "label");
    }
};

// A reference stored under a script's reference type name.
struct StoredReferenceHolder
{
    // The ID of the object referred to; 0 stands for no object.
    SInt32 instanceID = 0;
    static const char* GetTypeString() { return "Stored"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        guistyle_detail::StoredReference reference{instanceID};
        transfer.TransferWithTypeString(reference, "probe", "PPtr<$FieldProbe>");
    }
};
}

// The first layout's Numbers read into the second, in both byte orders.
TEST_F(ScriptFieldTest, SafeReadConvertsNumbersByTheStoredType)
{
    // Copying a StoredObject shares its tree through the shared_ptr; the swapped copy gets its own
    // bytes while the fixture stays as loaded.
    const StoredObject& stored = V1Fixture("Numbers");
    StoredObject swapped = stored;
    swapped.data = SwapStoredUnits(*stored.tree, stored.data);
    // "one" is the last field: 1 stored big-endian.
    ASSERT_GE(swapped.data.size(), 4u);
    // On a little-endian machine 1 is stored as 01 00 00 00 and swapped to 00 00 00 01. This
    // checks the helper itself before the loop depends on its result.
    EXPECT_EQ(std::vector<UInt8>(swapped.data.end() - 4, swapped.data.end()), Bytes({0, 0, 0, 1}));
    for (UInt32 flags : {0u, UInt32(kSwapEndianess)})
    {
        // Each pass reads into a new object, so values from the first pass cannot hide a failure
        // in the second.
        SCOPED_TRACE(flags);
        ScriptingObjectPtr numbers = NewV2("Numbers");
        SafeRead(flags ? swapped : stored, numbers, flags);
        EXPECT_EQ(Field<float>(numbers, "toFloat"), 3.0f);
        EXPECT_EQ(Field<SInt64>(numbers, "toLong"), 3);
        EXPECT_EQ(Field<int>(numbers, "longToInt"), 77);   // an SInt64 converts to nothing
        EXPECT_EQ(Field<int>(numbers, "floatToInt"), 77);  // nor a float to an int
        // 300 is 0x12C, and its low byte 0x2C is 44. The swapped pass expects 44 too, so the
        // number has to be brought into native order before it is cut.
        EXPECT_EQ(Field<UInt8>(numbers, "toByte"), 44);    // 300 cut to its low byte
        EXPECT_EQ(Field<UInt32>(numbers, "toUInt"), 0xFFFFFFFFu);
        // 256 is 0x100, whose low byte is 0, so a number that is not zero ends up as false.
        EXPECT_EQ(Field<UInt8>(numbers, "toBool"), 0);     // 256 read as a byte
        EXPECT_EQ(Field<float>(numbers, "toFloatFromDouble"), 0.1f);
        EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(numbers, "toString")), "");
        EXPECT_EQ(Field<int>(numbers, "stringToInt"), 77);
        EXPECT_EQ(Field<int>(numbers, "newName"), 11);     // renamed without a former name
        EXPECT_EQ(Field<int>(numbers, "renamed"), 42);     // found under its former name
        EXPECT_EQ(Field<int>(numbers, "renamedTwice"), 43);  // under the second of its former names
        EXPECT_EQ(Field<int>(numbers, "one"), 1);
    }
}

TEST_F(ScriptFieldTest, SafeReadOfValueTypesAndArraysByMember)
{
    // The two arrays are remembered before the read so that identity can be compared afterwards:
    // an array of the stored length is filled in place, one of another length is replaced. Holding
    // the old pointer also keeps the old array alive, so a new one cannot take its address.
    ScriptingObjectPtr shapes = NewV2("Shapes");
    ScriptingArrayPtr sameLength = Field<ScriptingArrayPtr>(shapes, "sameLength");
    ScriptingArrayPtr longer = Field<ScriptingArrayPtr>(shapes, "longer");
    TakeWatcherLog();
    SafeRead(V1Fixture("Shapes"), shapes);
    // A value type lies inside its owner, so the address of the field is that of its first member
    // and the others follow. The stored type supplied 1 and 2; 7 is the initial value of the
    // third.
    const float* partial = &Field<float>(shapes, "partial");
    EXPECT_EQ(std::vector<float>(partial, partial + 3), (std::vector<float>{1, 2, 7}));  // z kept
    const float* packed = &Field<float>(shapes, "packed");
    EXPECT_EQ(std::vector<float>(packed, packed + 4), std::vector<float>(4, 0.5f));     // a packed colour reads nothing
    EXPECT_EQ(Elements<float>(Field<ScriptingArrayPtr>(shapes, "toFloats")), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Field<ScriptingArrayPtr>(shapes, "sameLength"), sameLength);
    // Checked through the pointer taken before the read, which shows that the values went into the
    // old array.
    EXPECT_EQ(Elements<float>(sameLength), (std::vector<float>{1, 2, 3}));
    EXPECT_NE(Field<ScriptingArrayPtr>(shapes, "longer"), longer);
    EXPECT_EQ(Elements<float>(Field<ScriptingArrayPtr>(shapes, "longer")), (std::vector<float>{1, 2, 3}));
    // A single stored value is not turned into an array of one element; the field ends up without
    // elements.
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(shapes, "scalarToArray")), 0u);
    // Not stored: a new object, without its OnAfterDeserialize.
    EXPECT_NE(Field<ScriptingObjectPtr>(shapes, "watcher"), nullptr);
    EXPECT_EQ(TakeWatcherLog(), "");
}

TEST_F(ScriptFieldTest, SafeReadOfClassArraysByIndex)
{
    // Arrays of class objects have two identities to follow, that of the array and that of its
    // elements, so both are remembered before the read.
    ScriptingObjectPtr items = NewV2("Items");
    ScriptingArrayPtr reused = Field<ScriptingArrayPtr>(items, "reused");
    ScriptingObjectPtr firstReused = ScriptingArrayGetObject(reused, 0);
    ScriptingArrayPtr replaced = Field<ScriptingArrayPtr>(items, "replaced");
    TakeWatcherLog();
    SafeRead(V1Fixture("Items"), items);

    EXPECT_EQ(Field<ScriptingArrayPtr>(items, "reused"), reused);
    EXPECT_EQ(ScriptingArrayGetObject(reused, 0), firstReused);
    EXPECT_EQ(Field<int>(firstReused, "id"), 1);
    EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(firstReused, "label")), "a");
    EXPECT_EQ(Field<int>(firstReused, "extra"), 8);  // not stored: kept

    // The stored length differs from the old array's, so the field points to a new array of two
    // elements, with the ids 3 and 4.
    ScriptingArrayPtr replacement = Field<ScriptingArrayPtr>(items, "replaced");
    EXPECT_NE(replacement, replaced);
    ASSERT_EQ(ScriptingArrayLength(replacement), 2u);
    for (int i = 0; i < 2; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(replacement, i);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Field<int>(element, "id"), 3 + i);
        // This member is not stored. Finding 8 and not 0 shows that the elements of the new array
        // also carry their constructor's values.
        EXPECT_EQ(Field<int>(element, "extra"), 8);
    }
    // The list was null; OnAfterDeserialize runs once, after it was read.
    EXPECT_EQ(TakeWatcherLog(), "items.after(2) ");
}

TEST_F(ScriptFieldTest, SafeReadOfStoredArraysByElementType)
{
    // Most multiples of 0.1 have no exact float, so the values show how they were converted: 0.1f
    // widened to double is about 0.1000000015, not 0.1. The check below therefore compares with
    // the widened float.
    std::vector<float> thousand(1000);
    for (size_t i = 0; i < thousand.size(); ++i)
        thousand[i] = 0.1f * static_cast<float>(i);
    StoredValues<float> floats{"floats", thousand};
    StoredValues<float> floatsAsDoubles{"doubles", thousand};
    StoredValues<std::string> strings{"strings", {"a", "", "bc"}};

    // Three reads go into the same object, and each stored tree names a single field. The checks
    // come after the last read, so they also show that a read leaves alone the fields its tree
    // does not name.
    ScriptingObjectPtr arrays = New("SafeArrays");
    SafeRead(Store(floats), arrays);
    SafeRead(Store(floatsAsDoubles), arrays);
    SafeRead(Store(strings), arrays);
    EXPECT_EQ(Elements<float>(Field<ScriptingArrayPtr>(arrays, "floats")), thousand);  // one block
    const std::vector<double> doubles = Elements<double>(Field<ScriptingArrayPtr>(arrays, "doubles"));
    ASSERT_EQ(doubles.size(), thousand.size());
    for (size_t i = 0; i < thousand.size(); ++i)
        ASSERT_EQ(doubles[i], static_cast<double>(thousand[i])) << i;  // element by element, widened
    ScriptingArrayPtr texts = Field<ScriptingArrayPtr>(arrays, "strings");
    ASSERT_EQ(ScriptingArrayLength(texts), 3u);
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingArrayGetObject(texts, 0)), "a");
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingArrayGetObject(texts, 1)), "");
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingArrayGetObject(texts, 2)), "bc");
    // None of the three trees has this field, so it still holds its initial value.
    EXPECT_EQ(Field<int>(arrays, "after"), 5);
}

TEST_F(ScriptFieldTest, SafeReadOfStylesAndOffsetsByMember)
{
    // Unlike the fields of a script class, members missing from a stored style are not kept: they
    // take the style's defaults.
    StoredStyleHolder styleHolder;
    styleHolder.style.style.fontSize = 14;
    styleHolder.style.style.name = "Title";
    styleHolder.style.style.states[1].textColor = ColorRGBAf(1, 1, 1, 1);  // not stored
    ScriptingObjectPtr holder = New("StyleHolder");
    ScriptingObjectPtr style = NewDefaultConstructedObject(GetCommonScriptingClasses().guiStyle);
    // Both flags are set to the opposite of their defaults. Finding them true after the read shows
    // that they were reset and not merely left as they were.
    WrapperNativeValue<GUIStyle>(style)->richText = false;
    WrapperNativeValue<GUIStyle>(style)->stretchWidth = false;
    Field<ScriptingObjectPtr>(holder, "style") = style;
    // A cached state wrapper shows that the style was told of its new values.
    Field<ScriptingObjectPtr>(style, "m_Normal") =
        ScriptingObjectNew(ScriptingClassFromName(GetCommonScriptingClasses().engineImage, "KyvexEngine", "GUIStyleState"));
    SafeRead(Store(styleHolder), holder);
    // The wrapper already in the field is reused, and the values go into its native style.
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "style"), style);
    EXPECT_EQ(Field<ScriptingObjectPtr>(style, "m_Normal"), nullptr);
    const GUIStyle& read = *WrapperNativeValue<GUIStyle>(Field<ScriptingObjectPtr>(holder, "style"));
    EXPECT_EQ(read.fontSize, 14);
    EXPECT_EQ(read.name, "Title");
    EXPECT_TRUE(read.richText);
    EXPECT_TRUE(read.stretchWidth);
    // The white set on the source was not written, so the default opaque black is expected here.
    EXPECT_EQ(read.states[1].textColor, ColorRGBAf(0, 0, 0, 1));

    StoredOffsetHolder offsetHolder;
    ScriptingObjectPtr offsets = New("OffsetHolder");
    SafeRead(Store(offsetHolder), offsets);
    ASSERT_NE(Field<ScriptingObjectPtr>(offsets, "offset"), nullptr);  // a null wrapper field gets a new one
    EXPECT_EQ(*WrapperNativeValue<RectOffset>(Field<ScriptingObjectPtr>(offsets, "offset")), (RectOffset{-2, 3, 4, 5}));
}

// A stored reference to an object of another class than the field's reads as null.
TEST_F(ScriptFieldTest, SafeReadStoresOnlyReferencesOfTheFieldsClass)
{
    // The two probes have different class IDs, and only the first suits the holder's field. One
    // holder serves all three reads, so each read starts from the state the previous one left.
    ScriptingObjectPtr probe = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr other = ScriptingWrapperFor(MakeProbe(FieldProbeObject::kOtherProbeClassID));
    StoredReferenceHolder stored;
    ScriptingObjectPtr holder = New("ReferenceHolder");
    stored.instanceID = ScriptingObjectGetInstanceID(probe);
    SafeRead(Store(stored), holder);
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "probe"), probe);
    // The field still holds the first probe at this point, so null shows that a reference of the
    // wrong class clears the field and is not just skipped.
    stored.instanceID = ScriptingObjectGetInstanceID(other);
    SafeRead(Store(stored), holder);
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "probe"), nullptr);
    // A stored zero reference empties a field that held an object.
    Field<ScriptingObjectPtr>(holder, "probe") = probe;
    stored.instanceID = 0;
    SafeRead(Store(stored), holder);
    EXPECT_EQ(Field<ScriptingObjectPtr>(holder, "probe"), nullptr);
}

// A stored count beyond the object's bytes allocates nothing and is
// reported once; the damaged object's fields keep their values.
TEST_F(ScriptFieldTest, SafeReadRejectsCountsBeyondTheStoredBytes)
{
    // The data is 16 bytes: the count at offset 0, then three values. With the count overwritten
    // by 0x7fffffff, the elements would need 8,589,934,588 bytes while 12 are left.
    StoredValues<SInt32> ints{"ints", {1, 2, 3}};
    StoredObject stored = Store(ints);
    const SInt32 huge = 0x7fffffff;
    std::memcpy(stored.data.data(), &huge, 4);
    // Has to exist before the read, or the error would be logged without being captured.
    LogCapture capture;
    ScriptingObjectPtr arrays = New("SafeArrays");
    SafeRead(stored, arrays);
    EXPECT_EQ(Field<ScriptingArrayPtr>(arrays, "ints"), nullptr);
    EXPECT_EQ(Field<int>(arrays, "after"), 5);
    EXPECT_EQ(capture.WithMode(kScriptingLogError).size(), 1u);
}


// Once the data is found damaged inside a class array, the elements after
// that point are no longer read, but each still holds an object.
TEST_F(ScriptFieldTest, SafeReadGivesEveryClassArrayElementAnObjectPastDamagedData)
{
    // The count is at offset 0, the first element's value at 4 and its text length at 8.
    // Overwriting the length leaves the count of 3 and the value 4 readable and spoils what
    // follows.
    StoredValues<LabelledNested> items{"items", {{4, "a"}, {5, "b"}, {6, "c"}}};
    StoredObject stored = Store(items);
    const SInt32 huge = 0x7fffffff;
    std::memcpy(stored.data.data() + 8, &huge, 4);  // the first element's text length
    LogCapture capture;
    ScriptingObjectPtr holder = New("NestedArrayHolder");
    SafeRead(stored, holder);
    ScriptingArrayPtr read = Field<ScriptingArrayPtr>(holder, "items");
    ASSERT_EQ(ScriptingArrayLength(read), 3u);
    // Read before the damage was met, so it is kept.
    EXPECT_EQ(Field<int>(ScriptingArrayGetObject(read, 0), "value"), 4);
    for (int i = 1; i < 3; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(read, i);
        ASSERT_NE(element, nullptr) << i;
        // The stored values were 5 and 6; 0 shows that nothing more was taken from the data once
        // it was found damaged.
        EXPECT_EQ(Field<int>(element, "value"), 0) << i;
    }
    // Three elements are affected, but the damage is reported once for the whole read.
    EXPECT_EQ(capture.WithMode(kScriptingLogError).size(), 1u);
}

// Every kind as a field, an array and a list, stored with the class's own
// layout in either byte order: the safe read gives what the streamed read does.
TEST_F(ScriptFieldTest, SafeReadOfTheClassesOwnLayoutRestoresEveryKind)
{
    // The probe gives the reference fields a live object to point to, so they are tested with
    // something other than null.
    ScriptingObjectPtr probe = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr source = CallStatic("AllKinds", "Make", {probe});
    ASSERT_NE(source, nullptr);
    *WrapperNativeValue<RectOffset>(Field<ScriptingObjectPtr>(source, "offset")) = RectOffset{1, 2, 3, 4};
    // These values are in the native objects behind the wrappers and are set before the tree and
    // the data are made, so that both include them.
    GUIStyle& style = *WrapperNativeValue<GUIStyle>(Field<ScriptingObjectPtr>(source, "style"));
    style.name = "button";
    style.states[3].textColor = ColorRGBAf(1, 0, 0, 1);
    style.wordWrap = true;
    style.stretchHeight = true;
    WrapperNativeValue<GradientNEW>(Field<ScriptingObjectPtr>(source, "gradient"))->m_NumColorKeys = 3;
    StoredObject stored;
    BuildTree(source, *stored.tree);
    stored.data = Write(source);
    StoredObject swapped = stored;
    swapped.data = SwapStoredUnits(*stored.tree, stored.data);
    for (UInt32 flags : {0u, UInt32(kSwapEndianess)})
    {
        SCOPED_TRACE(flags);
        // Created without running its constructor, so initial values cannot stand in for fields
        // that the read missed.
        ScriptingObjectPtr target = ScriptingObjectNew(TestClass("AllKinds"));
        SafeRead(flags ? swapped : stored, target, flags);
        EXPECT_EQ(CallStaticForString("AllKinds", "Difference", {source, target}), "");
        // Writing the target again gives native byte order in both passes, so the result is
        // compared with the unswapped data even when the swapped bytes were read.
        EXPECT_EQ(Write(target), stored.data);  // the native values too
    }
}

// Each element of a stored style array is told of its new values.
TEST_F(ScriptFieldTest, SafeReadTellsEveryStyleOfAStyleArray)
{
    ScriptingClassPtr styleClass = GetCommonScriptingClasses().guiStyle;
    // Builds source and target alike, with two separate styles each. Equal lengths are what lets
    // the read keep the target's array and its elements.
    auto holderWithStyles = [styleClass] {
        ScriptingObjectPtr holder = New("StyleHolder");
        // The array holds references to style objects, so its element size is that of a pointer.
        ScriptingArrayPtr styles = ScriptingArrayNew(styleClass, sizeof(void*), 2);
        for (int i = 0; i < 2; ++i)
            ScriptingArraySetObject(styles, i, NewDefaultConstructedObject(styleClass));
        Field<ScriptingArrayPtr>(holder, "styles") = styles;
        return holder;
    };
    ScriptingObjectPtr source = holderWithStyles();
    StoredObject stored;
    BuildTree(source, *stored.tree);
    stored.data = Write(source);

    ScriptingObjectPtr target = holderWithStyles();
    ScriptingArrayPtr styles = Field<ScriptingArrayPtr>(target, "styles");
    // A cached state wrapper in each style shows that the style was told.
    ScriptingClassPtr stateClass = ScriptingClassFromName(GetCommonScriptingClasses().engineImage, "KyvexEngine", "GUIStyleState");
    // Remembered before the read, to prove that the same style objects were filled and told, not
    // new ones put in their place.
    ScriptingObjectPtr elements[2];
    for (int i = 0; i < 2; ++i)
    {
        elements[i] = ScriptingArrayGetObject(styles, i);
        Field<ScriptingObjectPtr>(elements[i], "m_Normal") = ScriptingObjectNew(stateClass);
    }
    SafeRead(stored, target);
    ASSERT_EQ(Field<ScriptingArrayPtr>(target, "styles"), styles);  // same length: read in place
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(ScriptingArrayGetObject(styles, i), elements[i]) << i;
        EXPECT_EQ(Field<ScriptingObjectPtr>(elements[i], "m_Normal"), nullptr) << i;
    }
}

// Elements whose class stores nothing but its callbacks take no bytes: the
// stored count alone gives the array its length, even at the end of the data.
TEST_F(ScriptFieldTest, SafeReadOfElementsThatStoreNoBytesKeepsTheirCount)
{
    // Such an array is stored as its count alone. A check of the count against the remaining bytes
    // must let 3 pass with 0 bytes left, unlike the oversized counts above, which is why no error
    // may be logged.
    ScriptingObjectPtr source = New("CallbackOnlyArray");
    StoredObject stored;
    BuildTree(source, *stored.tree);
    stored.data = Write(source);
    LogCapture capture;
    // The constructor is not run here, so the length of 3 has to come from the stored count.
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("CallbackOnlyArray"));
    SafeRead(stored, target);
    EXPECT_EQ(ScriptingArrayLength(Field<ScriptingArrayPtr>(target, "items")), 3u);
    EXPECT_TRUE(capture.WithMode(kScriptingLogError).empty());
}
