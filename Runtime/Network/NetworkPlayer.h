#pragma once
// The record of one connected player of the legacy multiplayer layer, and
// the view side the network manager drives.
#include <cstdint>
#include <string>

#include "Kits/Net/NetTypes.h"

// The bit of the group masks that stands for view group `group`: groups are
// taken mod 32, so every int names one of the 32 bits.
inline uint32_t GroupBit(int group)
{
    return 1u << (static_cast<uint32_t>(group) % 32);
}

// A `NetworkPlayer` number: the server is 0, clients count up from 1.
struct NetworkPlayerRecord
{
    int playerNumber = -1;
    int slot = 0;                  // indexes the views' initial-state and scope sets
    net::SystemAddress address;    // where the player is reached
    uint32_t receivingGroups = ~0u;  // bit g: calls and state in group g from this player are accepted
    uint32_t sendingGroups = ~0u;    // bit g: calls and state in group g are sent to this player
    bool disconnected = false;     // set while the player is being removed
    bool relayed = false;          // reached through the proxy
    std::string guidText;          // the connection's GUID; empty for the server's record on a client

    // Calls and state of the view group `group` (taken mod 32) from this
    // player are accepted.
    bool AcceptsGroup(int group) const { return (receivingGroups & GroupBit(group)) != 0; }
};

// What the network manager asks of a network view. The view component
// implements it and registers with the manager while it exists.
class NetworkViewLink
{
public:
    virtual ~NetworkViewLink() = default;
    // Its group: state is sent only while the group's bit (GroupBit) is set.
    virtual int GetGroup() const = 0;
    // The address of the peer that owns the view.
    virtual net::SystemAddress GetOwnerAddress() const = 0;
    // Sends its state now: a server to its players, a client to the server.
    virtual void SendState() = 0;
    // A player took `slot`: it is owed the initial state and is in scope.
    virtual void OnSlotAcquired(int slot) = 0;
    // Every connection closed: no initial state is owed and no owner is known.
    virtual void OnDisconnected() = 0;
};
