#pragma once
// ConnectionTester: one test of this peer's reachability against the
// connection-tester service, on a transport peer of its own. Phase 1 asks
// for the NAT type this peer sits behind; phase 2 asks the tester to
// connect back to the game peer's port. The network manager runs Update
// every frame and keeps its result as the test status:
//   -2 failed, -1 undetermined, 2 public and reachable (or no NAT),
//   3 public but the tester could not reach the port, 5 port-restricted
//   cone, 6 symmetric, 7 full cone, 8 address-restricted cone.
// A test that gets no answer ends with -2 after 60 seconds.
// Threading: main thread only.
#include <memory>

#include "Kits/Net/NatClients.h"
#include "Kits/Net/Peer.h"

class NetworkManager;

class ConnectionTester
{
public:
    enum Message : uint8_t
    {
        kPortTestRequest = 253,  // int32 the port to reach
        kPortUnreachable = 254,  // the tester failed to reach the port
    };
    static constexpr double kTimeoutSeconds = 60.0;

    // Logs through `manager` and asks it for the local port.
    ConnectionTester(NetworkManager& manager, const net::SystemAddress& tester);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the own peer and connects to the tester; the test runs once the
    // connection is accepted. The status: -1, or -2 when nothing could start.
    int Start(int phase);
    // Handles the tester's packets; returns the status.
    int Update();
    // The tester connected to the game peer: the port is reachable.
    void ReachedByTester();

    int GetStatus() const { return m_Status; }
    int GetPhase() const { return m_Phase; }

private:
    void StartTest();
    void Finish(int status);
    // Finishes on one packet of the tester's; false for an unknown one.
    void Handle(const net::Packet& packet);

    NetworkManager& m_Manager;
    std::unique_ptr<net::Peer> m_Peer;
    net::NatTypeDetectionClient m_Detection;
    net::SystemAddress m_TesterAddress;
    int m_Status = -1;
    int m_Phase = 0;  // 0 idle, 1 NAT type, other positive: port
    double m_StartedAt = 0.0;  // real-time seconds
};
