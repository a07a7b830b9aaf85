/*
 * Feeds bytes stored most significant first to the swapped reader and checks the managed fields
 * that result. ReadSwapped is the shared path: it wraps the bytes in a reader, transfers an
 * object's script fields and checks how far the read got. The fixed cases use bytes written out by
 * hand, while the last test derives its bytes from a native-order write and the object's type
 * tree, so it covers kinds that have no case of their own.
 */
#include <functional>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"

namespace
{
// Passes no script cache, so the class needs none and the command list is built again on each
// call.
void ReadSwapped(const std::vector<UInt8>& bytes, ScriptingObjectPtr object, UInt32 flags = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferSwap transfer(flags);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    TransferScriptFields(transfer, object, ScriptingObjectGetClass(object), nullptr);
    // The end position must equal the input length, so bytes left unread fail the test even when
    // the field values are right.
    EXPECT_EQ(transfer.GetReader().EndRead(), bytes.size());
}

struct SwappedCase
{
    const char* className;
    std::vector<UInt8> bytes;
    std::function<void(ScriptingObjectPtr)> check;
};
}

TEST_F(ScriptFieldTest, SwappedOrderReadsReverseEachStoredUnit)
{
    std::vector<UInt8> matrix(64, 0);
    // Bytes 4 to 7 are the second stored float, row 0 column 1. 3F 80 00 00 with the high byte
    // first is 1.0, and it must land at managed index 1 * 4 + 0 = 4.
    matrix[4] = 0x3F;  // e01 = 1.0 (stored row by row)
    matrix[5] = 0x80;
    // Filler bytes are 0xEE rather than 0, so a read that takes them for data gives a visibly
    // wrong number. In SwapStringThenInt, 4 bytes of length and 5 characters end at 9, and three
    // filler bytes bring the next int to 12.
    const SwappedCase cases[] = {
        {"SwapInt", Bytes({0, 0, 1, 0}), [](ScriptingObjectPtr o) { EXPECT_EQ(Field<int>(o, "i"), 256); }},
        {"SwapShortThenInt", Bytes({0x12, 0x34, 0xEE, 0xEE, 0, 0, 0, 7}),
         [](ScriptingObjectPtr o) {
             EXPECT_EQ(Field<UInt16>(o, "u"), 0x1234);
             EXPECT_EQ(Field<int>(o, "next"), 7);  // after the alignment filler
         }},
        {"SwapDouble", Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), [](ScriptingObjectPtr o) { EXPECT_EQ(Field<double>(o, "d"), 1.0); }},
        {"SwapColor32", Bytes({0x10, 0x20, 0x30, 0x40}),
         [](ScriptingObjectPtr o) { EXPECT_EQ(Field<ColorRGBA32>(o, "c"), ColorRGBA32(0x10, 0x20, 0x30, 0x40)); }},
        {"SwapMatrix", matrix,
         [](ScriptingObjectPtr o) {
             const float* columns = &Field<float>(o, "m");
             for (int i = 0; i < 16; ++i)
                 EXPECT_EQ(columns[i], i == 4 ? 1.0f : 0.0f) << i;  // column 1, row 0
         }},
        {"SwapStringThenInt", Bytes({0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 0xEE, 0xEE, 0xEE, 0, 0, 0, 9}),
         [](ScriptingObjectPtr o) {
             EXPECT_EQ(ScriptingStringToUTF8(Field<ScriptingStringPtr>(o, "s")), "hello");
             EXPECT_EQ(Field<int>(o, "next"), 9);
         }},
        // Single bytes are not reversed; the filler after them is skipped.
        {"SwapBytesThenInt", Bytes({0, 0, 0, 3, 0x10, 0x20, 0x30, 0xEE, 0, 0, 0, 4}),
         [](ScriptingObjectPtr o) {
             ScriptingArrayPtr b = Field<ScriptingArrayPtr>(o, "b");
             ASSERT_EQ(ScriptingArrayLength(b), 3u);
             EXPECT_EQ(ScriptingArrayElement<UInt8>(b, 0), 0x10);
             EXPECT_EQ(ScriptingArrayElement<UInt8>(b, 2), 0x30);
             EXPECT_EQ(Field<int>(o, "next"), 4);
         }},
    };
    for (const SwappedCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        ScriptingObjectPtr object = New(c.className);
        ReadSwapped(c.bytes, object);
        c.check(object);
    }
}

TEST_F(ScriptFieldTest, SwappedOrderZeroReferenceFromAFileIsNull)
{
    ScriptingObjectPtr object = New("NullReference");
    // The field starts out non-null, so a null afterwards can only come from the read.
    Field<ScriptingObjectPtr>(object, "o") = ScriptingWrapperFor(MakeProbe());
    ReadSwapped(std::vector<UInt8>(12, 0), object, kReadWriteFromSerializedFile);
    EXPECT_EQ(Field<ScriptingObjectPtr>(object, "o"), nullptr);
}

// The list is built for every object read, so its build messages repeat.
TEST_F(ScriptFieldTest, SwappedOrderLogsTheDepthMessageOncePerObjectRead)
{
    const std::vector<UInt8> bytes = Write(New("CycleHolder"));
    // Capturing starts after Write, so messages logged while the input is made are not counted.
    LogCapture capture;
    for (int read = 0; read < 2; ++read)
        ReadSwapped(bytes, New("CycleHolder"));
    int messages = 0;
    for (const CapturedLog& entry : capture.WithMode(kScriptingLogError))
        messages += entry.text.find("Serialization depth limit exceeded") != std::string::npos;
    EXPECT_EQ(messages, 2);
}

// Every kind as a field, an array and a list, written by a machine of the
// other byte order, reads back as the native-order read does.
TEST_F(ScriptFieldTest, AllKindsRoundTripInSwappedOrder)
{
    ScriptingObjectPtr probe = ScriptingWrapperFor(MakeProbe());
    ScriptingObjectPtr source = CallStatic("AllKinds", "Make", {probe});
    const std::vector<UInt8> native = Write(source);
    TypeTree tree;
    BuildTree(source, tree);
    // The raw bytes do not show where a 2-, 4- or 8-byte unit begins; the tree supplies those
    // sizes.
    const std::vector<UInt8> swapped = SwapStoredUnits(tree, native);
    // Guards the test itself: with equal buffers the read below would prove nothing about
    // swapping.
    EXPECT_NE(swapped, native);
    ScriptingObjectPtr target = ScriptingObjectNew(TestClass("AllKinds"));
    ReadSwapped(swapped, target);
    EXPECT_EQ(CallStaticForString("AllKinds", "Difference", {source, target}), "");
    EXPECT_EQ(Write(target), native);
}
