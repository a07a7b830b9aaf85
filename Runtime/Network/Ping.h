#pragma once
// Ping: one ICMP echo measurement of an IPv4 address, run on the network
// manager's ping thread so the main thread never waits. The record is
// shared by its creator, the manager's queue and the thread; each holds a
// reference and the last Release frees it. Its creator polls IsDone and
// GetTime.
//
// A measurement always ends done: a missing address or an empty reply ends
// with time -1, like a failed receive, so a poller never waits for good.
// Threading: address, time and done are guarded by the record's lock; the
// reference count is atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class PingTime
{
public:
    // One reference, the creator's.
    explicit PingTime(const std::string& address);

    void AddRef() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    // Drops a reference; the last one destroys the record.
    void Release();

    std::string GetAddress() const;
    int GetTime() const;   // milliseconds; -1 until measured or after a failure
    bool IsDone() const;
    void SetTime(int milliseconds);
    void SetDone(bool done);
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

private:
    ~PingTime() = default;

    mutable std::mutex m_Lock;
    std::string m_Address;  // dotted IPv4
    int m_Time = -1;
    bool m_Done = false;
    std::atomic<int32_t> m_References{1};
};

// The 64-byte echo request: type 8, code 0, checksum, identifier 0,
// sequence 0, then 56 bytes of 'X'.
constexpr size_t kPingRequestBytes = 64;
void BuildPingRequest(uint8_t (&request)[kPingRequestBytes]);
// The Internet checksum (RFC 1071) of `data`, 16-bit words in memory order.
uint16_t InternetChecksum(const uint8_t* data, size_t length);

// The thread's work on one record, which it releases at the end: send one
// echo request over an ICMP datagram socket, wait up to a second for the
// reply and store the elapsed milliseconds.
void PingThreadMain(PingTime* ping);
