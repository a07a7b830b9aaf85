/*
 * Runs a message peer on top of an ENet host. Service pulls transport events, and the OnEnet
 * handlers take each Connection through challenge, hello and accepted frames before application
 * data passes. Data, connection events and pongs end up in m_Incoming, which ReceiveIncludingRpc
 * offers to the plug-ins and then hands to the caller, so links progress as the owner keeps
 * receiving. m_Connections is keyed by the ENet slot and holds an entry from dialling or arrival
 * until the link ends. Remote procedure calls are ordinary data frames that Receive unpacks and
 * dispatches by name.
 */
#include "Kits/Net/Peer.h"

#include <enet/enet.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace net
{
namespace
{
// First byte of every ENet packet: application data or a handshake step.
enum Frame : uint8_t
{
    kFrameData = 0,
    kFrameChallenge = 1,  // accepting side: 16 random bytes
    kFrameHello = 2,      // connecting side: GUID, 32-byte proof
    kFrameAccepted = 3,   // accepting side: its GUID
};

constexpr size_t kNonceBytes = 16;
constexpr size_t kProofBytes = 32;
constexpr unsigned kChannelCount = 2;  // 0 reliable ordered, 1 unreliable
// ENet slots beyond the connection limit for incoming connections that have
// not completed the handshake (refused ones included, so a full peer can
// still answer "no free incoming connections" instead of staying silent).
// Half-open connections never hold more: the oldest are dropped first, so
// one slot is always free for the next arrival.
constexpr unsigned kHalfOpenSlots = 32;

void EnsureEnetInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

SystemAddress FromEnet(const ENetAddress& address)
{
    // ENet keeps the host in network byte order but the port in host order, so the host alone is
    // swapped.
    return SystemAddress{ntohl(address.host), address.port};
}

// The proof of a password: HMAC-SHA256 over the challenge and the
// connecting peer's GUID, keyed by the password.
void ComputeProof(const std::string& password, const uint8_t* nonce, NetGuid guid, uint8_t* proof)
{
    // The GUID is appended most significant byte first, so both ends hash the same 24 bytes
    // whatever their byte order. Shift 56 for i = 0 takes the top byte, shift 0 for i = 7 the
    // lowest.
    uint8_t message[kNonceBytes + 8];
    std::copy(nonce, nonce + kNonceBytes, message);
    for (int i = 0; i < 8; ++i)
        message[kNonceBytes + i] = static_cast<uint8_t>(guid.value >> (56 - 8 * i));
    unsigned length = kProofBytes;
    HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()), message, sizeof message, proof, &length);
}

// Connection events and pongs are raised by the peer itself, never taken
// from a remote peer's data.
bool IsConnectionEvent(uint8_t identifier)
{
    return (identifier >= kIdConnectionRequestAccepted && identifier <= kIdInvalidPassword) || identifier == kIdPong;
}

// Unconnected datagrams outside ENet's protocol: a ping and its answer.
constexpr uint8_t kUnconnectedPing[] = {0xFF, 'K', 'Y', 'V', 'X', 'P', 'I', 'N', 'G'};
constexpr uint8_t kUnconnectedPong[] = {0xFF, 'K', 'Y', 'V', 'X', 'P', 'O', 'N', 'G'};

bool IsDatagram(const ENetHost* host, const uint8_t (&magic)[9])
{
    return host->receivedDataLength == sizeof magic && std::equal(magic, magic + sizeof magic, host->receivedData);
}

void SendDatagram(ENetHost* host, const ENetAddress& to, const uint8_t (&magic)[9])
{
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(magic);
    buffer.dataLength = sizeof magic;
    enet_socket_send(host->socket, &to, &buffer, 1);
}

// The length of the data a command carries behind its fixed part.
size_t CommandPayloadLength(const ENetProtocol& command)
{
    // The mask strips the flag bits from the command byte. Lengths are in network byte order on
    // the wire. Commands without data give 0, so the walk over a datagram steps by their fixed
    // size alone.
    switch (command.header.command & ENET_PROTOCOL_COMMAND_MASK)
    {
    case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        return ENET_NET_TO_HOST_16(command.sendReliable.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        return ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        return ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        return ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
    default:
        return 0;
    }
}

// A datagram that would end a slot's attempt while the attempt still waits
// for the remote host's first answer was meant for an earlier connection or
// attempt from this port: a goodbye the remote peer resends to the
// connection the slot had until it reads our acknowledgement, or its answer
// to an attempt such a goodbye ended. The transport checks a datagram's
// session only once an attempt is answered, so it cannot tell these from the
// new attempt's own; a remote host says nothing else to an attempt it has
// not yet answered.
bool IsForAnEarlierConnection(const ENetHost* host)
{
    const uint8_t* data = host->receivedData;
    const size_t length = host->receivedDataLength;
    uint16_t field;
    if (length < sizeof field)
        return false;
    std::memcpy(&field, data, sizeof field);
    field = ENET_NET_TO_HOST_16(field);
    // The first 16 bits mix slot, session and flags: 0x9003 is slot 3, session 1, with the
    // sent-time flag set.
    const unsigned slot = field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // The slot is range-checked before it indexes peers, and a compressed datagram is left to ENet
    // because its commands cannot be read here.
    if (slot >= host->peerCount || (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
        return false;
    const ENetPeer& peer = host->peers[slot];
    if (peer.state != ENET_PEER_STATE_CONNECTING || peer.address.host != host->receivedAddress.host ||
        peer.address.port != host->receivedAddress.port)
        return false;
    // Without the sent-time flag the header is 2 bytes instead of 4, and a checksum, where the
    // host uses one, adds 4 more before the first command.
    size_t at = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                                : offsetof(ENetProtocolHeader, sentTime);
    at += host->checksum != nullptr ? sizeof(enet_uint32) : 0;
    while (at + sizeof(ENetProtocolCommandHeader) <= length)
    {
        const uint8_t number = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        // NONE has size 0, which would keep the loop on the same command, and numbers from COUNT
        // on have no size at all.
        if (number == ENET_PROTOCOL_COMMAND_NONE || number >= ENET_PROTOCOL_COMMAND_COUNT)
            return false;
        const size_t size = enet_protocol_command_size(data[at]);
        if (at + size > length)
            return false;
        ENetProtocol command{};
        std::memcpy(&command, data + at, size);
        // A VERIFY_CONNECT with our own connectID is the real answer to this attempt and has to
        // get through; one with another ID belongs to an earlier attempt.
        if (number == ENET_PROTOCOL_COMMAND_DISCONNECT ||
            (number == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT && command.verifyConnect.connectID != peer.connectID))
            return true;
        at += size + CommandPayloadLength(command);
    }
    return false;
}

// Data that reads as a connection event, bare or behind a timestamp (27,
// 8 bytes of time, then the identifier).
bool LooksLikeConnectionEvent(const uint8_t* data, size_t length)
{
    // The first byte is read without a test, so length must be at least 1; the caller sees to
    // that. In a timestamped packet bytes 1 to 8 are the time and byte 9 is the identifier, hence
    // length >= 10.
    return IsConnectionEvent(data[0]) || (data[0] == kIdTimestamp && length >= 10 && IsConnectionEvent(data[9]));
}

// ENet's intercept callback receives the host but no user pointer, so this map leads back to the
// Peer. The mutex is needed because peers on different threads share the map.
std::mutex gHostsMutex;
std::map<ENetHost*, Peer*>& Hosts()
{
    static std::map<ENetHost*, Peer*> hosts;
    return hosts;
}
}

struct Peer::Connection
{
    enum State
    {
        kDialling,           // we connect: the remote host has not answered at all yet
        kAwaitingChallenge,  // we connect: the remote peer has not challenged yet
        kAwaitingAccept,     // we connect: our proof is on its way
        kAwaitingHello,      // we accept: our challenge is on its way
        kConnected,
        kClosing,            // goodbye sent; nothing more is raised
    };
    ENetPeer* peer = nullptr;
    SystemAddress address;
    NetGuid guid;
    bool outgoing = false;
    State state = kDialling;
    std::string password;   // ours, when connecting
    uint8_t nonce[kNonceBytes] = {};
    uint64_t since = 0;     // when an incoming connection arrived (ms)
    // Stays true while closing, so that DropHalfOpenConnections does not count a finished
    // connection that is saying goodbye as half-open.
    bool completed = false; // the handshake finished (it may be closing now)
};

Peer::Peer()
{
    EnsureEnetInitialized();
    RAND_bytes(reinterpret_cast<uint8_t*>(&m_Guid.value), sizeof m_Guid.value);
}

Peer::~Peer()
{
    // Shut down first, so a plug-in's OnDetach meets a peer without a host, whose Send returns
    // false. The list is copied because OnDetach may change m_Plugins.
    Shutdown(0);
    // Plug-ins still attached learn that the peer is gone.
    for (PeerPlugin* plugin : std::vector<PeerPlugin*>(m_Plugins))
        plugin->OnDetach(*this);
}

bool Peer::Startup(unsigned maxConnections, uint16_t port, const std::string& bindHost)
{
    if (m_Host != nullptr)
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindHost.empty() && enet_address_set_host_ip(&address, bindHost.c_str()) != 0)
        return false;
    // With 8 connections allowed, ENet gets 8 + 32 = 40 slots. The two zeros set no bandwidth
    // limit in either direction.
    m_Host = enet_host_create(&address, maxConnections + kHalfOpenSlots, kChannelCount, 0, 0);
    if (m_Host == nullptr)
        return false;
    m_MaxConnections = maxConnections;
    m_MaxIncoming = maxConnections;
    {
        std::lock_guard<std::mutex> lock(gHostsMutex);
        Hosts()[m_Host] = this;
    }
    m_Host->intercept = InterceptDatagram;
    return true;
}

// ENet calls this for each received datagram before parsing it. Returning 1 consumes the datagram,
// 0 lets ENet handle it. Pings and pongs are dealt with before the loss simulation, so they are
// not subject to it.
int Peer::InterceptDatagram(ENetHost* host, ENetEvent*)
{
    Peer* peer;
    {
        std::lock_guard<std::mutex> lock(gHostsMutex);
        auto found = Hosts().find(host);
        if (found == Hosts().end())
            return 0;
        peer = found->second;
    }
    if (IsDatagram(host, kUnconnectedPing))
    {
        SendDatagram(host, host->receivedAddress, kUnconnectedPong);
        return 1;
    }
    if (IsDatagram(host, kUnconnectedPong))
    {
        const uint8_t pong = kIdPong;
        peer->Queue(FromEnet(host->receivedAddress), NetGuid{}, &pong, 1);
        return 1;
    }
    if (IsForAnEarlierConnection(host))
        return 1;
    if (peer->m_IncomingLoss <= 0.0)
        return 0;
    // xorshift64: a fixed sequence, so a loss test drops the same datagrams each run.
    uint64_t& x = peer->m_LossState;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The top 53 bits divided by 2^53 give a draw from 0 up to but not including 1. A loss of 0.25
    // drops draws below 0.25, about one datagram in four; 1.0 drops whatever gets this far.
    const double draw = static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
    if (draw >= peer->m_IncomingLoss)
        return 0;
    ++peer->m_DroppedDatagrams;
    return 1;
}

void Peer::Shutdown(unsigned blockMs)
{
    if (m_Host == nullptr)
        return;
    for (auto& [enetPeer, connection] : m_Connections)
    {
        if (connection->state == Connection::kClosing)
            continue;
        connection->state = Connection::kClosing;
        // disconnect_now sends one goodbye at once and frees the slot; disconnect_later first
        // delivers what is queued and needs the servicing loop below to do so.
        if (blockMs == 0)
            enet_peer_disconnect_now(enetPeer, kIdDisconnectionNotification);
        else
            enet_peer_disconnect_later(enetPeer, kIdDisconnectionNotification);
    }
    const uint64_t end = GetTime() + blockMs;
    ENetEvent event;
    // Events are drained without the OnEnet handlers, so nothing is raised during shutdown. The
    // loop ends once the slots in m_Connections are disconnected, on a service error or when
    // blockMs has passed; each step waits at most 5 ms.
    while (blockMs > 0 && GetTime() < end)
    {
        bool open = false;
        for (auto& entry : m_Connections)
            open = open || entry.first->state != ENET_PEER_STATE_DISCONNECTED;
        if (!open || enet_host_service(m_Host, &event, 5) < 0)
            break;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    {
        std::lock_guard<std::mutex> lock(gHostsMutex);
        // Taken out before the host is destroyed, since a new host may get the same address.
        Hosts().erase(m_Host);
    }
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    // The keys point into the freed host. Packets not yet received are discarded as well.
    m_Connections.clear();
    m_Arrivals.clear();
    m_Incoming.clear();
}

unsigned Peer::NumberOfConnections() const
{
    unsigned count = 0;
    for (auto& entry : m_Connections)
        count += entry.second->state == Connection::kConnected;
    return count;
}

bool Peer::Connect(const char* host, uint16_t port, const std::string& password, unsigned attempts,
                   unsigned intervalMs)
{
    SystemAddress target;
    if (m_Host == nullptr || !ResolveSystemAddress(host, port, target))
        return false;
    // A connection still in its handshake counts too. The caller gets true and learns of it
    // through the queued event, as with the later outcomes of a connect.
    if (const Connection* existing = FindAny(target))
    {
        Raise(*existing, kIdAlreadyConnected);
        return true;
    }
    ENetAddress address{htonl(target.ip), target.port};
    ENetPeer* enetPeer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (enetPeer == nullptr)
        return false;
    // No time given (0 attempts or interval): the transport's own time-out.
    const auto giveUpMs = static_cast<enet_uint32>(uint64_t{attempts} * intervalMs);
    // For example, 12 attempts at 500 ms give up after 6000 ms. The time is both minimum and
    // maximum, so ENet's round-trip estimate does not shift it; OnEnetReceive replaces it with
    // m_TimeoutMs once the connection is accepted.
    enet_peer_timeout(enetPeer, 0, giveUpMs, giveUpMs);
    auto connection = std::make_unique<Connection>();
    connection->peer = enetPeer;
    connection->address = target;
    connection->outgoing = true;
    connection->password = password;
    // Stored before an event for this slot can be serviced, so OnEnetConnect recognises the
    // connect as ours.
    m_Connections[enetPeer] = std::move(connection);
    enet_host_flush(m_Host);
    return true;
}

void Peer::CloseConnection(const SystemAddress& address, bool notify)
{
    Connection* connection = FindAny(address);
    if (connection == nullptr)
        return;
    if (notify)
    {
        // After what is already queued, so the goodbye never overtakes it.
        connection->state = Connection::kClosing;
        enet_peer_disconnect_later(connection->peer, kIdDisconnectionNotification);
        enet_host_flush(m_Host);
        return;
    }
    ENetPeer* enetPeer = connection->peer;
    // enet_peer_reset tells the remote side nothing and raises no event here, so the entry has to
    // be erased by hand; the remote peer notices by its own time-out.
    enet_peer_reset(enetPeer);
    ForgetConnection(enetPeer);
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    return FindConnected(address) != nullptr;
}

SystemAddress Peer::GetOwnAddress() const
{
    return m_Host ? FromEnet(m_Host->address) : kUnassignedSystemAddress;
}

NetGuid Peer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    const Connection* connection = FindConnected(address);
    return connection ? connection->guid : NetGuid{};
}

void Peer::SetTimeoutTime(unsigned milliseconds)
{
    m_TimeoutMs = milliseconds;
    // Attempts that we dialled keep the give-up time of Connect until they are accepted.
    for (auto& [enetPeer, connection] : m_Connections)
        if (connection->state == Connection::kConnected)
            enet_peer_timeout(enetPeer, 0, milliseconds, milliseconds);
}

bool Peer::SendFrame(ENetPeer* peer, uint8_t frame, const BitStream& body, PacketReliability reliability)
{
    const size_t bytes = body.GetNumberOfBytesUsed();
    const bool reliable = reliability == kReliable || reliability == kReliableOrdered;
    // Flag 0 is ENet's sequenced unreliable mode, where late packets are dropped; UNSEQUENCED
    // delivers them in whatever order they arrive.
    const uint32_t flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                                    : (reliability == kUnreliable ? ENET_PACKET_FLAG_UNSEQUENCED : 0);
    // Created without data to leave room for the frame byte in front. A body of 9 bits goes out as
    // 2 bytes, and the receiver sees 16 bits.
    ENetPacket* packet = enet_packet_create(nullptr, bytes + 1, flags);
    if (packet == nullptr)
        return false;
    packet->data[0] = frame;
    if (bytes != 0)
        std::copy(body.GetData(), body.GetData() + bytes, packet->data + 1);
    if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0)
    {
        // ENet owns the packet after a successful send; after a failed one it is still ours to
        // free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Priority and channel are ignored: the reliability alone picks the channel in SendFrame. In a
// broadcast, address names the peer to leave out, and the result is true even with nobody to
// reach.
bool Peer::Send(const BitStream& stream, PacketPriority, PacketReliability reliability, uint8_t,
                const SystemAddress& address, bool broadcast)
{
    if (m_Host == nullptr || stream.GetNumberOfBitsUsed() == 0)
        return false;
    bool sent = false;
    if (broadcast)
    {
        for (auto& [enetPeer, connection] : m_Connections)
            if (connection->state == Connection::kConnected && connection->address != address)
                sent = SendFrame(enetPeer, kFrameData, stream, reliability) || sent;
        sent = true;
    }
    else if (Connection* connection = FindConnected(address))
    {
        sent = SendFrame(connection->peer, kFrameData, stream, reliability);
    }
    enet_host_flush(m_Host);
    return sent;
}

void Peer::Service()
{
    ENetEvent event;
    while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            OnEnetConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnEnetReceive(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnEnetDisconnect(event.peer, event.data);
            break;
        default:
            break;
        }
    }
    if (m_Host != nullptr)
        DropHalfOpenConnections();
}

// Notes the transport's incoming attempts, then drops the half-open
// connections (those and ours that have not finished the handshake) from
// the oldest on while they are past the deadline or hold every half-open
// slot.
void Peer::DropHalfOpenConnections()
{
    const uint64_t now = GetTime();
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* enetPeer = &m_Host->peers[i];
        const bool arriving = enetPeer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                              enetPeer->state == ENET_PEER_STATE_CONNECTION_PENDING;
        // A slot can be reused between two calls; a different connectID marks a new attempt and
        // restarts its clock.
        auto found = m_Arrivals.find(enetPeer);
        if (!arriving && found != m_Arrivals.end())
            m_Arrivals.erase(found);
        else if (arriving && (found == m_Arrivals.end() || found->second.connectID != enetPeer->connectID))
            m_Arrivals[enetPeer] = Arrival{enetPeer->connectID, now};
    }
    std::vector<std::pair<uint64_t, ENetPeer*>> halfOpen;
    for (const auto& [enetPeer, arrival] : m_Arrivals)
        halfOpen.emplace_back(arrival.since, enetPeer);
    // Refused connections stay in this list until ENet reports the disconnect, because completed
    // is still false for them.
    for (const auto& [enetPeer, connection] : m_Connections)
        if (!connection->outgoing && !connection->completed)
            halfOpen.emplace_back(connection->since, enetPeer);
    std::sort(halfOpen.begin(), halfOpen.end());
    size_t left = halfOpen.size();
    for (const auto& [since, enetPeer] : halfOpen)
    {
        // The list runs from oldest to newest, so the first entry within its deadline ends the
        // loop once a slot is free. With 32 fresh entries the oldest goes, 31 are left and the
        // loop stops.
        if (now - since < m_HandshakeTimeoutMs && left < kHalfOpenSlots)
            break;
        // disconnect_now raises no event here, so the slot is taken out of both maps by hand;
        // erasing a key that is not there does nothing.
        enet_peer_disconnect_now(enetPeer, kIdConnectionAttemptFailed);
        m_Arrivals.erase(enetPeer);
        ForgetConnection(enetPeer);
        --left;
    }
}

void Peer::OnEnetConnect(ENetPeer* enetPeer)
{
    auto found = m_Connections.find(enetPeer);
    if (found != m_Connections.end() && found->second->outgoing)
    {
        found->second->state = Connection::kAwaitingChallenge;  // our own connect: the remote peer challenges next
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->peer = enetPeer;
    connection->address = FromEnet(enetPeer->address);
    connection->state = Connection::kAwaitingHello;
    // The deadline counts from the transport's first sight of the attempt.
    auto arrival = m_Arrivals.find(enetPeer);
    connection->since = arrival != m_Arrivals.end() && arrival->second.connectID == enetPeer->connectID
                            ? arrival->second.since
                            : GetTime();
    if (arrival != m_Arrivals.end())
        m_Arrivals.erase(arrival);
    Connection& incoming = *connection;
    m_Connections[enetPeer] = std::move(connection);
    enet_peer_timeout(enetPeer, 0, m_TimeoutMs, m_TimeoutMs);
    if (m_Banned.count(incoming.address.ip) != 0)
    {
        Refuse(incoming, kIdConnectionBanned);
        return;
    }
    // The nonce ties the proof to this one connection: OnHello recomputes the expected proof from
    // the stored value.
    RAND_bytes(incoming.nonce, kNonceBytes);
    BitStream challenge;
    challenge.WriteBytes(incoming.nonce, kNonceBytes);
    SendFrame(enetPeer, kFrameChallenge, challenge, kReliableOrdered);
    enet_host_flush(m_Host);
}

void Peer::OnEnetReceive(ENetPeer* enetPeer, const uint8_t* data, size_t length)
{
    auto found = m_Connections.find(enetPeer);
    if (found == m_Connections.end() || length == 0)
        return;
    Connection& connection = *found->second;
    BitStream body(data + 1, length - 1);
    switch (data[0])
    {
    case kFrameData:
        // Connection events are raised here only: a remote peer cannot forge them.
        if (connection.state == Connection::kConnected && length > 1 &&
            !LooksLikeConnectionEvent(data + 1, length - 1))
            Queue(connection.address, connection.guid, data + 1, length - 1);
        break;
    case kFrameChallenge:
        // The direction and state tests make a repeated or out-of-order handshake frame a no-op.
        if (connection.outgoing && connection.state == Connection::kAwaitingChallenge)
            OnChallenge(connection, body);
        break;
    case kFrameHello:
        if (!connection.outgoing && connection.state == Connection::kAwaitingHello)
            OnHello(connection, body);
        break;
    case kFrameAccepted:
        if (connection.outgoing && connection.state == Connection::kAwaitingAccept && body.Read(connection.guid.value))
        {
            connection.state = Connection::kConnected;
            connection.completed = true;
            enet_peer_timeout(enetPeer, 0, m_TimeoutMs, m_TimeoutMs);
            Raise(connection, kIdConnectionRequestAccepted);
        }
        break;
    default:
        break;
    }
}

void Peer::OnChallenge(Connection& connection, BitStream& stream)
{
    uint8_t nonce[kNonceBytes];
    if (!stream.ReadBytes(nonce, kNonceBytes))
        return;
    uint8_t proof[kProofBytes];
    ComputeProof(connection.password, nonce, m_Guid, proof);
    connection.password.clear();
    BitStream hello;
    hello.Write(m_Guid.value);
    hello.WriteBytes(proof, kProofBytes);
    connection.state = Connection::kAwaitingAccept;
    SendFrame(connection.peer, kFrameHello, hello, kReliableOrdered);
    enet_host_flush(m_Host);
}

void Peer::OnHello(Connection& connection, BitStream& stream)
{
    NetGuid guid;
    uint8_t proof[kProofBytes];
    if (!stream.Read(guid.value) || !stream.ReadBytes(proof, kProofBytes))
    {
        Refuse(connection, kIdConnectionAttemptFailed);
        return;
    }
    uint8_t expected[kProofBytes];
    ComputeProof(m_IncomingPassword, connection.nonce, guid, expected);
    unsigned incoming = 0;
    bool sameGuid = false;
    for (auto& entry : m_Connections)
    {
        const Connection& other = *entry.second;
        // This connection is itself still awaiting its hello, so it is left out of both results,
        // as are other unfinished handshakes.
        if (other.state != Connection::kConnected)
            continue;
        incoming += !other.outgoing;
        sameGuid = sameGuid || other.guid == guid;
    }
    // The order of the tests decides the reason: a wrong password is reported even if the peer is
    // full. CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(proof, expected, kProofBytes) != 0)
        Refuse(connection, kIdInvalidPassword);
    else if (sameGuid)
        Refuse(connection, kIdAlreadyConnected);
    else if (incoming >= m_MaxIncoming)
        Refuse(connection, kIdNoFreeIncomingConnections);
    else
    {
        connection.guid = guid;
        connection.state = Connection::kConnected;
        connection.completed = true;
        BitStream accepted;
        accepted.Write(m_Guid.value);
        SendFrame(connection.peer, kFrameAccepted, accepted, kReliableOrdered);
        enet_host_flush(m_Host);
        Raise(connection, kIdNewIncomingConnection);
    }
}

// The reason travels as ENet's disconnect data and reaches the other side's OnEnetDisconnect. The
// entry stays in m_Connections as kClosing until ENet reports the end.
void Peer::Refuse(Connection& connection, uint8_t reason)
{
    connection.state = Connection::kClosing;
    enet_peer_disconnect(connection.peer, reason);
    enet_host_flush(m_Host);
}

void Peer::OnEnetDisconnect(ENetPeer* enetPeer, uint32_t reason)
{
    auto found = m_Connections.find(enetPeer);
    if (found == m_Connections.end())
        return;
    // Moved out before the erase so that the address and GUID are still there for Raise.
    std::unique_ptr<Connection> connection = std::move(found->second);
    m_Connections.erase(found);
    // After the handshake anything but a goodbye, a time-out included, counts as a lost
    // connection. Connections we closed and incoming ones that did not finish end silently.
    if (connection->state == Connection::kConnected)
        Raise(*connection, reason == kIdDisconnectionNotification ? kIdDisconnectionNotification : kIdConnectionLost);
    else if (connection->outgoing && connection->state != Connection::kClosing)
    {
        const bool known = reason == kIdAlreadyConnected || reason == kIdNoFreeIncomingConnections ||
                           reason == kIdConnectionBanned || reason == kIdInvalidPassword;
        Raise(*connection, static_cast<uint8_t>(known ? reason : uint32_t{kIdConnectionAttemptFailed}));
    }
}

void Peer::Raise(const Connection& connection, uint8_t identifier)
{
    Queue(connection.address, connection.guid, &identifier, 1);
}

bool Peer::Ping(const SystemAddress& address)
{
    if (m_Host == nullptr || !address.IsAssigned())
        return false;
    ENetAddress to{};
    to.host = htonl(address.ip);
    to.port = address.port;
    SendDatagram(m_Host, to, kUnconnectedPing);
    return true;
}

void Peer::Queue(const SystemAddress& address, NetGuid guid, const uint8_t* data, size_t length)
{
    auto packet = std::make_unique<Packet>();
    packet->systemAddress = address;
    packet->guid = guid;
    packet->data.assign(data, data + length);
    m_Incoming.push_back(std::move(packet));
}

Peer::Connection* Peer::FindConnected(const SystemAddress& address) const
{
    for (auto& entry : m_Connections)
        if (entry.second->state == Connection::kConnected && entry.second->address == address)
            return entry.second.get();
    return nullptr;
}

// Covers connections in the handshake as well, unlike FindConnected. Closing ones are skipped, so
// a new Connect to the same address can start while the old link is ending.
Peer::Connection* Peer::FindAny(const SystemAddress& address) const
{
    for (auto& entry : m_Connections)
        if (entry.second->state != Connection::kClosing && entry.second->address == address)
            return entry.second.get();
    return nullptr;
}

void Peer::ForgetConnection(ENetPeer* enetPeer)
{
    m_Connections.erase(enetPeer);
}

// Returns the next packet that no plug-in keeps, or null when the queue is empty. The caller owns
// it and gives it back through DeallocatePacket. Plug-ins are asked in order of attachment, and
// once one keeps the packet the rest are not asked.
Packet* Peer::ReceiveIncludingRpc()
{
    Service();
    for (PeerPlugin* plugin : m_Plugins)
        plugin->Update(*this);
    while (!m_Incoming.empty())
    {
        std::unique_ptr<Packet> packet = std::move(m_Incoming.front());
        m_Incoming.pop_front();
        bool kept = false;
        for (PeerPlugin* plugin : m_Plugins)
            kept = kept || plugin->OnReceive(*this, *packet);
        if (!kept)
            return packet.release();
    }
    return nullptr;
}

Packet* Peer::Receive()
{
    while (Packet* packet = ReceiveIncludingRpc())
    {
        if (packet->data[0] != kIdRpc)
            return packet;
        // The returned error text is dropped here, so a malformed or unknown call is skipped and
        // the next packet is taken.
        HandleRpcPacket(packet->data.data(), packet->length(), packet->systemAddress);
        DeallocatePacket(packet);
    }
    return nullptr;
}

void Peer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

void Peer::RegisterRpc(const std::string& name, RpcHandler handler)
{
    m_Rpcs[name] = std::move(handler);
}

void Peer::UnregisterRpc(const std::string& name)
{
    m_Rpcs.erase(name);
}

void Peer::WriteRpc(BitStream& call, const std::string& name, const BitStream* payload, const uint64_t* timestamp)
{
    call.Write(static_cast<uint8_t>(kIdRpc));
    call.WriteCompressedString(name);
    call.WriteBit(timestamp != nullptr);
    if (timestamp != nullptr)
        call.Write(*timestamp);
    BitStream bits;
    if (payload != nullptr)
        bits = *payload;
    // The copy is rewound so that the whole payload goes out and the caller's read position does
    // not move.
    bits.ResetReadPointer();
    // The exact bit count is sent because a message is padded to whole bytes. With a 3-letter name
    // and no timestamp the payload starts at bit 8 + 40 + 1 + 32 = 81, which is not on a byte
    // boundary.
    call.Write(static_cast<uint32_t>(bits.GetNumberOfBitsUsed()));
    call.WriteUnreadBitsOf(bits);
}

bool Peer::Rpc(const std::string& name, const BitStream* payload, PacketPriority priority,
               PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
               const uint64_t* timestamp)
{
    BitStream call;
    WriteRpc(call, name, payload, timestamp);
    return Send(call, priority, reliability, channel, address, broadcast);
}

bool Peer::RelayedRpc(uint8_t relayIdentifier, const SystemAddress& destination, const std::string& name,
                      const BitStream* payload, PacketPriority priority, PacketReliability reliability, uint8_t channel,
                      const SystemAddress& relay, const uint64_t* timestamp)
{
    BitStream call;
    call.Write(relayIdentifier);
    // The relay finds its own identifier and the 6-byte destination in front of a complete call,
    // which starts on a byte boundary.
    WriteSystemAddress(call, destination);
    WriteRpc(call, name, payload, timestamp);
    return Send(call, priority, reliability, channel, relay, false);
}

// Returns an empty string on success, otherwise a reason. No handler runs until the whole header
// has been checked.
std::string Peer::HandleRpcPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    BitStream call(data, length);
    uint8_t identifier = 0;
    std::string name;
    RpcParameters parameters;
    if (!call.Read(identifier) || identifier != kIdRpc)
        return "not a remote procedure call";
    if (!call.ReadCompressedString(name) || !call.ReadBit(parameters.hasTimestamp) ||
        (parameters.hasTimestamp && !call.Read(parameters.remoteTimestamp)) ||
        !call.Read(parameters.numberOfBitsOfData) || parameters.numberOfBitsOfData > call.GetNumberOfUnreadBits())
        return "malformed remote procedure call from " + sender.ToString();
    auto handler = m_Rpcs.find(name);
    if (handler == m_Rpcs.end())
        return "unknown function " + name;
    BitStream payload;
    // Copies the bits so that the payload starts on a byte boundary: 70 bits go as 64 and then 6.
    // The count was checked against the unread bits above, so ReadBits cannot fail here.
    for (uint32_t left = parameters.numberOfBitsOfData; left > 0;)
    {
        const unsigned take = left < 64 ? left : 64;
        uint64_t chunk;
        call.ReadBits(chunk, take);
        payload.WriteBits(chunk, take);
        left -= take;
    }
    // Points into the local payload, so a handler that needs the data later has to copy it.
    parameters.input = payload.GetData();
    parameters.sender = sender;
    parameters.recipient = this;
    handler->second(parameters);
    return std::string();
}

void Peer::AttachPlugin(PeerPlugin* plugin)
{
    if (std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

void Peer::DetachPlugin(PeerPlugin* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    m_Plugins.erase(found);
    plugin->OnDetach(*this);
}

uint64_t Peer::GetTime()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set; its origin is arbitrary, so the
    // values serve for differences, not as dates.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}
