/*
 * Builds each NAT service request in a local BitStream and sends it through the attached peer to
 * an already connected service; while detached, a client returns false and sends nothing.
 */
#include "Kits/Net/NatClients.h"

namespace net
{
bool NatPunchthroughClient::OpenNAT(NetGuid target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(kIdNatPunchthroughRequest));
    request.Write(target.value);
    return m_Peer->Send(request, kHighPriority, kReliableOrdered, 0, facilitator, false);
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(kIdNatTypeDetectionRequest));
    return m_Peer->Send(request, kHighPriority, kReliable, 0, tester, false);
}
}
