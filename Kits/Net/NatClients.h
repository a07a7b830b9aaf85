#pragma once
// Requests to the two address-translation services a peer may use: the
// facilitator that brokers a punch-through to a server behind a NAT, and
// the connection tester that reports what kind of NAT this peer sits
// behind. Both are thin encoders: each request is one message to the
// service over an established connection; the service's answers arrive as
// ordinary packets (identifiers 69, 71, 73, 74 and 108) for the caller to
// handle.
// Threading: that of the peer they are attached to.
#include "Kits/Net/Peer.h"

namespace net
{
enum NatMessageID : uint8_t
{
    kIdNatPunchthroughRequest = 64,  // peer -> facilitator: uint64 target GUID
    kIdNatTargetNotConnected = 69,   // facilitator -> peer: uint64 target GUID
    kIdNatTargetUnresponsive = 70,
    kIdNatConnectionToTargetLost = 71,  // uint64 target GUID
    kIdNatAlreadyInProgress = 72,
    kIdNatPunchthroughFailed = 73,     // 1 bit: this peer initiated
    kIdNatPunchthroughSucceeded = 74,  // byte: non-zero when this peer initiated
    kIdNatTypeDetectionRequest = 107,  // peer -> tester: nothing
    kIdNatTypeDetectionResult = 108,   // tester -> peer: one byte of NatType
};

// What the tester reports.
enum NatType : uint8_t
{
    kNatTypeNone = 0,
    kNatTypeFullCone = 1,
    kNatTypeAddressRestricted = 2,
    kNatTypePortRestricted = 3,
    kNatTypeSymmetric = 4,
};

class NatPunchthroughClient : public PeerPlugin
{
public:
    void OnAttach(Peer& peer) override { m_Peer = &peer; }
    void OnDetach(Peer&) override { m_Peer = nullptr; }
    bool IsAttached() const { return m_Peer != nullptr; }
    // Asks the facilitator (connected) to open a path to the server with
    // `target`'s GUID. False when detached or the send fails.
    bool OpenNAT(NetGuid target, const SystemAddress& facilitator);

private:
    Peer* m_Peer = nullptr;
};

class NatTypeDetectionClient : public PeerPlugin
{
public:
    void OnAttach(Peer& peer) override { m_Peer = &peer; }
    void OnDetach(Peer&) override { m_Peer = nullptr; }
    // Asks the tester (connected) for this peer's NAT type.
    bool DetectNATType(const SystemAddress& tester);

private:
    Peer* m_Peer = nullptr;
};
}
