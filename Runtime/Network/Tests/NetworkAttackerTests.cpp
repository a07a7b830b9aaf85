// Peers that do not follow the protocol, against managers on 127.0.0.1: a
// client asking to be registered again, a server announcing more batches
// than it sends, batch requests from outside the player list, and a fuzz
// loop of random and truncated packets that must leave both managers
// running with nothing but errors logged.
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"

namespace
{
class NetworkAttackerTest : public NetworkTest
{
protected:
    // A raw peer connected to `manager`'s port, pumped until accepted.
    void ConnectRaw(RawPeer& peer, NetworkManager& manager)
    {
        ASSERT_TRUE(peer.peer.Connect("127.0.0.1", manager.GetLocalPort(), "", 12, 100));
        ASSERT_TRUE(Pump({&manager}, [&] { return peer.Got(net::kIdConnectionRequestAccepted); }, {&peer}));
    }
    static net::BitStream InitRequest()
    {
        net::BitStream request;
        request.Write(uint8_t{NetworkManager::kRequestClientInit});
        request.Write(int32_t{1});
        return request;
    }
    static net::BitStream ClientInit(int32_t count, std::vector<int32_t> batches)
    {
        net::BitStream init;
        init.Write(uint8_t{NetworkManager::kClientInit});
        for (int32_t value : {1, 0, 3, 50})
            init.Write(value);
        init.Write(count);
        for (int32_t batch : batches)
            init.Write(batch);
        return init;
    }
    static void CallRpc(RawPeer& peer, const char* name, const net::BitStream* payload, const net::SystemAddress& to)
    {
        peer.peer.Rpc(name, payload, net::kHighPriority, net::kReliableOrdered, 0, to, false, nullptr);
    }
};

std::vector<int32_t> ReadInts(const std::vector<uint8_t>& packet)
{
    net::BitStream stream(packet.data(), packet.size());
    stream.IgnoreBytes(1);
    std::vector<int32_t> values;
    int32_t value;
    while (stream.Read(value))
        values.push_back(value);
    return values;
}
}

TEST_F(NetworkAttackerTest, AConnectionIsRegisteredOnce)
{
    NetworkManager& server = NewServer();
    RawPeer peer;
    ConnectRaw(peer, server);
    const net::SystemAddress to = LoopbackAddress(server.GetLocalPort());
    for (int i = 0; i < 3; ++i)
        peer.Send(InitRequest(), to);
    ASSERT_TRUE(Pump({&server}, [&] { return CountLogged("Ignoring a repeated initialisation request from " +
                                                         peer.Address().ToString()) == 2; }, {&peer}));
    EXPECT_EQ(1, server.GetPlayerCount());
    EXPECT_EQ((std::vector<std::string>{"server OnPlayerConnected 1"}), NetworkMessages());
    ASSERT_EQ(1, peer.Count(NetworkManager::kClientInit));
    for (const auto& packet : peer.received)
    {
        if (packet[0] == NetworkManager::kClientInit)
        {
            EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 50, 2, 0, 1}), ReadInts(packet));
        }
    }
    EXPECT_EQ((std::vector<int>{1, 1}), server.GetViewIDAllocator().GetBatchOwners());
}

TEST_F(NetworkAttackerTest, BatchCountsBeyondThePacketAreRefused)
{
    RawPeer fakeServer;
    fakeServer.peer.SetMaximumIncomingConnections(4);
    NetworkManager& client = NewManager("client");
    ASSERT_EQ(0, client.ConnectToAddress("127.0.0.1", fakeServer.Port(), ""));
    ASSERT_TRUE(Pump({&client}, [&] { return fakeServer.Got(NetworkManager::kRequestClientInit); }, {&fakeServer}));
    const net::SystemAddress to = LoopbackAddress(client.GetLocalPort());
    const std::string from = fakeServer.Address().ToString();
    struct Case
    {
        int32_t count;
        std::vector<int32_t> batches;
    };
    for (const Case& c : {Case{-1, {}}, Case{1000, {4, 5}}, Case{3, {4, 5}}, Case{INT32_MIN, {}}})
    {
        SCOPED_TRACE(c.count);
        m_Log.messages.clear();
        fakeServer.Send(ClientInit(c.count, c.batches), to);
        ASSERT_TRUE(Pump({&client}, [&] { return !m_Log.messages.empty(); }, {&fakeServer}));
        EXPECT_EQ((std::vector<std::string>{"Malformed client initialisation from " + from + ": " +
                                            std::to_string(c.count) + " view-ID batches announced"}),
                  m_Log.messages);
        EXPECT_EQ(NetworkManager::kDisconnected, client.GetPeerType());
        EXPECT_EQ(-1, client.GetPlayerID());
        EXPECT_EQ(0, client.GetPlayerCount());
    }
    fakeServer.Send(ClientInit(3, {4, 5, 6}), to);
    ASSERT_TRUE(Pump({&client}, [&] { return client.IsClient(); }, {&fakeServer}));
    EXPECT_EQ(3, client.GetPlayerID());
    EXPECT_EQ((std::vector<int>{4, 5, 6}), client.GetViewIDAllocator().GetOwnBatches());
    EXPECT_EQ((std::vector<std::string>{"client OnConnectedToServer"}), NetworkMessages());
    // The server may not initialise a client twice.
    m_Log.messages.clear();
    fakeServer.Send(ClientInit(1, {9}), to);
    ASSERT_TRUE(Pump({&client}, [&] { return !m_Log.messages.empty(); }, {&fakeServer}));
    EXPECT_EQ(1, client.GetPlayerCount());

    // Batch replies: a well-formed one adds a batch; a short one is refused.
    net::BitStream batch;
    batch.Write(int32_t{12});
    CallRpc(fakeServer, "__RPCReceiveViewIDBatch", &batch, to);
    net::BitStream shortBatch;
    shortBatch.Write(uint16_t{12});
    m_Log.messages.clear();
    CallRpc(fakeServer, "__RPCReceiveViewIDBatch", &shortBatch, to);
    ASSERT_TRUE(Pump({&client}, [&] { return !m_Log.messages.empty(); }, {&fakeServer}));
    EXPECT_EQ((std::vector<std::string>{"Failed receiving RPC batch index"}), m_Log.messages);
    EXPECT_EQ((std::vector<int>{4, 5, 6, 12}), client.GetViewIDAllocator().GetOwnBatches());
    EXPECT_EQ(-1, client.GetViewIDAllocator().GetOutstandingRequests());
}

TEST_F(NetworkAttackerTest, BatchRequestsAreServedToPlayersOnly)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 2;
    RawPeer stranger, player;
    ConnectRaw(stranger, server);
    ConnectRaw(player, server);
    const net::SystemAddress to = LoopbackAddress(server.GetLocalPort());
    player.Send(InitRequest(), to);
    ASSERT_TRUE(Pump({&server}, [&] { return player.Got(NetworkManager::kClientInit); }, {&player}));

    m_Log.messages.clear();
    CallRpc(stranger, "__RPCRequestViewIDBatch", nullptr, to);
    ASSERT_TRUE(Pump({&server}, [&] { return !m_Log.messages.empty(); }, {&stranger}));
    EXPECT_EQ((std::vector<std::string>{"Failed to send RPC batch to because he is not in the player list!"}),
              m_Log.messages);

    std::vector<int32_t> given;
    player.peer.RegisterRpc("__RPCReceiveViewIDBatch", [&](net::RpcParameters& call) {
        net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
        int32_t batch = -1;
        payload.Read(batch);
        given.push_back(batch);
    });
    CallRpc(player, "__RPCRequestViewIDBatch", nullptr, to);
    ASSERT_TRUE(Pump({&server}, [&] { return player.Got(net::kIdRpc); }, {&player}));
    for (const auto& packet : player.received)
    {
        if (packet[0] == net::kIdRpc)
        {
            EXPECT_EQ("", player.peer.HandleRpcPacket(packet.data(), packet.size(), to));
        }
    }
    EXPECT_EQ(std::vector<int32_t>{2}, given);
    EXPECT_TRUE(Logged("Sent batch 2 of size 50 to 1\n"));
    EXPECT_EQ((std::vector<int>{1, 1, 1}), server.GetViewIDAllocator().GetBatchOwners());
}

TEST_F(NetworkAttackerTest, RandomAndTruncatedPacketsLeaveBothManagersRunning)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    RawPeer attacker, fakeServer;
    ConnectRaw(attacker, server);
    fakeServer.peer.SetMaximumIncomingConnections(4);
    NetworkManager& victim = NewManager("victim");
    ASSERT_EQ(0, victim.ConnectToAddress("127.0.0.1", fakeServer.Port(), ""));
    ASSERT_TRUE(Pump({&victim}, [&] { return fakeServer.Got(NetworkManager::kRequestClientInit); }, {&fakeServer}));

    // Well-formed messages to cut short, and identifiers worth aiming at.
    std::vector<std::vector<uint8_t>> seeds;
    for (const net::BitStream& stream : {InitRequest(), ClientInit(2, {0, 1})})
        seeds.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    for (const char* name : {"__RPCRequestViewIDBatch", "__RPCReceiveViewIDBatch", "__RPCNetworkInstantiate"})
    {
        net::BitStream call;
        call.Write(uint8_t{net::kIdRpc});
        call.WriteCompressedString(name);
        call.WriteBit(false);
        call.Write(uint32_t{32});
        call.Write(int32_t{7});
        seeds.emplace_back(call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());
    }
    const uint8_t aimed[] = {1, 11, 14, 17, 19, 20, 23, 26, 27, 28, 127, 128, 129, 130, 131, 132, 134, 135, 136, 200};
    std::mt19937 random(180);
    const net::SystemAddress toServer = LoopbackAddress(server.GetLocalPort());
    const net::SystemAddress toVictim = LoopbackAddress(victim.GetLocalPort());
    for (int i = 0; i < 1500; ++i)
    {
        std::vector<uint8_t> bytes;
        if (i % 3 == 0)
        {
            const std::vector<uint8_t>& seed = seeds[random() % seeds.size()];
            bytes.assign(seed.begin(), seed.begin() + 1 + random() % seed.size());
        }
        else
        {
            bytes.resize(1 + random() % 48);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            if (i % 3 == 1)
                bytes[0] = aimed[random() % sizeof aimed];
            if (bytes[0] == net::kIdTimestamp && bytes.size() >= 10)
                bytes[9] = aimed[random() % sizeof aimed];
        }
        attacker.SendBytes(bytes, toServer);
        fakeServer.SendBytes(bytes, toVictim);
        if (i % 100 == 99)
            PumpFor({&server, &client, &victim}, 0.005, {&attacker, &fakeServer});
    }
    PumpFor({&server, &client, &victim}, 0.2, {&attacker, &fakeServer});

    EXPECT_TRUE(server.IsServer());
    EXPECT_TRUE(client.IsClient());
    EXPECT_NE(nullptr, server.FindPlayer(LoopbackAddress(client.GetLocalPort())));
    EXPECT_TRUE(victim.GetPeer().IsActive());
    for (size_t i = 0; i < m_Log.messages.size(); ++i)
        EXPECT_EQ(kObjectLogError, m_Log.modes[i]) << m_Log.messages[i];

    EXPECT_FALSE(m_Log.messages.empty());
    // The server still takes new players.
    NetworkManager& late = NewClient(server, "late");
    EXPECT_TRUE(late.IsClient());
}

TEST_F(NetworkAttackerTest, RemovalRequestsFromOutsideThePlayersOrCutShortRemoveNothing)
{
    NetworkManager& server = NewServer();
    RawPeer attacker;
    ConnectRaw(attacker, server);
    server.BufferCall("A", 1, NetworkViewID::Allocated(1), 0, net::BitStream{});
    const std::string from = attacker.Address().ToString();

    net::BitStream cut;
    cut.Write(uint8_t{NetworkManager::kRemoveRPCs});
    cut.Write(int32_t{-1});
    attacker.Send(cut, LoopbackAddress(server.GetLocalPort()));
    ASSERT_TRUE(Pump({&server}, [&] { return Logged("Malformed request to remove buffered calls from " + from); },
                     {&attacker}));

    net::BitStream whole = cut;
    NetworkViewIDWrite(NetworkViewID{}, whole);
    whole.Write(~0u);
    attacker.Send(whole, LoopbackAddress(server.GetLocalPort()));
    ASSERT_TRUE(Pump({&server}, [&] {
        return Logged("Ignoring a request from " + from + " to remove the buffered calls of player -1");
    }, {&attacker}));
    EXPECT_EQ(1u, server.GetBufferedCalls().size());
}

TEST_F(NetworkAttackerTest, ScriptCallsFromOutsideThePlayerListOrCutShortGoNowhere)
{
    RegisterScriptRPC("Probe");
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    int reached = 0;
    a.GetPeer().RegisterRpc("Probe", [&](net::RpcParameters&) { ++reached; });
    RawPeer attacker;
    ConnectRaw(attacker, server);
    const net::SystemAddress to = LoopbackAddress(server.GetLocalPort());
    const std::string from = attacker.Address().ToString();

    // A one-target call for player 1 from a peer that never registered.
    net::BitStream targeted;
    NetworkViewIDWrite(NetworkViewID::Allocated(100000), targeted);
    targeted.WriteBits(3, 3);
    targeted.WriteBit(true);
    targeted.Write(int32_t{1});
    CallRpc(attacker, "Probe", &targeted, to);
    EXPECT_TRUE(Pump({&server, &a}, [&] {
        return Logged("RPC 'Probe' from " + from + " for view 'AllocatedID: 100000', which it does not own, was not relayed");
    }, {&attacker}));

    // A payload that ends inside its header.
    net::BitStream cut;
    cut.WriteBits(0, 8);
    CallRpc(attacker, "Probe", &cut, to);
    EXPECT_TRUE(Pump({&server, &a}, [&] { return Logged("Malformed RPC 'Probe' from " + from); }, {&attacker}));
    PumpFor({&server, &a}, 0.1, {&attacker});
    EXPECT_EQ(0, reached);
}
