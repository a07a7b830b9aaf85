/*
 * The tests build a sample tree of records joined by offset pointers, send it through a
 * whole-block copy, an image writer, stream writes and two kinds of read, and compare what comes
 * out with what went in. BuildTree makes the source in a chained allocator and ExpectSameTree
 * judges the results, so a value changed in one must be changed in the other. Owner does the same
 * for a constant stored behind its byte size. The remaining tests pin the rules underneath: where
 * the two allocators place a request, and which defaults a value table starts with.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Animation/Runtime/RootBlob.h"
#include "Runtime/Animation/Runtime/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Serialize/Tests/BlobTestSupport.h"

using namespace torvane;
using torvane::math::float4;
using torvane::math::xform;

namespace
{
// A record tree of every shape the runtime's constants use: values,
// transforms, a value table, arrays of records holding arrays, pointers to
// records and a static vector.
struct Leaf
{
    xform pose;
    OffsetPtrArray<float> weights;
    static const char* GetTypeString() { return "Leaf"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(pose, "m_Pose");
        transfer.Transfer(weights, "m_Weights");
    }
};

struct Tree
{
    UInt32 version = 0;
    bool flag = false;
    float4 color;
    OffsetPtr<ValueArrayConstant> values;
    OffsetPtrArray<Leaf> leaves;
    // BuildTree leaves this null on purpose: a block copy keeps it null, while a stream write
    // gives it a default Leaf.
    OffsetPtr<Leaf> extra;
    StaticVector<UInt32, 2> pair;
    static const char* GetTypeString() { return "Tree"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(version, "m_Version");
        transfer.Transfer(flag, "m_Flag");
        // The flag is one byte, so in the stream version and flag end at byte 5; the padding moves
        // color to byte 8.
        transfer.Align();
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(leaves, "m_Leaves");
        transfer.Transfer(extra, "m_Extra");
        transfer.Transfer(pair, "m_Pair");
    }
};

// Built in a chained allocator as a reader would leave it.
Tree* BuildTree(memory::Allocator& allocator)
{
    // The allocator hands out raw bytes, so the record is constructed in place. Its memory belongs
    // to the allocator: nobody deletes the tree, and it is valid only while the allocator lives.
    Tree* tree = new (allocator.Allocate(sizeof(Tree), alignof(Tree))) Tree();
    tree->version = 3;
    tree->flag = true;
    tree->color = {0.5f, -1.0f, 2.0f, 4.0f};
    auto* values = new (allocator.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
    values->m_ValueArray.Resize(2, allocator);
    values->m_ValueArray[0] = {CRC32OfText("Speed"), 7, kFloatType, 0};
    values->m_ValueArray[1] = {CRC32OfText("Jump"), 8, kTriggerType, 0};
    tree->values.Set(values);
    // The two leaves differ deliberately. Leaf 0 has a pose and no weights, leaf 1 has weights and
    // a default pose, so an empty array and an untouched transform are both covered.
    tree->leaves.Resize(2, allocator);
    tree->leaves[0].pose.t = {1, 2, 3, 0};
    tree->leaves[1].weights.Resize(3, allocator);
    // Gives 0.25, 0.5 and 0.75, which floats hold exactly, so the later check on weights[2] can
    // use plain equality.
    for (int i = 0; i < 3; ++i)
        tree->leaves[1].weights[i] = 0.25f * float(i + 1);
    tree->pair[0] = 11;
    tree->pair[1] = 12;
    return tree;
}

// Literals and the written tree are both used as references, so the source must come from
// BuildTree unchanged apart from extra. A failing ASSERT leaves only this function; the calling
// test carries on.
void ExpectSameTree(const Tree& read, const Tree& written, bool extraDefault)
{
    EXPECT_EQ(read.version, 3u);
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.color, written.color);
    ASSERT_FALSE(read.values.IsNull());
    ASSERT_EQ(read.values->m_ValueArray.size(), 2u);
    EXPECT_EQ(read.values->m_ValueArray[1].m_ID, CRC32OfText("Jump"));
    EXPECT_EQ(read.values->m_ValueArray[1].m_Type, UInt32(kTriggerType));
    ASSERT_EQ(read.leaves.size(), 2u);
    EXPECT_EQ(read.leaves[0].pose, written.leaves[0].pose);
    EXPECT_EQ(read.leaves[1].pose, xform());
    EXPECT_EQ(read.leaves[0].weights.size(), 0u);
    ASSERT_EQ(read.leaves[1].weights.size(), 3u);
    EXPECT_EQ(read.leaves[1].weights[2], 0.75f);
    // With false nothing is checked about extra, and a caller that expects null has to test for it
    // itself.
    if (extraDefault)
    {
        ASSERT_FALSE(read.extra.IsNull());
        EXPECT_EQ(read.extra->pose, xform());
    }
    EXPECT_EQ(read.pair[1], 12u);
}

// An owner of a root blob, as an avatar or a controller holds its constant.
struct Owner
{
    // The byte size as stored. It comes back from a read exactly as written, even when it does not
    // match the real size of the root.
    UInt32 size = 0;
    ValueArrayConstant* root = nullptr;
    // Memory for a root that is read in, so root must not be used after this is reset or
    // destroyed. A root set by hand, as in the last test, may live in another allocator.
    memory::ChainedAllocator allocator;
    static const char* GetTypeString() { return "Owner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TransferRootBlob(transfer, allocator, size, root, "m_ControllerSize", "m_Controller");
    }
};

// The range is half open: a pointer to block + size counts as outside.
bool Inside(const void* pointer, const void* block, size_t size)
{
    const char* p = static_cast<const char*>(pointer);
    return p >= static_cast<const char*>(block) && p < static_cast<const char*>(block) + size;
}
} // namespace

// Allocator edges, as a table: where a request lands and when it fails.
TEST(BlobAllocators, InPlaceRequestsFitUpToTheBlockEnd)
{
    // Aligning the block itself to 64 makes each result depend on the offset alone, so {0, 64, 64}
    // can fill the block exactly.
    alignas(64) unsigned char block[64];
    struct Case
    {
        uint64_t first, second, secondAlignment;
        bool secondFits;
    };
    // The second request starts at the first's end, rounded up to its alignment. For {1, 63, 16}
    // that is 16, and 16 + 63 = 79 passes 64; for {1, 48, 16} it is 16 + 48 = 64, which just fits.
    for (const Case& c : {Case{40, 24, 1, true}, Case{40, 25, 1, false}, Case{1, 63, 1, true}, Case{1, 63, 16, false},
                          Case{1, 48, 16, true}, Case{0, 64, 64, true}, Case{0, 65, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        memory::InPlaceAllocator allocator(block, sizeof block);
        // A first request of zero bytes must also return non-null, and it takes up no room.
        ASSERT_NE(allocator.Allocate(c.first, 16), nullptr);
        void* second = allocator.Allocate(c.second, c.secondAlignment);
        EXPECT_EQ(second != nullptr, c.secondFits);
        if (!c.secondFits)
        {
            // The alignment padding is not kept either: after {1, 63, 16} the count is still 1,
            // not 16.
            EXPECT_EQ(allocator.GetUsedBytes(), c.first);  // a refusal leaves the position
        }
    }
}

TEST(BlobAllocators, AChainedRequestNeverSpansTwoBlocks)
{
    struct Case
    {
        uint64_t size, alignment;
        std::vector<uint64_t> blocks;  // capacities after the request
    };
    // A request that may not fit the 4096-byte first block gets a block of size + alignment - 1,
    // enough for the worst padding: 4096 + 15 = 4111 and 5000 + 15 = 5015. With alignment 1 there
    // is no slack, so 4096 bytes still fit the first block.
    for (const Case& c : {Case{100, 16, {4096}}, Case{4096, 1, {4096}}, Case{4096, 16, {4096, 4111}},
                          Case{5000, 16, {4096, 5015}}, Case{5000, 1, {4096, 5000}}})
    {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.alignment);
        memory::ChainedAllocator allocator;
        EXPECT_EQ(allocator.GetBlockCount(), 0u);  // no block before the first request
        void* p = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        ASSERT_EQ(allocator.GetBlockCount(), c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_EQ(allocator.GetBlockCapacity(i), c.blocks[i]);
        std::memset(p, 0x5A, c.size);  // the whole request is usable (checked under ASan)
    }

    // Later small requests continue in the tail block; a reservation opens a fresh one.
    memory::ChainedAllocator allocator;
    char* a = static_cast<char*>(allocator.Allocate(10, 1));
    char* b = static_cast<char*>(allocator.Allocate(10, 1));
    EXPECT_EQ(b, a + 10);
    // The first block still has 4096 - 20 = 4076 bytes free, yet reserving 300 opens a block of
    // its own. Reserving 0 succeeds and opens none, hence two blocks below.
    EXPECT_TRUE(allocator.Reserve(300));
    EXPECT_TRUE(allocator.Reserve(0));
    ASSERT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetBlockCapacity(1), 300u);
    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}

TEST(Blobs, APointerIsItsDistanceAndACopyResolvesInsideTheCopy)
{
    memory::ChainedAllocator chained;
    Tree* tree = BuildTree(chained);
    EXPECT_EQ(tree->extra.GetOffset(), 0);  // null is offset 0
    // The distance is measured from the pointer field itself, not from the start of the tree. That
    // is why a block moved as a whole stays valid, while a pointer field copied alone by its bytes
    // would not.
    EXPECT_EQ(tree->values.GetOffset(),
              reinterpret_cast<intptr_t>(tree->values.Get()) - reinterpret_cast<intptr_t>(&tree->values));

    memory::TorvaneAllocator heap(kMemAnimation);
    size_t size = 0;
    Tree* copy = CopyBlob(*tree, heap, &size);
    ASSERT_NE(copy, nullptr);
    ExpectSameTree(*copy, *tree, false);
    EXPECT_TRUE(copy->extra.IsNull());
    // One target from each level of nesting, down to the array inside a leaf. An offset still
    // leading to the source tree would pass the value checks but fail this one.
    const void* inner[] = {copy->values.Get(), copy->values->m_ValueArray.data(), copy->leaves.data(),
                           copy->leaves[1].weights.data()};
    for (const void* pointer : inner)
        EXPECT_TRUE(Inside(pointer, copy, size));

    // The copy is the blob writer's image byte for byte, and moving it keeps it valid.
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(*tree, image);
    ASSERT_EQ(image.size(), size);
    // The comparison takes in the padding between fields too, so both paths must fill it alike.
    EXPECT_EQ(std::memcmp(image.data(), copy, size), 0);
    std::vector<UInt8> moved(size + 16);
    // Moves the start up to a multiple of 16: an address ending in 8 gives (16 - 8) % 16 = 8, an
    // aligned one gives 0. The shift is at most 15, which the 16 extra bytes cover.
    UInt8* place = moved.data() + (16 - reinterpret_cast<uintptr_t>(moved.data()) % 16) % 16;
    std::memcpy(place, copy, size);
    ExpectSameTree(*reinterpret_cast<Tree*>(place), *tree, false);
    heap.Deallocate(copy);

    // The swapped image holds every value byte-reversed.
    dynamic_array<UInt8> swapped(kMemTempAlloc);
    WriteBlobImage(*tree, swapped, kSwapEndianess);
    ASSERT_EQ(swapped.size(), size);
    UInt32 version;
    // version is the first field, so its 3 sits in the first four bytes and reads as 0x03000000
    // once reversed.
    std::memcpy(&version, swapped.data(), 4);
    EXPECT_EQ(version, 0x03000000u);
}

TEST(Blobs, TheTreeRoundTripsInEveryTransferKind)
{
    memory::ChainedAllocator source;
    Tree* tree = BuildTree(source);
    TypeTree typeTree;
    BuildBlobTypeTree(*tree, typeTree);
    // Two steps from the first child pass m_Version and m_Flag and arrive at m_Color.
    EXPECT_STREQ(typeTree.Root().Children().Next().Next().Type(), "float4");
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        // The writer gives the null pointer a default target from the blob allocator.
        const std::vector<UInt8> bytes =
            swapped ? WriteBlobStream<true>(*tree, &source) : WriteBlobStream<false>(*tree, &source);
        // The writer changes the source tree itself, so the second pass of the loop starts with
        // extra already set.
        ASSERT_FALSE(tree->extra.IsNull());
        for (int kind = 0; kind < 2; ++kind)
        {
            // A new allocator and a new Tree for each read, so values left by the previous one
            // cannot satisfy the checks.
            memory::ChainedAllocator owner;
            Tree read;
            // The stream reader takes the byte order as a template argument and the type-tree
            // reader as a run-time one, which is why only the first needs two branches.
            const bool whole = kind == 0 ? (swapped ? ReadBlobStream<true>(bytes, read, &owner)
                                                    : ReadBlobStream<false>(bytes, read, &owner))
                                         : SafeReadBlob(typeTree, bytes, read, &owner, swapped);
            EXPECT_TRUE(whole);
            ExpectSameTree(read, *tree, true);
        }
    }
    // The sixth kind, the reference remap, finds nothing to visit in a blob.
    EXPECT_EQ(CountReferenceVisits(*tree), 0);
}

TEST(Blobs, ValueArraysHoldTheDefaultsOfTheirKinds)
{
    memory::ChainedAllocator chained;
    ValueArrayConstant constant;
    constant.m_ValueArray.Resize(7, chained);
    // Bool and trigger share the bool array, which makes its size 2. The kinds 2 and 5 add nothing
    // to the sizes checked below.
    const UInt32 kinds[] = {kBoolType, kTriggerType, kQuaternionType, kScaleType, 2, kFloatType, 5};
    for (UInt32 i = 0; i < 7; ++i)
        constant.m_ValueArray[i].m_Type = kinds[i];
    memory::TorvaneAllocator heap(kMemAnimation);
    ValueArray* values = CreateValueArray(constant, heap);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_BoolValues.size(), 2u);
    EXPECT_EQ(values->m_IntValues.size(), 0u);
    EXPECT_EQ(values->m_FloatValues.size(), 1u);
    EXPECT_EQ(values->m_PositionValues.size(), 0u);
    ASSERT_EQ(values->m_QuaternionValues.size(), 1u);
    // Rotations start as the identity and scales as one, not as zero. The extra parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(values->m_QuaternionValues[0], (float4{0, 0, 0, 1}));
    EXPECT_EQ(values->m_ScaleValues[0], (float4{1, 1, 1, 1}));
    DestroyValueArray(values, heap);

    // The stored form: bools, aligned to 4, then the other arrays.
    memory::ChainedAllocator owner;
    ValueArray table;
    table.m_BoolValues.Resize(1, owner);
    table.m_BoolValues[0] = true;
    const std::vector<UInt8> bytes = WriteBlobStream<false>(table, nullptr);
    // Count 1, the bool padded to four bytes, then five zero counts for the empty arrays: 28
    // bytes.
    EXPECT_EQ(Hex(bytes), "01000000" "01000000" "00000000" "00000000" "00000000" "00000000" "00000000");
}

// A stored byte size is not trusted: what it reserves is bounded by the
// bytes the object has left.
TEST(Blobs, ARootBlobReservesAtMostTheBytesLeft)
{
    memory::ChainedAllocator source;
    ValueArrayConstant* written = new (source.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
    written->m_ValueArray.Resize(2, source);
    written->m_ValueArray[1].m_ID = 77;
    Owner stored;
    // Nearly 4 GiB is claimed for a root that takes up 36 bytes of the stream.
    stored.size = 0xFFFFFFF0u;
    stored.root = written;
    const std::vector<UInt8> bytes = WriteBlobStream<false>(stored, nullptr);
    // The size field, the array count and two entries of 16 bytes make 40.
    ASSERT_EQ(bytes.size(), 4u + 4 + 2 * 16);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "safe read" : "stream read");
        Owner read;
        TypeTree tree;
        BuildBlobTypeTree(read, tree);
        EXPECT_TRUE(safe ? SafeReadBlob(tree, bytes, read, nullptr) : ReadBlobStream<false>(bytes, read, nullptr));
        EXPECT_EQ(read.size, 0xFFFFFFF0u);
        ASSERT_NE(read.root, nullptr);
        EXPECT_EQ(read.root->m_ValueArray[1].m_ID, 77u);
        ASSERT_GE(read.allocator.GetBlockCount(), 1u);
        // At most 40 bytes. An ordinary first block has 4096, so this also fails if the root is
        // allocated without a bounded reservation before it.
        EXPECT_LE(read.allocator.GetBlockCapacity(0), bytes.size());
    }
}
