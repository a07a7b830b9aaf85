// Pings on the network manager's ping thread. ICMP datagram sockets are
// refused outside a namespace of the test's own, so the measurements run in
// one holding only the loopback interface; a route into the loopback
// interface for 10.9.0.0/24 with only 10.9.0.1 assigned makes 10.9.0.2 an
// address that never answers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Network/Ping.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"

namespace
{
TEST(PingRequest, IsAnEchoRequestWhoseChecksumVerifies)
{
    uint8_t request[kPingRequestBytes];
    BuildPingRequest(request);
    EXPECT_EQ(8, request[0]);
    EXPECT_EQ(0, request[1]);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(0, request[i]);
    for (size_t i = 8; i < kPingRequestBytes; ++i)
        EXPECT_EQ('X', request[i]);
    // The sum over a packet holding its own checksum folds to all ones.
    EXPECT_EQ(0, InternetChecksum(request, sizeof request));
}

TEST(PingRequest, ChecksumFoldsCarriesAndAddsAnOddLastByteAlone)
{
    const uint8_t words[] = {0xFF, 0xFF, 0x01, 0x00};  // 0xFFFF + 0x0001 carries once
    EXPECT_EQ(static_cast<uint16_t>(~0x0001), InternetChecksum(words, sizeof words));
    const uint8_t odd[] = {0x00, 0x00, 0x05};
    EXPECT_EQ(static_cast<uint16_t>(~0x0005), InternetChecksum(odd, sizeof odd));
}

// Inside the namespace: 10.9.0.2 is routed into the loopback interface and
// never answers.
bool RouteUnansweredAddress()
{
    return std::system("ip addr add 10.9.0.1/32 dev lo && ip route add 10.9.0.0/24 dev lo") == 0;
}

class PingTest : public NetworkTest
{
protected:
    // Queues `address` on a manager and runs frames until it is done.
    // Returns the record, still referenced by the test.
    PingTime& Measure(NetworkManager& manager, const std::string& address, double seconds = 3)
    {
        PingTime& ping = *new PingTime(address);
        manager.QueuePing(ping);
        EXPECT_EQ(2, ping.GetReferenceCount());
        const uint64_t end = net::Peer::GetTime() + static_cast<uint64_t>(seconds * 1000);
        while (!ping.IsDone() && net::Peer::GetTime() < end)
        {
            Frame(manager);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ping;
    }

    // Runs `body` in the loopback-only namespace, skipping the test without one.
    void InNamespace(const std::function<void()>& body)
    {
        std::string reason;
        if (!RunInLoopbackNamespace(body, reason))
            GTEST_SKIP() << reason;
    }
};

TEST_F(PingTest, TheLoopbackAddressAnswers)
{
    NetworkManager& manager = NewManager("client");
    InNamespace([&] {
        PingTime& ping = Measure(manager, "127.0.0.1");
        EXPECT_TRUE(ping.IsDone());
        EXPECT_GE(ping.GetTime(), 0);
        ping.Release();
    });
}

TEST_F(PingTest, AnAddressThatNeverAnswersEndsAfterASecond)
{
    NetworkManager& manager = NewManager("client");
    InNamespace([&] {
        if (!RouteUnansweredAddress())
            GTEST_SKIP() << "no route for an unanswered address (iproute2 missing?)";
        const uint64_t start = net::Peer::GetTime();
        PingTime& ping = Measure(manager, "10.9.0.2");
        const uint64_t elapsed = net::Peer::GetTime() - start;
        EXPECT_TRUE(ping.IsDone());
        EXPECT_EQ(-1, ping.GetTime());
        EXPECT_GE(elapsed, 900u);
        EXPECT_LT(elapsed, 2500u);
        ping.Release();
    });
}

TEST_F(PingTest, AnEmptyAddressEndsDoneWithoutATime)
{
    NetworkManager& manager = NewManager("client");
    PingTime& ping = Measure(manager, "");
    EXPECT_TRUE(ping.IsDone());
    EXPECT_EQ(-1, ping.GetTime());
    EXPECT_TRUE(Logged("No IP present in PingTime structure."));
    ping.Release();
}

TEST_F(PingTest, TheRecordOutlivesItsCreatorWhileTheThreadRuns)
{
    NetworkManager& manager = NewManager("client");
    InNamespace([&] {
        if (!RouteUnansweredAddress())
            GTEST_SKIP() << "no route for an unanswered address (iproute2 missing?)";
        PingTime& ping = *new PingTime("10.9.0.2");
        ping.AddRef();  // the test's own look at the record
        manager.QueuePing(ping);
        Frame(manager);
        ASSERT_TRUE(manager.IsPingThreadRunning());
        ping.Release();  // the creator lets go while the thread measures
        EXPECT_EQ(2, ping.GetReferenceCount());
        while (manager.IsPingThreadRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(ping.IsDone());
        EXPECT_EQ(1, ping.GetReferenceCount());
        ping.Release();
    });
}

TEST_F(PingTest, QueuedPingsRunOneAtATimeAndQuitReleasesTheRest)
{
    // A manager of the test's own, destroyed by it.
    auto& manager = *static_cast<NetworkManager*>(Object::CreateByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    PingTime* pings[3];
    for (PingTime*& ping : pings)
    {
        ping = new PingTime("");
        manager.QueuePing(*ping);
    }
    Frame(manager);
    EXPECT_EQ(2u, manager.GetQueuedPingCount());
    // Destroying the manager releases the queue's references.
    DestroyObjectByInstanceID(manager.GetInstanceID());
    for (PingTime* ping : {pings[1], pings[2]})
        EXPECT_EQ(1, ping->GetReferenceCount());
    for (PingTime* ping : pings)
        ping->Release();
}
}
