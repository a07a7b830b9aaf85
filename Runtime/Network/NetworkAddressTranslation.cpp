// The network manager's side of the services that help peers behind
// address translators: the facilitator's punch-through, the proxy's relay,
// the connection tester, joining a server by its internal addresses, and
// the ping thread.
#include <algorithm>

#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"

namespace network_nat
{
constexpr int kConnectAttempts = 12;
constexpr int kConnectIntervalMs = 500;
// An internal connect fails once more than this many whole seconds passed.
constexpr int kInternalConnectSeconds = 5;

// Resolves `host` into `address` (keeping its port) while its IPv4 part is 0.
bool ResolveService(net::SystemAddress& address, const std::string& host)
{
    if (address.ip != 0)
        return true;
    net::SystemAddress resolved;
    if (!net::ResolveSystemAddress(host.c_str(), address.port, resolved))
        return false;
    address.ip = resolved.ip;
    return true;
}
} // namespace network_nat

bool NetworkManager::ResolveFacilitatorAddress()
{
    return network_nat::ResolveService(m_FacilitatorAddress, m_FacilitatorHost);
}

bool NetworkManager::ResolveProxyAddress()
{
    if (network_nat::ResolveService(m_ProxyAddress, m_ProxyHost))
        return true;
    ObjectLogError("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a "
                   "server.");
    return false;
}

bool NetworkManager::ResolveConnectionTesterAddress()
{
    return network_nat::ResolveService(m_ConnectionTesterAddress, m_ConnectionTesterHost);
}

void NetworkManager::SetFacilitatorAddress(const net::SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_Peer->IsConnected(m_PreviousFacilitatorAddress) &&
        !m_Peer->Connect(IPv4Text(address).c_str(), address.port, "", network_nat::kConnectAttempts,
                         network_nat::kConnectIntervalMs))
        ObjectLogError("Internal problem connecting to new facilitator address");
}

// A server keeps its facilitator: a lost link is made again at once.
void NetworkManager::ReconnectToFacilitator()
{
    if (m_Peer->Connect(IPv4Text(m_FacilitatorAddress).c_str(), m_FacilitatorAddress.port, "",
                        network_nat::kConnectAttempts, network_nat::kConnectIntervalMs))
        ObjectLog(kObjectLogPlain, "Connection lost to NAT facilitator, reconnecting.\n");
    else
        LogError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
}

int NetworkManager::ConnectThroughFacilitator(net::NetGuid target, const std::string& password)
{
    if (!ResolveFacilitatorAddress())
    {
        LogError(nullptr, "Cannot resolve the facilitator address");
        return -4;
    }
    if (!StartClientPeer(m_FacilitatorAddress) ||
        !m_Peer->Connect(IPv4Text(m_FacilitatorAddress).c_str(), m_FacilitatorAddress.port, "",
                         network_nat::kConnectAttempts, network_nat::kConnectIntervalMs))
    {
        ObjectLogError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                       "existing connections.");
        return -3;
    }
    if (!m_NatPunchthrough.IsAttached())
        m_Peer->AttachPlugin(&m_NatPunchthrough);
    m_UseNat = true;
    m_NatTarget = target;
    m_ServerPassword = password;
    return 0;
}

bool NetworkManager::ConnectInternally(const std::vector<net::SystemAddress>& addresses, const std::string& password)
{
    if (addresses.empty() || !StartClientPeer(addresses.front()))
        return false;
    m_PingedAddresses.clear();
    for (const net::SystemAddress& address : addresses)
        if (m_Peer->Ping(address))
            m_PingedAddresses.push_back(address);
    m_ServerPassword = password;
    m_InternalConnectPending = true;
    m_InternalConnectStartedAt = NetworkRealTime();
    return true;
}

void NetworkManager::OnPong(net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    ObjectLog(kObjectLogPlain, ObjectFormat("Received pong from %s", sender.c_str()));
    if (!m_InternalConnectPending)
        return;
    // Only an address that was pinged may take over the pending connect.
    if (std::find(m_PingedAddresses.begin(), m_PingedAddresses.end(), packet.systemAddress) == m_PingedAddresses.end())
    {
        LogError(nullptr, "Ignoring a pong from %s, which was not pinged", sender.c_str());
        return;
    }
    m_InternalConnectPending = false;
    m_PingedAddresses.clear();
    const std::string password = m_ServerPassword;
    ConnectToAddress(IPv4Text(packet.systemAddress), packet.systemAddress.port, password);
}

void NetworkManager::OnNatResult(net::Packet& packet, int identifier)
{
    net::BitStream stream(packet.data.data(), packet.length());
    stream.IgnoreBytes(1);
    const std::string sender = packet.systemAddress.ToString();
    const std::string system = packet.guid.ToString();
    switch (identifier)
    {
    case net::kIdNatTargetNotConnected:
    case net::kIdNatConnectionToTargetLost:
    {
        uint64_t target = 0;
        stream.Read(target);
        const std::string guid = net::NetGuid{target}.ToString();
        if (identifier == net::kIdNatTargetNotConnected)
            LogError(nullptr, "NAT target %s not connected to NAT facilitator %s\n", guid.c_str(), sender.c_str());
        else
            LogError(nullptr, "Connection to target %s lost\n", guid.c_str());
        SendNetworkMessage(kOnFailedToConnect, identifier);
        break;
    }
    case net::kIdNatPunchthroughFailed:
    {
        bool initiated = false;
        stream.ReadBit(initiated);
        if (!initiated)
        {
            LogError(nullptr, "Receiving NAT punchthrough attempt from target %s failed\n", system.c_str());
            break;
        }
        LogError(nullptr, "Initiating NAT punchthrough attempt to target %s failed\n", system.c_str());
        SendNetworkMessage(kOnFailedToConnect, identifier);
        break;
    }
    default:
        if (packet.length() < 2 || packet.data[1] == 0)
        {
            LogInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", sender.c_str());
            break;
        }
        LogInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.c_str());
        m_ServerAddress = packet.systemAddress;
        if (!m_Peer->Connect(IPv4Text(m_ServerAddress).c_str(), m_ServerAddress.port, m_ServerPassword,
                             network_nat::kConnectAttempts, network_nat::kConnectIntervalMs))
            ObjectLogError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                           "existing connections.");
        break;
    }
}

bool NetworkManager::IsFromProxy(const net::Packet& packet, const char* what) const
{
    if (m_UseProxy && packet.systemAddress == m_ProxyAddress)
        return true;
    LogError(nullptr, "Ignoring a %s from %s, which is not the proxy", what, packet.systemAddress.ToString().c_str());
    return false;
}

void NetworkManager::OnProxyServerInit(net::Packet& packet)
{
    if (!IsFromProxy(packet, "proxy initialisation reply"))
        return;
    net::BitStream stream(packet.data.data(), packet.length());
    stream.IgnoreBytes(1);
    int32_t version = 0;
    uint16_t port = 0;
    stream.Read(version);
    LogDetail(nullptr, "Proxy version %d", version);
    stream.Read(port);
    if (port == 0)
    {
        LogDetail(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkMessage(kOnServerInitialized, -1);
        return;
    }
    m_RelayPort = port;
    LogDetail(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", port);
    SendNetworkMessage(kOnServerInitialized, -2);
}

void NetworkManager::SendProxyServerInit()
{
    if (!m_UseProxy)
    {
        ObjectLogError("Connected to proxy server but proxy support not enabled.");
        return;
    }
    net::BitStream request;
    request.Write(static_cast<uint8_t>(kProxyServerInit));
    request.Write(int32_t{1});
    if (!m_Peer->Send(request, net::kHighPriority, net::kReliableOrdered, 0, m_ProxyAddress, false))
        ObjectLogError("Failed to send server init to proxy server.");
    LogInfo(nullptr, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
}

void NetworkManager::SendProxyClientInit()
{
    // The server's password is proven to the server, never handed to the
    // relay: the password-follows bit stays clear.
    net::BitStream request;
    request.Write(static_cast<uint8_t>(kProxyClientInit));
    request.Write(int32_t{1});
    net::WriteSystemAddress(request, m_ServerAddress);
    request.WriteBit(false);
    request.WriteBit(m_UseNat);
    request.Write(int32_t{1});
    if (!m_Peer->Send(request, net::kHighPriority, net::kReliableOrdered, 0, m_ProxyAddress, false))
        ObjectLogError("Failed to send client init to server.");
    LogInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
}

int NetworkManager::TestConnection(int phase)
{
    if (m_ConnectionTester != nullptr && m_ConnectionTester->GetPhase() > 0)
        return m_TestStatus;
    if (!ResolveConnectionTesterAddress())
    {
        LogError(nullptr, "Cannot resolve the connection tester address");
        m_TestStatus = -2;
        return m_TestStatus;
    }
    m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_ConnectionTesterAddress);
    m_TestStatus = m_ConnectionTester->Start(phase);
    return m_TestStatus;
}

void NetworkManager::UpdateAddressTranslation()
{
    if (m_InternalConnectPending &&
        static_cast<int>(NetworkRealTime() - m_InternalConnectStartedAt) > network_nat::kInternalConnectSeconds)
    {
        m_InternalConnectPending = false;
        m_PingedAddresses.clear();
        LogError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        SendNetworkMessage(kOnFailedToConnect, -5);
    }
    if (m_ConnectionTester != nullptr)
        m_TestStatus = m_ConnectionTester->Update();
    StartPendingPing();
}

void NetworkManager::QueuePing(PingTime& ping)
{
    ping.AddRef();
    m_PendingPings.push_back(&ping);
}

void NetworkManager::StartPendingPing()
{
    if (m_PendingPings.empty() || m_PingRunning.load())
        return;
    if (m_PingThread.joinable())
        m_PingThread.join();
    PingTime* ping = m_PendingPings.front();
    m_PendingPings.pop_front();
    m_PingRunning = true;
    m_PingThread = std::thread(
        [this, ping]
        {
            PingThreadMain(ping);
            m_PingRunning = false;
        });
}

void NetworkManager::StopPingThread()
{
    for (PingTime* ping : m_PendingPings)
        ping->Release();
    m_PendingPings.clear();
    if (m_PingThread.joinable())
        m_PingThread.join();
}

void NetworkManager::ResetServices()
{
    if (m_NatPunchthrough.IsAttached())
        m_Peer->DetachPlugin(&m_NatPunchthrough);
    m_UseNat = false;
    m_FacilitatorAddress = net::SystemAddress{0, kFacilitatorPort};
    m_ConnectionTesterAddress = net::SystemAddress{0, kConnectionTesterPort};
    m_ConnectionTester.reset();
    m_TestStatus = -1;
    StopPingThread();
    m_ProxyAddress = net::SystemAddress{0, kProxyPort};
    m_UseProxy = false;
    m_ProxyPassword.clear();
}
