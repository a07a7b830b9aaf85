/*
 * Runs one multiplayer session over a net::Peer, as server or as client. UpdateConnections drives
 * it: it takes waiting packets one by one, Dispatch picks a handler by identifier, and afterwards
 * the state of the synchronised views goes out at the send rate. A client counts as connected only
 * after a handshake: OnConnectionAccepted sends a request, the server's RegisterPlayer answers
 * with numbers and view ID batches, and OnClientInit stores them. Handlers share the player list,
 * the buffered calls and m_WorkStream, a scratch stream that the next message overwrites.
 * Disconnect returns all of this to the idle state.
 */
#include "Runtime/Network/NetworkManager.h"

#include <algorithm>
#include <cstdarg>
#include <thread>

#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Remote calls are found by these texts, so both ends must use the same spelling for a batch
// request to be answered.
constexpr const char* kRequestViewIDBatch = "__RPCRequestViewIDBatch";
constexpr const char* kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
// A client's peer: the server, and room for the services a client may
// also reach.
constexpr unsigned kClientConnections = 2;
// Twelve attempts 500 ms apart spread an unanswered connect over about six seconds.
constexpr int kConnectAttempts = 12;
constexpr int kConnectIntervalMs = 500;
constexpr int kProtocolVersion = 1;

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// length.
std::string VFormat(const char* format, va_list arguments)
{
    // The measuring pass uses up the argument list it is given, so it works on a copy and leaves
    // `arguments` intact for the second pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, which reports a formatting error, is treated like zero and gives an empty
    // string.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte in the size lets the terminator land on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

int InstanceIDOf(const Object* context)
{
    return context ? context->GetInstanceID() : 0;
}

// Texts written whatever the debug level.
void PlainError(const std::string& text)
{
    ObjectLog(kObjectLogError, text);
}

void PlainLog(const std::string& text)
{
    ObjectLog(kObjectLogPlain, text);
}

// The packet's identifier: its first byte, or after a timestamp (27 and
// 8 bytes of time) the byte that follows.
int PacketIdentifier(const net::Packet& packet)
{
    // Byte 0 is the timestamp mark, bytes 1 to 8 the time, and byte 9 the real identifier, hence
    // at least 10 bytes. A shorter packet keeps the timestamp identifier, which Dispatch reports
    // as unhandled.
    if (packet.data[0] == net::kIdTimestamp && packet.length() >= 10)
        return packet.data[9];
    return packet.data[0];
}

// The smallest compact view ID takes 16 bits.
constexpr size_t kMinimumViewIDBits = 16;

// Visits the components of a hierarchy depth first: each game object's
// components in component order, then its children in child order. Stops
// (and answers false) when `visit` answers false.
template<class Visit>
bool VisitDepthFirst(Transform& node, Visit& visit)
{
    // The order of this walk is part of the protocol: AssignViewIDs pairs received IDs with views
    // by position, so every machine must visit a prefab the same way.
    Kyvex::GameObject& object = *node.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (!visit(object.GetComponentClassIDAtIndex(i), object.GetComponentAtIndex(i)))
            return false;
    for (int child = 0; child < node.GetChildrenCount(); ++child)
        if (!VisitDepthFirst(node.GetChild(child), visit))
            return false;
    return true;
}

// Hands out view IDs to the network views of a hierarchy, depth first.
// False when the IDs ran out.
bool AssignViewIDs(Transform& root, const std::vector<NetworkViewID>& ids, size_t& next)
{
    auto assign = [&](int classID, Kyvex::Component& component) {
        // Components that are not network views are passed over without using up an ID.
        if (!IsDerivedFrom(classID, NetworkView::kClassID))
            return true;
        // Stopping here leaves this view and those after it without a new ID; the caller learns of
        // it from the false result.
        if (next == ids.size())
            return false;
        // `next` belongs to the caller, who compares it with the list size afterwards to detect
        // IDs left over.
        static_cast<NetworkView&>(component).SetViewID(ids[next++]);
        return true;
    };
    return VisitDepthFirst(root, assign);
}

// "OnNetworkInstantiate" on every script of a fresh clone, depth first.
void CallNetworkInstantiate(Transform& root, const NetworkMessageInfo& info)
{
    INetworkScripting* scripting = GetINetworkScripting();
    auto call = [&](int classID, Kyvex::Component& component) {
        if (scripting != nullptr && IsDerivedFrom(classID, kClassID_MonoBehaviour))
            scripting->CallNetworkInstantiate(component, info);
        // Answering true for each component keeps the walk going through the whole hierarchy,
        // whether or not a script was called.
        return true;
    };
    VisitDepthFirst(root, call);
}

float RealTimeSinceStartup()
{
    return static_cast<float>(NetworkRealTime());
}
}

// Without a time manager the clock reads 0, so callers need no check of their own.
double NetworkRealTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetRealtime() : 0.0;
}

std::string IPv4Text(const net::SystemAddress& address)
{
    const std::string text = address.ToString();
    return text.substr(0, text.rfind(':'));
}

// This is a macro because va_start must run inside the variadic function itself. It relies on
// parameters called `context` and `format`, and it returns early when the level is too low, before
// any formatting is paid for.
#define NETWORK_LOG_AT(level, mode)                                  \
    if (m_DebugLevel < (level))                                       \
        return;                                                       \
    va_list arguments;                                                \
    va_start(arguments, format);                                      \
    const std::string text = VFormat(format, arguments);              \
    va_end(arguments);                                                \
    ObjectLog((mode), text, InstanceIDOf(context))

// Level 0 lets errors through at the default debug level; LogInfo needs level 1 and LogDetail
// level 2.
void NetworkManager::LogError(const Object* context, const char* format, ...) const
{
    NETWORK_LOG_AT(0, kObjectLogError);
}

void NetworkManager::LogInfo(const Object* context, const char* format, ...) const
{
    NETWORK_LOG_AT(1, kObjectLogPlain);
}

void NetworkManager::LogDetail(const Object* context, const char* format, ...) const
{
    NETWORK_LOG_AT(2, kObjectLogPlain);
}
#undef NETWORK_LOG_AT

NetworkManager::NetworkManager(MemLabelIdentifier label, int mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<net::Peer>())
{
    // The handlers capture `this`, which works because the manager owns the peer through m_Peer. A
    // call that arrives for one of these names lands directly in the matching method.
    m_Peer->RegisterRpc(kReceiveViewIDBatch, [this](net::RpcParameters& call) { ReceiveViewIDBatch(call); });
    m_Peer->RegisterRpc(kRequestViewIDBatch, [this](net::RpcParameters& call) { RequestViewIDBatch(call); });
    m_Peer->RegisterRpc(kNetworkInstantiate, [this](net::RpcParameters& call) { ReceiveNetworkInstantiate(call); });
    m_Peer->RegisterRpc(kNetworkDestroy, [this](net::RpcParameters& call) { ReceiveNetworkDestroy(call); });
    m_MinimumFreeViewIDs = 100;
    // Uses the ordinary disconnect path to put the session fields into their idle values, so there
    // is one definition of "not connected".
    Disconnect(0, true);
    // The arguments are batch size, minimum of free IDs, server player and own player, in the
    // order OnClientInit uses. The -1 matches m_PlayerID while no number has been given.
    // InitializeServer reads the batch size back, so the 50 set here carries over to a server.
    m_ViewIDAllocator.Reset(50, 100, 0, -1);
}

NetworkManager::~NetworkManager()
{
    StopPingThread();
    // The peer refers to the plugin by address and the plugin is a member of this object, so the
    // link is cut before the members are destroyed.
    m_Peer->DetachPlugin(&m_NatPunchthrough);
}

void NetworkManager::CleanupBeforeDestroy()
{
    StopPingThread();
    m_ConnectionTester.reset();
    m_Peer->Shutdown(0);
    // The view lists hold plain pointers to objects owned elsewhere; clearing them forgets the
    // views and deletes none.
    m_SyncViews.clear();
    m_NonSyncViews.clear();
    m_AllViews.clear();
    GlobalGameManager::CleanupBeforeDestroy();
}

void NetworkManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // The reverse map is not part of Transfer, so it is rebuilt from m_AssetToPrefab after each
    // load. If two GUIDs name the same prefab, the one visited last wins.
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

void NetworkManager::ResetToDefaults()
{
    m_DebugLevel = 0;
    // Fifteen sends per second gives UpdateConnections an interval of about 0.067 seconds.
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NetworkManager)

void NetworkManager::RegisterClass()
{
    RegisterClassAfterBase<NetworkManager, GlobalGameManager>("NetworkManager", false);
}

// Starts listening and takes on the server role. On a bad argument or a failed startup it returns
// false before any session field has changed.
bool NetworkManager::InitializeServer(int connections, int port, const std::string& bindHost)
{
    // The ranges are tested first because the casts in the startup call would otherwise wrap: port
    // 65537 would become port 1.
    if (connections < 0 || port < 0 || port > 0xFFFF ||
        !m_Peer->Startup(static_cast<unsigned>(connections), static_cast<uint16_t>(port), bindHost))
        return false;
    m_PeerType = kServer;
    // The server is player 0. RegisterPlayer raises the counter before using it, so the first
    // client becomes player 1.
    m_PlayerID = 0;
    m_PlayerCounter = 0;
    // All 32 bits set means that every group is sent; ClearConnectionState puts the mask back to
    // 0.
    m_SendGroupMask = ~0u;
    // Keeps the current batch size and makes player 0 both the server and the local owner of IDs.
    m_ViewIDAllocator.Reset(m_ViewIDAllocator.GetBatchSize(), m_MinimumFreeViewIDs, 0, 0);
    return true;
}

bool NetworkManager::StartClientPeer(const net::SystemAddress& target)
{
    // An active peer is used as it is, so a further connect keeps the binding and limits of the
    // first startup.
    if (m_Peer->IsActive())
        return true;
    // A client of a server on this machine stays on the loopback interface.
    if (!m_Peer->Startup(kClientConnections, 0, (target.ip >> 24) == 127 ? "127.0.0.1" : ""))
        return false;
    m_Peer->SetMaximumIncomingConnections(0);
    return true;
}

// Returns 0 once the request is on its way, -3 when a direct attempt could not start and -2 when
// the one to the proxy could not. Success here does not mean connected: the outcome arrives later
// as a packet for OnConnectionAccepted or OnConnectionFailed.
int NetworkManager::ConnectToAddress(const std::string& host, int port, const std::string& password)
{
    net::SystemAddress target;
    const bool valid =
        port >= 0 && port <= 0xFFFF && net::ResolveSystemAddress(host.c_str(), static_cast<uint16_t>(port), target);
    // An address that does not resolve falls through to the common -3 error even when a proxy is
    // in use.
    if (valid && m_UseProxy)
        return ConnectThroughProxy(target, password);
    m_ServerPassword = password;
    // The order of the tests matters: the port is narrowed to 16 bits only after `valid` has
    // confirmed its range, and the peer must be running before it can connect.
    if (!valid || !StartClientPeer(target) ||
        !m_Peer->Connect(host.c_str(), static_cast<uint16_t>(port), password, kConnectAttempts, kConnectIntervalMs))
    {
        PlainError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                   "existing connections.");
        return -3;
    }
    LogInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Connects to the proxy in place of the server and remembers which server was wanted.
int NetworkManager::ConnectThroughProxy(const net::SystemAddress& server, const std::string& password)
{
    // The proxy takes the place of NAT punch-through, so the plugin is detached and m_UseNat
    // cleared; otherwise OnConnectionAccepted could take the facilitator path.
    if (m_NatPunchthrough.IsAttached())
        m_Peer->DetachPlugin(&m_NatPunchthrough);
    m_UseNat = false;
    // ResolveProxyAddress has to come first, since the two calls after it read m_ProxyAddress.
    if (!ResolveProxyAddress() || !StartClientPeer(m_ProxyAddress) ||
        !m_Peer->Connect(IPv4Text(m_ProxyAddress).c_str(), m_ProxyAddress.port, m_ProxyPassword, kConnectAttempts,
                         kConnectIntervalMs))
    {
        PlainError(ObjectFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
        return -2;
    }
    LogInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
    // Holds the real server's address only until OnClientInit replaces it with the proxy's, the
    // address that messages then come from.
    m_ServerAddress = server;
    // An empty argument leaves a server password set earlier in place.
    if (!password.empty())
        m_ServerPassword = password;
    LogInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// Ends the session in a fixed order: registration, peer, script message, and only then the fields,
// so that scripts handling the message can still see which role has ended.
void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    // The host registration goes with the connection it was made over.
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    // Only the manager in the global slot may withdraw the host. The constructor calls this method
    // too, and a manager that is not in the slot must not disturb the registration of the one that
    // is.
    if (master != nullptr && GetNetworkManagerPtr() == this)
    {
        master->UnregisterHost();
        master->StopQueries();
    }
    // A negative timeout counts as 0, because the cast to unsigned would turn it into a very long
    // wait.
    m_Peer->Shutdown(timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0);
    // Scripts hear of a disconnect only if there was a session; a client still waiting for its
    // player number gets no message here.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendNetworkMessage(kOnDisconnectedFromServer, net::kIdDisconnectionNotification);
    if (resetSecurity)
        m_Peer->SetIncomingPassword("");
    ClearConnectionState();
}

void NetworkManager::ClearConnectionState()
{
    m_Players.clear();
    m_BufferedCalls.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = net::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_PlayerCounter = 0;
    // A time before zero makes the first send of the next session due at once: at 15 per second
    // the limit is -1 + 0.067, which any clock value from 0 up exceeds.
    m_LastSendTime = -1.0f;
    // A pending internal connect ends with the connection: no time-out
    // failure is reported for it later.
    m_InternalConnectPending = false;
    m_PingedAddresses.clear();
    m_PlayerSlots.clear();
    // Views outlive the session, so m_AllViews is kept. They are told last and therefore find the
    // peer type, player list and slots already reset.
    for (NetworkViewLink* view : m_AllViews)
        view->OnDisconnected();
}

// Does nothing unless the input manager reports a quit request, so it may be called at other times
// too.
void NetworkManager::CloseConnectionsOnQuit()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->quitRequested)
        return;
    // The 100 ms give the peer time to tell the other side, which Disconnect(0) does not.
    Disconnect(100, true);
    m_MinimumFreeViewIDs = 100;
    ResetServices();
}

// One network step: handle what has arrived, then send state if it is due. Packets are handled
// inside this call, so the script messages they cause run here too.
void NetworkManager::UpdateConnections()
{
    UpdateAddressTranslation();
    // Script calls are registered before any packet is taken, so that a remote call in this batch
    // can find its function.
    RegisterScriptCalls();
    m_CurrentPacket = nullptr;
    // While the queue is paused nothing is taken from the peer; waiting packets stay there for a
    // later update.
    if (m_MessageQueueRunning)
        m_CurrentPacket = m_Peer->ReceiveIncludingRpc();
    while (m_CurrentPacket != nullptr)
    {
        MasterServerInterface* master = GetMasterServerInterfacePtr();
        // Traffic from the master server goes whole to its own interface and never reaches
        // Dispatch.
        if (master != nullptr && m_CurrentPacket->systemAddress == master->GetMasterServerAddress())
            master->HandleMessage(*m_CurrentPacket);
        else
            Dispatch(*m_CurrentPacket, PacketIdentifier(*m_CurrentPacket));
        // The packet is released right after its handler returns, so a handler must copy whatever
        // it wants to keep. The pointer is cleared so that it does not outlive the packet.
        m_Peer->DeallocatePacket(m_CurrentPacket);
        m_CurrentPacket = nullptr;
        // A handler may have paused the queue. The test comes before the next receive, because a
        // packet taken now would be handled in spite of the pause.
        if (!m_MessageQueueRunning)
            break;
        m_CurrentPacket = m_Peer->ReceiveIncludingRpc();
    }
    m_CurrentPacket = nullptr;
    // A handler, or a script it called, may have shut the peer down, and then there is nothing to
    // send through.
    if (!m_Peer->IsActive())
        return;
    const float now = RealTimeSinceStartup();
    // At 15 per second, a send at 10.0 s allows the next after about 10.067 s. With no players the
    // send time is not advanced, so the first player to join does not wait for a fresh interval.
    if (now > m_LastSendTime + 1.0f / m_Sendrate && !m_Players.empty())
    {
        SendStateOfViews();
        m_LastSendTime = now;
    }
    std::this_thread::yield();
}

void NetworkManager::SendStateOfViews()
{
    const net::SystemAddress own = m_Peer->GetOwnAddress();
    // Runs directly over m_SyncViews, so SendState must not link or unlink views: changing the
    // vector would invalidate the loop.
    for (NetworkViewLink* view : m_SyncViews)
    {
        if ((m_SendGroupMask & GroupBit(view->GetGroup())) == 0)
            continue;
        // A server sends every synchronised view, since clients take state from it alone. A client
        // sends just the views it owns; the server would refuse others in ReceiveState.
        if (IsServer() || (IsClient() && view->GetOwnerAddress() == own))
            view->SendState();
    }
}

// `identifier` has already been looked up behind any timestamp, but the packet still begins with
// that timestamp. Handlers that parse the bytes must deal with it themselves, as ReceiveState
// does.
void NetworkManager::Dispatch(net::Packet& packet, int identifier)
{
    const std::string sender = packet.systemAddress.ToString();
    switch (identifier)
    {
    case net::kIdConnectedPing:
        break;
    case net::kIdRpc:
    {
        // The peer returns an error text, and an empty one means that the call went through.
        const std::string error = m_Peer->HandleRpcPacket(packet.data.data(), packet.length(), packet.systemAddress);
        if (!error.empty())
            LogError(nullptr, "%s", error.c_str());
        break;
    }
    case net::kIdConnectionRequestAccepted:
        OnConnectionAccepted(packet);
        break;
    case net::kIdConnectionAttemptFailed:
    case net::kIdAlreadyConnected:
    case net::kIdNoFreeIncomingConnections:
    case net::kIdRsaPublicKeyMismatch:
    case net::kIdConnectionBanned:
    case net::kIdInvalidPassword:
        OnConnectionFailed(packet, identifier);
        break;
    case net::kIdNewIncomingConnection:
        OnNewIncomingConnection(packet);
        break;
    case net::kIdDisconnectionNotification:
    case net::kIdConnectionLost:
        OnDisconnection(packet, identifier);
        break;
    case net::kIdModifiedPacket:
        LogError(nullptr, "A packet has been tampered with in transit.");
        break;
    case net::kIdPong:
        OnPong(packet);
        break;
    case net::kIdNatTargetNotConnected:
    case net::kIdNatConnectionToTargetLost:
    case net::kIdNatPunchthroughFailed:
    case net::kIdNatPunchthroughSucceeded:
        OnNatResult(packet, identifier);
        break;
    case kProxyServerInit:
        OnProxyServerInit(packet);
        break;
    case kStateUpdate:
    case kInitialState:
        // ReceiveState takes its input from m_WorkStream, which therefore has to be loaded from
        // the first byte, identifier included.
        m_WorkStream = net::BitStream(packet.data.data(), packet.length());
        ReceiveState(packet.systemAddress);
        break;
    case kClientInit:
        OnClientInit(packet);
        break;
    case kRemoveRPCs:
        // Only a server keeps a buffer for others, so elsewhere this message is reported like an
        // unknown one.
        if (IsServer())
        {
            OnRemoveBufferedCallsRequest(packet);
            break;
        }
        LogError(nullptr, "Unhandled message %d from %s", identifier, sender.c_str());
        break;
    case kProxyRelayedMessage:
        if (IsServer())
        {
            OnRelayedMessage(packet);
            break;
        }
        LogError(nullptr, "Unhandled message %d from %s", identifier, sender.c_str());
        break;
    case kRequestClientInit:
        if (IsServer())
        {
            OnClientInitRequest(packet);
            break;
        }
        // On a peer that is not a server the request ends up in the default case and is logged as
        // unhandled.
        [[fallthrough]];
    default:
        LogError(nullptr, "Unhandled message %d from %s", identifier, sender.c_str());
        break;
    }
}

// The same notification arrives for each kind of remote end, so the sender's address decides what
// to do next. Services are tested first; what remains is a direct connection to the server.
void NetworkManager::OnConnectionAccepted(net::Packet& packet)
{
    const net::SystemAddress& from = packet.systemAddress;
    if (from == m_FacilitatorAddress && (IsServer() || m_UseNat))
    {
        LogInfo(nullptr, "Connected to facilitator at %s\n", from.ToString().c_str());
        // A server needs no more than the open link to the facilitator; only a client goes on to
        // punch through.
        if (IsServer())
            return;
        LogInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
                m_FacilitatorAddress.ToString().c_str());
        // This only starts the attempt. The result comes back as one of the NAT packets that
        // Dispatch passes to OnNatResult.
        m_NatPunchthrough.OpenNAT(m_NatTarget, m_FacilitatorAddress);
        return;
    }
    if (IsServer() && from == m_ProxyAddress)
    {
        SendProxyServerInit();
        return;
    }
    // With a proxy the remote end is not the server yet, so the proxy is addressed first and the
    // direct handshake below is skipped.
    if (m_UseProxy)
    {
        SendProxyClientInit();
        return;
    }
    // The address is taken from the packet that was accepted, and OnClientInit later requires the
    // answer to come from this same address.
    m_ServerAddress = packet.systemAddress;
    // The request is one identifier byte followed by a 32-bit version, the layout
    // OnClientInitRequest reads.
    m_WorkStream.Reset();
    m_WorkStream.Write(static_cast<uint8_t>(kRequestClientInit));
    m_WorkStream.Write(int32_t{kProtocolVersion});
    if (!m_Peer->Send(m_WorkStream, net::kHighPriority, net::kReliableOrdered, 0, m_ServerAddress, false))
        PlainError("Failed to send client init to server.");
    LogInfo(nullptr, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

// Writes a text for each cause, then tells the scripts once, with the identifier as the message's
// value.
void NetworkManager::OnConnectionFailed(net::Packet& packet, int identifier)
{
    const std::string sender = packet.systemAddress.ToString();
    switch (identifier)
    {
    case net::kIdConnectionAttemptFailed:
        PlainError(ObjectFormat("The connection request to %s failed. Are you sure the server can be connected to?",
                                sender.c_str()));
        break;
    case net::kIdAlreadyConnected:
        LogError(nullptr,
                 "Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 sender.c_str());
        break;
    case net::kIdNoFreeIncomingConnections:
        PlainError("The system we attempted to connect to is not accepting new connections.");
        break;
    case net::kIdRsaPublicKeyMismatch:
        PlainError("We preset an RSA public key which does not match what the system we connected to is using.");
        break;
    case net::kIdConnectionBanned:
        PlainError("We are banned from the system we attempted to connect to.");
        break;
    // Of the identifiers Dispatch sends here, only the invalid password is left for this branch.
    // The address tells whether the proxy or the remote system refused it.
    default:
        PlainError(packet.systemAddress == m_ProxyAddress
                       ? "The proxy server is using a password and has refused our connection because we did not "
                         "set it correctly."
                       : "The remote system is using a password and has refused our connection because we did not "
                         "set the correct password.");
        break;
    }
    SendNetworkMessage(kOnFailedToConnect, identifier);
}

void NetworkManager::OnNewIncomingConnection(net::Packet& packet)
{
    // Being reached by the tester is itself the test result. It is checked first, because the code
    // below would log it as a client or close it.
    if (m_ConnectionTester != nullptr && packet.systemAddress == m_ConnectionTesterAddress)
    {
        m_ConnectionTester->ReachedByTester();
        m_TestStatus = m_ConnectionTester->GetStatus();
        return;
    }
    // A connection alone makes no player; that waits until the remote end sends
    // kRequestClientInit.
    if (IsServer())
    {
        LogInfo(nullptr, "New connection established (%s)", packet.systemAddress.ToString().c_str());
        return;
    }
    m_Peer->CloseConnection(packet.systemAddress, true);
    LogError(nullptr, "New incoming connection but not a server.");
}

// Sorts a lost link by who was at the other end. The order counts: the services are ruled out
// first, so that the last branches may take the address for a player's or the server's.
void NetworkManager::OnDisconnection(net::Packet& packet, int identifier)
{
    const net::SystemAddress& from = packet.systemAddress;
    // Services this peer has moved away from (a master server or facilitator
    // it was redirected from, the connection tester) end their links quietly.
    if ((IsServer() && (from == m_PreviousMasterServerAddress || from == m_PreviousFacilitatorAddress)) ||
        from == m_ConnectionTesterAddress)
        return;
    // A server tries to get its facilitator back, since clients need it to punch through to this
    // server.
    if (IsServer() && from == m_FacilitatorAddress)
    {
        ReconnectToFacilitator();
        return;
    }
    // A client needs the facilitator only to punch through to its server;
    // losing it leaves the connection to the server as it is.
    if (from == m_FacilitatorAddress)
    {
        LogDetail(nullptr, "Lost connection to NAT facilitator at %s", from.ToString().c_str());
        return;
    }
    if (from == m_ProxyAddress)
    {
        LogDetail(nullptr, "Lost connection to proxy server at %s", from.ToString().c_str());
        // For a proxied client the proxy is the only way to the server, so losing it ends the
        // session. A server only logs the loss.
        if (IsClient())
            LoseServer(identifier);
        return;
    }
    if (IsServer())
    {
        // The log line comes before the removal because FindPlayerID needs the record that
        // RemovePlayer erases.
        LogInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                FindPlayerID(packet.systemAddress), packet.systemAddress.ToString().c_str());
        RemovePlayer(packet.systemAddress);
        return;
    }
    PlainLog("The server has disconnected from the client. Most likely the server has shut down.");
    LoseServer(identifier);
}

// A client whose way to the server is gone (the server itself or the proxy
// relaying it) is told so and is no longer a client.
void NetworkManager::LoseServer(int identifier)
{
    // The message goes out first, so scripts handling it still see the client role and the player
    // list.
    SendNetworkMessage(kOnDisconnectedFromServer, identifier);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::OnClientInitRequest(net::Packet& packet)
{
    m_WorkStream = net::BitStream(packet.data.data(), packet.length());
    // Skips the identifier byte, which Dispatch has already acted on.
    m_WorkStream.IgnoreBytes(1);
    int32_t version = 0;
    m_WorkStream.Read(version);
    RegisterPlayer(packet.systemAddress, packet.guid.ToString(), version, false);
}

// Turns a connection into a player: record, slot, view ID batches, reply, replay of buffered
// calls, script message. Direct and proxied clients both pass through here; `relayed` decides how
// later messages reach them.
void NetworkManager::RegisterPlayer(const net::SystemAddress& address, const std::string& guidText, int32_t version,
                                    bool relayed)
{
    const std::string sender = address.ToString();
    // One registration per connection: a repeated request would make a new
    // player with new batches every time.
    if (FindPlayer(address) != nullptr)
    {
        LogError(nullptr, "Ignoring a repeated initialisation request from %s", sender.c_str());
        return;
    }
    // Player numbers are not handed out twice in a session, unlike slots, so a number kept by a
    // script cannot come to mean another player.
    const int number = ++m_PlayerCounter;
    LogDetail(nullptr, "Network protocol version %d connected", version);
    m_WorkStream.Reset();

    NetworkPlayerRecord record;
    record.playerNumber = number;
    record.slot = AcquireSlotNumber();
    record.address = address;
    record.guidText = guidText;
    record.relayed = relayed;
    if (relayed)
        LogInfo(nullptr, "Registering new proxied client %s", sender.c_str());
    m_Players.push_back(record);

    const int size = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to whole batches. With batches of 50 and a minimum of 100, 99 / 50 + 1 gives 2; a
    // minimum of 101 would give 3. A batch size of 0 skips the division and gives one batch.
    const int batches = (size != 0 ? (m_MinimumFreeViewIDs - 1) / size : 0) + 1;
    // OnClientInit reads these fields in exactly this order: version, server's number, client's
    // number, batch size, batch count, then one number for each batch.
    m_WorkStream.Write(static_cast<uint8_t>(kClientInit));
    m_WorkStream.Write(int32_t{kProtocolVersion});
    m_WorkStream.Write(int32_t{m_PlayerID});
    m_WorkStream.Write(int32_t{number});
    m_WorkStream.Write(int32_t{size});
    m_WorkStream.Write(int32_t{batches});
    // Each batch is recorded under the new player's number, which is how FindOwner can later tell
    // whose view ID a message carries.
    for (int i = 0; i < batches; ++i)
        m_WorkStream.Write(int32_t{m_ViewIDAllocator.AllocateBatch(number)});
    LogDetail(nullptr, "Allocated %d batches of size %d for player %d", batches, size, number);

    if (SendToPlayer(m_WorkStream, m_Players.back(), net::kReliableOrdered))
        LogInfo(nullptr, "Sent initalization to player %d", number);
    else
        PlainError("Failed to send initialization message to new client");
    // Must follow the initialisation. Both travel reliable and ordered on channel 0, so the client
    // has taken its role before the first call arrives; earlier, IsFromServerIfClient would refuse
    // it.
    SendBufferedCalls(m_Players.back());
    // Scripts are told last, when the player is fully registered and its first messages have been
    // handed over.
    SendNetworkMessage(kOnPlayerConnected, number);
}

void NetworkManager::OnClientInit(net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    // Through the proxy the server's messages come from the proxy.
    const net::SystemAddress& joined = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    // Accepted only from the server being joined and only while not yet connected, so a second
    // initialisation cannot renumber a running client.
    if (packet.systemAddress != joined || m_PeerType != kDisconnected)
    {
        LogError(nullptr, "Ignoring a client initialisation from %s, which is not the server being joined",
                 sender.c_str());
        return;
    }
    m_WorkStream = net::BitStream(packet.data.data(), packet.length());
    m_WorkStream.IgnoreBytes(1);
    int32_t version = 0, serverPlayer = 0, ownPlayer = m_PlayerID, batchSize = 0, count = 0;
    m_WorkStream.Read(version);
    m_WorkStream.Read(serverPlayer);
    m_WorkStream.Read(ownPlayer);
    m_WorkStream.Read(batchSize);
    // The bound below is worked out in 64 bits, so a huge count cannot wrap round: 2 batches need
    // 64 unread bits, and a count of a billion is simply too large.
    m_WorkStream.Read(count);
    // Each batch number takes 32 bits: a count beyond what follows is refused
    // before anything changes.
    if (count < 0 || static_cast<uint64_t>(count) * 32 > m_WorkStream.GetNumberOfUnreadBits())
    {
        LogError(nullptr, "Malformed client initialisation from %s: %d view-ID batches announced", sender.c_str(),
                 count);
        return;
    }
    m_PlayerID = ownPlayer;
    // The allocator takes on the server's batch size and the new owner before the batches are
    // added, so that they are counted under the right terms.
    m_ViewIDAllocator.Reset(batchSize, m_MinimumFreeViewIDs, serverPlayer, ownPlayer);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t batch = 0;
        m_WorkStream.Read(batch);
        m_ViewIDAllocator.AddOwnBatch(batch);
    }

    // The server gets an ordinary player record, so group checks and sender lookups work on a
    // client as they do on a server.
    NetworkPlayerRecord server;
    server.playerNumber = serverPlayer;
    server.slot = 0;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    // The role is set before the message below, so scripts can already use the connection when
    // they hear of it.
    m_PeerType = kClient;
    m_SendGroupMask = ~0u;
    // From here on the proxy stands in for the server: sender checks compare with this address,
    // and requests to the server are sent to it.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendNetworkMessageNoArgument(kOnConnectedToServer);
    LogInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// A server lets calls from anyone through, so its callers must check ownership themselves. A
// client accepts the server only, and a peer in neither role refuses.
bool NetworkManager::IsFromServerIfClient(const char* name, const net::SystemAddress& sender) const
{
    if (IsServer() || (IsClient() && sender == m_ServerAddress))
        return true;
    LogError(nullptr, "Ignoring %s from %s, which is not the server", name, sender.ToString().c_str());
    return false;
}

// Clones a prefab on request from another machine. The whole message is read and checked before
// anything is made, so a malformed call leaves no half-built object behind.
void NetworkManager::ReceiveNetworkInstantiate(net::RpcParameters& call)
{
    if (!IsFromServerIfClient(kNetworkInstantiate, call.sender))
        return;
    const std::string sender = call.sender.ToString();
    // Rounds bits up to whole bytes: 33 bits take 5 bytes.
    net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
    StatePacker reader(payload, true);
    int32_t group = 0;
    reader.Serialize(group);
    const NetworkPlayerRecord* player = FindPlayer(call.sender);
    // The group comes first in the message, so a call for a disabled group is dropped before the
    // rest is decoded.
    if (!reader.IsOk() || player == nullptr || !player->AcceptsGroup(group))
    {
        LogInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    GUID guid;
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    int32_t count = 0;
    // The GUID travels as signed 32-bit words; the casts carry their bits over unchanged.
    for (uint32_t& word : guid.data)
    {
        int32_t value = 0;
        reader.Serialize(value);
        word = static_cast<uint32_t>(value);
    }
    reader.Serialize(componentIndex);
    reader.Serialize(position, -1.0f);
    reader.Serialize(rotation, -1.0f);
    reader.Serialize(count);
    // Every ID takes at least 16 bits: a count beyond what follows (or a
    // negative one) is refused before anything is made.
    if (!reader.IsOk() || count < 0 || static_cast<uint64_t>(count) * kMinimumViewIDBits > payload.GetNumberOfUnreadBits())
    {
        LogError(nullptr, "Malformed Network.Instantiate from %s: %d view IDs announced", sender.c_str(), count);
        return;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        reader.Serialize(id);
    // The earlier bound assumed the shortest form of an ID. Longer ones can still run past the
    // end, so the reader is asked again.
    if (!reader.IsOk())
    {
        LogError(nullptr, "Malformed Network.Instantiate from %s: %d view IDs announced", sender.c_str(), count);
        return;
    }
    // A client may create objects only with view IDs of its own batches.
    if (IsServer())
        for (const NetworkViewID& id : ids)
            if (id.IsUnassigned() || m_ViewIDAllocator.FindOwner(id) != player->playerNumber)
            {
                LogError(nullptr, "Ignoring Network.Instantiate from %s with view ID '%s', which is not its own",
                         sender.c_str(), NetworkViewIDToString(id).c_str());
                return;
            }

    const auto entry = m_AssetToPrefab.find(guid);
    // Two failures are kept apart: a GUID that is not in the table, and an entry whose reference
    // gives no object.
    Kyvex::GameObject* prefab = entry != m_AssetToPrefab.end() ? static_cast<Kyvex::GameObject*>(entry->second) : nullptr;
    if (entry == m_AssetToPrefab.end())
        LogError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in "
                          "the project");
    else if (prefab == nullptr)
        LogError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
    else if (componentIndex != 255 && componentIndex >= prefab->GetComponentCount())
        LogError(nullptr, "Network.Instantiate component index is out of bounds.");
    else
    {
        // Index 255 stands for the game object itself, and other values pick one of its
        // components. Either way the clone is placed at the received position and rotation.
        Object& source = componentIndex == 255 ? static_cast<Object&>(*prefab)
                                                : static_cast<Object&>(prefab->GetComponentAtIndex(componentIndex));
        TempRemapTable table;
        Object* clone = CloneObjectAndPlace(source, position, rotation, table);
        Kyvex::GameObject* cloned = nullptr;
        // A clone of a component leads back to its game object, whose transform is the root for
        // handing out IDs.
        if (auto* object = dynamic_cast<Kyvex::GameObject*>(clone))
            cloned = object;
        else if (auto* component = dynamic_cast<Kyvex::Component*>(clone))
            cloned = component->GetGameObject();
        Transform* root = cloned ? cloned->QueryComponent<Transform>() : nullptr;
        size_t next = 0;
        // The count has to match both ways: false means more views than IDs, and `next` short of
        // the size means IDs left over. A mismatch is logged and the clone is kept.
        if (root != nullptr && (!AssignViewIDs(*root, ids, next) || next != ids.size()))
            LogError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
        // IDs are assigned before awakening, so views wake with their identity in place. Scripts
        // get their instantiate call only afterwards, on a fully awake hierarchy.
        AwakeClonedObjects(table);
        if (root != nullptr)
        {
            CallNetworkInstantiate(*root, MessageInfoOfCall(call, player->playerNumber, NetworkViewID{}));
        }
    }
    // Reading has moved the pointer to the end; the relayed copy must start from the beginning.
    // This is reached even if the prefab was not found here.
    payload.ResetReadPointer();
    // Mode 6 does both jobs in RelayCall: (6 - 1) & 2 is 0, so the other players get the call, and
    // 6 & 4 is set, so it is buffered for those who join later.
    RelayCall(kNetworkInstantiate, 6, NetworkViewID{}, group, call.remoteTimestamp, call.sender, payload);
}

void NetworkManager::ReceiveNetworkDestroy(net::RpcParameters& call)
{
    if (!IsFromServerIfClient(kNetworkDestroy, call.sender))
        return;
    const std::string sender = call.sender.ToString();
    net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
    NetworkViewID viewID;
    if (!NetworkViewIDRead(viewID, payload))
    {
        LogError(nullptr, "Malformed Network.Destroy from %s", sender.c_str());
        return;
    }
    const std::string id = NetworkViewIDToString(viewID);
    LogDetail(nullptr, "Network destroying view ID '%s'", id.c_str());
    // A client may destroy only the views it owns.
    if (IsServer() && m_ViewIDAllocator.FindOwner(viewID) != FindPlayerID(call.sender))
    {
        LogError(nullptr, "Ignoring Network.Destroy of view '%s' from %s, which does not own it", id.c_str(),
                 sender.c_str());
        return;
    }
    // Group 0 is used for forwarding when the view is unknown on this machine.
    int group = 0;
    if (NetworkView* view = FindView(viewID))
    {
        // The group is read before the destruction, since the view goes with its game object.
        group = view->GetGroup();
        DestroyObjectWithChecks(view->GetGameObject());
    }
    else
        LogError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                 id.c_str());
    // Rewound so that the other players receive the message from its first bit. Only a server
    // forwards it, and the sender is left out.
    payload.ResetReadPointer();
    if (IsServer())
        SendCallToOthers(kNetworkDestroy, payload, net::kHighPriority, call.sender, nullptr, group);
}

// Answers a client that needs more view IDs. Anywhere but on a server the player stays null, and
// the request is refused along with those from unknown senders.
void NetworkManager::RequestViewIDBatch(net::RpcParameters& call)
{
    const NetworkPlayerRecord* player = IsServer() ? FindPlayer(call.sender) : nullptr;
    if (player == nullptr)
    {
        LogError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const int batch = m_ViewIDAllocator.AllocateBatch(player->playerNumber);
    net::BitStream payload;
    payload.Write(int32_t{batch});
    if (SendCall(kReceiveViewIDBatch, payload, net::kHighPriority, *player, nullptr))
        LogDetail(nullptr, "Sent batch %d of size %d to %d\n", batch, m_ViewIDAllocator.GetBatchSize(),
                  player->playerNumber);
    else
        LogError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(net::RpcParameters& call)
{
    net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
    int32_t batch = 0;
    // The conditions stand for a complete 32-bit number and the server as sender; a batch from
    // anyone else would let two machines use the same IDs.
    if (call.numberOfBitsOfData < 32 || !payload.Read(batch) || call.sender != m_ServerAddress)
    {
        LogError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.AddOwnBatch(batch);
    // Only a batch that was asked for lowers the count of open requests. Those that come with the
    // initialisation do not pass through here.
    m_ViewIDAllocator.DecrementOutstandingRequests();
}

// Returns the lowest free slot and grows the list only when none is free. With slots 0 and 2 taken
// it returns 1; with all three taken, 3.
int NetworkManager::AcquireSlotNumber()
{
    for (size_t slot = 0; slot < m_PlayerSlots.size(); ++slot)
    {
        if (m_PlayerSlots[slot])
            continue;
        m_PlayerSlots[slot] = true;
        // Slots are reused, so every view is told: what it holds under this number may belong to a
        // player who has left.
        for (NetworkViewLink* view : m_AllViews)
            view->OnSlotAcquired(static_cast<int>(slot));
        return static_cast<int>(slot);
    }
    m_PlayerSlots.push_back(true);
    const int slot = static_cast<int>(m_PlayerSlots.size()) - 1;
    for (NetworkViewLink* view : m_AllViews)
        view->OnSlotAcquired(slot);
    return slot;
}

// Takes a player out after telling the scripts. Its slot becomes free again, while its buffered
// calls stay until RemoveBufferedCalls takes them out.
void NetworkManager::RemovePlayer(const net::SystemAddress& address)
{
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const NetworkPlayerRecord& p) { return p.address == address; });
    if (found == m_Players.end())
    {
        PlainError("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Marked before the scripts run, so calls they send to the others already skip this player.
    found->disconnected = true;
    const int number = found->playerNumber;
    SendNetworkMessage(kOnPlayerDisconnected, number);
    // Scripts may have changed the list while handling the message.
    found = std::find_if(m_Players.begin(), m_Players.end(),
                         [&](const NetworkPlayerRecord& p) { return p.playerNumber == number; });
    if (found == m_Players.end())
        return;
    // The slot is freed only after the message, so a player registered meanwhile cannot be given
    // the same one.
    if (found->slot >= 0 && static_cast<size_t>(found->slot) < m_PlayerSlots.size())
        m_PlayerSlots[static_cast<size_t>(found->slot)] = false;
    m_Players.erase(found);
}

// The result points into m_Players, so it holds only until a player is added or removed.
const NetworkPlayerRecord* NetworkManager::FindPlayer(const net::SystemAddress& address) const
{
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

// Unknown addresses give -1, a number no player has, since the server is 0 and clients count from
// 1.
int NetworkManager::FindPlayerID(const net::SystemAddress& address) const
{
    const NetworkPlayerRecord* player = FindPlayer(address);
    return player ? player->playerNumber : -1;
}

net::SystemAddress NetworkManager::GetPlayerAddress(int playerNumber) const
{
    for (const NetworkPlayerRecord& player : m_Players)
        if (player.playerNumber == playerNumber)
            return player.address;
    return net::kUnassignedSystemAddress;
}

// An address without a player record counts as having the group disabled.
bool NetworkManager::IsGroupEnabledForPlayer(const net::SystemAddress& address, int group) const
{
    const NetworkPlayerRecord* player = FindPlayer(address);
    if (player == nullptr)
    {
        LogInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                address.ToString().c_str());
        return false;
    }
    return (player->sendingGroups & GroupBit(group)) != 0;
}

int NetworkManager::GetLocalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetOwnAddress().port : 0;
}

bool NetworkManager::IsViewIDMine(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID) == m_PlayerID;
}

void NetworkManager::RegisterView(NetworkViewLink& view, bool synchronising)
{
    AddToAllViews(view);
    LinkView(view, synchronising);
}

// Registering a view twice is harmless: each is listed once and so gets each notification once.
void NetworkManager::AddToAllViews(NetworkViewLink& view)
{
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

// Unlinking first means that a view sits in exactly one of the two lists, so calling this again
// with the other flag moves it across.
void NetworkManager::LinkView(NetworkViewLink& view, bool synchronising)
{
    UnlinkView(view);
    (synchronising ? m_SyncViews : m_NonSyncViews).push_back(&view);
}

void NetworkManager::UnlinkView(NetworkViewLink& view)
{
    for (std::vector<NetworkViewLink*>* list : {&m_SyncViews, &m_NonSyncViews})
        list->erase(std::remove(list->begin(), list->end(), &view), list->end());
}

// Must run before the view is destroyed, because all three lists hold plain pointers.
void NetworkManager::UnregisterView(NetworkViewLink& view)
{
    UnlinkView(view);
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

// Searches only linked views; one that is merely in m_AllViews is not found. A miss is logged here
// already, so a caller's own message comes on top of it.
NetworkView* NetworkManager::FindView(const NetworkViewID& viewID) const
{
    for (const std::vector<NetworkViewLink*>* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkViewLink* link : *list)
            if (auto* view = dynamic_cast<NetworkView*>(link); view && view->GetViewID() == viewID)
                return view;
    PlainError(ObjectFormat("View ID %s not found during lookup. Strange behaviour may occur",
                            NetworkViewIDToString(viewID).c_str()));
    return nullptr;
}

// Reads one state message from m_WorkStream, which the caller must have loaded from its first
// byte. The checks run from cheap to specific, and the view unpacks the rest only when all have
// passed.
void NetworkManager::ReceiveState(const net::SystemAddress& sender)
{
    uint8_t identifier = 0;
    NetworkMessageInfo info;
    m_WorkStream.Read(identifier);
    // In the timestamped form 8 bytes of milliseconds follow, then the real identifier; 12500
    // becomes 12.5 seconds.
    if (identifier == net::kIdTimestamp)
    {
        uint64_t milliseconds = 0;
        m_WorkStream.Read(milliseconds);
        info.timestamp = static_cast<double>(milliseconds) / 1000.0;
        m_WorkStream.Read(identifier);
    }
    if (!NetworkViewIDRead(info.viewID, m_WorkStream))
    {
        LogError(nullptr, "Received a state update without a view ID from %s", sender.ToString().c_str());
        return;
    }
    const NetworkPlayerRecord* player = FindPlayer(sender);
    info.sender = player ? player->playerNumber : -1;
    NetworkView* view = FindView(info.viewID);
    const std::string id = NetworkViewIDToString(info.viewID);
    if (view == nullptr)
    {
        LogError(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist", id.c_str());
        return;
    }
    const int group = view->GetGroup();
    if (player == nullptr || !player->AcceptsGroup(group))
    {
        LogInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                id.c_str(), group);
        return;
    }
    if (IsClient())
    {
        // A client takes state only for views whose owner address reads as {0, 0}; another address
        // marks a view of its own, whose state it sends itself.
        if (view->GetOwnerAddress() != net::SystemAddress{0, 0})
        {
            LogError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // With a proxy in use, the server's state arrives under the proxy's address.
        if (sender != (m_UseProxy ? m_ProxyAddress : m_ServerAddress))
        {
            LogError(view, "State update was received from someone else than the server. Packet was ignored. Sender "
                           "was %s",
                     sender.ToString().c_str());
            return;
        }
    }
    // A server takes a view's state only from the view's owner.
    if (IsServer() && view->GetOwnerAddress() != sender)
    {
        LogError(view, "State update for view '%s' from %s, which does not own it. Packet was ignored.", id.c_str(),
                 sender.ToString().c_str());
        return;
    }
    // The stream now stands just behind the view ID, and the identifier tells the view an initial
    // state from a regular update.
    view->UnpackState(m_WorkStream, info, identifier);
}

// Passes a received call on to the other players, keeps it for later joiners, or both, as `mode`
// says. Peers other than the server only log it.
void NetworkManager::RelayCall(const std::string& name, int mode, const NetworkViewID& viewID, int group,
                               uint64_t timestamp, const net::SystemAddress& sender, const net::BitStream& payload)
{
    LogDetail(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode & 3,
              sender.ToString().c_str());
    if (!IsServer())
        return;
    // The low two bits choose: 1 and 2 make (mode - 1) & 2 zero and are forwarded, while 0 and 3
    // are not. Adding 4 does not change this, so 5 and 6 are forwarded as well.
    if (((mode - 1) & 2) == 0)
        SendCallToOthers(name, payload, net::kHighPriority, sender, &timestamp, group);
    // The 4 bit asks for buffering, under the original sender's number rather than the server's.
    if ((mode & 4) != 0)
        BufferCall(name, FindPlayerID(sender), viewID, group, payload);
}

// The one place that chooses between a direct call and one through the proxy, so callers need not
// know how a player is connected.
bool NetworkManager::SendCall(const std::string& name, const net::BitStream& payload, net::PacketPriority priority,
                              const NetworkPlayerRecord& player, const uint64_t* timestamp)
{
    if (player.relayed)
        return m_Peer->RelayedRpc(kProxyRelay, player.address, name, &payload, priority, net::kReliableOrdered, 0,
                                  m_ProxyAddress, timestamp);
    return m_Peer->Rpc(name, &payload, priority, net::kReliableOrdered, 0, player.address, false, timestamp);
}

bool NetworkManager::SendToPlayer(const net::BitStream& message, const NetworkPlayerRecord& player,
                                  net::PacketReliability reliability)
{
    if (!player.relayed)
        return m_Peer->Send(message, net::kHighPriority, reliability, 0, player.address, false);
    // The wrapper is the relay identifier, the target's address, then the whole message; the proxy
    // is the one it is sent to.
    net::BitStream relayed;
    relayed.Write(static_cast<uint8_t>(kProxyRelay));
    net::WriteSystemAddress(relayed, player.address);
    // A copy is rewound, because only unread bits are appended and the caller's stream must keep
    // its position.
    net::BitStream bits = message;
    bits.ResetReadPointer();
    relayed.WriteUnreadBitsOf(bits);
    return m_Peer->Send(relayed, net::kHighPriority, reliability, 0, m_ProxyAddress, false);
}

void NetworkManager::SendCallToOthers(const std::string& name, const net::BitStream& payload,
                                      net::PacketPriority priority, const net::SystemAddress& excluded,
                                      const uint64_t* timestamp, int group)
{
    const uint32_t bit = GroupBit(group);
    for (const NetworkPlayerRecord& player : m_Players)
    {
        // The original sender is left out, as are players whose group is switched off and those
        // already being removed.
        if (player.address == excluded || (player.sendingGroups & bit) == 0 || player.disconnected)
            continue;
        // A failed send is logged and the loop goes on, so one bad connection does not cost the
        // others their call.
        if (!SendCall(name, payload, priority, player, timestamp))
        {
            if (player.relayed)
                LogError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name.c_str());
            else
                LogError(nullptr, "Couldn't send RPC function '%s'\n", name.c_str());
        }
    }
}

void NetworkManager::SendCallToPlayer(const std::string& name, const net::BitStream& payload, int playerNumber)
{
    const auto player = std::find_if(m_Players.begin(), m_Players.end(),
                                     [&](const NetworkPlayerRecord& p) { return p.playerNumber == playerNumber; });
    if (player == m_Players.end())
    {
        LogError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                 playerNumber);
        return;
    }
    if (player->relayed)
        LogDetail(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                  player->address.ToString().c_str());
    // No original time is passed in, so the call is stamped with the moment of sending.
    const uint64_t now = net::Peer::GetTime();
    if (!SendCall(name, payload, net::kHighPriority, *player, &now))
        LogError(nullptr, "Couldn't relay RPC call '%s'", name.c_str());
}

void NetworkManager::BufferCall(const std::string& name, int playerNumber, const NetworkViewID& viewID, int group,
                                const net::BitStream& payload)
{
    // A cap per caller: one client must not grow the server's memory and
    // every joiner's replay without bound.
    const auto held = std::count_if(m_BufferedCalls.begin(), m_BufferedCalls.end(),
                                    [&](const BufferedCall& call) { return call.playerNumber == playerNumber; });
    if (held >= kMaxBufferedCallsPerPlayer)
    {
        LogError(nullptr, "RPC '%s' was not buffered: player %d already has %d buffered calls", name.c_str(),
                 playerNumber, kMaxBufferedCallsPerPlayer);
        return;
    }
    // The payload is copied and rewound, as the caller may have read from it already. New entries
    // go to the end, which keeps the replay in the order of arrival.
    BufferedCall call{name, viewID, playerNumber, group, payload};
    call.payload.ResetReadPointer();
    m_BufferedCalls.push_back(std::move(call));
    LogInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

void NetworkManager::SendBufferedCalls(const NetworkPlayerRecord& player)
{
    // Replayed calls carry the time of the replay, not the time they were first made.
    const uint64_t now = net::Peer::GetTime();
    for (const BufferedCall& call : m_BufferedCalls)
        if (!SendCall(call.name, call.payload, net::kHighPriority, player, &now))
            PlainError(player.relayed ? "Couldn't send buffered RPCs to proxied client"
                                      : "Couldn't send buffered RPCs to client");
}

// On a client this only sends a request, which the server answers by running the same method on
// its own buffer. On other peers the matching entries are removed at once.
void NetworkManager::RemoveBufferedCalls(int playerNumber, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_WorkStream.Reset();
        m_WorkStream.Write(static_cast<uint8_t>(kRemoveRPCs));
        // OnRemoveBufferedCallsRequest reads player, view ID and group mask in this order.
        m_WorkStream.Write(int32_t{playerNumber});
        NetworkViewIDWrite(viewID, m_WorkStream);
        m_WorkStream.Write(groupMask);
        if (m_Peer->Send(m_WorkStream, net::kHighPriority, net::kReliableOrdered, 0, m_ServerAddress, false))
            LogInfo(nullptr, "Sent remove RPCs player command to server");
        else
            LogError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    // An entry goes only if all three filters agree. An unassigned view ID matches every view, and
    // player -1 matches every player.
    const auto matches = [&](const BufferedCall& call) {
        return (groupMask & GroupBit(call.group)) != 0 &&
               (viewID.IsUnassigned() || call.viewID == viewID) &&
               (playerNumber == -1 || call.playerNumber == playerNumber);
    };
    for (auto call = m_BufferedCalls.begin(); call != m_BufferedCalls.end();)
    {
        if (!matches(*call))
        {
            ++call;
            continue;
        }
        LogInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", call->name.c_str(),
                NetworkViewIDToString(call->viewID).c_str(), call->playerNumber, call->group);
        // Erasing gives the next entry, so the loop advances by hand and skips none.
        call = m_BufferedCalls.erase(call);
        ++removed;
    }
    LogInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::OnRemoveBufferedCallsRequest(net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    m_WorkStream = net::BitStream(packet.data.data(), packet.length());
    m_WorkStream.IgnoreBytes(1);
    int32_t playerNumber = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    if (!m_WorkStream.Read(playerNumber) || !NetworkViewIDRead(viewID, m_WorkStream) || !m_WorkStream.Read(groupMask))
    {
        LogError(nullptr, "Malformed request to remove buffered calls from %s", sender.c_str());
        return;
    }
    // A client removes only its own calls: "any player" means itself.
    const int own = FindPlayerID(packet.systemAddress);
    // An unknown sender has to be stopped here: its -1 would mean "every player" to
    // RemoveBufferedCalls and empty the buffer for all.
    if (own == -1 || (playerNumber != -1 && playerNumber != own))
    {
        LogError(nullptr, "Ignoring a request from %s to remove the buffered calls of player %d", sender.c_str(),
                 playerNumber);
        return;
    }
    // Passes the sender's own number, so a request that said -1 is narrowed to that client.
    RemoveBufferedCalls(own, viewID, groupMask);
}

// Unpacks a client's message from the proxy's wrapper and treats it much as Dispatch treats a
// direct one, with the client's address as the sender.
void NetworkManager::OnRelayedMessage(net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    // Only the proxy speaks for other addresses.
    if (!IsFromProxy(packet, "relayed message"))
        return;
    m_WorkStream = net::BitStream(packet.data.data(), packet.length());
    m_WorkStream.IgnoreBytes(1);
    net::SystemAddress client;
    uint8_t inner = 0;
    if (!net::ReadSystemAddress(m_WorkStream, client) || !m_WorkStream.Read(inner))
    {
        LogError(nullptr, "Malformed relayed message from %s", sender.c_str());
        return;
    }
    constexpr size_t kInnerMessage = 7;  // the identifier, then 4 + 2 bytes of address
    const uint8_t* message = packet.data.data() + kInnerMessage;
    // Cannot wrap below zero: the reads above succeeded, so the packet has at least 8 bytes and
    // the inner message at least one.
    const size_t length = packet.length() - kInnerMessage;
    // The rule of PacketIdentifier, applied to the inner message: behind a timestamp the
    // identifier is its byte 9.
    const int identifier = inner == net::kIdTimestamp && length >= 10 ? message[9] : inner;
    const std::string from = client.ToString();
    switch (identifier)
    {
    case net::kIdRpc:
    {
        // Passing the client's address rather than the proxy's lets the call handlers find the
        // right player record.
        const std::string error = m_Peer->HandleRpcPacket(message, length, client);
        if (!error.empty())
            LogError(nullptr, "Error receiving proxy RPC: %s", error.c_str());
        break;
    }
    case kStateUpdate:
    case kInitialState:
        LogDetail(nullptr, "State update from client %s, through proxy", from.c_str());
        // Reloaded because the stream already stands behind the inner identifier, and ReceiveState
        // wants to read that itself.
        m_WorkStream = net::BitStream(message, length);
        ReceiveState(client);
        break;
    case net::kIdDisconnectionNotification:
        LogInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                FindPlayerID(client), from.c_str());
        RemovePlayer(client);
        break;
    case kRequestClientInit:
    {
        int32_t version = 0;
        // The stream stands right behind the identifier, so the version is next. It must be read
        // before RegisterPlayer, which resets m_WorkStream for its reply.
        m_WorkStream.Read(version);
        LogDetail(nullptr, "Proxy version %d", version);
        RegisterPlayer(client, std::string(), version, true);
        break;
    }
    default:
        LogError(nullptr, "Unhandled relayed message %d from %s", identifier, from.c_str());
        break;
    }
}

// The result can be compared with `this`, as Disconnect does to find out whether a manager is the
// one in use.
NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerContext().GetManager(kNetworkManagerSlot));
}

// Reaches all game objects at once, and script handlers may change the session meanwhile. Callers
// should look up players again afterwards, as RemovePlayer does.
void SendNetworkMessage(const MessageIdentifier& message, int value)
{
    MessageData data = MessageData::Int(value);
    SendMessageToAllGameObjects(message, data);
}

void SendNetworkMessageNoArgument(const MessageIdentifier& message)
{
    MessageData none;
    SendMessageToAllGameObjects(message, none);
}
