#pragma once
// Fixtures of the network manager tests: managers made like the engine makes
// them, a game object that records the network messages each side sends, a
// raw transport peer playing a foreign (or hostile) peer, a fake network
// view, a settable clock, and a pump that runs frames until a condition
// holds. Every socket is on 127.0.0.1 with an ephemeral port.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kits/Net/Peer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

// "<side> <message> <argument>", in the order the messages were sent.
std::vector<std::string>& NetworkMessages();

// A transport peer outside any manager.
struct RawPeer
{
    net::Peer peer;
    std::vector<std::vector<uint8_t>> received;

    RawPeer();
    uint16_t Port() const { return peer.GetOwnAddress().port; }
    net::SystemAddress Address() const { return net::SystemAddress{0x7F000001, Port()}; }
    void Drain();
    bool Got(uint8_t identifier) const;
    int Count(uint8_t identifier) const;
    void Send(const net::BitStream& stream, const net::SystemAddress& to);
    void SendBytes(const std::vector<uint8_t>& bytes, const net::SystemAddress& to);
};

struct FakeView : NetworkViewLink
{
    int group = 0;
    net::SystemAddress owner;
    int sends = 0;
    int disconnects = 0;
    std::vector<int> acquiredSlots;

    int GetGroup() const override { return group; }
    net::SystemAddress GetOwnerAddress() const override { return owner; }
    void SendState() override { ++sends; }
    void OnSlotAcquired(int slot) override { acquiredSlots.push_back(slot); }
    void OnDisconnected() override { ++disconnects; }
};

class NetworkTest : public GameObjectsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager named `side` in the recorded messages, at its defaults.
    NetworkManager& NewManager(const char* side);
    NetworkManager& NewServer(const char* side = "server", int connections = 8);
    // A client connected and initialised by `server` (pumped until then).
    NetworkManager& NewClient(NetworkManager& server, const char* side = "client");
    // The settable real-time clock of a time manager in its slot.
    void UseClock(double seconds);
    static void SetClock(double seconds);

    // Runs frames of every manager and drains every raw peer until `done`
    // holds or `seconds` pass.
    bool Pump(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done,
              std::initializer_list<RawPeer*> raw = {}, double seconds = 5);
    // Frames for a fixed time, for what must not happen.
    void PumpFor(std::initializer_list<NetworkManager*> managers, double seconds,
                 std::initializer_list<RawPeer*> raw = {});
    void Frame(NetworkManager& manager);
    // Runs `call` with the messages sent meanwhile named after `manager`.
    void As(NetworkManager& manager, const std::function<void()>& call);

    bool Logged(const std::string& text) const;
    int CountLogged(const std::string& text) const;
    bool LoggedPrefix(const std::string& prefix) const { return CountLoggedPrefix(prefix) > 0; }
    int CountLoggedPrefix(const std::string& prefix) const;
    bool MessageSent(const std::string& entry) const;

    LogCapture m_Log;

private:
    std::vector<std::pair<NetworkManager*, std::string>> m_Managers;
    int m_TimeManager = 0;
};

net::SystemAddress LoopbackAddress(int port);

// Runs `body` on a thread of its own inside a new network namespace that
// holds only the loopback interface, raised, with ICMP datagram sockets
// allowed for every group. Sockets opened before keep their namespace.
// False (with the reason) when the namespace cannot be made; `body` then
// does not run.
bool RunInLoopbackNamespace(const std::function<void()>& body, std::string& reason);
