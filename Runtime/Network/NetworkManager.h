#pragma once
// NetworkManager: the project-wide manager of the legacy multiplayer layer
// (class 149, manager-context slot 13). It owns one transport peer and, once
// a frame after the delayed calls, takes every packet the peer holds and
// dispatches it (connection events, the player handshake, view-ID batches,
// remote procedures), then sends the state of the synchronising views at
// the send rate. Connection events reach scripts as game-object messages
// with one integer argument.
//
// No script reaches the manager in this build and nothing in the player
// starts its peer: a peer becomes active only through InitializeServer or
// ConnectToAddress, which the player never calls. Every packet a remote peer
// can send is handled all the same: a client registers once per connection,
// counts and batches from the wire are checked against what the packet
// holds, and batch replies are taken from the server only.
//
// Logging follows `m_DebugLevel`: errors at 0 and above, information at 1,
// detail at 2; a negative level silences the layer's own errors. Some fixed
// texts go to the log whatever the level.
// Threading: main thread only; the peer runs no threads of its own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <atomic>
#include <deque>
#include <thread>

#include "Kits/Net/NatClients.h"
#include "Kits/Net/Peer.h"
#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Network/NetworkPlayer.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDAllocator.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

struct MessageIdentifier;
class ConnectionTester;
class PingTime;

class NetworkManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 149;

    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };

    // Identifiers of the layer's own messages.
    enum Message : uint8_t
    {
        kStateUpdate = 127,
        kInitialState = 128,
        kClientInit = 129,
        kRemoveRPCs = 130,
        kRequestClientInit = 131,
        kProxyClientState = 133,   // in front of a client's state message sent through the proxy
        kProxyRelay = 134,         // server to proxy: the relayed player's address, then the message for it
        kProxyRelayedMessage = 135,  // proxy to server: the client's address, then the client's message
        kProxyClientInit = 132,    // client to proxy: the server to reach
        kProxyServerInit = 136,    // server to proxy: int32 1; proxy to server: int32 version, uint16 relay port
    };

    // Default ports of the outside services.
    static constexpr uint16_t kFacilitatorPort = 50005;
    static constexpr uint16_t kProxyPort = 10746;
    static constexpr uint16_t kConnectionTesterPort = 10737;

    NetworkManager(MemLabelIdentifier label, int mode);
    ~NetworkManager() override;
    int GetClassID() const override { return kClassID; }
    // Object-graph walks skip the network manager.
    bool IsClassFlagSet() const override { return true; }
    // Destroys the peer and unlinks every view.
    void CleanupBeforeDestroy() override;
    // Rebuilds the prefab-to-GUID map.
    void AwakeAfterLoad(int mode) override;
    // Debug level 0, send rate 15, no prefabs.
    void ResetToDefaults() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS
    // With the input manager's quit flag set: disconnects (100 ms).
    void CloseConnectionsOnQuit() override;
    // The per-frame step: receive and dispatch, then send state.
    void UpdateConnections() override;

    static void RegisterClass();

    // Starts the peer as a server for `connections` clients on `bindHost`
    // and `port` (0: any free one). False when the peer is already active or
    // the socket cannot be opened.
    bool InitializeServer(int connections, int port, const std::string& bindHost);
    // Connects as a client. 0 on a started attempt (the outcome arrives as
    // messages), -3 when the peer refuses it.
    // With `m_UseProxy` the peer connects to the proxy instead (with
    // `m_ProxyPassword`; -2 when that fails) and asks it for the server once
    // connected.
    int ConnectToAddress(const std::string& host, int port, const std::string& password);

    // The outside services that help peers behind address translators. Each
    // address is resolved from its host name setting while its IPv4 part is
    // 0; the host names are empty by default, so nothing leaves the machine
    // until one is set. False (logged for the proxy) when it does not
    // resolve.
    bool ResolveFacilitatorAddress();
    bool ResolveProxyAddress();
    bool ResolveConnectionTesterAddress();
    // Moves to another facilitator (a master-server redirect), reconnecting
    // when the previous one was connected.
    void SetFacilitatorAddress(const net::SystemAddress& address);
    const net::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    // Connects to the facilitator to punch through to the server with
    // `target`'s GUID; the server is joined with `password` once the
    // punch-through succeeds. -3 when the peer refuses the attempt, -4 when
    // the facilitator does not resolve.
    int ConnectThroughFacilitator(net::NetGuid target, const std::string& password);
    // Pings `addresses` (the internal addresses of a server behind the same
    // NAT) and joins the first that answers with `password`; nothing
    // answering within five seconds gives "OnFailedToConnect" -5. Pongs from
    // other addresses are ignored.
    bool ConnectInternally(const std::vector<net::SystemAddress>& addresses, const std::string& password);
    bool IsInternalConnectPending() const { return m_InternalConnectPending; }
    // Starts a connection test (phase 1 the NAT type, 2 the port) unless
    // one runs; the result is the test status the per-frame step keeps.
    int TestConnection(int phase);
    int GetTestStatus() const { return m_TestStatus; }
    bool GetUsesNat() const { return m_UseNat; }
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }

    // Queues a ping (the queue holds its own reference); the per-frame step
    // runs the oldest on the ping thread when it is idle.
    void QueuePing(PingTime& ping);
    size_t GetQueuedPingCount() const { return m_PendingPings.size(); }
    bool IsPingThreadRunning() const { return m_PingRunning.load(); }
    // Closes everything and brings every connection field to its
    // disconnected state; "OnDisconnectedFromServer" 19 when connected.
    void Disconnect(int timeoutMs, bool resetSecurity);

    // The password clients must prove (a server's setting).
    void SetIncomingPassword(const std::string& password) { m_Peer->SetIncomingPassword(password); }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }

    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPeerType() const { return m_PeerType; }
    // The port of the peer's own address while active, else 0.
    int GetLocalPort() const;
    int GetPlayerID() const { return m_PlayerID; }
    int GetPlayerCount() const { return static_cast<int>(m_Players.size()); }
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    const NetworkPlayerRecord* FindPlayer(const net::SystemAddress& address) const;
    int FindPlayerID(const net::SystemAddress& address) const;
    net::SystemAddress GetPlayerAddress(int playerNumber) const;
    bool IsGroupEnabledForPlayer(const net::SystemAddress& address, int group) const;
    const net::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    float GetLastSendTime() const { return m_LastSendTime; }
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }

    ViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    bool IsViewIDMine(const NetworkViewID& viewID) const;
    // The lowest free per-player slot (a new one when all are taken); every
    // view owes the slot's player its initial state.
    int AcquireSlotNumber();
    // A server lost the player at `address`: "OnPlayerDisconnected", then
    // the record and its slot go.
    void RemovePlayer(const net::SystemAddress& address);

    // Views join the all-views list when they awake and the synchronising
    // or non-synchronising list while enabled and active; synchronising ones
    // are sent each send step. RegisterView does both.
    void RegisterView(NetworkViewLink& view, bool synchronising);
    void AddToAllViews(NetworkViewLink& view);
    void LinkView(NetworkViewLink& view, bool synchronising);
    // Leaves the synchronising or non-synchronising list.
    void UnlinkView(NetworkViewLink& view);
    // Leaves every list.
    void UnregisterView(NetworkViewLink& view);
    // The view with the ID among the linked network views, or null (logged).
    class NetworkView* FindView(const NetworkViewID& viewID) const;
    int GetLevelPrefix() const { return m_LevelPrefix; }
    size_t GetPlayerSlotCount() const { return m_PlayerSlots.size(); }

    // Remote procedure calls of scripts. A call's mode: low two bits 0 the
    // server only, 1 and 2 every other player, 3 one player; bit 4 marks it
    // buffered on the server and replayed to every player who joins later.
    // Every call is sent with high priority, reliable ordered, channel 0.
    //
    // On a server: sends modes 1, 2, 5 and 6 on to the other players and
    // buffers modes 4 to 7 under the sender's player number. Nothing on a
    // client.
    void RelayCall(const std::string& name, int mode, const NetworkViewID& viewID, int group, uint64_t timestamp,
                   const net::SystemAddress& sender, const net::BitStream& payload);
    // The call to every player but `excluded` whose sending groups hold
    // `group` and who is not being removed; a null timestamp sends none.
    void SendCallToOthers(const std::string& name, const net::BitStream& payload, net::PacketPriority priority,
                          const net::SystemAddress& excluded, const uint64_t* timestamp, int group);
    void SendCallToPlayer(const std::string& name, const net::BitStream& payload, int playerNumber);
    // Keeps a copy of the whole payload. A player holds at most
    // kMaxBufferedCallsPerPlayer calls; more are refused (logged).
    void BufferCall(const std::string& name, int playerNumber, const NetworkViewID& viewID, int group,
                    const net::BitStream& payload);
    // Replays every buffered call, in arrival order, to a new player.
    void SendBufferedCalls(const NetworkPlayerRecord& player);
    // On a client asks the server (identifier 130); elsewhere removes the
    // calls in `groupMask` of `viewID` (all zero: any) by `playerNumber`
    // (-1: any).
    void RemoveBufferedCalls(int playerNumber, const NetworkViewID& viewID, uint32_t groupMask);

    struct BufferedCall
    {
        std::string name;
        NetworkViewID viewID;  // all zero for instantiations
        int playerNumber = -1;  // the caller
        int group = 0;
        net::BitStream payload;  // the whole call payload
    };
    static constexpr int kMaxBufferedCallsPerPlayer = 1024;
    const std::vector<BufferedCall>& GetBufferedCalls() const { return m_BufferedCalls; }

    net::Peer& GetPeer() { return *m_Peer; }
    const std::map<GUID, PPtr<Kyvex::GameObject>>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    const std::map<int, GUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // Sends a message to one player: a relayed player gets it through the
    // proxy (kProxyRelay and the player's address in front), the others
    // directly; high priority, channel 0.
    bool SendToPlayer(const net::BitStream& message, const NetworkPlayerRecord& player,
                      net::PacketReliability reliability);

    // The layer's log levels; `context` names a view (0 without one).
    void LogError(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void LogInfo(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void LogDetail(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    // The engine's own calls that create a prefab's copy everywhere, with the
    // same view IDs, and destroy a networked object everywhere. A server
    // takes an instantiation only with view IDs of the sender's batches and
    // a destruction only of a view the sender owns, then forwards it (and
    // buffers an instantiation for later joiners).
    static constexpr const char* kNetworkInstantiate = "__RPCNetworkInstantiate";
    static constexpr const char* kNetworkDestroy = "__RPCNetworkDestroy";

    int m_DebugLevel = 0;
    float m_Sendrate = 15.0f;  // state sends per second
    std::map<GUID, PPtr<Kyvex::GameObject>> m_AssetToPrefab;
    // The proxy server that relays between a server and the clients that
    // cannot reach it directly. While `m_UseProxy` is set a server takes
    // relayed messages only from `m_ProxyAddress` and reaches the players
    // they registered through it, and a client's state messages carry the
    // proxy prefix. (Connecting through the proxy and its set-up belong to
    // the NAT and proxy services.)
    bool m_UseProxy = false;
    net::SystemAddress m_ProxyAddress{0, kProxyPort};
    std::string m_ProxyPassword;  // proves this peer to the proxy, never forwarded
    uint16_t m_RelayPort = 0;     // granted by the proxy; 0 none
    // Host names of the outside services; empty: none configured.
    std::string m_FacilitatorHost;
    std::string m_ProxyHost;
    std::string m_ConnectionTesterHost;
    net::SystemAddress m_FacilitatorAddress{0, kFacilitatorPort};
    net::SystemAddress m_ConnectionTesterAddress{0, kConnectionTesterPort};
    net::SystemAddress m_PreviousFacilitatorAddress{0, kFacilitatorPort};
    // The master server's address before its last redirect.
    net::SystemAddress m_PreviousMasterServerAddress{0, 0};

private:
    void Dispatch(net::Packet& packet, int identifier);
    void OnConnectionAccepted(net::Packet& packet);
    void OnConnectionFailed(net::Packet& packet, int identifier);
    void OnNewIncomingConnection(net::Packet& packet);
    void OnDisconnection(net::Packet& packet, int identifier);
    void LoseServer(int identifier);
    void OnClientInitRequest(net::Packet& packet);
    // Makes a player of the connection at `address` (once) and sends it its
    // number and view-ID batches.
    void RegisterPlayer(const net::SystemAddress& address, const std::string& guidText, int32_t version, bool relayed);
    // A message the proxy relays from a client (kProxyRelayedMessage).
    void OnRelayedMessage(net::Packet& packet);
    void OnClientInit(net::Packet& packet);
    void ReceiveState(const net::SystemAddress& sender);
    void OnRemoveBufferedCallsRequest(net::Packet& packet);
    bool SendCall(const std::string& name, const net::BitStream& payload, net::PacketPriority priority,
                  const NetworkPlayerRecord& player, const uint64_t* timestamp);
    // Engine calls a client takes only from its server (logged otherwise).
    bool IsFromServerIfClient(const char* name, const net::SystemAddress& sender) const;
    // A script's call: forwarded to its one target, or relayed by mode and
    // run on the first script of the view's game object that declares it.
    void ReceiveScriptRPC(net::RpcParameters& call, const std::string& name);
    // Makes the peer handle every script call name registered since.
    void RegisterScriptCalls();
    // A server relays and buffers a client's call only on a view of that
    // client or of the server itself.
    bool MayRelayCallFrom(const NetworkViewID& viewID, int playerNumber) const;
    void ReceiveNetworkInstantiate(net::RpcParameters& call);
    void ReceiveNetworkDestroy(net::RpcParameters& call);
    void RequestViewIDBatch(net::RpcParameters& call);
    void ReceiveViewIDBatch(net::RpcParameters& call);
    void SendStateOfViews();
    void ClearConnectionState();
    bool StartClientPeer(const net::SystemAddress& target);
    int ConnectThroughProxy(const net::SystemAddress& server, const std::string& password);
    // Address translation and the proxy.
    void OnNatResult(net::Packet& packet, int identifier);
    void OnPong(net::Packet& packet);
    void ReconnectToFacilitator();
    void OnProxyServerInit(net::Packet& packet);
    // Only the configured proxy, while it is used, speaks for other addresses.
    bool IsFromProxy(const net::Packet& packet, const char* what) const;
    void SendProxyClientInit();
    void SendProxyServerInit();
    void UpdateAddressTranslation();
    void ResetServices();
    void StartPendingPing();
    void StopPingThread();

    std::unique_ptr<net::Peer> m_Peer;
    int m_PeerType = kDisconnected;
    bool m_MessageQueueRunning = true;
    net::Packet* m_CurrentPacket = nullptr;
    net::BitStream m_WorkStream;
    float m_LastSendTime = -1.0f;
    int m_PlayerID = -1;
    int m_PlayerCounter = 0;
    int m_MinimumFreeViewIDs = 100;
    int m_LevelPrefix = 0;
    uint32_t m_SendGroupMask = 0;
    net::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    std::vector<NetworkPlayerRecord> m_Players;
    std::vector<bool> m_PlayerSlots;
    ViewIDAllocator m_ViewIDAllocator;
    std::map<int, GUID> m_PrefabToAsset;
    std::vector<NetworkViewLink*> m_SyncViews;
    std::vector<NetworkViewLink*> m_NonSyncViews;
    std::vector<NetworkViewLink*> m_AllViews;
    std::vector<BufferedCall> m_BufferedCalls;
    size_t m_RegisteredScriptCalls = 0;  // of GetScriptRPCNames()

    bool m_UseNat = false;
    net::NatPunchthroughClient m_NatPunchthrough;
    net::NetGuid m_NatTarget;
    bool m_InternalConnectPending = false;
    double m_InternalConnectStartedAt = 0.0;  // real-time seconds
    std::vector<net::SystemAddress> m_PingedAddresses;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_TestStatus = -1;
    std::deque<PingTime*> m_PendingPings;
    std::thread m_PingThread;
    std::atomic<bool> m_PingRunning{false};
};

// Real-time seconds of the time manager (0 without one): the layer's clock
// for its time-outs.
double NetworkRealTime();
// The dotted IPv4 part of an address.
std::string IPv4Text(const net::SystemAddress& address);

// The manager of slot 13, or null.
NetworkManager* GetNetworkManagerPtr();
// Sends the message with `value` as its argument to every active game object.
void SendNetworkMessage(const MessageIdentifier& message, int value);
void SendNetworkMessageNoArgument(const MessageIdentifier& message);
