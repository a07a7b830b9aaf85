/*
 * Times one echo exchange on a worker thread and publishes the result through a record that a
 * poller reads under its lock. The thread fills the request, stamps the time just before sending
 * and takes the difference once a reply arrives. Time is stored before the done flag on each way
 * out, so a poller that sees done also finds the final time.
 */
#include "Runtime/Network/Ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Kits/Net/Peer.h"
#include "Runtime/Objects/ObjectLog.h"

PingTime::PingTime(const std::string& address) : m_Address(address)
{
}

void PingTime::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means that this was the last
    // reference.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::string PingTime::GetAddress() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Address;
}

int PingTime::GetTime() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Time;
}

bool PingTime::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Done;
}

void PingTime::SetTime(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Time = milliseconds;
}

void PingTime::SetDone(bool done)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Done = done;
}

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word;
        std::memcpy(&word, data + i, sizeof word);
        sum += word;
    }
    if (i < length)
        sum += data[i];
    // Folding can itself carry, hence the loop: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, then 0 + 1 =
    // 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void BuildPingRequest(uint8_t (&request)[kPingRequestBytes])
{
    std::memset(request, 0, sizeof request);
    request[0] = 8;  // echo request
    std::memset(request + 8, 'X', sizeof request - 8);
    // The sum is taken while its own field is still zero. It is copied back in the memory order it
    // was summed in, so no byte swap is needed.
    const uint16_t checksum = InternetChecksum(request, sizeof request);
    std::memcpy(request + 2, &checksum, sizeof checksum);
}

namespace
{
void PrintSystemError(const char* text)
{
    std::fprintf(stderr, "%s: %s\n", text, std::strerror(errno));
}

// Ends a measurement that got no time.
void EndWithoutTime(PingTime& ping, int socketHandle)
{
    if (socketHandle >= 0)
        close(socketHandle);
    ping.SetTime(-1);
    ping.SetDone(true);
    // Comes last because it may destroy the record.
    ping.Release();
}
}

// Consumes one reference that the caller must already hold for the thread; after the final Release
// the record must not be touched.
void PingThreadMain(PingTime* ping)
{
    ping->SetTime(-1);
    ping->SetDone(false);
    const std::string address = ping->GetAddress();
    if (address.empty())
    {
        ObjectLogError("No IP present in PingTime structure.");
        EndWithoutTime(*ping, -1);
        return;
    }
    const int handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (handle < 0)
    {
        PrintSystemError("Ping: Error creating socket");
        EndWithoutTime(*ping, -1);
        return;
    }
    timeval timeout{1, 0};
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Without the timeout a lost reply would block the thread in recv.
    if (setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        PrintSystemError("Ping: Error setting socket options");
        EndWithoutTime(*ping, handle);
        return;
    }
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 ||
        connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
    {
        PrintSystemError("Ping: Error during connect");
        EndWithoutTime(*ping, handle);
        return;
    }
    uint8_t request[kPingRequestBytes];
    BuildPingRequest(request);
    const uint64_t sentAt = net::Peer::GetTime();
    if (send(handle, request, sizeof request, 0) < static_cast<ssize_t>(sizeof request))
    {
        std::fprintf(stderr, "Ping: Error sending ICMP packet\n");
        EndWithoutTime(*ping, handle);
        return;
    }
    uint8_t reply[kPingRequestBytes];
    const ssize_t received = recv(handle, reply, sizeof reply, 0);
    int time = -1;
    // A failed receive or timeout keeps -1 and leaves through the normal close and publish steps
    // below.
    if (received < 0)
        std::fprintf(stderr, "Ping: Error receiving ICMP packet response. Possibly a timeout.\n");
    else if (received == 0)
    {
        std::fprintf(stderr, "Ping: Nothing to receive\n");
        EndWithoutTime(*ping, handle);
        return;
    }
    else
        time = static_cast<int>(net::Peer::GetTime() - sentAt);
    if (close(handle) != 0)
        PrintSystemError("Ping: Error closing socket");
    ping->SetTime(time);
    ping->SetDone(true);
    ping->Release();
}
