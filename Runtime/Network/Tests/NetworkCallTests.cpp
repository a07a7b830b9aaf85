// Remote procedure calls through a server: relaying to the other players by
// mode and group, one-player sends, the buffer replayed in arrival order to
// a player who joins later, removal by player, view and group (a client's
// request removes only its own calls), and the buffer's cap per player.
#include <gtest/gtest.h>

#include "Runtime/Network/Tests/NetworkTestSupport.h"

namespace
{
// What a peer received of one call name: the payload's first int and the
// timestamp, in arrival order.
struct CallLog
{
    std::vector<int32_t> values;
    std::vector<uint64_t> timestamps;

    void Listen(NetworkManager& manager, const std::string& name)
    {
        manager.GetPeer().RegisterRpc(name, [this](net::RpcParameters& call) {
            net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
            int32_t value = 0;
            payload.Read(value);
            values.push_back(value);
            timestamps.push_back(call.remoteTimestamp);
        });
    }
};

net::BitStream Payload(int32_t value)
{
    net::BitStream stream;
    stream.Write(value);
    return stream;
}

class NetworkCallTest : public NetworkTest
{
};
}

TEST_F(NetworkCallTest, RelayModesReachEveryOtherPlayerOrNoOne)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    NetworkManager& b = NewClient(server, "b");
    CallLog atA, atB;
    atA.Listen(a, "Hit");
    atB.Listen(b, "Hit");
    const net::SystemAddress fromA = server.GetPlayers()[0].address;

    struct Case
    {
        int mode;
        bool relayed;
        bool buffered;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, false, false},
                          {4, false, true},  {5, true, true},  {6, true, true},  {7, false, true}};
    size_t buffered = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const size_t before = atB.values.size();
        server.RelayCall("Hit", c.mode, NetworkViewID::Allocated(1), 0, 777, fromA, Payload(c.mode));
        buffered += c.buffered ? 1 : 0;
        EXPECT_EQ(buffered, server.GetBufferedCalls().size());
        if (c.relayed)
        {
            ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return atB.values.size() == before + 1; }));
            EXPECT_EQ(c.mode, atB.values.back());
            EXPECT_EQ(777u, atB.timestamps.back());
        }
    }
    PumpFor({&server, &a, &b}, 0.2);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 6}), atB.values);
    EXPECT_TRUE(atA.values.empty());  // never back to the caller
    EXPECT_EQ(1, server.GetBufferedCalls()[0].playerNumber);

    // A client relays nothing.
    a.RelayCall("Hit", 6, NetworkViewID::Allocated(1), 0, 1, server.GetServerAddress(), Payload(9));
    EXPECT_TRUE(a.GetBufferedCalls().empty());
}

TEST_F(NetworkCallTest, APlayerWhoseSendingGroupsLackTheGroupIsSkipped)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    NetworkManager& b = NewClient(server, "b");
    CallLog atB;
    atB.Listen(b, "Hit");
    const_cast<NetworkPlayerRecord&>(server.GetPlayers()[1]).sendingGroups = ~(1u << 3);
    // Groups are taken mod 32: 35 is group 3, 36 group 4.
    for (int32_t group : {3, 35, 36, 4})
        server.RelayCall("Hit", 1, NetworkViewID::Allocated(1), group, 0, server.GetPlayers()[0].address,
                         Payload(group));
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return atB.values.size() == 2; }));
    PumpFor({&server, &a, &b}, 0.2);
    EXPECT_EQ((std::vector<int32_t>{36, 4}), atB.values);
}

TEST_F(NetworkCallTest, OnePlayerCallsAndAnAbsentPlayer)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    CallLog atA;
    atA.Listen(a, "Hit");
    server.SendCallToPlayer("Hit", Payload(5), 1);
    ASSERT_TRUE(Pump({&server, &a}, [&] { return !atA.values.empty(); }));
    EXPECT_EQ(5, atA.values[0]);
    EXPECT_NE(0u, atA.timestamps[0]);

    server.SendCallToPlayer("Hit", Payload(6), 9);
    EXPECT_TRUE(Logged("Couldn't relay RPC call 'Hit' because the player 9 is not connected"));
}

TEST_F(NetworkCallTest, ALateJoinerGetsTheBufferedCallsInArrivalOrder)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 1;
    NetworkManager& a = NewClient(server, "a");
    const net::SystemAddress fromA = server.GetPlayers()[0].address;
    for (int32_t value : {10, 20, 30})
        server.RelayCall("Hit", 6, NetworkViewID::Allocated(1), 0, 5, fromA, Payload(value));
    EXPECT_EQ(3, CountLogged("Added RPC 'Hit' to buffer."));

    NetworkManager& late = NewManager("late");
    CallLog atLate;
    atLate.Listen(late, "Hit");
    ASSERT_EQ(0, late.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
    ASSERT_TRUE(Pump({&server, &a, &late}, [&] { return atLate.values.size() == 3; }));
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), atLate.values);
    EXPECT_TRUE(late.IsClient());  // the replay follows the initialisation
    // Replayed with the replay's time, not the caller's.
    EXPECT_NE(5u, atLate.timestamps[0]);
    EXPECT_EQ(atLate.timestamps[0], atLate.timestamps[2]);
}

TEST_F(NetworkCallTest, RemovalByPlayerViewAndGroup)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 1;
    const auto fill = [&] {
        server.RemoveBufferedCalls(-1, NetworkViewID{}, ~0u);
        server.BufferCall("A", 1, NetworkViewID::Allocated(1), 0, Payload(1));
        server.BufferCall("B", 2, NetworkViewID::Allocated(1), 1, Payload(2));
        server.BufferCall("C", 1, NetworkViewID::Allocated(2), 1, Payload(3));
        server.BufferCall("D", 2, NetworkViewID{}, 0, Payload(4));
        server.BufferCall("E", 2, NetworkViewID::Allocated(3), 33, Payload(5));  // group 33 is group 1
    };
    struct Case
    {
        int player;
        NetworkViewID view;
        uint32_t mask;
        std::string left;
    };
    const Case cases[] = {
        {-1, NetworkViewID{}, ~0u, ""},
        {1, NetworkViewID{}, ~0u, "BDE"},
        {-1, NetworkViewID::Allocated(1), ~0u, "CDE"},
        {-1, NetworkViewID{}, 1u << 1, "AD"},
        {2, NetworkViewID::Allocated(1), 1u << 0, "ABCDE"},
    };
    for (const Case& c : cases)
    {
        fill();
        server.RemoveBufferedCalls(c.player, c.view, c.mask);
        std::string left;
        for (const NetworkManager::BufferedCall& call : server.GetBufferedCalls())
            left += call.name;
        EXPECT_EQ(c.left, left) << c.player << " " << c.mask;
    }
    EXPECT_TRUE(Logged("RPC B with AllocatedID: 1, player ID 2 and group 1, removed from RPC buffer."));
    EXPECT_TRUE(Logged("5 RPC function were removed with RemoveRPC"));
    EXPECT_TRUE(Logged("0 RPC function were removed with RemoveRPC"));
}

TEST_F(NetworkCallTest, AClientsRemovalRequestRemovesOnlyItsOwnCalls)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    NetworkManager& b = NewClient(server, "b");
    a.m_DebugLevel = 1;
    server.BufferCall("A", 1, NetworkViewID::Allocated(1), 0, Payload(1));
    server.BufferCall("B", 2, NetworkViewID::Allocated(1), 0, Payload(2));

    // "Any player" from a client means that client.
    a.RemoveBufferedCalls(-1, NetworkViewID{}, ~0u);
    EXPECT_TRUE(Logged("Sent remove RPCs player command to server"));
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return server.GetBufferedCalls().size() == 1; }));
    EXPECT_EQ("B", server.GetBufferedCalls()[0].name);

    // Naming another player is refused.
    a.RemoveBufferedCalls(2, NetworkViewID{}, ~0u);
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] {
        return Logged("Ignoring a request from " + server.GetPlayers()[0].address.ToString() +
                      " to remove the buffered calls of player 2");
    }));
    EXPECT_EQ(1u, server.GetBufferedCalls().size());
}

TEST_F(NetworkCallTest, ThePlayersShareOfTheBufferIsCapped)
{
    NetworkManager& server = NewServer();
    for (int i = 0; i < NetworkManager::kMaxBufferedCallsPerPlayer; ++i)
        server.BufferCall("A", 1, NetworkViewID::Allocated(1), 0, Payload(i));
    server.BufferCall("A", 1, NetworkViewID::Allocated(1), 0, Payload(-1));
    EXPECT_TRUE(Logged("RPC 'A' was not buffered: player 1 already has 1024 buffered calls"));
    server.BufferCall("B", 2, NetworkViewID::Allocated(1), 0, Payload(0));
    EXPECT_EQ(static_cast<size_t>(NetworkManager::kMaxBufferedCallsPerPlayer) + 1, server.GetBufferedCalls().size());
}
