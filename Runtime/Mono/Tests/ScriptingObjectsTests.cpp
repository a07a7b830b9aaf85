/*
 * Checks native handling of managed strings, arrays and objects against the live runtime, with
 * managed test methods reading back what native code made. Arguments travel as raw pointers: an
 * int goes by address, while a string or array goes as the reference itself. Value results come
 * back boxed, so the value is read just past the object header. The tests need the runtime that
 * the test host starts before the first of them.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUTF.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// Spells out each byte as two hex digits and a space, so "A\xC3" gives "41 C3 ". The trailing
// space belongs to the result, which is why the expected strings end in one.
std::string Bytes(const std::string& text)
{
    // Exactly two digits, the space and the terminator; this fits because the value printed is at
    // most 0xFF.
    std::string hex;
    char digits[4];
    // Reading through unsigned char keeps 0xC3 at 195. As a negative char it would be
    // sign-extended to FFFFFFC3 and cut short by the buffer.
    for (unsigned char c : text)
    {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        hex += digits;
    }
    return hex;
}

ScriptingStringPtr SampleString(int which)
{
    return CallStatic("Strings", "Sample", {&which});
}
}

TEST(ScriptingStrings, ToUTF8OfManagedStrings)
{
    struct Case { int sample; const char* bytes; };
    // The lone surrogate D800 goes through the three-byte pattern: ED gives D, A0 gives 20 and 80
    // gives 00, so D000 + 800 = D800. The pair D83D DE00 is instead joined into U+1F600 and takes
    // four bytes.
    const Case cases[] = {
        {0, "41 C3 A9 E2 82 AC F0 9F 98 80 "},  // A, U+00E9, U+20AC, the pair D83D DE00
        {1, "ED A0 80 "},                       // a lone high surrogate keeps its value
        {2, ""},
        {3, ""},                                // null
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(ScriptingStringToUTF8(SampleString(c.sample))), c.bytes) << "sample " << c.sample;
}

TEST(ScriptingStrings, NewFromUTF8MatchesTheManagedText)
{
    ScriptingStringPtr made = ScriptingStringNew("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ScriptingObjectPtr equal = CallStatic("Strings", "Equal", {made, SampleString(0)});
    // The managed bool is boxed, so its single byte starts right after the object header.
    EXPECT_TRUE(*static_cast<bool*>(static_cast<void*>(reinterpret_cast<char*>(equal) + kScriptingObjectHeaderSize)));
    // The length decides where the text ends, not the terminator: three of the six bytes are
    // taken.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNewLength("abcdef", 3)), "abc");
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew(nullptr)), "");
}

// The literal is split into pieces because b and c are hex digits: unsplit, "\x80b" would be read
// as one longer escape.
TEST(ScriptingStrings, MalformedUTF8BecomesReplacementCharacters)
{
    // A stray continuation byte, a truncated sequence and an overlong form.
    ScriptingStringPtr made = ScriptingStringNewLength("a\x80" "b\xE2\x82" "c\xC0\xAF", 8);
    // The eight bytes become seven units: a, b, c and four replacements. One stands for the stray
    // 0x80, and E2 82 and C0 AF share the other three.
    EXPECT_EQ(UnboxInt(CallStatic("Strings", "Length", {made})), 7);
    int index = 1;
    EXPECT_EQ(UnboxInt(CallStatic("Strings", "CharAt", {made, &index})), 0xFFFD);
    // A code point above U+FFFF needs two UTF-16 units, so four bytes in give two units out.
    EXPECT_EQ(ConvertUTF8ToUTF16("\xF0\x9F\x98\x80", 4), std::u16string(u"\xD83D\xDE00"));
}

TEST(ScriptingArrays, ElementsLieAfterTheArrayHeader)
{
    ScriptingClassPtr int32 = ScriptingFindClass("", "System", "Int32");
    ScriptingArrayPtr array = ScriptingArrayNew(int32, 4, 3);
    ASSERT_EQ(ScriptingArrayLength(array), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The address is plain arithmetic from the start of the array object: with 4-byte
        // elements, index 2 lies 8 bytes past the data offset.
        EXPECT_EQ(ScriptingArrayElementAddress(array, i, 4), reinterpret_cast<char*>(array) + kScriptingArrayDataOffset + i * 4);
        ScriptingArrayElement<int>(array, i) = 10 * (i + 1);
    }
    EXPECT_EQ(UnboxInt(CallStatic("Calls", "Length", {array})), 3);
    // The checked length accepts null and answers 0; the unchecked one is only given a real array
    // here, an empty one.
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
    EXPECT_EQ(ScriptingArrayLengthUnchecked(ScriptingArrayNew(int32, 4, 0)), 0u);
}

TEST(ScriptingArrays, ObjectElements)
{
    ScriptingClassPtr derived = TestClass("Derived");
    // The references sit in a local array, where the collector's conservative stack scan can find
    // them while the managed array is being made. The null in the middle must come through as
    // null.
    ScriptingObjectPtr objects[] = {ScriptingObjectNew(derived), nullptr, ScriptingObjectNew(derived)};
    ScriptingArrayPtr array = ScriptingArrayFromObjects(objects, 3, derived);
    ASSERT_EQ(ScriptingArrayLength(array), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ScriptingArrayGetObject(array, i), objects[i]);
    ScriptingArraySetObject(array, 1, objects[0]);
    EXPECT_EQ(ScriptingArrayGetObject(array, 1), objects[0]);
    EXPECT_EQ(ScriptingObjectGetClass(array), ScriptingClassGetArrayClass(derived, 1));
}

TEST(ScriptingObjects, NullAnswersNeutralValues)
{
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectNewOrNull(nullptr), nullptr);
    EXPECT_EQ(ScriptingNull(), nullptr);
    // There is no value to compare; the call passes by returning.
    ScriptingObjectInvokeDefaultConstructor(nullptr);
}

TEST(ScriptingObjects, EngineObjectFieldsAtTheirBoundOffsets)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(TestClass("Texture"));
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), 0);
    ScriptingObjectSetInstanceID(wrapper, -42);
    int marker = 0;
    // The cached pointer is just stored and handed back, so the address of a local will do. It is
    // cleared at the end of the test so that the wrapper does not keep an address into a finished
    // stack frame.
    ScriptingObjectSetCachedPtr(wrapper, &marker);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), -42);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), &marker);
    // The managed side reads the same field.
    ScriptingInvocation getID(wrapper, "GetInstanceID");
    ScriptingExceptionPtr exception;
    EXPECT_EQ(UnboxInt(getID.Invoke(&exception)), -42);
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
}

TEST(ScriptingObjects, NewRunsNoConstructorUntilAsked)
{
    ScriptingClassPtr counting = TestClass("CountingConstructor");
    ScriptingObjectPtr object = ScriptingObjectNew(counting);
    ASSERT_NE(object, nullptr);
    // The field offset counts from the start of the object, so no header size is added to it,
    // unlike when a boxed value is read.
    const int valueOffset = ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(counting, "value"));
    EXPECT_EQ(*reinterpret_cast<int*>(reinterpret_cast<char*>(object) + valueOffset), 0);
    ScriptingObjectInvokeDefaultConstructor(object);
    EXPECT_EQ(*reinterpret_cast<int*>(reinterpret_cast<char*>(object) + valueOffset), 9);
}

TEST(ScriptingObjects, ThrowingConstructorIsReportedNotFatal)
{
    ScriptingObjectPtr object = ScriptingObjectNew(TestClass("ThrowingConstructor"));
    ScriptingExceptionPtr exception = nullptr;
    // With an exception argument the caller receives the managed exception; the plain call further
    // down logs it instead.
    ScriptingObjectInvokeDefaultConstructorWithException(object, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "ArgumentException");

    LogCapture log;
    ScriptingObjectInvokeDefaultConstructor(object);
    // An entry counts only when it has all the bits of 0x20104, that is 0x20000, 0x100 and 0x4
    // together.
    ASSERT_EQ(log.WithMode(0x20104).size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("ArgumentException: ctor failed"), std::string::npos);
}
