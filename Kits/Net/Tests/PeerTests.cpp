// Peers on 127.0.0.1 with ephemeral ports: the connect handshake and its
// refusals on both sides, closing and losing a connection, ordered delivery
// under datagram loss, remote procedures by name and plug-ins.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <enet/enet.h>

#include "Kits/Net/Peer.h"

using namespace net;

namespace
{
// A peer with what it received so far.
struct Endpoint
{
    Peer peer;
    std::vector<std::vector<uint8_t>> received;
    std::vector<SystemAddress> senders;

    bool Start(unsigned connections = 4) { return peer.Startup(connections, 0, "127.0.0.1"); }
    uint16_t Port() const { return peer.GetOwnAddress().port; }
    bool Connect(Endpoint& to, const std::string& password = "", unsigned attempts = 12)
    {
        return peer.Connect("127.0.0.1", to.Port(), password, attempts, 100);
    }
    void Drain(bool rawRpc)
    {
        while (Packet* p = rawRpc ? peer.ReceiveIncludingRpc() : peer.Receive())
        {
            received.push_back(p->data);
            senders.push_back(p->systemAddress);
            peer.DeallocatePacket(p);
        }
    }
    void Clear()
    {
        received.clear();
        senders.clear();
    }
    bool Got(uint8_t identifier) const
    {
        for (const auto& data : received)
            if (data.size() == 1 && data[0] == identifier)
                return true;
        return false;
    }
    std::vector<uint8_t> Identifiers() const
    {
        std::vector<uint8_t> ids;
        for (const auto& data : received)
            ids.push_back(data.empty() ? 0 : data[0]);
        return ids;
    }
};

// Services every endpoint until `done` holds or `seconds` pass.
bool PumpUntil(std::initializer_list<Endpoint*> endpoints, const std::function<bool()>& done, double seconds = 5,
               bool rawRpc = false)
{
    const uint64_t end = Peer::GetTime() + static_cast<uint64_t>(seconds * 1000);
    while (Peer::GetTime() < end)
    {
        for (Endpoint* e : endpoints)
            e->Drain(rawRpc);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

SystemAddress Loopback(uint16_t port)
{
    return SystemAddress{0x7F000001, port};
}

// Both started, the client connected to the server.
void StartConnected(Endpoint& server, Endpoint& client)
{
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.Got(kIdNewIncomingConnection); }));
}
}

TEST(Peer, NothingIsOpenBeforeStartup)
{
    Peer peer;
    EXPECT_FALSE(peer.IsActive());
    EXPECT_FALSE(peer.GetOwnAddress().IsAssigned());
    EXPECT_FALSE(peer.Connect("127.0.0.1", 9, ""));
    EXPECT_EQ(nullptr, peer.Receive());
}

TEST(Peer, ConnectOutcomesRaiseTheirIdentifiersOnBothSides)
{
    struct Case
    {
        const char* what;
        std::string serverPassword, clientPassword;
        unsigned serverIncoming;
        bool ban;
        uint8_t client, server;  // 0: nothing raised
    };
    const Case cases[] = {
        {"accepted without a password", "", "", 4, false, kIdConnectionRequestAccepted, kIdNewIncomingConnection},
        {"accepted with the password", "open sesame", "open sesame", 4, false, kIdConnectionRequestAccepted,
         kIdNewIncomingConnection},
        {"wrong password", "open sesame", "open simsim", 4, false, kIdInvalidPassword, 0},
        {"password missing", "open sesame", "", 4, false, kIdInvalidPassword, 0},
        {"full", "", "", 0, false, kIdNoFreeIncomingConnections, 0},
        {"banned", "", "", 4, true, kIdConnectionBanned, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Endpoint server, client;
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(client.Start());
        server.peer.SetIncomingPassword(c.serverPassword);
        server.peer.SetMaximumIncomingConnections(c.serverIncoming);
        if (c.ban)
            server.peer.AddToBanList(Loopback(0));
        ASSERT_TRUE(client.Connect(server, c.clientPassword));
        ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return !client.received.empty(); }));
        EXPECT_EQ(std::vector<uint8_t>{c.client}, client.Identifiers());
        EXPECT_EQ(client.senders[0], Loopback(server.Port()));
        PumpUntil({&server, &client}, [] { return false; }, 0.1);
        EXPECT_EQ(c.server ? std::vector<uint8_t>{c.server} : std::vector<uint8_t>{}, server.Identifiers());
        const bool accepted = c.client == kIdConnectionRequestAccepted;
        EXPECT_EQ(accepted, client.peer.IsConnected(Loopback(server.Port())));
        EXPECT_EQ(accepted ? 1u : 0u, server.peer.NumberOfConnections());
        if (accepted)
        {
            EXPECT_EQ(client.peer.GetMyGuid(), server.peer.GetGuidFromSystemAddress(Loopback(client.Port())));
            EXPECT_EQ(server.peer.GetMyGuid(), client.peer.GetGuidFromSystemAddress(Loopback(server.Port())));
        }
    }
}

TEST(Peer, NoAnswerFailsTheAttemptAndARepeatConnectIsAlreadyConnected)
{
    Endpoint client, silent;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(silent.Start());
    const uint16_t port = silent.Port();
    silent.peer.Shutdown(0);
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", port, "", 2, 100));
    ASSERT_TRUE(PumpUntil({&client}, [&] { return !client.received.empty(); }));
    EXPECT_EQ(std::vector<uint8_t>{kIdConnectionAttemptFailed}, client.Identifiers());

    Endpoint server;
    ASSERT_TRUE(server.Start());
    client.Clear();
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.Got(kIdConnectionRequestAccepted); }));
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.Got(kIdAlreadyConnected); }));
    EXPECT_EQ(1u, server.peer.NumberOfConnections());
}

TEST(Peer, GracefulCloseAndShutdownNotifyLostPeersTimeOut)
{
    Endpoint server, a, b, c;
    ASSERT_TRUE(server.Start());
    for (Endpoint* e : {&a, &b, &c})
    {
        ASSERT_TRUE(e->Start());
        e->peer.SetTimeoutTime(300);
        ASSERT_TRUE(e->Connect(server));
    }
    server.peer.SetTimeoutTime(300);
    ASSERT_TRUE(PumpUntil({&server, &a, &b, &c}, [&] { return server.peer.NumberOfConnections() == 3; }));

    // The server closes a's connection; b shuts down politely; c vanishes.
    const uint16_t aPort = a.Port(), bPort = b.Port(), cPort = c.Port();
    server.Clear();
    server.peer.CloseConnection(Loopback(aPort), true);
    b.peer.Shutdown(100);
    c.peer.CloseConnection(Loopback(server.Port()), false);
    ASSERT_TRUE(PumpUntil({&server, &a},
                          [&] { return a.Got(kIdDisconnectionNotification) && server.received.size() == 2; }, 5));
    ASSERT_EQ(2u, server.received.size());
    EXPECT_EQ(kIdDisconnectionNotification, server.received[0][0]);
    EXPECT_EQ(Loopback(bPort), server.senders[0]);
    EXPECT_EQ(kIdConnectionLost, server.received[1][0]);
    EXPECT_EQ(Loopback(cPort), server.senders[1]);
    EXPECT_EQ(0u, server.peer.NumberOfConnections());
    // The closing side itself raises nothing about a.
    for (const SystemAddress& sender : server.senders)
        EXPECT_NE(Loopback(aPort), sender);
}

TEST(Peer, AGoodbyeResentToAnEarlierConnectionDoesNotEndTheNextFromThatPort)
{
    // One connection slot, as the master server's query peer has, so the new
    // attempt takes the slot the closed connection had.
    Endpoint server, client;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start(1));
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.Got(kIdConnectionRequestAccepted); }));
    // Acknowledgements settle, so the goodbye leaves at once.
    PumpUntil({&server, &client}, [] { return false; }, 0.2);
    server.peer.CloseConnection(Loopback(client.Port()), true);
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Got(kIdDisconnectionNotification); }));
    // The server stalls past its resend time before it reads the client's
    // acknowledgement, so it sends the goodbye again just as the client
    // connects anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    client.Clear();
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return !client.received.empty(); }));
    EXPECT_EQ(std::vector<uint8_t>{kIdConnectionRequestAccepted}, client.Identifiers());
    EXPECT_EQ(1u, server.peer.NumberOfConnections());
}

TEST(Peer, AnAnswerToAnAttemptGivenUpDoesNotEndTheNextFromThatPort)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start(1));
    // The server reads nothing until the client has given its first attempt
    // up, then answers both attempts, the first one first.
    ASSERT_TRUE(client.Connect(server, "", 1));
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Got(kIdConnectionAttemptFailed); }));
    client.Clear();
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return !client.received.empty(); }));
    EXPECT_EQ(std::vector<uint8_t>{kIdConnectionRequestAccepted}, client.Identifiers());
    EXPECT_TRUE(PumpUntil({&server, &client}, [&] { return server.peer.NumberOfConnections() == 1; }));
}

TEST(Peer, ReliableOrderedPacketsArriveInOrderUnderLoss)
{
    Endpoint server, client;
    ASSERT_NO_FATAL_FAILURE(StartConnected(server, client));
    server.Clear();
    server.peer.ApplyNetworkSimulator(0.2);
    client.peer.ApplyNetworkSimulator(0.2);
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i)
    {
        BitStream message;
        message.Write(uint8_t(kIdUserPacketEnum));
        message.Write(int32_t(i));
        ASSERT_TRUE(client.peer.Send(message, kHighPriority, kReliableOrdered, 0, Loopback(server.Port()), false));
    }
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.received.size() == kCount; }, 10));
    EXPECT_GT(server.peer.GetDroppedDatagramCount() + client.peer.GetDroppedDatagramCount(), 0u);
    for (int i = 0; i < kCount; ++i)
    {
        BitStream message(server.received[i].data(), server.received[i].size());
        uint8_t id;
        int32_t number = -1;
        ASSERT_TRUE(message.Read(id) && message.Read(number));
        EXPECT_EQ(i, number);
    }
}

TEST(Peer, RemoteProceduresRunByNameOrComeBackRaw)
{
    Endpoint server, client;
    ASSERT_NO_FATAL_FAILURE(StartConnected(server, client));
    std::vector<std::string> calls;
    server.peer.RegisterRpc("Greet", [&](RpcParameters& p) {
        BitStream payload(p.input, (p.numberOfBitsOfData + 7) / 8);
        std::string text;
        payload.ReadCompressedString(text);
        calls.push_back(text + " " + std::to_string(p.numberOfBitsOfData) + " " +
                        (p.hasTimestamp ? std::to_string(p.remoteTimestamp) : "-") + " " +
                        (p.sender == Loopback(client.Port()) ? "client" : "?"));
    });
    BitStream payload;
    payload.WriteCompressedString("hi");
    const uint64_t time = 123456789;
    const SystemAddress to = Loopback(server.Port());
    ASSERT_TRUE(client.peer.Rpc("Greet", &payload, kHighPriority, kReliableOrdered, 0, to, false, &time));
    ASSERT_TRUE(client.peer.Rpc("Greet", &payload, kHighPriority, kReliableOrdered, 0, to, false, nullptr));
    ASSERT_TRUE(client.peer.Rpc("Missing", nullptr, kHighPriority, kReliableOrdered, 0, to, false, nullptr));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return calls.size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"hi 32 123456789 client", "hi 32 - client"}), calls);

    // The raw receive hands the calls out; the caller runs them.
    server.Clear();
    ASSERT_TRUE(client.peer.Rpc("Missing", nullptr, kHighPriority, kReliableOrdered, 0, to, false, nullptr));
    ASSERT_TRUE(client.peer.Rpc("Greet", &payload, kHighPriority, kReliableOrdered, 0, to, false, nullptr));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.received.size() == 2; }, 5, true));
    EXPECT_EQ(kIdRpc, server.received[0][0]);
    const SystemAddress from = Loopback(client.Port());
    EXPECT_EQ("unknown function Missing",
              server.peer.HandleRpcPacket(server.received[0].data(), server.received[0].size(), from));
    EXPECT_EQ("", server.peer.HandleRpcPacket(server.received[1].data(), server.received[1].size(), from));
    EXPECT_EQ(3u, calls.size());
    // Cut anywhere, a call is refused with a text and runs nothing.
    const std::vector<uint8_t>& call = server.received[1];
    for (size_t length = 0; length < call.size(); ++length)
        EXPECT_NE("", server.peer.HandleRpcPacket(call.data(), length, from)) << length;
    EXPECT_EQ(3u, calls.size());
}

TEST(Peer, PluginsSeePacketsFirstAndMayKeepThem)
{
    struct KeepConnectionEvents : PeerPlugin
    {
        int attached = 0, updates = 0, kept = 0;
        void OnAttach(Peer&) override { ++attached; }
        void OnDetach(Peer&) override { --attached; }
        void Update(Peer&) override { ++updates; }
        bool OnReceive(Peer&, Packet& packet) override
        {
            const bool keep = packet.data[0] == kIdConnectionRequestAccepted;
            kept += keep;
            return keep;
        }
    } plugin;
    Endpoint server, client;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start());
    client.peer.AttachPlugin(&plugin);
    client.peer.AttachPlugin(&plugin);
    EXPECT_EQ(1, plugin.attached);
    ASSERT_TRUE(client.Connect(server));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return plugin.kept == 1; }));
    EXPECT_TRUE(client.received.empty());
    EXPECT_GT(plugin.updates, 0);
    client.peer.DetachPlugin(&plugin);
    EXPECT_EQ(0, plugin.attached);
}

TEST(Peer, ConnectionEventsCannotBeForgedAsData)
{
    Endpoint server, client;
    ASSERT_NO_FATAL_FAILURE(StartConnected(server, client));
    server.Clear();
    std::vector<uint8_t> raised;
    for (uint8_t identifier = kIdConnectionRequestAccepted; identifier <= kIdInvalidPassword; ++identifier)
        raised.push_back(identifier);
    raised.push_back(kIdPong);
    for (uint8_t identifier : raised)
    {
        BitStream forged, stamped;
        forged.Write(identifier);
        stamped.Write(uint8_t(kIdTimestamp));
        stamped.Write(uint64_t(1));
        stamped.Write(identifier);
        client.peer.Send(forged, kHighPriority, kReliableOrdered, 0, Loopback(server.Port()), false);
        client.peer.Send(stamped, kHighPriority, kReliableOrdered, 0, Loopback(server.Port()), false);
    }
    BitStream real;
    real.Write(uint8_t(kIdUserPacketEnum));
    client.peer.Send(real, kHighPriority, kReliableOrdered, 0, Loopback(server.Port()), false);
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return !server.received.empty(); }));
    PumpUntil({&server, &client}, [] { return false; }, 0.05);
    EXPECT_EQ(std::vector<uint8_t>{kIdUserPacketEnum}, server.Identifiers());
    EXPECT_EQ(1u, server.peer.NumberOfConnections());
}

TEST(Peer, AnUnconnectedPingIsAnsweredWithAPongFromThePingedAddress)
{
    Endpoint pinger, target, idle;
    ASSERT_TRUE(pinger.Start());
    ASSERT_TRUE(target.Start());
    EXPECT_FALSE(idle.peer.Ping(Loopback(target.Port())));  // inactive
    ASSERT_TRUE(pinger.peer.Ping(Loopback(target.Port())));
    ASSERT_TRUE(PumpUntil({&pinger, &target}, [&] { return pinger.Got(kIdPong); }));
    EXPECT_EQ(Loopback(target.Port()), pinger.senders.back());
    EXPECT_TRUE(target.received.empty());
    EXPECT_EQ(0u, target.peer.NumberOfConnections());
}

namespace
{
// A UDP relay on 127.0.0.1 between one client and a server, keeping a copy
// of every datagram it forwards.
class RecordingRelay
{
public:
    explicit RecordingRelay(uint16_t serverPort) : m_Server(Loopback(serverPort))
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        fcntl(m_Socket, F_SETFL, O_NONBLOCK);
    }
    ~RecordingRelay() { close(m_Socket); }
    uint16_t Port() const { return m_Port; }
    // Forwards what has arrived: from the server to the client, from anyone else to the server.
    void Forward()
    {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t size;
        while ((size = recvfrom(m_Socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0)
        {
            datagrams.emplace_back(buffer, buffer + size);
            const bool fromServer = ntohs(from.sin_port) == m_Server.port;
            if (!fromServer)
                m_Client = from;
            sockaddr_in to = fromServer ? m_Client : from;
            if (!fromServer)
                to.sin_port = htons(m_Server.port);
            sendto(m_Socket, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            length = sizeof from;
        }
    }
    std::vector<std::vector<uint8_t>> datagrams;

private:
    SystemAddress m_Server;
    sockaddr_in m_Client{};
    int m_Socket = -1;
    uint16_t m_Port = 0;
};
}

TEST(Peer, ThePasswordNeverTravels)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(client.Start());
    const std::string password = "correct horse battery staple";
    server.peer.SetIncomingPassword(password);
    RecordingRelay relay(server.Port());
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", relay.Port(), password, 12, 100));
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
        relay.Forward();
        return client.Got(kIdConnectionRequestAccepted) && server.Got(kIdNewIncomingConnection);
    }));
    ASSERT_FALSE(relay.datagrams.empty());
    for (const auto& datagram : relay.datagrams)
        EXPECT_EQ(datagram.end(), std::search(datagram.begin(), datagram.end(), password.begin(), password.end()));
}

namespace
{
// A host that connects to a peer's port and never says hello. "Silent" ones
// finish the transport's handshake, read what arrives and connect again
// whenever they are dropped; the others never even acknowledge the
// transport's answer and try again from a new port every `retryMs`.
class HalfOpenHost
{
public:
    HalfOpenHost(uint16_t port, bool silent, unsigned retryMs) : m_Port(port), m_Silent(silent), m_RetryMs(retryMs)
    {
        Dial();
    }
    ~HalfOpenHost() { enet_host_destroy(m_Host); }
    void Pump()
    {
        if (!m_Silent)
        {
            if (Peer::GetTime() >= m_DialledAt + m_RetryMs)
                Dial();
            return;
        }
        ENetEvent event;
        while (enet_host_service(m_Host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            {
                ++dropped;
                Connect();
            }
        }
    }
    int dropped = 0;  // times a silent host was dropped

private:
    void Dial()
    {
        if (m_Host != nullptr)
            enet_host_destroy(m_Host);
        ENetAddress any{};
        any.host = htonl(INADDR_LOOPBACK);
        m_Host = enet_host_create(&any, 1, 2, 0, 0);
        Connect();
        m_DialledAt = Peer::GetTime();
    }
    void Connect()
    {
        ENetAddress to{};
        to.host = htonl(INADDR_LOOPBACK);
        to.port = m_Port;
        enet_host_connect(m_Host, &to, 2, 0);
        enet_host_flush(m_Host);
    }
    ENetHost* m_Host = nullptr;
    uint16_t m_Port;
    bool m_Silent;
    unsigned m_RetryMs;
    uint64_t m_DialledAt = 0;
};
}

// Hosts that connect and never complete the handshake are dropped at the
// handshake deadline and never hold more than the slots set aside for
// them, so a client with the password gets in within the deadline and a
// second while they keep trying: six hosts (three that finish the
// transport's handshake and reconnect when dropped, three that never
// acknowledge it and retry from new ports), and a flood of forty attempts
// at once, more than the half-open slots.
TEST(Peer, HalfOpenConnectionsNeverKeepALegitimateClientOut)
{
    struct Case
    {
        const char* what;
        int silent, unanswering;
        unsigned retryMs;
    };
    const Case cases[] = {{"six hosts that keep trying", 3, 3, 200}, {"forty attempts at once", 0, 40, 100000}};
    constexpr unsigned kDeadlineMs = 800;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Endpoint server, client;
        ASSERT_TRUE(server.Start(2));
        server.peer.SetIncomingPassword("open sesame");
        server.peer.SetHandshakeTimeout(kDeadlineMs);
        std::vector<std::unique_ptr<HalfOpenHost>> hosts;
        for (int i = 0; i < c.silent + c.unanswering; ++i)
            hosts.push_back(std::make_unique<HalfOpenHost>(server.Port(), i < c.silent, c.retryMs));
        auto pumpHosts = [&] {
            for (auto& host : hosts)
                host->Pump();
        };
        // The hosts hold their slots past one deadline first.
        PumpUntil({&server}, [&] { pumpHosts(); return false; }, 1.5 * kDeadlineMs / 1000.0);
        for (int i = 0; i < c.silent; ++i)
            EXPECT_GE(hosts[size_t(i)]->dropped, 1) << "silent host " << i << " outlived the deadline";

        ASSERT_TRUE(client.Start());
        const uint64_t started = Peer::GetTime();
        ASSERT_TRUE(client.Connect(server, "open sesame"));
        EXPECT_TRUE(PumpUntil({&server, &client},
                              [&] {
                                  pumpHosts();
                                  return client.Got(kIdConnectionRequestAccepted);
                              },
                              (kDeadlineMs + 1000) / 1000.0))
            << client.Identifiers().size() << " other outcomes";
        EXPECT_LT(Peer::GetTime() - started, kDeadlineMs + 1000);
        EXPECT_EQ(std::vector<uint8_t>{kIdNewIncomingConnection}, server.Identifiers());
        EXPECT_EQ(1u, server.peer.NumberOfConnections());
    }
}
