// View IDs on the wire (the form each ID takes, the forms a reader accepts,
// reads that run out of bits), their text, and the owner of an ID from the
// batches a server handed out or a client was given.
#include <gtest/gtest.h>

#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDAllocator.h"

TEST(NetworkViewID, EachIDTakesTheShortestFormThatHoldsIt)
{
    struct Case
    {
        NetworkViewID viewID;
        size_t bits;  // 0: no form holds it
    };
    // The cases sit on both sides of each limit. The 16-bit form holds a scene ID below 2^10 with
    // a prefix below 2^4, or an allocated ID below 2^14. The 32-bit form holds 2^14 with 2^15, or
    // 2^29. Scene(5, 16) thus needs 32 bits for its prefix alone.
    const Case cases[] = {
        {NetworkViewID::Scene(1023, 15), 16},
        {NetworkViewID::Scene(1024, 15), 32},
        {NetworkViewID::Scene(5, 16), 32},
        {NetworkViewID::Scene(16383, 32767), 32},
        {NetworkViewID::Scene(16384, 0), 0},
        {NetworkViewID::Scene(1, 32768), 0},
        {NetworkViewID::Allocated(0), 16},
        {NetworkViewID::Allocated(16383), 16},
        {NetworkViewID::Allocated(16384), 32},
        {NetworkViewID::Allocated(536870911), 32},
        {NetworkViewID::Allocated(536870912), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NetworkViewIDToString(c.viewID));
        net::BitStream stream;
        // An ID that no form holds must leave the stream empty as well as return false.
        EXPECT_EQ(c.bits != 0, NetworkViewIDWrite(c.viewID, stream));
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
        if (c.bits == 0)
            continue;
        // Starts from an ID that is in none of the cases, so a read that changes nothing is
        // noticed.
        NetworkViewID back = NetworkViewID::Scene(77, 7);
        ASSERT_TRUE(NetworkViewIDRead(back, stream));
        EXPECT_EQ(c.viewID, back);
        EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
    }
}

TEST(NetworkViewID, TheWideFormIsReadAsIDZeroFromThreeBits)
{
    for (bool allocated : {false, true})
    {
        net::BitStream stream;
        // Two set bits lead the wide form, and the third tells an allocated ID (1) from a scene ID
        // (0).
        stream.WriteBits(allocated ? 0b111 : 0b110, 3);
        // The other 61 bits are not zero, so a reader that took the ID or prefix from them would
        // fail the checks for 0.
        stream.WriteBits(0x1234567, 29);
        stream.WriteBits(0xFFFFFFFF, 32);
        NetworkViewID viewID = NetworkViewID::Scene(9, 9);
        ASSERT_TRUE(NetworkViewIDRead(viewID, stream));
        EXPECT_EQ(3u, stream.GetReadOffset());
        EXPECT_EQ(0u, viewID.id);
        EXPECT_EQ(0u, viewID.levelPrefix);
        EXPECT_EQ(allocated ? NetworkViewID::kAllocated : NetworkViewID::kScene, viewID.type);
    }
}

TEST(NetworkViewID, ReadsThatRunOutOfBitsFail)
{
    struct Case
    {
        const char* what;
        uint64_t bits;
        unsigned count;
    };
    // The lead is shifted to the top of the bits written: 0b10 << 29 sent as 31 bits is 1, 0 and
    // 29 zeros, one bit short of the 32-bit form. Each case lacks exactly one bit.
    const Case cases[] = {
        {"fewer than 16 bits", 0b01, 15},
        {"a long form with 29 bits after its lead", 0b10ull << 29, 31},
        {"a wide form with 61 bits after its lead", 0b11ull << 61, 63},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        net::BitStream stream;
        stream.WriteBits(c.bits, c.count);
        // Starts as an assigned ID, so the last check shows that a failed read clears it.
        NetworkViewID viewID = NetworkViewID::Allocated(5);
        EXPECT_FALSE(NetworkViewIDRead(viewID, stream));
        EXPECT_TRUE(viewID.IsUnassigned());
    }
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ("SceneID: 12 Level Prefix: 3", NetworkViewIDToString(NetworkViewID::Scene(12, 3)));
    // Text has no size limit of its own: this ID is far above the 2^29 - 1 that fits in a message.
    EXPECT_EQ("AllocatedID: 4294967295", NetworkViewIDToString(NetworkViewID::Allocated(4294967295u)));
    EXPECT_TRUE(NetworkViewID().IsUnassigned());
    EXPECT_NE(NetworkViewID::Scene(1, 0), NetworkViewID::Allocated(1));
}

TEST(ViewIDAllocator, OwnersOnAServerAndOnAClient)
{
    ViewIDAllocator server;
    // With 50 IDs to a batch, player 1 gets batches 0 and 1 (IDs 0 to 99) and player 2 gets batch
    // 2 (100 to 149).
    server.Reset(50, 100, 0, 0);
    EXPECT_EQ(0, server.AllocateBatch(1));
    EXPECT_EQ(1, server.AllocateBatch(1));
    EXPECT_EQ(2, server.AllocateBatch(2));

    ViewIDAllocator client;
    client.Reset(50, 100, 0, 2);
    client.AddOwnBatch(2);
    client.AddOwnBatch(5);
    // A range is a first ID and a length: batch 2 starts at 2 * 50 = 100, batch 5 at 250.
    EXPECT_EQ((std::vector<std::pair<uint32_t, int>>{{100, 50}, {250, 50}}), client.GetFreeRanges());

    ViewIDAllocator sizeless;
    sizeless.Reset(0, 100, 0, 0);
    sizeless.AllocateBatch(4);

    struct Case
    {
        const ViewIDAllocator& allocator;
        NetworkViewID viewID;
        int owner;
    };
    // The batch is the ID divided by the batch size: 149 / 50 is 2, which belongs to player 2. ID
    // 150 falls in batch 3, which the server has not handed out, so it answers -1; the client
    // knows only its own batches and answers 0, the server.
    const Case cases[] = {
        {server, NetworkViewID::Scene(3, 1), 0},
        {server, NetworkViewID::Allocated(0), 1},
        {server, NetworkViewID::Allocated(99), 1},
        {server, NetworkViewID::Allocated(149), 2},
        {server, NetworkViewID::Allocated(150), -1},  // past the last batch
        {client, NetworkViewID::Allocated(100), 2},
        {client, NetworkViewID::Allocated(299), 2},
        {client, NetworkViewID::Allocated(150), 0},
        {client, NetworkViewID::Scene(100, 0), 0},
        {sizeless, NetworkViewID::Allocated(123456), 4},  // every ID is in batch 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NetworkViewIDToString(c.viewID));
        EXPECT_EQ(c.owner, c.allocator.FindOwner(c.viewID));
    }
    // A reset drops the batches along with the old size, since their numbers would mean other IDs
    // under the new one.
    client.Reset(25, 50, 0, 3);
    EXPECT_TRUE(client.GetOwnBatches().empty());
    EXPECT_TRUE(client.GetFreeRanges().empty());
    EXPECT_EQ(25, client.GetBatchSize());
}
