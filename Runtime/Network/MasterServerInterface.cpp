/*
 * Lists a running game with a master server and fetches the lists of other hosts. Registration
 * rows travel over the network manager's game peer, while queries use a peer owned by this class.
 * Connecting is asynchronous: a request made too early stores its arguments and sets a pending
 * flag, and OnConnected repeats it once the connection is accepted. UpdateConnections sends
 * periodic host updates and passes the own peer's packets to HandleMessage. The registering,
 * update and query flags are shared by these paths, so each must be cleared before its request is
 * repeated.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"

namespace master_server
{
constexpr uint8_t kVersionTag[3] = {2, 0, 0};
constexpr uint8_t kUpdateMode = 1;
// Twelve attempts 500 ms apart give the master server about 6 seconds to answer.
constexpr int kConnectAttempts = 12;
constexpr int kConnectIntervalMs = 500;
constexpr double kRegistrationSpacingSeconds = 2.0;
constexpr double kIdleQuerySeconds = 20.0;
// Reply rows: four cells of the master server's own, then these.
enum ReplyCell
{
    // Numbering goes on from 4, so the GUID is cell 12 and a usable reply row needs at least 13
    // cells.
    kCellNat = 4,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIP,
    kCellPort,
    kCellComment,
    kCellGuid,
    kReplyCellCount,
};
// The order must match the cells built in BuildHostRow, which are paired with these names by
// index. It also matches the reply: column i comes back as cell 4 + i. The GUID has no column here
// because the host doesn't send it.
const char* const kColumns[] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};

void PlainError(const std::string& text)
{
    ObjectLogError(text);
}

// The network manager's log levels, which the client shares.
NetworkManager* Manager()
{
    return GetNetworkManagerPtr();
}

// Without a network manager the message is dropped, so callers need no check of their own.
template<class... Arguments>
void Info(const char* format, Arguments... arguments)
{
    if (NetworkManager* manager = Manager())
        manager->LogInfo(nullptr, format, arguments...);
}

template<class... Arguments>
void Error(const char* format, Arguments... arguments)
{
    if (NetworkManager* manager = Manager())
        manager->LogError(nullptr, format, arguments...);
}

void SendEvent(const MessageIdentifier& message, int value)
{
    SendNetworkMessage(message, value);
}

// Null when there is no network manager; callers must check before using the peer.
net::Peer* GamePeer()
{
    NetworkManager* manager = Manager();
    return manager ? &manager->GetPeer() : nullptr;
}

// Returns whether there is any text. The output is overwritten in either case, so an empty cell
// clears what it held before.
bool CellText(const net::DatabaseCell& cell, std::string& text)
{
    text = cell.isEmpty ? std::string() : cell.Text();
    return !text.empty();
}

// An empty cell counts as 0, which lets the reply check treat a missing port like port 0.
int CellInt(const net::DatabaseCell& cell)
{
    return cell.isEmpty ? 0 : static_cast<int>(cell.number);
}
} // namespace master_server

namespace ms = master_server;

// The query time starts at the present, so the idle shutdown counts from construction rather than
// from zero.
MasterServerInterface::MasterServerInterface(MemLabelIdentifier label, int mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<net::Peer>()),
      m_RegistrationClient(std::make_unique<net::LightweightDatabaseClient>()), m_LastQueryTime(NetworkRealTime())
{
}

MasterServerInterface::~MasterServerInterface()
{
    DetachClients();
}

// Called from both CleanupBeforeDestroy and the destructor, so it has to cope with a peer that is
// already gone. The registration client is asked which peer it is attached to, which avoids going
// through the network manager.
void MasterServerInterface::DetachClients()
{
    if (net::Peer* game = m_RegistrationClient->GetAttachedPeer())
        game->DetachPlugin(m_RegistrationClient.get());
    if (m_Peer != nullptr)
        m_Peer->DetachPlugin(&m_QueryClient);
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    // The clients are detached while the peer still exists; after the reset there would be nothing
    // left to detach from.
    DetachClients();
    m_Peer.reset();
    GlobalGameManager::CleanupBeforeDestroy();
}

void MasterServerInterface::RegisterClass()
{
    RegisterClassAfterBase<MasterServerInterface, GlobalGameManager>("MasterServerInterface", false);
}

bool MasterServerInterface::ResolveAddress()
{
    // A nonzero IP means the address is already known, whether from an earlier lookup or from a
    // redirect. Only the IP is filled in below; the port keeps its configured value.
    if (m_MasterServerAddress.ip != 0)
        return true;
    net::SystemAddress resolved;
    if (net::ResolveSystemAddress(m_MasterServerHost.c_str(), m_MasterServerAddress.port, resolved))
    {
        m_MasterServerAddress.ip = resolved.ip;
        return true;
    }
    ms::PlainError("Cannot resolve master server address, you must be connected to the internet before using it or set "
                   "the address to something accessible to you.");
    return false;
}

// Starts connecting the query peer. Nothing is returned, since success or failure arrives later as
// a packet; only errors met on the spot are reported from here.
void MasterServerInterface::ConnectToMasterServer()
{
    if (m_Peer == nullptr || !ResolveAddress())
        return;
    const bool loopback = (m_MasterServerAddress.ip >> 24) == 127;
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, loopback ? "127.0.0.1" : ""))
    {
        ms::SendEvent(kOnFailedToConnectToMasterServer, -2);
        return;
    }
    if (!m_QueryClient.IsAttached())
        m_Peer->AttachPlugin(&m_QueryClient);
    if (m_Peer->Connect(IPv4Text(m_MasterServerAddress).c_str(), m_MasterServerAddress.port, "", ms::kConnectAttempts,
                        ms::kConnectIntervalMs))
        return;
    // Connect was refused. With a connection slot still free the cause is internal and scripts get
    // the event; with all slots taken only the error is logged.
    if (m_Peer->NumberOfConnections() < m_Peer->GetMaximumNumberOfPeers())
    {
        ms::PlainError("Internal error while attempting to connect to master server.");
        ms::SendEvent(kOnFailedToConnectToMasterServer, -3);
        return;
    }
    ms::PlainError("Internal error while connecting to master server. Too many connected peers.");
}

// True means a row can be sent now. False covers both a failure and a connection just begun;
// m_Registering is what tells them apart, and SendHostUpdate relies on that.
bool MasterServerInterface::EnsureGamePeerConnected()
{
    net::Peer* game = ms::GamePeer();
    if (game == nullptr || !ResolveAddress())
        return false;
    if (game->IsActive() && game->IsConnected(m_MasterServerAddress))
        return true;
    const std::string host = IPv4Text(m_MasterServerAddress);
    if (!game->Connect(host.c_str(), m_MasterServerAddress.port, "", ms::kConnectAttempts, ms::kConnectIntervalMs))
    {
        ms::PlainError("Internal error while attempting to connect to master server\n");
        ms::SendEvent(kOnFailedToConnectToMasterServer, -5);
        return false;
    }
    ms::Info("Attempting to connect to master server at %s:%d", host.c_str(), m_MasterServerAddress.port);
    // Set only after Connect has accepted the attempt. While it is set, RegisterHost returns at
    // once and UpdateConnections holds back its periodic updates.
    m_Registering = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const double now = NetworkRealTime();
    // Calls made while a connection is being set up, or within 2 seconds of the last row sent, are
    // ignored without an event.
    if (m_Registering || now - m_LastUpdateTime < ms::kRegistrationSpacingSeconds)
        return;
    NetworkManager* manager = ms::Manager();
    if (gameType.empty())
    {
        ms::PlainError("Empty game type given during host registration, aborting");
        ms::SendEvent(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ms::PlainError("Empty game name given during host registration, aborting");
        ms::SendEvent(kOnMasterServerEvent, 1);
        return;
    }
    // A local port of 0 means the game peer isn't running, so there would be nothing to join.
    if (manager == nullptr || manager->GetLocalPort() == 0)
    {
        ms::PlainError("It's not possible to register a host until it is running.");
        ms::SendEvent(kOnMasterServerEvent, 2);
        return;
    }
    // Stored before the connection check because OnConnected repeats the registration from these
    // fields.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!EnsureGamePeerConnected())
        return;
    // The result is ignored on purpose of the call: an explicit registration sends the row even if
    // no cell changed, whereas SendHostUpdate stops there.
    BuildHostRow();
    m_LastUpdateTime = now;
    SendRow(false);
    m_Registered = true;
    // Indices follow the column order: 0 is the NAT flag, 2 the connected players, 3 the player
    // limit and 4 the password flag.
    const bool nat = m_HostRow[0].cell.number != 0;
    const bool password = m_HostRow[4].cell.number != 0;
    manager->LogDetail(nullptr,
                       "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
                       "%d, %s, \"%s\"",
                       nat ? "" : "non-", m_GameName.c_str(), ms::CellInt(m_HostRow[2].cell),
                       ms::CellInt(m_HostRow[3].cell), password ? "password protected" : "not password protected",
                       m_Comment.c_str());
}

// Packs the IPv4 addresses of the interfaces that are up into slots of equal size, one text per
// slot. OnQueryReply takes such a block apart again, so both must agree on the slot size. The
// result is empty if the lookup fails or no address qualifies.
std::vector<uint8_t> MasterServerInterface::InternalAddressBlock()
{
    std::vector<uint8_t> block;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        std::puts("Error getting interface addresses");
        return block;
    }
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < kMaxInternalAddresses; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text) == nullptr)
        {
            std::printf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        uint8_t slot[kAddressSlotBytes] = {};
        std::memcpy(slot, text, std::strlen(text));
        block.insert(block.end(), slot, slot + sizeof slot);
        ++count;
    }
    // Failures inside the loop continue rather than return, so the list is freed on each path that
    // obtained it.
    freeifaddrs(interfaces);
    return block;
}

// Rebuilds the row and reports whether it differs from the last one. False means either no change
// or no network manager, and the stored row is then left as it was.
bool MasterServerInterface::BuildHostRow()
{
    NetworkManager* manager = ms::Manager();
    if (manager == nullptr)
        return false;
    std::vector<uint8_t> addresses = InternalAddressBlock();
    if (addresses.empty())
        ms::PlainError("Could not retrieve internal IP address. Host registration failed.");
    // Unless the server is dedicated, the host plays too and is added to both counts. With 3
    // connected players and 7 incoming connections allowed, the row says 4 of 8; a dedicated
    // server says 3 of 7.
    const int own = m_DedicatedServer ? 0 : 1;
    net::Peer& game = manager->GetPeer();
    const net::DatabaseCell cells[] = {
        net::DatabaseCell::Numeric(manager->GetUsesNat() ? 1 : 0),
        net::DatabaseCell::String(m_GameName),
        net::DatabaseCell::Numeric(manager->GetPlayerCount() + own),
        net::DatabaseCell::Numeric(static_cast<double>(game.GetMaximumIncomingConnections()) + own),
        net::DatabaseCell::Numeric(game.GetIncomingPassword().empty() ? 0 : 1),
        net::DatabaseCell::Binary(std::move(addresses)),
        net::DatabaseCell::Numeric(manager->GetLocalPort()),
        net::DatabaseCell::String(m_Comment),
    };
    // A cleared row differs in size and so counts as changed. HandleMessage uses this to force the
    // row to be sent again.
    bool changed = m_HostRow.size() != std::size(cells);
    for (size_t i = 0; !changed && i < std::size(cells); ++i)
        changed = m_HostRow[i].cell != cells[i];
    if (!changed)
        return false;
    m_HostRow.clear();
    for (size_t i = 0; i < std::size(cells); ++i)
        m_HostRow.push_back({ms::kColumns[i], cells[i]});
    return true;
}

// Attaches the registration client on first use, then sends the stored row. Without an identifier
// the master server is given no existing row to update.
void MasterServerInterface::SendRow(bool withIdentifier)
{
    net::Peer* game = ms::GamePeer();
    if (game != nullptr && !m_RegistrationClient->IsAttached())
        game->AttachPlugin(m_RegistrationClient.get());
    const uint32_t identifier = static_cast<uint32_t>(m_HostIdentifier);
    m_RegistrationClient->UpdateRow(ms::kVersionTag, m_GameType, "", ms::kUpdateMode,
                                    withIdentifier ? &identifier : nullptr, m_HostRow, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // One waiting update is enough: the row is built from current values when it is finally sent,
    // so dropping this call loses nothing.
    if (m_UpdatePending)
    {
        ms::Info("Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    if (!EnsureGamePeerConnected())
    {
        // The update is sent once the connection is accepted.
        m_UpdatePending = m_Registering;
        return;
    }
    // An unchanged row isn't sent, and the update time is left alone. Once the interval has
    // passed, a later change therefore goes out at the next UpdateConnections call.
    if (!BuildHostRow())
        return;
    m_LastUpdateTime = NetworkRealTime();
    // The identifier is -1 until the master server has assigned one. After that, updates name the
    // row they replace.
    if (m_HostIdentifier == -1)
    {
        SendRow(false);
        ms::Info("Sent new host update to master server");
    }
    else
    {
        SendRow(true);
        ms::Info("Sent host update to master server with identifier %d", m_HostIdentifier);
    }
    m_Registered = true;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Taken before the early returns, so even a call that sends nothing puts off the idle
    // shutdown.
    m_LastQueryTime = NetworkRealTime();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        ms::PlainError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // The type is kept for OnConnected, which repeats the query with it, and for OnQueryReply,
    // which copies it into each host.
    m_GameType = gameType;
    if (!ResolveAddress() || m_Peer == nullptr)
        return;
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(ms::kVersionTag, m_GameType, "", m_MasterServerAddress);
        return;
    }
    // No query can be sent yet. The flag below makes OnConnected send it and turns away further
    // queries until then.
    ConnectToMasterServer();
    m_QueryPending = true;
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = ms::Manager();
    net::Peer* game = ms::GamePeer();
    // A row can only be removed by its identifier and over a live connection. This comes before
    // the detaching below, as the request goes through the registration client.
    if (game != nullptr && game->IsConnected(m_MasterServerAddress) && m_HostIdentifier != -1)
        m_RegistrationClient->RemoveRow(m_GameType, "", static_cast<uint32_t>(m_HostIdentifier), m_MasterServerAddress);
    if (manager != nullptr && manager->IsServer())
        if (net::Peer* attached = m_RegistrationClient->GetAttachedPeer())
            attached->DetachPlugin(m_RegistrationClient.get());
    // Forgetting the identifier makes the next registration start a new row, and clearing
    // m_Registered ends the periodic updates.
    m_HostIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Ends the query connection without destroying the peer. ConnectToMasterServer can start it and
// attach the query client again, which is how a redirect moves queries to a new address.
void MasterServerInterface::StopQueries()
{
    if (m_Peer == nullptr)
        return;
    m_Peer->Shutdown(200);
    if (m_QueryClient.IsAttached())
        m_Peer->DetachPlugin(&m_QueryClient);
}

void MasterServerInterface::CloseConnectionsOnQuit()
{
    if (m_Peer != nullptr)
        m_Peer->Shutdown(100);
    m_HostList.clear();
    // An IP of 0 marks the address as unresolved, so the next use looks the host name up again.
    m_MasterServerAddress = net::SystemAddress{0, kDefaultPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registering = m_QueryPending = m_UpdatePending = false;
    m_HostIdentifier = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::UpdateConnections()
{
    if (m_Peer == nullptr)
        return;
    const double now = NetworkRealTime();
    // The elapsed time is cut to whole seconds before the comparison. With a rate of 10, 10.9
    // seconds count as 10 and send nothing; the update goes out from 11 seconds on. A rate below 1
    // turns periodic updates off.
    if (m_UpdateRate >= 1 && m_Registered && static_cast<int>(now - m_LastUpdateTime) > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_Registering)
        SendHostUpdate();
    // Placed after the host update because that one uses the game peer and doesn't need the query
    // peer to be active.
    if (!m_Peer->IsActive())
        return;
    // The query connection is closed after 20 seconds without a query, but only while no host is
    // registered or registering.
    if (!m_Registered && !m_Registering && now - m_LastQueryTime > ms::kIdleQuerySeconds)
        m_Peer->Shutdown(50);
    // Both conditions are tested each round, since handling a packet can stop the peer, as a
    // redirect does through StopQueries.
    while (m_Peer != nullptr && m_Peer->IsActive())
    {
        net::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        HandleMessage(*packet);
        if (m_Peer != nullptr)
            m_Peer->DeallocatePacket(packet);
    }
}

// Dispatches on the first byte of the packet. Where a connection problem is reported to scripts,
// the packet's own identifier serves as the event value.
void MasterServerInterface::HandleMessage(const net::Packet& packet)
{
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* manager = ms::Manager();
    const bool server = manager != nullptr && manager->IsServer();
    switch (packet.data[0])
    {
    case net::kIdConnectionRequestAccepted:
        OnConnected(packet);
        break;
    case net::kIdConnectionAttemptFailed:
        ms::PlainError(ObjectFormat("Failed to connect to master server at %s", sender.c_str()));
        ms::SendEvent(kOnFailedToConnectToMasterServer, net::kIdConnectionAttemptFailed);
        // All registration state is dropped together. Left set, m_Registering would block later
        // RegisterHost calls.
        m_Registering = m_UpdatePending = m_Registered = false;
        break;
    case net::kIdAlreadyConnected:
        ms::Error("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt "
                  "disconnection.");
        ms::SendEvent(kOnFailedToConnectToMasterServer, net::kIdAlreadyConnected);
        m_QueryPending = false;
        break;
    case net::kIdDisconnectionNotification:
        ms::Info("Disconnected from master server");
        ms::SendEvent(kOnDisconnectedFromMasterServer, net::kIdDisconnectionNotification);
        m_QueryPending = false;
        break;
    case net::kIdConnectionLost:
        if (server)
        {
            ms::Info("Lost connection to master server, reconnecting and resending host info");
            // These must be cleared before SendHostUpdate, which returns at once while an update
            // is marked as pending.
            m_Registering = m_UpdatePending = m_Registered = false;
            // Resent even when nothing changed: the master server may have dropped it.
            m_HostRow.clear();
            SendHostUpdate();
            break;
        }
        ms::PlainError("Connection with master server lost");
        ms::SendEvent(kOnDisconnectedFromMasterServer, net::kIdConnectionLost);
        m_QueryPending = false;
        break;
    case net::kIdConnectionBanned:
        ms::PlainError("Temporarily banned from the master server");
        ms::SendEvent(kOnFailedToConnectToMasterServer, net::kIdConnectionBanned);
        break;
    case net::kIdDatabaseQueryReply:
        OnQueryReply(packet);
        break;
    case net::kIdDatabaseUnknownTable:
        ms::PlainError("Unkown game type");
        break;
    case net::kIdDatabaseIncorrectPassword:
        ms::PlainError("Incorrect master server password");
        break;
    case kHostIdentifier:
    {
        net::BitStream stream(packet.data.data(), packet.length());
        // Skips the message type, which has already been used for the dispatch.
        stream.IgnoreBytes(1);
        uint32_t identifier = 0;
        if (!stream.Read(identifier))
        {
            ms::Error("Malformed host identifier from master server (%s)", sender.c_str());
            break;
        }
        ms::Info("Received identifier %u from master server", identifier);
        ms::SendEvent(kOnMasterServerEvent, 3);
        // From now on SendHostUpdate names this row instead of sending a new one, and
        // UnregisterHost is able to remove it.
        m_HostIdentifier = static_cast<int>(identifier);
        break;
    }
    case kRedirect:
        OnRedirect(packet);
        break;
    case kNotice:
        OnNotice(packet);
        break;
    default:
        ms::Error("Unknown message from master server (%s) %d", sender.c_str(), packet.data[0]);
        break;
    }
}

// Repeats whatever was waiting for the connection: registration, then query, then update. If the
// registration has just sent its row, a pending update finds no changed cell and sends nothing
// further.
void MasterServerInterface::OnConnected(const net::Packet& packet)
{
    ms::Info("Connected to master server at %s", packet.systemAddress.ToString().c_str());
    if (m_Registering)
    {
        // Cleared first because RegisterHost ignores calls while this flag is set.
        m_Registering = false;
        RegisterHost(m_GameType, m_GameName, m_Comment);
    }
    if (m_QueryPending)
    {
        // QueryHostList returns early while a query is pending, so the flag has to go before the
        // call.
        m_QueryPending = false;
        QueryHostList(m_GameType);
    }
    if (m_UpdatePending)
    {
        // SendHostUpdate would otherwise take this call for a second update and ignore it.
        m_UpdatePending = false;
        SendHostUpdate();
    }
}

// Replaces the host list with the valid rows of the reply. The event is sent in any case, so a
// reply that can't be decoded shows up as an empty list.
void MasterServerInterface::OnQueryReply(const net::Packet& packet)
{
    ms::Info("Incoming host list query response from master server.");
    net::BitStream stream(packet.data.data(), packet.length());
    stream.IgnoreBytes(1);
    net::DatabaseTable table;
    const bool decoded = table.Read(stream);
    m_HostList.clear();
    for (const net::DatabaseRow& row : decoded ? table.rows : std::vector<net::DatabaseRow>{})
    {
        HostData host;
        // A host needs a name, an address block, a nonzero port and a GUID. The cell count is
        // tested first because the later conditions index into the row.
        const bool valid =
            row.cells.size() >= ms::kReplyCellCount && ms::CellText(row.cells[ms::kCellGameName], host.gameName) &&
            !row.cells[ms::kCellIP].isEmpty && !row.cells[ms::kCellIP].bytes.empty() &&
            ms::CellInt(row.cells[ms::kCellPort]) != 0 && ms::CellText(row.cells[ms::kCellGuid], host.guid);
        if (!valid)
        {
            ms::PlainError("Received malformed data in the host list from the master server\n");
            // A bad row is skipped by itself; the others are still listed.
            continue;
        }
        host.useNat = ms::CellInt(row.cells[ms::kCellNat]);
        // The type is taken from the last request, not from the row.
        host.gameType = m_GameType;
        host.connectedPlayers = ms::CellInt(row.cells[ms::kCellConnectedPlayers]);
        host.playerLimit = ms::CellInt(row.cells[ms::kCellPlayerLimit]);
        host.passwordProtected = ms::CellInt(row.cells[ms::kCellPasswordProtected]) != 0;
        host.port = ms::CellInt(row.cells[ms::kCellPort]);
        ms::CellText(row.cells[ms::kCellComment], host.comment);
        const std::vector<uint8_t>& block = row.cells[ms::kCellIP].bytes;
        // A block that doesn't divide evenly into slots is left unread. The host is still listed,
        // but without addresses.
        if (block.size() % kAddressSlotBytes != 0)
            ms::PlainError(ObjectFormat("Malformed data inside IP information packet. Size was %f",
                                        static_cast<double>(block.size())));
        else
            for (size_t offset = 0; offset < block.size(); offset += kAddressSlotBytes)
            {
                // A slot's text ends at its first zero byte or at the slot's end.
                const char* slot = reinterpret_cast<const char*>(block.data() + offset);
                const size_t length = strnlen(slot, kAddressSlotBytes);
                // An empty slot ends the addresses, even if more slots follow.
                if (length == 0)
                    break;
                host.ip.emplace_back(slot, length);
            }
        m_HostList.push_back(std::move(host));
    }
    ms::SendEvent(kOnMasterServerEvent, 4);
}

// Moves to another master server and facilitator. A server sends its host update to the new
// address, while other peers restart their query connection and ask for the host list again.
void MasterServerInterface::OnRedirect(const net::Packet& packet)
{
    net::BitStream stream(packet.data.data(), packet.length());
    stream.IgnoreBytes(1);
    net::SystemAddress master, facilitator;
    NetworkManager* manager = ms::Manager();
    // The addresses are read in this order, master server first. Nothing has been changed yet, so
    // a malformed packet leaves the present connection in use.
    if (!net::ReadSystemAddress(stream, master) || !net::ReadSystemAddress(stream, facilitator) || manager == nullptr)
    {
        ms::Error("Malformed redirect from master server (%s)", packet.systemAddress.ToString().c_str());
        return;
    }
    manager->SetFacilitatorAddress(facilitator);
    // The old address is needed after the member is overwritten, to close the game peer's
    // connection to it.
    const net::SystemAddress old = m_MasterServerAddress;
    manager->m_PreviousMasterServerAddress = old;
    m_MasterServerAddress = master;
    // A pending update would make the SendHostUpdate call below return without connecting to the
    // new address.
    m_Registering = m_UpdatePending = m_Registered = false;
    const std::string masterText = master.ToString(), facilitatorText = facilitator.ToString();
    if (manager->IsServer())
    {
        manager->GetPeer().CloseConnection(old, true);
        ms::Info("Redirecting master server host updates to %s", masterText.c_str());
        ms::Info("Changing facilitator location to %s", facilitatorText.c_str());
        SendHostUpdate();
        return;
    }
    ms::Info("Redirecting master server host list queries to %s", masterText.c_str());
    ms::Info("Changing facilitator location to %s", facilitatorText.c_str());
    // The query peer still belongs to the old master server; shutting it down makes the next query
    // connect to the new one.
    StopQueries();
    // QueryHostList does nothing while a query is pending, so a waiting query is dropped and made
    // anew.
    m_QueryPending = false;
    QueryHostList(m_GameType);
}

// Logs a text sent by the master server, preceded by its length in bytes. The length is widened to
// 64 bits before it is turned into bits: 300000000 bytes are 2400000000 bits, more than an int32
// can hold.
void MasterServerInterface::OnNotice(const net::Packet& packet)
{
    net::BitStream stream(packet.data.data(), packet.length());
    stream.IgnoreBytes(1);
    int32_t length = 0;
    if (!stream.Read(length) || length <= 0)
        return;
    // The text is read only as far as the packet holds it.
    if (static_cast<uint64_t>(length) * 8 > stream.GetNumberOfUnreadBits())
    {
        ms::Error("Malformed message from master server (%s): %d bytes announced",
                  packet.systemAddress.ToString().c_str(), length);
        return;
    }
    // Allocated only after the length check, so the size can't exceed what the packet really
    // holds.
    std::string text(static_cast<size_t>(length), '\0');
    stream.ReadBytes(text.data(), text.size());
    ObjectLog(kObjectLogPlain, ObjectFormat("Message from master server: %s", text.c_str()));
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The cast isn't checked at run time; the slot must hold a MasterServerInterface.
    return static_cast<MasterServerInterface*>(GetManagerContext().GetManager(kMasterServerInterfaceSlot));
}
