// A server behind the proxy, played by a raw peer: a client registered
// through it (135 with 131 inside) becomes a relayed player, whose
// initialisation, calls, buffered calls and state go back through the proxy
// behind the relay header (134 and the player's address); its own calls
// arrive with its address as sender. Relayed messages from anyone but the
// proxy are refused, and a client using the proxy prefixes its state.
#include <gtest/gtest.h>

#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
const net::SystemAddress kHiddenClient{0x0A010203, 4000};  // 10.1.2.3:4000, reached through the proxy only
constexpr size_t kRelayHeaderBytes = 7;                    // 134, then 4 + 2 bytes of address

class NetworkProxyTest : public NetworkTest
{
protected:
    // A server whose proxy is `proxy`, connected to it.
    NetworkManager& ServerBehind(RawPeer& proxy)
    {
        NetworkManager& server = NewServer();
        server.m_UseProxy = true;
        server.m_ProxyAddress = proxy.Address();
        EXPECT_TRUE(proxy.peer.Connect("127.0.0.1", static_cast<uint16_t>(server.GetLocalPort()), ""));
        EXPECT_TRUE(Pump({&server}, [&] { return proxy.Got(net::kIdConnectionRequestAccepted); }, {&proxy}));
        return server;
    }

    // What the proxy relays from `client`: 135, the address, the message.
    static net::BitStream Relayed(const net::SystemAddress& client, const net::BitStream& message)
    {
        net::BitStream stream;
        stream.Write(static_cast<uint8_t>(NetworkManager::kProxyRelayedMessage));
        net::WriteSystemAddress(stream, client);
        net::BitStream bits = message;
        stream.WriteUnreadBitsOf(bits);
        return stream;
    }

    static net::BitStream InitRequest()
    {
        net::BitStream request;
        request.Write(static_cast<uint8_t>(NetworkManager::kRequestClientInit));
        request.Write(int32_t{1});
        return request;
    }

    // The messages the proxy got for `client`, without their relay header.
    static std::vector<std::vector<uint8_t>> RelayedTo(const RawPeer& proxy, const net::SystemAddress& client)
    {
        std::vector<std::vector<uint8_t>> messages;
        for (const std::vector<uint8_t>& data : proxy.received)
        {
            if (data.size() <= kRelayHeaderBytes || data[0] != NetworkManager::kProxyRelay)
                continue;
            net::BitStream header(data.data(), kRelayHeaderBytes);
            header.IgnoreBytes(1);
            net::SystemAddress address;
            if (net::ReadSystemAddress(header, address) && address == client)
                messages.emplace_back(data.begin() + kRelayHeaderBytes, data.end());
        }
        return messages;
    }

    // The relayed calls of `name` the proxy got for `client`: each one's first int.
    static std::vector<int32_t> RelayedCalls(const RawPeer& proxy, const net::SystemAddress& client, const std::string& name)
    {
        net::Peer runner;
        std::vector<int32_t> values;
        runner.RegisterRpc(name, [&](net::RpcParameters& call) {
            net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
            int32_t value = -1;
            payload.Read(value);
            values.push_back(value);
        });
        for (const std::vector<uint8_t>& message : RelayedTo(proxy, client))
            if (message[0] == net::kIdRpc)
                runner.HandleRpcPacket(message.data(), message.size(), client);
        return values;
    }

    static net::BitStream Payload(int32_t value)
    {
        net::BitStream stream;
        stream.Write(value);
        return stream;
    }

    // A view observing the transform of a new game object.
    NetworkView& BoxView()
    {
        Kyvex::GameObject& object = Track(CreateGameObject("Box", "Transform", nullptr));
        std::string error;
        auto* view = static_cast<NetworkView*>(AddComponentByName(object, "NetworkView", &error));
        EXPECT_NE(nullptr, view) << error;
        view->m_Observed = object.QueryComponentExact(Transform::kClassID);
        return *view;
    }

    const NetworkPlayerRecord* Register(NetworkManager& server, RawPeer& proxy, const net::SystemAddress& client)
    {
        proxy.Send(Relayed(client, InitRequest()), LoopbackAddress(server.GetLocalPort()));
        Pump({&server}, [&] { return server.FindPlayer(client) != nullptr; }, {&proxy});
        return server.FindPlayer(client);
    }
};
}

TEST_F(NetworkProxyTest, ARelayedClientIsInitialisedAndGetsItsCallsThroughTheProxy)
{
    RawPeer proxy;
    NetworkManager& server = ServerBehind(proxy);
    // A call buffered before the client comes.
    server.BufferCall("Hit", 0, NetworkViewID::Allocated(1), 0, Payload(5));

    server.m_DebugLevel = 1;
    const NetworkPlayerRecord* player = Register(server, proxy, kHiddenClient);
    ASSERT_NE(nullptr, player);
    EXPECT_TRUE(player->relayed);
    EXPECT_TRUE(Logged("Registering new proxied client " + kHiddenClient.ToString()));
    EXPECT_EQ(1, player->playerNumber);
    ASSERT_TRUE(Pump({&server}, [&] { return RelayedCalls(proxy, kHiddenClient, "Hit").size() == 1; }, {&proxy}));
    const std::vector<std::vector<uint8_t>> messages = RelayedTo(proxy, kHiddenClient);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(NetworkManager::kClientInit, messages[0][0]);  // its number and batches first

    const uint64_t timestamp = 99;
    server.SendCallToOthers("Hit", Payload(6), net::kHighPriority, net::kUnassignedSystemAddress, &timestamp, 0);
    server.SendCallToPlayer("Hit", Payload(7), 1);
    EXPECT_TRUE(Pump({&server}, [&] { return RelayedCalls(proxy, kHiddenClient, "Hit").size() == 3; }, {&proxy}));
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), RelayedCalls(proxy, kHiddenClient, "Hit"));
    EXPECT_EQ(0, proxy.Count(net::kIdRpc));  // nothing went out unrelayed
}

TEST_F(NetworkProxyTest, ARelayedClientsOwnCallsArriveWithItsAddress)
{
    RawPeer proxy;
    NetworkManager& server = ServerBehind(proxy);
    ASSERT_NE(nullptr, Register(server, proxy, kHiddenClient));
    // It asks for one more view-ID batch; the answer is relayed back to it.
    net::BitStream call;
    call.Write(static_cast<uint8_t>(net::kIdRpc));
    call.WriteCompressedString("__RPCRequestViewIDBatch");
    call.WriteBit(false);
    call.Write(uint32_t{0});
    proxy.Send(Relayed(kHiddenClient, call), LoopbackAddress(server.GetLocalPort()));
    EXPECT_TRUE(Pump({&server}, [&] { return RelayedCalls(proxy, kHiddenClient, "__RPCReceiveViewIDBatch").size() == 1; },
                     {&proxy}));
}

TEST_F(NetworkProxyTest, AServerSyncsStateToARelayedPlayerThroughTheProxy)
{
    UseClock(1.0);
    RawPeer proxy;
    NetworkManager& server = ServerBehind(proxy);
    ASSERT_NE(nullptr, Register(server, proxy, kHiddenClient));
    As(server, [&] {
        NetworkView& view = BoxView();
        view.AddToManager();
        view.SetViewID(NetworkViewID::Scene(1, 0));
    });
    SetClock(2.0);
    const auto initialState = [&] {
        for (const std::vector<uint8_t>& message : RelayedTo(proxy, kHiddenClient))
            if (message.size() > 9 && message[0] == net::kIdTimestamp && message[9] == NetworkManager::kInitialState)
                return true;
        return false;
    };
    EXPECT_TRUE(Pump({&server}, initialState, {&proxy}));
}

TEST_F(NetworkProxyTest, RelayedMessagesAreTakenOnlyFromTheProxyWhileItIsUsed)
{
    RawPeer proxy, stranger;
    NetworkManager& server = ServerBehind(proxy);
    ASSERT_TRUE(stranger.peer.Connect("127.0.0.1", static_cast<uint16_t>(server.GetLocalPort()), ""));
    ASSERT_TRUE(Pump({&server}, [&] { return stranger.Got(net::kIdConnectionRequestAccepted); }, {&stranger}));
    struct Case
    {
        const char* what;
        RawPeer* from;
        bool useProxy;
    };
    const Case cases[] = {{"a peer that is not the proxy", &stranger, true}, {"the proxy while it is not used", &proxy, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.m_UseProxy = c.useProxy;
        const std::string refusal = "Ignoring a relayed message from " + c.from->Address().ToString() + ", which is not the proxy";
        c.from->Send(Relayed(kHiddenClient, InitRequest()), LoopbackAddress(server.GetLocalPort()));
        EXPECT_TRUE(Pump({&server}, [&] { return Logged(refusal); }, {&proxy, &stranger}));
        EXPECT_EQ(nullptr, server.FindPlayer(kHiddenClient));
    }
}

TEST_F(NetworkProxyTest, AClientUsingTheProxyPrefixesItsStateMessages)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    NetworkView& view = BoxView();
    for (bool useProxy : {false, true})
    {
        client.m_UseProxy = useProxy;
        net::BitStream stream;
        As(client, [&] { view.PackState(stream, nullptr, nullptr, 0, NetworkManager::kStateUpdate); });
        ASSERT_GT(stream.GetNumberOfBytesUsed(), 1u);
        const std::vector<uint8_t> expected = useProxy ? std::vector<uint8_t>{NetworkManager::kProxyClientState, net::kIdTimestamp}
                                                        : std::vector<uint8_t>{net::kIdTimestamp};
        EXPECT_EQ(expected, std::vector<uint8_t>(stream.GetData(), stream.GetData() + expected.size())) << useProxy;
    }
}
