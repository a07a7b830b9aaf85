#pragma once
// Peer: one endpoint of the multiplayer transport, over an ENet host. It
// connects out and accepts in with our own handshake on top of ENet's
// connection: the accepting side sends a random challenge, the connecting
// side answers with its GUID and an HMAC-SHA256 of the challenge keyed by
// its password (the password itself never travels), and the accepting side
// answers accept or a refusal code. The outcome and every later change of a
// connection arrive as one-byte packets (NetTypes.h identifiers 14 to 23,
// and 28 answering an unconnected Ping) among the data packets from
// Receive; data from a remote peer that starts
// with one of those identifiers, bare or behind a timestamp, is dropped, so
// they cannot be forged.
//
// Remote procedures are named: a call travels as identifier 11 with the
// name, an optional timestamp and the payload's bits; a handler registered
// under the name runs it. Receive runs them itself; ReceiveIncludingRpc hands
// them to the caller, who may run one with HandleRpcPacket. Attached plug-ins
// see every packet first and may keep it.
//
// Nothing opens a socket before Startup; Shutdown closes it.
// Threading: one thread at a time; ENet runs no threads of its own, so all
// traffic moves inside Receive, Send and Shutdown.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Kits/Net/BitStream.h"
#include "Kits/Net/NetTypes.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace net
{
struct Packet
{
    SystemAddress systemAddress;  // the sender
    NetGuid guid;                 // the sender's GUID (0 while not known)
    std::vector<uint8_t> data;    // the first byte is the identifier
    size_t length() const { return data.size(); }
    size_t bitSize() const { return data.size() * 8; }
};

// What a remote-procedure handler is given.
struct RpcParameters
{
    const uint8_t* input = nullptr;  // the payload's bytes (bits from the top of the first byte)
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    bool hasTimestamp = false;
    uint64_t remoteTimestamp = 0;  // milliseconds on the caller's clock
    class Peer* recipient = nullptr;
};
typedef std::function<void(RpcParameters&)> RpcHandler;

class Peer;
// A plug-in sees each packet before the caller of Receive does.
class PeerPlugin
{
public:
    virtual ~PeerPlugin() = default;
    virtual void OnAttach(Peer&) {}
    virtual void OnDetach(Peer&) {}
    // Once per Receive, before the packets are handed out.
    virtual void Update(Peer&) {}
    // True keeps the packet: it is released and not handed out.
    virtual bool OnReceive(Peer&, Packet&) { return false; }
};

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Opens the socket on `bindHost` (empty: every interface) and `port`
    // (0: any free one) for up to `maxConnections` connections, which is
    // also the incoming limit until SetMaximumIncomingConnections. False
    // when already active or the socket cannot be opened.
    bool Startup(unsigned maxConnections, uint16_t port, const std::string& bindHost);
    // Tells every connected peer goodbye (19), waits up to `blockMs` for them
    // to acknowledge, then closes the socket and drops every connection and
    // queued packet.
    void Shutdown(unsigned blockMs);
    bool IsActive() const { return m_Host != nullptr; }

    void SetMaximumIncomingConnections(unsigned count) { m_MaxIncoming = count; }
    unsigned GetMaximumIncomingConnections() const { return m_MaxIncoming; }
    unsigned GetMaximumNumberOfPeers() const { return m_MaxConnections; }
    // Completed connections, both directions.
    unsigned NumberOfConnections() const;

    // Starts a connect; the outcome arrives as 14, 15, 16, 18, 22 or 23.
    // Gives up after `attempts` x `intervalMs` without an answer. False when
    // inactive, the host does not resolve or no connection slot is free.
    // Connecting again to a connected or connecting address raises 16.
    bool Connect(const char* host, uint16_t port, const std::string& password, unsigned attempts = 12,
                 unsigned intervalMs = 500);
    // With `notify` the remote peer gets 19; without, it is dropped at once
    // and the remote peer later loses the connection (20). Nothing is raised
    // here.
    void CloseConnection(const SystemAddress& address, bool notify);
    bool IsConnected(const SystemAddress& address) const;

    // The address the socket is bound to (its port is the local port);
    // unassigned while inactive.
    SystemAddress GetOwnAddress() const;
    NetGuid GetMyGuid() const { return m_Guid; }
    NetGuid GetGuidFromSystemAddress(const SystemAddress& address) const;

    // The password connecting peers must prove; empty accepts any.
    void SetIncomingPassword(const std::string& password) { m_IncomingPassword = password; }
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }
    // Connects from this IPv4 address are refused with 22.
    void AddToBanList(const SystemAddress& address) { m_Banned.insert(address.ip); }
    void ClearBanList() { m_Banned.clear(); }
    // Connections not heard from for this long are lost (20); also bounds
    // the goodbye of a closing connection.
    void SetTimeoutTime(unsigned milliseconds);
    // An incoming connection that has not completed the handshake (the
    // transport's and ours) this long after it arrived is dropped, its slot
    // freed; so are the oldest such connections whenever they would hold
    // every slot set aside for them. Completed connections keep
    // `maxConnections` slots whatever arrives half-open. Default 5000.
    void SetHandshakeTimeout(unsigned milliseconds) { m_HandshakeTimeoutMs = milliseconds; }
    unsigned GetHandshakeTimeout() const { return m_HandshakeTimeoutMs; }
    // Drops this fraction (0..1) of the datagrams arriving at the socket,
    // for tests of delivery under loss.
    void ApplyNetworkSimulator(double incomingLoss) { m_IncomingLoss = incomingLoss; }
    uint64_t GetDroppedDatagramCount() const { return m_DroppedDatagrams; }

    // Sends the stream's bytes to `address`, or with `broadcast` to every
    // connected peer but `address`. Priorities are accepted for the callers'
    // sake; reliable kinds share one ordered channel. False when nothing
    // could be queued.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
              const SystemAddress& address, bool broadcast);

    // The next packet, or null; runs remote procedures itself.
    Packet* Receive();
    // The next packet, or null; remote-procedure packets are handed out too.
    Packet* ReceiveIncludingRpc();
    void DeallocatePacket(Packet* packet);

    void RegisterRpc(const std::string& name, RpcHandler handler);
    void UnregisterRpc(const std::string& name);
    // Calls the procedure `name` on `address` (or on all but it with
    // `broadcast`), with the payload's bits and, when given, a timestamp.
    bool Rpc(const std::string& name, const BitStream* payload, PacketPriority priority,
             PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
             const uint64_t* timestamp);
    // The same call sent to `relay` behind a header of `relayIdentifier` and
    // the destination's address, for a relay that hands the call on to
    // `destination`.
    bool RelayedRpc(uint8_t relayIdentifier, const SystemAddress& destination, const std::string& name,
                    const BitStream* payload, PacketPriority priority, PacketReliability reliability, uint8_t channel,
                    const SystemAddress& relay, const uint64_t* timestamp);
    // Runs the call in an identifier-11 packet; an empty text on success,
    // else what went wrong.
    std::string HandleRpcPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

    // A plug-in must be detached before it is destroyed; one still attached
    // when the peer is destroyed gets OnDetach.
    void AttachPlugin(PeerPlugin* plugin);
    void DetachPlugin(PeerPlugin* plugin);

    // Sends an unconnected ping to `address`; an active peer there answers
    // at once, and its answer arrives here as a one-byte packet 28 (pong)
    // from that address. False while inactive.
    bool Ping(const SystemAddress& address);

    // Milliseconds on a monotonic clock.
    static uint64_t GetTime();

private:
    struct Connection;

    void Service();
    void OnEnetConnect(ENetPeer* peer);
    void OnEnetReceive(ENetPeer* peer, const uint8_t* data, size_t length);
    void OnEnetDisconnect(ENetPeer* peer, uint32_t reason);
    void OnChallenge(Connection& connection, BitStream& stream);
    void OnHello(Connection& connection, BitStream& stream);
    void Refuse(Connection& connection, uint8_t reason);
    void Raise(const Connection& connection, uint8_t identifier);
    void Queue(const SystemAddress& address, NetGuid guid, const uint8_t* data, size_t length);
    bool SendFrame(ENetPeer* peer, uint8_t frame, const BitStream& body, PacketReliability reliability);
    Connection* FindConnected(const SystemAddress& address) const;
    Connection* FindAny(const SystemAddress& address) const;
    void ForgetConnection(ENetPeer* peer);
    void DropHalfOpenConnections();
    static void WriteRpc(BitStream& call, const std::string& name, const BitStream* payload, const uint64_t* timestamp);
    static int InterceptDatagram(ENetHost* host, ENetEvent* event);

    ENetHost* m_Host = nullptr;
    NetGuid m_Guid;
    unsigned m_MaxConnections = 0;
    unsigned m_MaxIncoming = 0;
    unsigned m_TimeoutMs = 10000;
    unsigned m_HandshakeTimeoutMs = 5000;
    double m_IncomingLoss = 0.0;
    uint64_t m_LossState = 0x9E3779B97F4A7C15ull;
    uint64_t m_DroppedDatagrams = 0;
    std::string m_IncomingPassword;
    std::set<uint32_t> m_Banned;
    std::map<ENetPeer*, std::unique_ptr<Connection>> m_Connections;
    // Incoming connections the transport is still handshaking: their
    // attempt's ID and when it was first seen (ms).
    struct Arrival
    {
        uint32_t connectID = 0;
        uint64_t since = 0;
    };
    std::map<ENetPeer*, Arrival> m_Arrivals;
    std::deque<std::unique_ptr<Packet>> m_Incoming;
    std::map<std::string, RpcHandler> m_Rpcs;
    std::vector<PeerPlugin*> m_Plugins;
};
}
