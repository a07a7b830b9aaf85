/*
 * Checks how blob arrays, offset pointers and static vectors pass through stream writing and
 * reading, safe reading, type tree building, reference remapping and the blob image writer.
 * Channels holds these shapes side by side, and the field order in its Transfer is the order that
 * the hand-written word lists follow. SampleChannels fills an instance and ExpectSameChannels
 * checks one that was read back. RecordingBlobAllocator supplies the memory behind arrays and
 * pointers, and its request list shows what was asked for and in which order.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Tests/BlobTestSupport.h"
#include "Runtime/Serialize/Transfer/BlobWriteTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
// The blob arrays of 4-byte elements, one pointer to a value and a static
// vector, as the animation and audio constants hold them.
struct Channels
{
    // In the stream an array is its count followed by its elements, so three ids take 16 bytes.
    OffsetPtrArray<UInt32> ids;
    OffsetPtrArray<float> weights;
    // The stream holds the target's value in place with no mark for null, so a null pointer also
    // takes four bytes.
    OffsetPtr<UInt32> mask;
    StaticVector<SInt32, 3> slots;
    // Transferred last, so a reader that loses its place in an earlier field shows up as a wrong
    // value here.
    UInt32 after = 0;
    static const char* GetTypeString() { return "Channels"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(ids, "m_IDs");
        transfer.Transfer(weights, "m_Weights");
        transfer.Transfer(mask, "m_Mask");
        transfer.Transfer(slots, "m_Slots");
        transfer.Transfer(after, "m_After");
    }
};

// Takes both arrays and the mask's target from the allocator, 12, 8 and 4 bytes in that order.
// slots[1] is left at its default, which ExpectSameChannels expects back as 0.
Channels SampleChannels(RecordingBlobAllocator& allocator)
{
    Channels channels;
    channels.ids.Resize(3, allocator);
    channels.weights.Resize(2, allocator);
    // The elements are not the same when reversed: 0x01020300 would turn into 0x00030201, so a
    // missed byte swap is noticed.
    for (UInt32 i = 0; i < 3; ++i)
        channels.ids[i] = 0x01020300u + i;
    channels.weights[0] = 0.25f;
    channels.weights[1] = -8.0f;
    channels.mask.Set(static_cast<UInt32*>(allocator.Allocate(4, 4)));
    *channels.mask = 0xA5A5A5A5u;
    channels.slots[0] = -1;
    channels.slots[2] = 7;
    channels.after = 99;
    return channels;
}

// A failed ASSERT leaves only this helper and the calling test goes on. The size and null checks
// therefore come first, before elements or the mask's target are touched.
void ExpectSameChannels(const Channels& read, const Channels& written)
{
    ASSERT_EQ(read.ids.size(), 3u);
    ASSERT_EQ(read.weights.size(), 2u);
    for (UInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(read.ids[i], written.ids[i]);
    EXPECT_EQ(read.weights[0], 0.25f);
    EXPECT_EQ(read.weights[1], -8.0f);
    ASSERT_FALSE(read.mask.IsNull());
    EXPECT_EQ(*read.mask, 0xA5A5A5A5u);
    EXPECT_EQ(read.slots[0], -1);
    EXPECT_EQ(read.slots[1], 0);
    EXPECT_EQ(read.slots[2], 7);
    EXPECT_EQ(read.after, 99u);
}

// Writes each word lowest byte first whatever the host's order is: 0x01020304 becomes 04 03 02 01.
std::vector<UInt8> Bytes(std::initializer_list<UInt32> words)
{
    std::vector<UInt8> bytes;
    for (UInt32 word : words)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(UInt8(word >> (8 * b)));
    return bytes;
}
} // namespace

TEST(OffsetPtrTransfer, ArraysOfFourByteElementsRoundTripInEveryReadKind)
{
    RecordingBlobAllocator source;
    Channels written = SampleChannels(source);
    TypeTree tree;
    // The tree is built once, since it describes the layout and not the byte order; the safe
    // reader learns about swapping from its last argument.
    BuildBlobTypeTree(written, tree);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        const std::vector<UInt8> bytes = swapped ? WriteBlobStream<true>(written, nullptr)
                                                 : WriteBlobStream<false>(written, nullptr);
        // count, elements; count, elements; the value in place; the static vector's count and all three.
        EXPECT_EQ(bytes.size(), 4u * (1 + 3 + 1 + 2 + 1 + 1 + 3 + 1));
        RecordingBlobAllocator reads;
        Channels streamed;
        EXPECT_TRUE(swapped ? ReadBlobStream<true>(bytes, streamed, &reads) : ReadBlobStream<false>(bytes, streamed, &reads));
        ExpectSameChannels(streamed, written);
        Channels safe;
        EXPECT_TRUE(SafeReadBlob(tree, bytes, safe, &reads, swapped));
        ExpectSameChannels(safe, written);
    }
}

TEST(OffsetPtrTransfer, TheTypeTreeNamesVectorsPointersAndStaticVectors)
{
    Channels channels;
    TypeTree tree;
    BuildBlobTypeTree(channels, tree);
    TypeTreeIterator ids = tree.Root().Children();
    EXPECT_STREQ(ids.Type(), "vector");
    EXPECT_STREQ(ids.Children().Name(), "Array");
    // The children of an Array node are its size and then its element, so Next() is needed to
    // reach the element type.
    EXPECT_STREQ(ids.Children().Children().Next().Type(), "unsigned int");
    // Two steps from m_IDs pass over m_Weights and land on the pointer.
    TypeTreeIterator mask = ids.Next().Next();
    EXPECT_STREQ(mask.Name(), "m_Mask");
    EXPECT_STREQ(mask.Type(), "OffsetPtr");
    EXPECT_STREQ(mask.Children().Name(), "data");
    EXPECT_STREQ(mask.Children().Type(), "unsigned int");
    EXPECT_STREQ(mask.Next().Type(), "staticvector");
    EXPECT_TRUE(channels.mask.IsNull());  // described from a default target, nothing created
}

TEST(OffsetPtrTransfer, ResizeTakesZeroedElementsAtTheirAlignmentFromTheBlobAllocator)
{
    // Read in field order this is a count of 2 with the ids 11 and 12, a count of 0 for the
    // weights, and a mask of 0.
    const std::vector<UInt8> bytes = Bytes({2, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0});
    RecordingBlobAllocator allocator;
    Channels read;
    ReadBlobStream<false>(bytes, read, &allocator);
    // ASSERT and not EXPECT, because the first two entries are indexed below.
    ASSERT_GE(allocator.requests.size(), 2u);
    EXPECT_EQ(allocator.requests[0].size, 8u);  // 2 x 4 bytes for m_IDs
    EXPECT_EQ(allocator.requests[0].alignment, 4u);
    EXPECT_EQ(read.ids[1], 12u);
    // An empty array keeps a null offset and allocates nothing.
    EXPECT_EQ(read.weights.size(), 0u);
    EXPECT_EQ(read.weights.m_Data.GetOffset(), 0);
    EXPECT_EQ(allocator.requests[1].size, 4u);  // m_Mask's target

    // Elements are value-initialised even over a block that held something else.
    RecordingBlobAllocator fresh;
    OffsetPtrArray<float> values;
    ASSERT_TRUE(values.Resize(4, fresh));
    for (float value : values)
        EXPECT_EQ(value, 0.0f);
}

TEST(OffsetPtrTransfer, AnEmptyArrayStoresOnlyItsCount)
{
    Channels channels;
    channels.mask.Set(&channels.after);  // any target: the value follows in place
    const std::vector<UInt8> bytes = WriteBlobStream<false>(channels, nullptr);
    // Two array counts of 0, the mask's value taken through the pointer to after, the slot count 3
    // with its three zeros, then after itself. The static vector stores its full capacity although
    // no slot was set.
    EXPECT_EQ(bytes, Bytes({0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST(OffsetPtrTransfer, AWriterGivesANullPointerADefaultTargetFromItsAllocator)
{
    RecordingBlobAllocator allocator;
    Channels channels;
    channels.after = 5;
    // Writing changes the object here: the null mask is given a target from the allocator, and the
    // checks below look at it through the same object.
    WriteBlobStream<false>(channels, &allocator);
    ASSERT_FALSE(channels.mask.IsNull());
    EXPECT_EQ(*channels.mask, 0u);
    ASSERT_EQ(allocator.requests.size(), 1u);
    EXPECT_EQ(allocator.requests[0].size, 4u);

    // Without an allocator the default target is still written.
    Channels unowned;
    // Eight words: two counts, the mask, the slot count with three slots, and after. With nowhere
    // to take a target from, the object keeps its null pointer.
    EXPECT_EQ(WriteBlobStream<false>(unowned, nullptr).size(), 4u * 8);
    EXPECT_TRUE(unowned.mask.IsNull());
}

// A stored count larger than the bytes left is refused before anything is
// allocated; the rest of the object reads as absent.
TEST(OffsetPtrTransfer, AHostileCountIsRefusedBeforeAnyAllocation)
{
    // 0x7FFFFFFF ids of four bytes each would need about 8 GB, while only 12 bytes follow the
    // count.
    const std::vector<UInt8> bytes = Bytes({0x7FFFFFFF, 1, 2, 3});
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "stream read");
        // Created anew for each reader, so a message from the stream read cannot satisfy the check
        // on the safe read.
        LogCapture log;
        RecordingBlobAllocator allocator;
        Channels read;
        bool whole;
        if (safe)
        {
            TypeTree tree;
            BuildBlobTypeTree(read, tree);
            whole = SafeReadBlob(tree, bytes, read, &allocator);
        }
        else
            whole = ReadBlobStream<false>(bytes, read, &allocator);
        EXPECT_FALSE(whole);
        EXPECT_TRUE(allocator.requests.empty());
        EXPECT_EQ(read.ids.size(), 0u);
        EXPECT_TRUE(log.Contains("corrupted"));
    }
}

TEST(OffsetPtrTransfer, ARefusedAllocationStopsTheReadWithAnError)
{
    RecordingBlobAllocator source;
    Channels written = SampleChannels(source);
    const std::vector<UInt8> bytes = WriteBlobStream<false>(written, nullptr);
    struct Case
    {
        const char* what;
        // How many requests succeed before the allocator refuses. With 1, the 12 bytes for the ids
        // are granted and the 8 bytes for the weights are refused, which leaves two recorded
        // requests.
        size_t granted;
        UInt32 ids, weights;
        const char* message;
    };
    for (const Case& c : {Case{"no memory at all", 0, 0, 0, "Could not allocate 12 bytes"},
                          Case{"the ids fit, the weights do not", 1, 3, 0, "Could not allocate 8 bytes"},
                          Case{"only the pointer's target is refused", 2, 3, 2, "Could not allocate 4 bytes"}})
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        RecordingBlobAllocator allocator;
        allocator.granted = c.granted;
        Channels read;
        EXPECT_FALSE(ReadBlobStream<false>(bytes, read, &allocator));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(read.ids.size(), c.ids);
        EXPECT_EQ(read.weights.size(), c.weights);
        EXPECT_TRUE(read.mask.IsNull());
        EXPECT_EQ(read.after, 0u);  // nothing after the failure is read
        EXPECT_EQ(allocator.requests.size(), c.granted + 1);  // and nothing more is asked for
    }

    // A reader without a blob allocator cannot create records either.
    LogCapture log;
    Channels read;
    // A null allocator ends in the same message as one that grants nothing, because the ids are
    // the first field that needs memory.
    EXPECT_FALSE(ReadBlobStream<false>(bytes, read, nullptr));
    EXPECT_TRUE(log.Contains("Could not allocate 12 bytes"));
}

TEST(OffsetPtrTransfer, AStaticVectorKeepsAtMostItsCapacity)
{
    // m_IDs, m_Weights, m_Mask, then five slots stored for a capacity of three.
    const std::vector<UInt8> bytes = Bytes({0, 0, 9, 5, 1, 2, 3, 4, 5, 42});
    RecordingBlobAllocator allocator;
    Channels streamed;
    EXPECT_TRUE(ReadBlobStream<false>(bytes, streamed, &allocator));
    EXPECT_EQ(streamed.slots[0], 1);
    EXPECT_EQ(streamed.slots[2], 3);
    EXPECT_EQ(streamed.after, 42u);  // the two extra slots were read past

    // The safe reader must also step over all five stored slots, not just the three it keeps, or
    // it would take 4 for m_After.
    Channels safe;
    TypeTree tree;
    BuildBlobTypeTree(safe, tree);
    EXPECT_TRUE(SafeReadBlob(tree, bytes, safe, &allocator));
    EXPECT_EQ(safe.slots[2], 3);
    EXPECT_EQ(safe.after, 42u);
}

TEST(OffsetPtrTransfer, TheReferenceRemapVisitsNothing)
{
    class Counting : public GenerateIDFunctor
    {
    public:
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override
        {
            // Channels holds no references, so a single call here would mean that plain numbers
            // were taken for ids.
            ++calls;
            return id;
        }
        int calls = 0;
    } counting;
    Channels channels;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&counting);
    SerializeTraits<Channels>::Transfer(channels, remap);
    EXPECT_EQ(counting.calls, 0);
    EXPECT_TRUE(channels.mask.IsNull());  // and creates nothing
}

TEST(BlobWriteTransfer, LaysRecordsOutDepthFirstWithSelfRelativeOffsets)
{
    RecordingBlobAllocator allocator;
    Channels channels = SampleChannels(allocator);
    BlobSizeTransfer sizes;
    EXPECT_EQ(sizes.LayoutOf(channels).size, SInt64(sizeof(Channels)));
    EXPECT_EQ(sizes.LayoutOf(channels).alignment, int(alignof(Channels)));

    dynamic_array<UInt8> image(kMemTempAlloc);
    BlobWriteTransfer writer(image, 0, kBlobRunningPlatform);
    writer.Transfer(channels);
    // Depth 0 after the transfer means that each area opened for a record was closed again.
    EXPECT_EQ(writer.GetWriter().GetAreaDepth(), 0u);
    // The root, then the three ids, the two weights and the mask, each at its alignment.
    ASSERT_EQ(image.size(), sizeof(Channels) + 12 + 8 + 4);
    // The image is used in place as a Channels. This works without patching because each offset
    // counts from its own field, wherever the buffer lies.
    const Channels& blob = *reinterpret_cast<const Channels*>(image.data());
    // The ids follow the root directly, so the offset is the distance from m_Data to the end of
    // the root. In a root of 64 bytes, a field at byte 8 would hold 56.
    EXPECT_EQ(blob.ids.m_Data.GetOffset(), SInt64(sizeof(Channels) - offsetof(Channels, ids.m_Data)));
    ExpectSameChannels(blob, channels);
}
