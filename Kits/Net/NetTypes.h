#pragma once
// The multiplayer transport's value types: IPv4 system addresses with their
// text and wire forms, connection GUIDs, the message identifiers the peer
// raises, and the priorities and reliabilities of a send.
#include <cstdint>
#include <string>

namespace net
{
class BitStream;

// An IPv4 address and port. `ip` holds the address with its first octet in
// the most significant byte (127.0.0.1 is 0x7F000001).
struct SystemAddress
{
    uint32_t ip = 0xFFFFFFFF;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool IsAssigned() const { return *this != SystemAddress{}; }
    // "a.b.c.d:port"
    std::string ToString() const;
};

// The unassigned address.
inline constexpr SystemAddress kUnassignedSystemAddress{};

// Resolves a host name or dotted address (through the socket layer) with the
// given port; false when it cannot be resolved.
bool ResolveSystemAddress(const char* host, uint16_t port, SystemAddress& address);

// Wire form: the bit-inverted 32-bit address, then the 16-bit port.
void WriteSystemAddress(BitStream& stream, const SystemAddress& address);
bool ReadSystemAddress(BitStream& stream, SystemAddress& address);

// The random identity a peer gives itself at start-up.
struct NetGuid
{
    uint64_t value = 0;

    bool operator==(const NetGuid& o) const { return value == o.value; }
    bool operator!=(const NetGuid& o) const { return value != o.value; }
    std::string ToString() const { return std::to_string(value); }  // decimal
};

// First bytes of the packets a peer hands out. The connection events carry
// nothing after the identifier.
enum MessageID : uint8_t
{
    kIdConnectedPing = 1,
    kIdRpc = 11,                           // a remote procedure call by name
    kIdConnectionRequestAccepted = 14,     // our connect completed
    kIdConnectionAttemptFailed = 15,       // no answer, or refused without a reason
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,         // a remote peer completed its connect to us
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,     // closed by the remote peer
    kIdConnectionLost = 20,                // the remote peer stopped answering
    kIdRsaPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,                     // then 8 bytes of time, then the real identifier
    kIdPong = 28,
    kIdUserPacketEnum = 127,               // the first identifier left to the application
};

enum PacketPriority : int
{
    kSystemPriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum PacketReliability : int
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,  // a newer packet makes older ones obsolete
    kReliable = 2,             // delivered; sent in order here, which is stricter
    kReliableOrdered = 3,
};
}
