/*
 * Drives a BlobWriter through areas and offset pointers by hand, then reads the blob back at fixed
 * offsets. A root area is pushed, its fields are written in order and the area is popped; a new
 * pointee goes behind the bytes already there, and its field stores the distance from the field
 * itself. The cases vary pointer width, byte order and the sharing of equal data, so each expected
 * size follows from its layout.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Transfer/BlobWriter.h"

namespace
{
// Copies with memcpy, so `at` needs no alignment, and takes the bytes in the host's order. Nothing
// checks the range: `at` + 8 must not exceed the blob's size.
SInt64 ReadInt64(const dynamic_array<UInt8>& bytes, size_t at)
{
    SInt64 value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

SInt32 ReadInt32(const dynamic_array<UInt8>& bytes, size_t at)
{
    SInt32 value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A root {SInt32 value; OffsetPtr<SInt32> pointer;} of `rootSize` bytes
// (measured by the caller for the target), written by the calling pattern.
void WriteRoot(BlobWriter& writer, SInt64 rootSize, SInt32 value, const SInt32* pointee)
{
    // A new writer already has an area pending for the root. A failed ASSERT_TRUE leaves only this
    // helper, and the calling test runs on.
    ASSERT_TRUE(writer.HasPendingArea());
    writer.PushArea(rootSize, &value, 16);
    writer.TransferValue(value);
    // The dereference stays inside the lambda because a caller may pass a null `pointee`.
    writer.TransferOffsetPtr(pointee, 4, [&] { writer.TransferValue(*pointee); });
    writer.PopArea();
    EXPECT_EQ(writer.GetAreaDepth(), 0u);
}
} // namespace

TEST(BlobWriter, ValueAndNullPointerOnTheRunningPlatform)
{
    dynamic_array<UInt8> blob;
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    EXPECT_TRUE(writer.IsRunningPlatform());
    EXPECT_TRUE(writer.HasWidePointers());
    WriteRoot(writer, 24, 0x11223344, nullptr);
    ASSERT_EQ(blob.size(), 24u);
    EXPECT_EQ(blob.capacity(), 24u);  // grown exactly
    EXPECT_EQ(ReadInt32(blob, 0), 0x11223344);
    EXPECT_EQ(ReadInt32(blob, 4), 0);  // padding
    EXPECT_EQ(ReadInt64(blob, 8), 0);
    EXPECT_EQ(ReadInt64(blob, 16), 0);
    EXPECT_FALSE(writer.HasPendingArea());
}

TEST(BlobWriter, APointeeIsPlacedAtTheEndAndTheFieldHoldsItsDistance)
{
    dynamic_array<UInt8> blob;
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    const SInt32 pointee = 77;
    WriteRoot(writer, 24, 5, &pointee);
    ASSERT_EQ(blob.size(), 28u);
    // The field sits at 8 and the pointee at 24, so the distance is 16, counted from the field and
    // not from the blob's start.
    EXPECT_EQ(ReadInt64(blob, 8), 24 - 8);
    EXPECT_EQ(ReadInt64(blob, 16), 0);
    EXPECT_EQ(ReadInt32(blob, 24), 77);

    // The record of a non-null pointer and of a null one.
    dynamic_array<UInt8> other;
    BlobWriter direct(other, 0, kBlobRunningPlatform);
    direct.PushArea(20, nullptr, 16);
    direct.AlignArea(7);
    OffsetPtrRecord record;
    direct.WriteOffsetPtr(true, &record, 16);
    EXPECT_TRUE(direct.HasPendingArea());
    EXPECT_EQ(record.field, 0);
    // The 20 bytes of output are rounded up to the requested alignment of 16, which gives 32;
    // `outputSize` keeps the size from before the rounding.
    EXPECT_EQ(record.target, 32);
    EXPECT_EQ(record.outputSize, 20);
    EXPECT_EQ(ReadInt64(other, 0), 32);
    // The record still holds the values of the non-null pointer, so the checks below show that all
    // three are overwritten.
    direct.WriteOffsetPtr(false, &record, 16);
    EXPECT_FALSE(direct.HasPendingArea());
    EXPECT_EQ(record.field, kNullOffsetPtrRecord);
    EXPECT_EQ(record.target, kNullOffsetPtrRecord);
    EXPECT_EQ(record.outputSize, kNullOffsetPtrRecord);
}

TEST(BlobWriter, SwappedValuesAndNarrowPointers)
{
    {
        dynamic_array<UInt8> blob;
        BlobWriter writer(blob, kSwapEndianess, kBlobRunningPlatform);
        writer.PushArea(4, nullptr, 16);
        writer.WriteValue(SInt32(1));
        const UInt8 expected[] = {0, 0, 0, 1};
        ASSERT_EQ(blob.size(), 4u);
        EXPECT_EQ(std::memcmp(blob.data(), expected, 4), 0);
    }
    struct Case
    {
        int target;
        UInt32 options;
        int fieldSize;
    };
    for (const Case& c : {Case{0, 0, 4}, Case{19, 0, 8}, Case{24, 0, 8}, Case{25, kSwapEndianess, 8}, Case{9, kSwapEndianess, 4}})
    {
        SCOPED_TRACE(c.target);
        dynamic_array<UInt8> blob;
        BlobWriter writer(blob, c.options, c.target);
        EXPECT_EQ(writer.GetPointerFieldSize(), c.fieldSize);
        const SInt32 pointee = 3;
        // A 4-byte pointer follows the value at 4 and ends the root at 8; an 8-byte one is aligned
        // to 8 and ends it at 16. The stored distance is thus 4 or 8.
        const SInt64 rootSize = c.fieldSize == 4 ? 8 : 16;
        WriteRoot(writer, rootSize, 9, &pointee);
        ASSERT_EQ(blob.size(), size_t(rootSize + 4));
        const size_t field = c.fieldSize == 4 ? 4 : 8;
        const SInt64 offset = c.fieldSize == 4 ? SInt64(SwapIf(c.options != 0, ReadInt32(blob, field)))
                                               : SwapIf(c.options != 0, ReadInt64(blob, field));
        EXPECT_EQ(offset, rootSize - SInt64(field));
        EXPECT_EQ(SwapIf(c.options != 0, ReadInt32(blob, size_t(rootSize))), 3);
    }
}

TEST(BlobWriter, ReducedCopiesShareTheFirstCopy)
{
    // A root of two pointers to equal arrays of three values.
    const SInt32 first[3] = {1, 2, 3};
    const SInt32 second[3] = {1, 2, 3};
    auto writeArray = [](BlobWriter& writer, const SInt32* values) {
        writer.PushArea(12, values, 4);
        for (int i = 0; i < 3; ++i)
            writer.TransferValue(values[i]);
        writer.PopArea();
    };
    for (bool reduce : {false, true})
    {
        SCOPED_TRACE(reduce);
        dynamic_array<UInt8> blob;
        BlobWriter writer(blob, 0, kBlobRunningPlatform);
        writer.SetReduceCopies(reduce);
        // Two pointer fields of 16 bytes each, at 0 and 16, so the first array fills 32 to 44.
        writer.PushArea(32, nullptr, 16);
        writer.TransferOffsetPtr(first, 4, [&] { writeArray(writer, first); });
        const size_t afterFirst = blob.size();
        writer.TransferOffsetPtr(second, 4, [&] { writeArray(writer, second); });
        writer.PopArea();
        EXPECT_EQ(ReadInt64(blob, 0), 32);
        if (reduce)
        {
            EXPECT_EQ(blob.size(), afterFirst);
            EXPECT_EQ(ReadInt64(blob, 16), 32 - 16);
        }
        else
        {
            // Unshared, the second array fills 44 to 56, and its field at 16 holds 28 instead of
            // 16.
            EXPECT_EQ(blob.size(), afterFirst + 12);
            EXPECT_EQ(ReadInt64(blob, 16), 44 - 16);
        }
    }
}
