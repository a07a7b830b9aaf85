#pragma once
// MasterServerInterface: the client of the master server (class 155,
// manager-context slot 14), an outside service that keeps a table of
// running game servers per game type. A running server registers its row
// over the game peer of the network manager and keeps it up to date every
// `m_UpdateRate` seconds when something changed; any peer can query the
// hosts of a game type over a peer of its own, which is shut down 20 s
// after the last query when nothing is registered. Outcomes reach scripts
// as "OnFailedToConnectToMasterServer", "OnDisconnectedFromMasterServer"
// and "OnMasterServerEvent" (0 empty game type, 1 empty game name, 2 game
// peer not running, 3 registration confirmed, 4 host list received).
//
// The master server's address is resolved from `m_MasterServerHost`, empty
// by default: nothing is sent anywhere until it is set. Every field of a
// reply is checked against what the packet holds.
// Threading: main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Kits/Net/LightweightDatabase.h"
#include "Kits/Net/Peer.h"
#include "Runtime/Objects/Managers/GameManager.h"

class NetworkManager;

struct HostData
{
    int useNat = 0;
    std::string gameType;  // the type that was queried
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = 155;
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kMaxInternalAddresses = 10;
    static constexpr size_t kAddressSlotBytes = 16;  // one internal address, zero padded

    enum Message : uint8_t
    {
        kHostIdentifier = 200,  // uint32 the registered row's identifier
        kRedirect = 201,        // new master-server address, facilitator address
        kNotice = 202,          // int32 length, then the text
    };

    MasterServerInterface(MemLabelIdentifier label, int mode);
    ~MasterServerInterface() override;
    int GetClassID() const override { return kClassID; }
    // Destroys the own peer.
    void CleanupBeforeDestroy() override;
    // Shuts the own peer down and brings every field back to its default.
    void CloseConnectionsOnQuit() override;
    // Periodic host updates, the idle shut-down, and the own peer's packets.
    void UpdateConnections() override;
    static void RegisterClass();

    void ConnectToMasterServer();
    // True when the game peer is connected to the master server; otherwise
    // starts that connection and answers false.
    bool EnsureGamePeerConnected();
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    // Rebuilds the row; false when nothing changed.
    bool BuildHostRow();
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    void UnregisterHost();
    void StopQueries();
    // One packet from the master server, on either peer.
    void HandleMessage(const net::Packet& packet);

    const net::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    const std::vector<net::DatabaseCellUpdate>& GetHostRow() const { return m_HostRow; }
    net::Peer& GetOwnPeer() { return *m_Peer; }

    std::string m_MasterServerHost;  // empty: none configured
    net::SystemAddress m_MasterServerAddress{0, kDefaultPort};
    int m_UpdateRate = 10;  // seconds between host updates; 0 or less none
    bool m_DedicatedServer = false;

private:
    bool ResolveAddress();
    void DetachClients();
    void SendRow(bool withIdentifier);
    void OnQueryReply(const net::Packet& packet);
    void OnRedirect(const net::Packet& packet);
    void OnNotice(const net::Packet& packet);
    void OnConnected(const net::Packet& packet);
    void OnConnectionLost();
    // The addresses of the interfaces that are up, but 127.0.0.1, as
    // 16-byte slots.
    static std::vector<uint8_t> InternalAddressBlock();

    std::unique_ptr<net::Peer> m_Peer;
    net::LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<net::LightweightDatabaseClient> m_RegistrationClient;
    std::string m_GameType, m_GameName, m_Comment;
    bool m_Registering = false;
    bool m_QueryPending = false;
    bool m_UpdatePending = false;
    std::vector<HostData> m_HostList;
    int m_HostIdentifier = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0.0;  // real-time seconds
    double m_LastQueryTime = 0.0;
    std::vector<net::DatabaseCellUpdate> m_HostRow;
};

// The client of slot 14, or null.
MasterServerInterface* GetMasterServerInterfacePtr();
