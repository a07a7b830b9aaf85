/*
 * Runs one reachability test at a time over a transport peer of its own. Start opens the
 * connection, and the request itself goes out from StartTest once the tester has accepted it.
 * Update then drains the packets through Handle, where a result or a connection failure leads to
 * Finish. Finish stores the status, sets the phase back to 0 and shuts the peer down, after which
 * Update just returns the stored status.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/ObjectLog.h"

ConnectionTester::ConnectionTester(NetworkManager& manager, const net::SystemAddress& tester)
    : m_Manager(manager), m_Peer(std::make_unique<net::Peer>()), m_TesterAddress(tester)
{
    m_Peer->AttachPlugin(&m_Detection);
}

ConnectionTester::~ConnectionTester()
{
    // The detection client is declared after the peer and so would be destroyed first. Detaching
    // it and then releasing the peer here keeps the peer from holding a destroyed plugin.
    m_Peer->DetachPlugin(&m_Detection);
    m_Peer.reset();
}

int ConnectionTester::Start(int phase)
{
    const bool loopback = (m_TesterAddress.ip >> 24) == 127;
    if (phase <= 0 || !m_Peer->Startup(1, 0, loopback ? "127.0.0.1" : "") ||
        !m_Peer->Connect(IPv4Text(m_TesterAddress).c_str(), m_TesterAddress.port, ""))
    {
        m_Status = -2;
        return m_Status;
    }
    m_Phase = phase;
    m_Status = -1;
    // The timeout counts from here, so it covers connecting as well as the test.
    m_StartedAt = NetworkRealTime();
    return m_Status;
}

void ConnectionTester::StartTest()
{
    if (m_Phase == 1)
    {
        m_Manager.LogInfo(nullptr, "Starting NAT connection test.");
        m_Detection.DetectNATType(m_TesterAddress);
        return;
    }
    // Any phase other than 1 tests the port. The request carries the game peer's port, not that of
    // the peer it is sent from.
    const int port = m_Manager.GetLocalPort();
    net::BitStream request;
    request.Write(static_cast<uint8_t>(kPortTestRequest));
    request.Write(int32_t{port});
    m_Peer->Send(request, net::kHighPriority, net::kReliable, 0, m_TesterAddress, false);
    m_Manager.LogInfo(nullptr, "Connection Tester requesting test on external IP and port %d", port);
}

void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_Phase = 0;
    m_Peer->Shutdown(200);
}

void ConnectionTester::ReachedByTester()
{
    Finish(2);
}

int ConnectionTester::Update()
{
    // Checked before the peer's activity, so a test with no incoming packets still ends.
    if (m_Phase > 0 && NetworkRealTime() - m_StartedAt > kTimeoutSeconds)
    {
        ObjectLog(kObjectLogPlain, "Timeout during connection test");
        Finish(-2);
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_Phase <= 0)
        return m_Status;
    // Activity is checked again each round because Handle may have finished the test and shut the
    // peer down.
    while (m_Peer->IsActive())
    {
        net::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        Handle(*packet);
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}

void ConnectionTester::Handle(const net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    switch (packet.data[0])
    {
    case net::kIdConnectionAttemptFailed:
        m_Manager.LogInfo(nullptr, "Failed to connect to connection tester at %s", sender.c_str());
        Finish(-2);
        break;
    case net::kIdAlreadyConnected:
        m_Manager.LogInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
        // The connection already exists, so no acceptance will follow; the test is started from
        // here instead.
        StartTest();
        break;
    case net::kIdConnectionRequestAccepted:
        StartTest();
        break;
    case net::kIdNoFreeIncomingConnections:
        m_Manager.LogError(nullptr, "The connection tester is not accepting new connections, test finished.");
        Finish(-2);
        break;
    case net::kIdDisconnectionNotification:
        m_Manager.LogInfo(nullptr, "Disconnected from connection tester.");
        Finish(-2);
        break;
    case net::kIdConnectionLost:
        m_Manager.LogError(nullptr, "Lost connection to connection tester.");
        Finish(-2);
        break;
    case net::kIdConnectionBanned:
        m_Manager.LogInfo(nullptr, "The connection tester has banned this connection.");
        Finish(-2);
        break;
    case net::kIdNatTypeDetectionResult:
    {
        // NAT types 0 to 4 in order: none, full cone, address restricted,
        // port restricted, symmetric.
        static constexpr int kStatusOfType[] = {2, 7, 8, 5, 6};
        // A packet without a second byte gives -1 and is rejected below, before the value is used
        // as an index. Type 3, for example, becomes status 5.
        const int type = packet.length() >= 2 ? packet.data[1] : -1;
        if (type < 0 || type > net::kNatTypeSymmetric)
        {
            m_Manager.LogError(nullptr, "Connection Tester returned invalid NAT type.");
            Finish(-2);
            break;
        }
        Finish(kStatusOfType[type]);
        break;
    }
    case kPortUnreachable:
        Finish(3);
        break;
    default:
        m_Manager.LogInfo(nullptr, "Received invalid message type %d from connection tester at %s", packet.data[0],
                          sender.c_str());
        break;
    }
}
