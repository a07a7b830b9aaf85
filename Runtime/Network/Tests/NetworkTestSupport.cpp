/*
 * Runs network managers, raw transport peers and a recording listener in one process, so that a
 * test can drive both ends of a connection. As puts one manager into the global manager slot and
 * sets the side name, which the listener's callback stamps on the messages it records. Pump
 * repeats Frame for the managers it is given, drains the raw peers and then tests its condition.
 * The side name, the clock and the message list are shared by the whole process, so SetUp clears
 * the list and TearDown removes the managers and the clock that a test made.
 */
#include "Runtime/Network/Tests/NetworkTestSupport.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// The mesh-filter stand-in listens for the network messages.
constexpr int kListenerClassID = 33;
// Points into a name held by m_Managers while As runs, and at an empty literal otherwise.
const char* gSide = "";
double gClock = 0.0;

// An int argument 3 sent on side "server" gives "server", the message's name and "3", joined by
// spaces. Other parameter types leave no trace of their argument.
void RecordMessage(Object*, int messageID, MessageData& data)
{
    std::string entry = std::string(gSide) + " " + GetMessageHandler().GetMessageName(messageID);
    if (data.type == kMessageParameterInt)
        entry += " " + std::to_string(data.data.intValue);
    NetworkMessages().push_back(entry);
}

// The host clock is handed over as a plain function pointer, which can carry no fixture, so the
// time has to live in a global.
double ReadClock()
{
    return gClock;
}
}

std::vector<std::string>& NetworkMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

net::SystemAddress LoopbackAddress(int port)
{
    return net::SystemAddress{0x7F000001, static_cast<uint16_t>(port)};
}

bool RunInLoopbackNamespace(const std::function<void()>& body, std::string& reason)
{
    // Written by the worker and read after the join, which orders the two without an atomic.
    bool ran = false;
    // A network namespace belongs to the thread that makes it.
    std::thread worker([&] {
        // This normally needs a privilege that an ordinary user lacks; the run then ends here with
        // a reason and without calling `body`.
        if (unshare(CLONE_NEWNET) != 0)
        {
            reason = std::string("cannot make a network namespace: ") + std::strerror(errno);
            return;
        }
        const int handle = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        // The loopback interface of a new namespace starts down. Its flags are read first so that
        // IFF_UP is added to them instead of replacing them, and a failed step stops the chain.
        const bool up = handle >= 0 && ioctl(handle, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ioctl(handle, SIOCSIFFLAGS, &request) == 0);
        if (handle >= 0)
            close(handle);
        std::ofstream range("/proc/sys/net/ipv4/ping_group_range");
        range << "0 2147483647\n";
        // A buffered write may fail only when it is flushed, so the stream is closed before its
        // state is tested.
        range.close();
        if (!up || !range)
        {
            reason = "cannot raise the loopback interface or open ICMP sockets in the namespace";
            return;
        }
        // Set before the call: true means that `body` was run, not that its checks passed.
        ran = true;
        body();
    });
    worker.join();
    return ran;
}

RawPeer::RawPeer()
{
    // Port 0 lets the system pick a free port, so Port() has to ask the peer for it.
    peer.Startup(4, 0, "127.0.0.1");
}

void RawPeer::Drain()
{
    while (net::Packet* packet = peer.ReceiveIncludingRpc())
    {
        // The bytes are copied out before the packet goes back to the peer.
        received.push_back(packet->data);
        peer.DeallocatePacket(packet);
    }
}

bool RawPeer::Got(uint8_t identifier) const
{
    return Count(identifier) > 0;
}

int RawPeer::Count(uint8_t identifier) const
{
    int count = 0;
    // The first byte of a message is its identifier. The test for empty data must come first, and
    // Drain only appends, so earlier messages keep counting.
    for (const auto& data : received)
        count += !data.empty() && data[0] == identifier;
    return count;
}

void RawPeer::Send(const net::BitStream& stream, const net::SystemAddress& to)
{
    peer.Send(stream, net::kHighPriority, net::kReliableOrdered, 0, to, false);
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, const net::SystemAddress& to)
{
    net::BitStream stream;
    stream.WriteBytes(bytes.data(), bytes.size());
    Send(stream, to);
}

void NetworkTest::SetUp()
{
    GameObjectsTest::SetUp();
    NetworkMessages().clear();
    // The initialiser of a local static runs once per process, so later tests do not register the
    // classes again. The class registry is set up last, after the classes it has to cover.
    static const bool registered = [] {
        NetworkManager::RegisterClass();
        NetworkView::RegisterClass();
        // The legacy Animation component, as the views see it.
        RegisterClassAfterBase<StandIn<111>, Kyvex::Component>("Animation", false);
        // The derived-class table, so the view counts as a component.
        InitializeClassRegistry();
        return true;
    }();
    (void)registered;
    for (const MessageIdentifier* message :
         {&kOnPlayerConnected, &kOnPlayerDisconnected, &kOnDisconnectedFromServer, &kOnFailedToConnect,
          &kOnServerInitialized, &kOnFailedToConnectToMasterServer, &kOnDisconnectedFromMasterServer,
          &kOnMasterServerEvent})
        RegisterMessageCallback(kListenerClassID, *message, RecordMessage, kMessageParameterInt);
    RegisterMessageCallback(kListenerClassID, kOnConnectedToServer, RecordMessage, 0);
    InitializeMessageForwarders();
    Track(CreateGameObject("Listener", "Transform", "MeshFilter", nullptr));
}

void NetworkTest::TearDown()
{
    for (auto& [manager, side] : m_Managers)
        DestroyObjectByInstanceID(manager->GetInstanceID());
    m_Managers.clear();
    // Zero means that UseClock was not called. The slot is emptied before the object is destroyed,
    // so it does not keep a pointer to a dead manager.
    if (m_TimeManager != 0)
    {
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        DestroyObjectByInstanceID(m_TimeManager);
        TimeManager::SetHostClock(nullptr);
    }
    GameObjectsTest::TearDown();
}

NetworkManager& NetworkTest::NewManager(const char* side)
{
    auto& manager = *static_cast<NetworkManager*>(Object::CreateByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    manager.ResetToDefaults();
    m_Managers.emplace_back(&manager, side);
    return manager;
}

NetworkManager& NetworkTest::NewServer(const char* side, int connections)
{
    NetworkManager& server = NewManager(side);
    EXPECT_TRUE(server.InitializeServer(connections, 0, "127.0.0.1"));
    return server;
}

NetworkManager& NetworkTest::NewClient(NetworkManager& server, const char* side)
{
    NetworkManager& client = NewManager(side);
    EXPECT_EQ(0, client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
    // Both ends must agree: the client has become one, and the server knows a player at the
    // client's address. Both are pumped because each has to answer the other.
    EXPECT_TRUE(Pump({&server, &client}, [&] { return client.IsClient() && server.FindPlayer(
                                                   LoopbackAddress(client.GetLocalPort())); }));
    return client;
}

void NetworkTest::UseClock(double seconds)
{
    TimeManager::RegisterClass();
    auto& time = *static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    m_TimeManager = time.GetInstanceID();
    GetManagerContext().SetManager(kTimeManagerSlot, &time);
    // The clock reads 0 during the reset and jumps afterwards, so UseClock(1.0) starts a test one
    // second after the reset.
    gClock = 0.0;
    TimeManager::SetHostClock(ReadClock);
    time.ResetTime(false);
    gClock = seconds;
}

void NetworkTest::SetClock(double seconds)
{
    gClock = seconds;
}

void NetworkTest::Frame(NetworkManager& manager)
{
    As(manager, [&] { manager.UpdateConnections(); });
}

void NetworkTest::As(NetworkManager& manager, const std::function<void()>& call)
{
    for (auto& [known, side] : m_Managers)
        if (known == &manager)
            gSide = side.c_str();
    ManagerContext& context = GetManagerContext();
    // The earlier manager is put back afterwards, so a call made within another As finds its own
    // manager in the slot again.
    Object* previous = context.GetManager(kNetworkManagerSlot);
    context.SetManager(kNetworkManagerSlot, &manager);
    call();
    context.SetManager(kNetworkManagerSlot, previous);
    gSide = "";
}

bool NetworkTest::Pump(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done,
                       std::initializer_list<RawPeer*> raw, double seconds)
{
    // The deadline uses the transport's time in milliseconds, 5 seconds being 5000, so a settable
    // clock that stands still cannot stall the loop.
    const uint64_t end = net::Peer::GetTime() + static_cast<uint64_t>(seconds * 1000);
    while (net::Peer::GetTime() < end)
    {
        for (NetworkManager* manager : managers)
            Frame(*manager);
        for (RawPeer* peer : raw)
            peer->Drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The deadline may pass during the last sleep, or at once for zero seconds, so the condition
    // gets a final test.
    return done();
}

void NetworkTest::PumpFor(std::initializer_list<NetworkManager*> managers, double seconds,
                          std::initializer_list<RawPeer*> raw)
{
    Pump(managers, [] { return false; }, raw, seconds);
}

bool NetworkTest::Logged(const std::string& text) const
{
    return CountLogged(text) > 0;
}

int NetworkTest::CountLogged(const std::string& text) const
{
    int count = 0;
    // The whole text must match, including a trailing newline.
    for (const std::string& message : m_Log.messages)
        count += message == text;
    return count;
}

int NetworkTest::CountLoggedPrefix(const std::string& prefix) const
{
    int count = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    for (const std::string& message : m_Log.messages)
        count += message.rfind(prefix, 0) == 0;
    return count;
}

bool NetworkTest::MessageSent(const std::string& entry) const
{
    for (const std::string& sent : NetworkMessages())
        if (sent == entry)
            return true;
    return false;
}
