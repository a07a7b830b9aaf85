/*
 * Turns IPv4 addresses into text, resolves host names to them and moves them through a BitStream.
 */
#include "Kits/Net/NetTypes.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>

#include "Kits/Net/BitStream.h"

namespace net
{
std::string SystemAddress::ToString() const
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) +
           "." + std::to_string(ip & 0xFF) + ":" + std::to_string(port);
}

bool ResolveSystemAddress(const char* host, uint16_t port, SystemAddress& address)
{
    if (host == nullptr || *host == '\0')
        return false;
    // AF_INET limits the answers to IPv4, so the copy into a sockaddr_in below fits; SOCK_DGRAM
    // avoids one result per socket type.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    sockaddr_in inet;
    std::memcpy(&inet, found->ai_addr, sizeof inet);
    freeaddrinfo(found);
    address.ip = ntohl(inet.sin_addr.s_addr);
    address.port = port;
    return true;
}

void WriteSystemAddress(BitStream& stream, const SystemAddress& address)
{
    stream.Write(static_cast<uint32_t>(~address.ip));
    stream.Write(address.port);
}

bool ReadSystemAddress(BitStream& stream, SystemAddress& address)
{
    // If the port is missing, the address has already been consumed, so the failure path moves
    // back to here.
    const size_t start = stream.GetReadOffset();
    uint32_t inverted;
    uint16_t port;
    if (!stream.Read(inverted) || !stream.Read(port))
    {
        stream.SetReadOffset(start);
        return false;
    }
    address.ip = ~inverted;
    address.port = port;
    return true;
}
}
