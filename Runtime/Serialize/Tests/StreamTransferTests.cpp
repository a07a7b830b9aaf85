/*
 * Writes values to byte vectors through the stream transfers and compares the exact bytes as hex,
 * then reads them back. The boolean template argument of WriteValue and ReadValue selects swapped
 * byte order, and ReadValue returns how many bytes were consumed. The small structs describe their
 * fields in one Transfer template that serves both directions, so writing and reading follow the
 * same order. Other tests feed damaged counts or unusual bytes directly to the reader.
 */
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ByteThenInt
{
    UInt8 a = 7;
    SInt32 b = 9;
    static const char* GetTypeString() { return "ByteThenInt"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(a, "a");
        // Fills up to the next multiple of four. Without it b would begin at byte 1 instead of 4.
        t.Align();
        t.Transfer(b, "b");
    }
};

struct FloatsThenInt
{
    std::vector<float> values;
    // Follows the array so that the reader still has a field to process after refusing a bad
    // element count.
    SInt32 after = 0;
    static const char* GetTypeString() { return "Floats"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(values, "values");
        t.Transfer(after, "after");
    }
};

struct Blob
{
    std::vector<UInt8> data;
    SInt32 after = 77;
    bool skip = false;
    static const char* GetTypeString() { return "Blob"; }
    template<class T> void Transfer(T& t)
    {
        // When writing, this is the real length. When reading, TransferTypeless replaces it with
        // the stored one, so data must be resized before its pointer is passed on.
        SInt32 size = static_cast<SInt32>(data.size());
        t.TransferTypeless(&size, "m_Data");
        data.resize(size);
        t.TransferTypelessData(size, t.IsReading() && skip ? nullptr : data.data());
        t.Transfer(after, "after");
    }
};
}

TEST(StreamTransfer, BehaviourStoresSixteenExactBytes)
{
    TestBehaviour behaviour;
    // With the serialized file flag, instance 5 is written as file index 0 and an 8-byte local
    // identifier.
    behaviour.gameObject.instanceID = 5; // local object 5 of the same file
    behaviour.enabled = 1;
    std::vector<UInt8> bytes = WriteValue<false>(behaviour, kReadWriteFromSerializedFile);
    EXPECT_EQ(Hex(bytes), "00000000" "0500000000000000" "01" "000000");

    TestBehaviour read;
    EXPECT_EQ(ReadValue<false>(bytes, read, kReadWriteFromSerializedFile), 16u);
    EXPECT_EQ(read.gameObject.instanceID, 5);
    EXPECT_EQ(read.enabled, 1);
}

TEST(StreamTransfer, StringIsLengthBytesAndAlignment)
{
    std::string name = "abcde";
    std::vector<UInt8> bytes = WriteValue<false>(name);
    // The string field's own alignment comes from the field transfer; a bare
    // routine writes length and bytes.
    EXPECT_EQ(Hex(bytes), "05000000" "6162636465");

    TestItem item{"abcde", 0x102};
    // Inside a struct the five characters are followed by three zero bytes, so weight starts at
    // byte 12. Its value 0x102 is stored as 02 01 00 00.
    EXPECT_EQ(Hex(WriteValue<false>(item)), "05000000" "6162636465" "000000" "0201" "0000");
}

TEST(StreamTransfer, StreamedResourceIsItsPathPaddedToFourThenOffsetAndSize)
{
    struct Case
    {
        const char* path;
        bool swapped;
        const char* hex;
    } cases[] = {
        {"clip.resS", false, "09000000" "636c69702e72657353" "000000" "1000000000000000" "2000000000000000"},
        {"clip.resS", true, "00000009" "636c69702e72657353" "000000" "0000000000000010" "0000000000000020"},
        {"abcd", false, "04000000" "61626364" "1000000000000000" "2000000000000000"},
        {"", true, "00000000" "0000000000000010" "0000000000000020"},
    };
    for (const Case& c : cases)
    {
        StreamedResource resource{c.path, 16, 32};
        std::vector<UInt8> bytes = c.swapped ? WriteValue<true>(resource) : WriteValue<false>(resource);
        EXPECT_EQ(Hex(bytes), c.hex) << c.path << (c.swapped ? " swapped" : "");
        StreamedResource read;
        EXPECT_EQ(c.swapped ? ReadValue<true>(bytes, read) : ReadValue<false>(bytes, read), bytes.size());
        EXPECT_EQ(read, resource) << c.path;
    }
}

TEST(StreamTransfer, AlignAfterByteStartsNextIntAtFour)
{
    ByteThenInt value;
    EXPECT_EQ(Hex(WriteValue<false>(value)), "07000000" "09000000");
}

TEST(StreamTransfer, EverythingRoundTripsInBothByteOrders)
{
    TestEverything sample = TestEverything::Sample();
    std::vector<UInt8> native = WriteValue<false>(sample);
    std::vector<UInt8> swapped = WriteValue<true>(sample);
    ASSERT_EQ(native.size(), swapped.size());
    // If neither direction swapped anything, the round trips below would still succeed; only this
    // comparison reveals it.
    EXPECT_NE(native, swapped);

    TestEverything fromNative, fromSwapped;
    EXPECT_EQ(ReadValue<false>(native, fromNative), native.size());
    EXPECT_EQ(ReadValue<true>(swapped, fromSwapped), swapped.size());
    EXPECT_TRUE(fromNative == sample);
    EXPECT_TRUE(fromSwapped == sample);
}

TEST(StreamTransfer, SwappedReferenceReversesBothHalvesIndependently)
{
    TestRef ref;
    ref.instanceID = 0x0102;
    std::vector<UInt8> bytes = WriteValue<true>(ref, kReadWriteFromSerializedFile);
    // The 4-byte index and the 8-byte identifier are reversed separately. Reversing all 12 bytes
    // as one unit would put the identifier first.
    EXPECT_EQ(Hex(bytes), "00000000" "0000000000000102");
}

TEST(StreamTransfer, HostileCountIsRejectedWithoutAllocating)
{
    // After the 4-byte count only four bytes remain. Even a modest 3 needs 12, so it must be
    // refused just like the huge and the negative count.
    for (SInt32 count : {SInt32(0x7FFFFFFF), SInt32(-1), SInt32(3)})
    {
        std::vector<UInt8> bytes = {0, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(bytes.data(), &count, 4);
        LogCapture log;
        FloatsThenInt value;
        ReadValue<false>(bytes, value);
        EXPECT_TRUE(value.values.empty()) << count;
        EXPECT_TRUE(log.Contains("is corrupted! Remove it and launch kyvex again!\n[Position out of bounds!]")) << count;
    }
}

TEST(StreamTransfer, TypelessBlockSkipsWhenNoDestination)
{
    Blob blob;
    blob.data.assign(5, 0);
    for (int i = 0; i < 5; ++i)
        blob.data[i] = static_cast<UInt8>(i + 1);
    std::vector<UInt8> bytes = WriteValue<false>(blob);
    EXPECT_EQ(Hex(bytes), "05000000" "0102030405" "000000" "4d000000");
    Blob read;
    // A null destination must still move the reader past the five bytes and their three bytes of
    // padding. Only then is 77, stored as 4d at byte 12, found by the next field.
    read.skip = true;
    read.after = 0;
    EXPECT_EQ(ReadValue<false>(bytes, read), bytes.size());
    EXPECT_EQ(read.after, 77);
}

TEST(StreamTransfer, StoredBoolBytesOtherThanOneReadAsTrue)
{
    std::vector<UInt8> bytes = {0xFF};
    bool value = false;
    ReadValue<false>(bytes, value);
    EXPECT_TRUE(value);
    bytes[0] = 0;
    // The value is still true from the first read, so false must come from the stored zero. A
    // single byte reads the same in either byte order.
    ReadValue<true>(bytes, value);
    EXPECT_FALSE(value);
}
