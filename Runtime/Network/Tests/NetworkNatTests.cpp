// The services for peers behind address translators, each played by a raw
// peer on 127.0.0.1: the facilitator's punch-through results, the proxy's
// relay set-up, joining by pinged internal addresses and the connection
// tester. Messages that only those services may send are refused from
// anyone else.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "Kits/Net/NatClients.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"

namespace
{
class NetworkNatTest : public NetworkTest
{
protected:
    // A server that uses `proxy` and has connected to it.
    NetworkManager& ServerUsing(RawPeer& proxy)
    {
        NetworkManager& server = NewServer();
        server.m_DebugLevel = 2;
        server.m_UseProxy = true;
        server.m_ProxyAddress = proxy.Address();
        EXPECT_TRUE(server.GetPeer().Connect("127.0.0.1", proxy.Port(), ""));
        EXPECT_TRUE(Pump({&server}, [&] { return proxy.Got(NetworkManager::kProxyServerInit); }, {&proxy}));
        return server;
    }

    // A client asking `proxy` for the server at 127.0.0.1:9999.
    NetworkManager& ClientUsing(RawPeer& proxy, const std::string& serverPassword = "",
                                const std::string& proxyPassword = "")
    {
        NetworkManager& client = NewManager("client");
        client.m_DebugLevel = 2;
        client.m_UseProxy = true;
        client.m_ProxyAddress = proxy.Address();
        client.m_ProxyPassword = proxyPassword;
        EXPECT_EQ(0, client.ConnectToAddress("127.0.0.1", 9999, serverPassword));
        return client;
    }

    static net::BitStream ProxyReply(uint16_t relayPort)
    {
        net::BitStream reply;
        reply.Write(static_cast<uint8_t>(NetworkManager::kProxyServerInit));
        reply.Write(int32_t{3});
        reply.Write(relayPort);
        return reply;
    }

    // A client connected to the facilitator `facilitator`, asking it to
    // punch through to the server with GUID 77.
    NetworkManager& ClientOf(RawPeer& facilitator)
    {
        NetworkManager& client = NewManager("client");
        client.m_DebugLevel = 1;
        client.m_FacilitatorAddress = facilitator.Address();
        EXPECT_EQ(0, client.ConnectThroughFacilitator(net::NetGuid{77}, "secret"));
        EXPECT_TRUE(Pump({&client}, [&] { return facilitator.Got(net::kIdNatPunchthroughRequest); }, {&facilitator}));
        return client;
    }

    // A connection tester at `tester`, asked by `manager` for a test of `phase`.
    void StartTest(NetworkManager& manager, RawPeer& tester, int phase, uint8_t awaited)
    {
        manager.m_ConnectionTesterAddress = tester.Address();
        EXPECT_EQ(-1, manager.TestConnection(phase));
        EXPECT_TRUE(Pump({&manager}, [&] { return tester.Got(awaited); }, {&tester}));
    }
};

// Sends an unconnected pong to `port` on 127.0.0.1 from a socket of its own.
void SendForgedPong(uint16_t port)
{
    const uint8_t pong[] = {0xFF, 'K', 'Y', 'V', 'X', 'P', 'O', 'N', 'G'};
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(handle, pong, sizeof pong, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(handle);
}

TEST_F(NetworkNatTest, TheProxysRelayPortDecidesTheServersInitialisation)
{
    struct Case
    {
        uint16_t relayPort;
        int message;
        const char* detail;
    };
    const Case cases[] = {
        {0, -1, "Failed to initialize relay service from proxy server. No available ports reported."},
        {7000, -2, "Successfully initialized relay service from proxy server. Using port 7000."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.relayPort);
        NetworkMessages().clear();
        RawPeer proxy;
        NetworkManager& server = ServerUsing(proxy);
        EXPECT_TRUE(Logged("Sending init req. to proxy server at " + proxy.Address().ToString()));
        proxy.Send(ProxyReply(c.relayPort), LoopbackAddress(server.GetLocalPort()));
        const std::string expected = "server OnServerInitialized " + std::to_string(c.message);
        EXPECT_TRUE(Pump({&server}, [&] { return MessageSent(expected); }));
        EXPECT_TRUE(Logged("Proxy version 3"));
        EXPECT_TRUE(Logged(c.detail));
        EXPECT_EQ(c.relayPort, server.m_RelayPort);
    }
}

TEST_F(NetworkNatTest, OnlyTheConfiguredProxyMayAnswerTheServersInitialisation)
{
    RawPeer proxy, attacker;
    NetworkManager& server = ServerUsing(proxy);
    ASSERT_TRUE(attacker.peer.Connect("127.0.0.1", static_cast<uint16_t>(server.GetLocalPort()), ""));
    ASSERT_TRUE(Pump({&server}, [&] { return attacker.Got(net::kIdConnectionRequestAccepted); }, {&attacker}));
    attacker.Send(ProxyReply(7000), LoopbackAddress(server.GetLocalPort()));
    const std::string refusal =
        "Ignoring a proxy initialisation reply from " + attacker.Address().ToString() + ", which is not the proxy";
    EXPECT_TRUE(Pump({&server}, [&] { return Logged(refusal); }));

    // Nor the proxy itself once the server stopped using it.
    server.m_UseProxy = false;
    proxy.Send(ProxyReply(7000), LoopbackAddress(server.GetLocalPort()));
    EXPECT_TRUE(Pump({&server},
                     [&]
                     {
                         return CountLogged("Ignoring a proxy initialisation reply from " + proxy.Address().ToString() +
                                            ", which is not the proxy") == 1;
                     }));
    EXPECT_FALSE(MessageSent("server OnServerInitialized -2"));
    EXPECT_EQ(0, server.m_RelayPort);
}

TEST_F(NetworkNatTest, AClientThroughTheProxyNamesTheServerButNeverItsPassword)
{
    RawPeer proxy;
    NetworkManager& client = ClientUsing(proxy, "secret");
    EXPECT_TRUE(Logged("Sent connect request to proxy at " + proxy.Address().ToString() + "\n"));
    ASSERT_TRUE(Pump({&client}, [&] { return proxy.Got(NetworkManager::kProxyClientInit); }, {&proxy}));
    EXPECT_TRUE(Logged("Sending init req. to 127.0.0.1:9999, relayed through proxy"));

    const auto request = std::find_if(proxy.received.begin(), proxy.received.end(),
                                      [](const auto& data) { return data[0] == NetworkManager::kProxyClientInit; });
    net::BitStream stream(request->data(), request->size());
    stream.IgnoreBytes(1);
    int32_t first = 0, last = 0;
    net::SystemAddress server;
    bool passwordFollows = true, useNat = true;
    ASSERT_TRUE(stream.Read(first) && net::ReadSystemAddress(stream, server) && stream.ReadBit(passwordFollows) &&
                stream.ReadBit(useNat) && stream.Read(last));
    EXPECT_EQ(1, first);
    EXPECT_EQ(LoopbackAddress(9999), server);
    EXPECT_FALSE(passwordFollows);
    EXPECT_FALSE(useNat);
    EXPECT_EQ(1, last);
    for (const auto& data : proxy.received)
        EXPECT_EQ(std::string(data.begin(), data.end()).find("secret"), std::string::npos);
}

TEST_F(NetworkNatTest, AProxyThatRefusesOurPasswordIsNamedAsTheProxy)
{
    RawPeer proxy;
    proxy.peer.SetIncomingPassword("relay-only");
    NetworkManager& client = ClientUsing(proxy, "", "wrong");
    ASSERT_TRUE(Pump({&client}, [&] { return MessageSent("client OnFailedToConnect 23"); }, {&proxy}));
    EXPECT_TRUE(Logged("The proxy server is using a password and has refused our connection because we did not set "
                       "it correctly."));
    EXPECT_FALSE(Logged("The remote system is using a password and has refused our connection because we did not "
                        "set the correct password."));
}

TEST_F(NetworkNatTest, LosingTheProxyEndsAClientsConnection)
{
    RawPeer proxy;
    NetworkManager& client = ClientUsing(proxy);
    ASSERT_TRUE(Pump({&client}, [&] { return proxy.Got(NetworkManager::kProxyClientInit); }, {&proxy}));
    // The server's initialisation, relayed by the proxy, makes the peer a client of the server behind it.
    net::BitStream init;
    init.Write(static_cast<uint8_t>(NetworkManager::kClientInit));
    for (int32_t value : {1, 0, 1, 50, 0})
        init.Write(value);
    proxy.Send(init, LoopbackAddress(client.GetLocalPort()));
    ASSERT_TRUE(Pump({&client}, [&] { return client.IsClient(); }, {&proxy}));
    EXPECT_TRUE(MessageSent("client OnConnectedToServer"));
    EXPECT_EQ(proxy.Address(), client.GetServerAddress());
    proxy.peer.CloseConnection(LoopbackAddress(client.GetLocalPort()), true);
    ASSERT_TRUE(Pump({&client}, [&] { return MessageSent("client OnDisconnectedFromServer 19"); }, {&proxy}));
    EXPECT_TRUE(Logged("Lost connection to proxy server at " + proxy.Address().ToString()));
    EXPECT_FALSE(Logged("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(NetworkManager::kDisconnected, client.GetPeerType());
}

TEST_F(NetworkNatTest, AServerReconnectsToAFacilitatorThatDroppedIt)
{
    RawPeer facilitator;
    NetworkManager& server = NewServer();
    server.m_FacilitatorAddress = facilitator.Address();
    ASSERT_TRUE(server.GetPeer().Connect("127.0.0.1", facilitator.Port(), ""));
    ASSERT_TRUE(Pump({&server}, [&] { return facilitator.Count(net::kIdNewIncomingConnection) == 1; }, {&facilitator}));
    facilitator.peer.CloseConnection(LoopbackAddress(server.GetLocalPort()), true);
    ASSERT_TRUE(Pump({&server}, [&] { return facilitator.Count(net::kIdNewIncomingConnection) == 2; }, {&facilitator}));
    EXPECT_TRUE(Logged("Connection lost to NAT facilitator, reconnecting.\n"));
    EXPECT_FALSE(LoggedPrefix("A client has disconnected from this server."));
}

TEST_F(NetworkNatTest, AClientThatLosesTheFacilitatorKeepsItsServer)
{
    RawPeer facilitator;
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    client.m_FacilitatorAddress = facilitator.Address();
    ASSERT_TRUE(client.GetPeer().Connect("127.0.0.1", facilitator.Port(), ""));
    ASSERT_TRUE(
        Pump({&server, &client}, [&] { return facilitator.Got(net::kIdNewIncomingConnection); }, {&facilitator}));
    NetworkMessages().clear();
    facilitator.peer.CloseConnection(LoopbackAddress(client.GetLocalPort()), true);
    PumpFor({&server, &client}, 0.3, {&facilitator});
    EXPECT_TRUE(client.IsClient());
    EXPECT_EQ(1, client.GetPlayerCount());
    EXPECT_FALSE(MessageSent("client OnDisconnectedFromServer 19"));
    EXPECT_FALSE(Logged("The server has disconnected from the client. Most likely the server has shut down."));
}

TEST_F(NetworkNatTest, ProxyConnectFailsWithoutAProxyHost)
{
    NetworkManager& client = NewManager("client");
    client.m_UseProxy = true;
    EXPECT_EQ(-2, client.ConnectToAddress("127.0.0.1", 9999, ""));
    EXPECT_TRUE(Logged("Cannot resolve proxy address, make sure you are connected to the internet before connecting "
                       "to a server."));
    EXPECT_TRUE(Logged("Failed to connect to proxy server at 0.0.0.0:10746\n"));
}

TEST_F(NetworkNatTest, PunchThroughResultsReachTheLogAndTheScripts)
{
    RawPeer facilitator;
    NetworkManager& client = ClientOf(facilitator);
    EXPECT_TRUE(Logged("Connected to facilitator at " + facilitator.Address().ToString() + "\n"));
    EXPECT_TRUE(Logged("Doing NAT punch through to 77 using " + facilitator.Address().ToString() + "\n"));
    const std::string guid = facilitator.peer.GetMyGuid().ToString();
    const std::string from = facilitator.Address().ToString();

    struct Case
    {
        std::vector<uint8_t> message;
        std::string log;
        std::string script; // empty: none; "-": not checked
    };
    const Case cases[] = {
        {{69, 0, 0, 0, 0, 0, 0, 0, 77},
         "NAT target 77 not connected to NAT facilitator " + from + "\n",
         "client OnFailedToConnect 69"},
        {{71, 0, 0, 0, 0, 0, 0, 0, 77}, "Connection to target 77 lost\n", "client OnFailedToConnect 71"},
        {{73, 0x80},
         "Initiating NAT punchthrough attempt to target " + guid + " failed\n",
         "client OnFailedToConnect 73"},
        {{73, 0x00}, "Receiving NAT punchthrough attempt from target " + guid + " failed\n", ""},
        {{74, 0}, "Successfully accepted NAT punchthrough connection from " + from + "\n", ""},
        // The server here is the facilitator itself, already connected.
        {{74, 1}, "Successfully performed NAT punchthrough to " + from + "\n", "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        NetworkMessages().clear();
        facilitator.SendBytes(c.message, LoopbackAddress(client.GetLocalPort()));
        EXPECT_TRUE(Pump({&client}, [&] { return Logged(c.log); }, {&facilitator}));
        PumpFor({&client}, 0.05, {&facilitator});
        if (c.script.empty())
            EXPECT_TRUE(NetworkMessages().empty());
        else if (c.script != "-")
        {
            EXPECT_TRUE(MessageSent(c.script));
        }
    }
    EXPECT_EQ(facilitator.Address(), client.GetServerAddress());
}

TEST_F(NetworkNatTest, OnlyAPingedAddressTakesOverTheInternalConnect)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewManager("client");
    ASSERT_TRUE(client.ConnectInternally({LoopbackAddress(server.GetLocalPort())}, ""));
    ASSERT_TRUE(client.IsInternalConnectPending());

    // A pong from an address that was never pinged redirects nothing.
    SendForgedPong(static_cast<uint16_t>(client.GetLocalPort()));
    EXPECT_TRUE(Pump({&client}, [&] { return LoggedPrefix("Ignoring a pong from 127.0.0.1:"); }));
    EXPECT_TRUE(client.IsInternalConnectPending());

    EXPECT_TRUE(Pump({&server, &client}, [&] { return client.IsClient(); }));
    EXPECT_TRUE(Logged("Received pong from " + LoopbackAddress(server.GetLocalPort()).ToString()));
    EXPECT_FALSE(client.IsInternalConnectPending());
}

TEST_F(NetworkNatTest, AnInternalConnectNobodyAnswersFailsAfterFiveSeconds)
{
    UseClock(1.0);
    NetworkManager& client = NewManager("client");
    ASSERT_TRUE(client.ConnectInternally({LoopbackAddress(9)}, ""));
    // Counted in whole seconds: 5.9 of them are not more than 5.
    SetClock(6.9);
    Frame(client);
    EXPECT_TRUE(client.IsInternalConnectPending());
    EXPECT_FALSE(MessageSent("client OnFailedToConnect -5"));
    SetClock(7.0);
    Frame(client);
    EXPECT_FALSE(client.IsInternalConnectPending());
    EXPECT_TRUE(Logged("Unable to connect internally to NAT target(s), no response."));
    EXPECT_TRUE(MessageSent("client OnFailedToConnect -5"));

    // The error follows the debug level; the message is sent all the same.
    client.m_DebugLevel = -1;
    m_Log.messages.clear();
    NetworkMessages().clear();
    ASSERT_TRUE(client.ConnectInternally({LoopbackAddress(9)}, ""));
    SetClock(13.0);
    Frame(client);
    EXPECT_FALSE(client.IsInternalConnectPending());
    EXPECT_FALSE(Logged("Unable to connect internally to NAT target(s), no response."));
    EXPECT_TRUE(MessageSent("client OnFailedToConnect -5"));
}

TEST_F(NetworkNatTest, ADisconnectEndsAPendingInternalConnect)
{
    UseClock(1.0);
    NetworkManager& client = NewManager("client");
    ASSERT_TRUE(client.ConnectInternally({LoopbackAddress(9)}, ""));
    client.Disconnect(0, true);
    EXPECT_FALSE(client.IsInternalConnectPending());
    SetClock(10.0);
    Frame(client);
    EXPECT_FALSE(Logged("Unable to connect internally to NAT target(s), no response."));
    EXPECT_FALSE(MessageSent("client OnFailedToConnect -5"));
}

TEST_F(NetworkNatTest, TheTestersNatTypeBecomesTheTestStatus)
{
    const std::pair<uint8_t, int> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    for (const auto& [type, status] : cases)
    {
        SCOPED_TRACE(static_cast<int>(type));
        RawPeer tester;
        NetworkManager& manager = NewManager("client");
        StartTest(manager, tester, 1, net::kIdNatTypeDetectionRequest);
        // The tester answers the peer that asked: its only connection.
        net::BitStream reply;
        reply.Write(static_cast<uint8_t>(net::kIdNatTypeDetectionResult));
        reply.Write(type);
        tester.peer.Send(reply, net::kHighPriority, net::kReliable, 0, net::kUnassignedSystemAddress, true);
        EXPECT_TRUE(Pump({&manager}, [&] { return manager.GetTestStatus() == status; }, {&tester}));
        EXPECT_EQ(0, manager.GetConnectionTester()->GetPhase());
    }
    EXPECT_TRUE(Logged("Connection Tester returned invalid NAT type."));
}

TEST_F(NetworkNatTest, APortTheTesterCannotReachEndsWithThree)
{
    RawPeer tester;
    NetworkManager& server = NewServer();
    StartTest(server, tester, 2, ConnectionTester::kPortTestRequest);
    const auto request = std::find_if(tester.received.begin(), tester.received.end(),
                                      [](const auto& data) { return data[0] == ConnectionTester::kPortTestRequest; });
    net::BitStream stream(request->data() + 1, request->size() - 1);
    int32_t port = 0;
    ASSERT_TRUE(stream.Read(port));
    EXPECT_EQ(server.GetLocalPort(), port);
    net::BitStream reply;
    reply.Write(static_cast<uint8_t>(ConnectionTester::kPortUnreachable));
    tester.peer.Send(reply, net::kHighPriority, net::kReliable, 0, net::kUnassignedSystemAddress, true);
    EXPECT_TRUE(Pump({&server}, [&] { return server.GetTestStatus() == 3; }, {&tester}));
}

TEST_F(NetworkNatTest, TheTesterReachingThePortEndsWithTwo)
{
    RawPeer tester;
    NetworkManager& server = NewServer();
    StartTest(server, tester, 2, ConnectionTester::kPortTestRequest);
    ASSERT_TRUE(tester.peer.Connect("127.0.0.1", static_cast<uint16_t>(server.GetLocalPort()), ""));
    EXPECT_TRUE(Pump({&server}, [&] { return server.GetTestStatus() == 2; }, {&tester}));
    EXPECT_EQ(0, server.GetConnectionTester()->GetPhase());
    // A later unreachable report changes nothing: the test is over.
    PumpFor({&server}, 0.05, {&tester});
    EXPECT_EQ(2, server.GetTestStatus());
}

TEST_F(NetworkNatTest, ASilentTesterTimesOutAfterSixtySeconds)
{
    UseClock(1.0);
    RawPeer tester;
    NetworkManager& manager = NewManager("client");
    StartTest(manager, tester, 1, net::kIdNatTypeDetectionRequest);
    SetClock(61.0);
    Frame(manager);
    EXPECT_EQ(-1, manager.GetTestStatus());
    SetClock(61.5);
    Frame(manager);
    EXPECT_EQ(-2, manager.GetTestStatus());
    EXPECT_TRUE(Logged("Timeout during connection test"));
}

TEST_F(NetworkNatTest, WithoutAConfiguredTesterNothingIsSent)
{
    NetworkManager& manager = NewManager("client");
    EXPECT_EQ(-2, manager.TestConnection(1));
    EXPECT_EQ(nullptr, manager.GetConnectionTester());
}
} // namespace
