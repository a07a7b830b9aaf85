#pragma once
// NetworkView: the component that makes a game object known to the network
// (class 148, a Behaviour). It carries the view's ID, names the component
// whose state it synchronises (`m_Observed`) and how (`m_StateSynchronization`:
// 0 off, 1 reliable and delta-compressed, anything else unreliable in full).
// At the manager's send rate a synchronising view packs the observed state
// and sends it to the players that have it in scope: first as an initial
// state (128), then as updates (127); the receiving peer unpacks it into its
// copy. Rigid bodies (through the physics module), transforms (local
// position, rotation, scale), legacy animations (through their network
// provider) and scripts (through their "OnSerializeNetworkView", run by the
// scripting layer) are synchronised; another observed kind is reported as
// unsupported.
// Threading: main thread only.
#include <cstdint>
#include <vector>

#include "Kits/Net/BitStream.h"
#include "Runtime/Network/NetworkPlayer.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class NetworkManager;

// What a receiver knows of a state message or call.
struct NetworkMessageInfo
{
    double timestamp = -1.0;  // seconds on the sender's clock, -1 without one
    int sender = -1;          // the sender's player number
    NetworkViewID viewID;
};

class NetworkView : public Behaviour, public NetworkViewLink
{
public:
    static constexpr int kClassID = 148;

    enum Synchronization
    {
        kSyncOff = 0,
        kSyncReliableDeltaCompressed = 1,
        kSyncUnreliable = 2,
    };

    NetworkView(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Leaves every list of the manager.
    void CleanupBeforeDestroy() override;
    // Joins the manager's all-views list; a scene ID loaded from a file takes
    // the manager's level prefix.
    void AwakeAfterLoad(int mode) override;
    // Observes the game object's Transform when nothing else is observed.
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Stores the ID; the owner becomes this peer when the ID is its own, on
    // a server the player owning the ID's batch, else no one. An ID too
    // large for a network message is refused with an error (false): the
    // view keeps its ID.
    bool SetViewID(const NetworkViewID& viewID);
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // A server sends to every player but the owner, a client to the server.
    void SendState(const net::SystemAddress& address, bool broadcast);
    // Writes a whole state message into `stream` (behind the proxy prefix on
    // a client using the proxy); with `newState` delta-coded against the
    // baseline. True when a value changed; false with `stream` emptied and
    // an error when the view's ID is too large for a message.
    bool PackState(net::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* baseline,
                   size_t baselineSize, uint8_t identifier);
    // Reads the state after the message header from `stream` into the
    // observed component.
    void UnpackState(net::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);
    void SetScope(int slot, bool inScope);
    bool IsInScope(int slot);
    void SetInitialStateSent(int slot, bool sent);
    // No initial state owed and no owner known.
    void ResetNetworkState();

    // NetworkViewLink
    int GetGroup() const override { return m_Group; }
    net::SystemAddress GetOwnerAddress() const override { return m_OwnerAddress; }
    void SendState() override;
    void OnSlotAcquired(int slot) override;
    void OnDisconnected() override { ResetNetworkState(); }

    int m_StateSynchronization = kSyncReliableDeltaCompressed;
    PPtr<Kyvex::Component> m_Observed;
    NetworkViewID m_ViewID;
    int m_Group = 0;

private:
    bool IsDeltaCompressed() const { return m_StateSynchronization == kSyncReliableDeltaCompressed; }
    // Packs or unpacks the observed component (a script with `info`);
    // false for an unsupported kind.
    bool SerializeObserved(class StatePacker& packer, const NetworkMessageInfo& info);
    // What a send logs: its failure, directly or through the proxy, and the
    // detail of a relayed send (with the destination).
    struct PackedTexts
    {
        const char* failure;
        const char* relayedFailure;
        const char* relayDetail;
    };
    void SendPacked(const net::BitStream& stream, const std::vector<NetworkPlayerRecord>& players,
                    net::PacketReliability reliability, const PackedTexts& texts);

    net::SystemAddress m_OwnerAddress{0, 0};
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;  // by player slot
    std::vector<bool> m_Scope;             // by player slot
    bool m_InitialStateReceived = false;
    bool m_Linked = false;                 // in the synchronising or non-synchronising list
};
