// Remote procedure calls, state and network instantiation reaching scripts
// (NetworkScripts.cs) between a server and clients in this process on
// 127.0.0.1: arguments of every kind decoded from the payload, relaying by
// mode, buffered calls replayed to a late joiner in order, the sender's
// ownership of what is relayed, the first of two scripts declaring a call,
// the errors of calls that cannot run, a script's own state through its
// BitStream, and OnNetworkInstantiate on a network-instantiated clone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// The prefab's key in the instantiation test: the server's m_AssetToPrefab maps it to the ship,
// and the payload carries the same four words one by one.
const GUID kShipGUID{{7, 7, 7, 7}};
const NetworkViewID kSceneView = NetworkViewID::Scene(1, 0);

net::SystemAddress Loopback(int port)
{
    return net::SystemAddress{0x7F000001, static_cast<uint16_t>(port)};
}

// A script call's payload: the view ID, the mode's three bits, for mode 3
// the target bit (and number), then what `arguments` writes.
using ArgumentWriter = std::function<void(StatePacker&, net::BitStream&)>;
net::BitStream CallPayload(const NetworkViewID& viewID, int mode, const ArgumentWriter& arguments, int target = -1)
{
    net::BitStream stream;
    NetworkViewIDWrite(viewID, stream);
    stream.WriteBits(static_cast<uint64_t>(mode), 3);
    // Only the low two bits choose the target form. Mode 3 is 011, so a target bit follows; mode 6
    // is 110, whose low bits are 2, so the arguments start right after the three mode bits. A mode
    // 3 call without a target still writes the bit, as 0, and no number.
    if ((mode & 3) == 3)
    {
        stream.WriteBit(target >= 0);
        if (target >= 0)
            stream.Write(int32_t{target});
    }
    // The packer appends to the stream that already holds the header, and `arguments` gets both. A
    // writer may therefore mix packed values with raw stream writes, and the order of its
    // statements is the order of the payload.
    StatePacker writer(stream, false);
    if (arguments)
        arguments(writer, stream);
    return stream;
}

// Taking the value by copy gives Serialize a variable of its own, so callers can pass literals
// such as 7.
void WriteInt(StatePacker& writer, int32_t value)
{
    writer.Serialize(value);
}

// Runs several network managers in one process. Each test creates a server and clients, gives them
// objects with scripts, sends raw calls and then pumps all managers until the scripts' shared
// NetworkLog shows the result. Script lines start with the object's name, which is how a test
// tells on which peer a script ran.
class NetworkScriptTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{NetworkManager::kClassID, &NetworkManager::RegisterClass},
                             {NetworkView::kClassID, &NetworkView::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        // Every call class prepared once, so that its names travel.
        for (const char* name : {"CallTarget", "FirstPair", "PlainCall"})
            BuildScriptCache(TestClass(name), nullptr);
        // Take returns the collected lines and empties the log. Lines left from before the test
        // would otherwise count in the first LogAfter and break the exact comparisons.
        CallStaticForString("NetworkLog", "Take");
    }

    void TearDown() override
    {
        // The managers unlink their views before the objects go.
        for (NetworkManager* manager : m_Managers)
            DestroyObjectWithChecks(manager);
        m_Managers.clear();
        CallStaticForString("NetworkLog", "Take");
        MonoBehaviourTest::TearDown();
    }

    // Listing the manager in m_Managers is what lets Pump update it and TearDown destroy it. The
    // reference is good until TearDown.
    NetworkManager& NewManager()
    {
        auto& manager = *static_cast<NetworkManager*>(Object::CreateByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        manager.ResetToDefaults();
        m_Managers.push_back(&manager);
        return manager;
    }

    // Connect reads the server's port back through GetLocalPort, so the tests do not depend on a
    // fixed port number.
    NetworkManager& NewServer()
    {
        NetworkManager& server = NewManager();
        EXPECT_TRUE(server.InitializeServer(8, 0, "127.0.0.1"));
        return server;
    }

    // Waits for both ends, since the client may consider itself connected at another moment than
    // the server lists it. Tests rely on the second half: they look up the player record and use
    // its number straight after connecting.
    void Connect(NetworkManager& client, NetworkManager& server)
    {
        EXPECT_EQ(0, client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
        EXPECT_TRUE(Pump([&] { return client.IsClient() && server.FindPlayer(Loopback(client.GetLocalPort())); }));
    }

    // The order of creation shows in the expected lines: the first client's calls are reported as
    // "from 1", while what the server sends on is "from 0".
    NetworkManager& NewClient(NetworkManager& server)
    {
        NetworkManager& client = NewManager();
        Connect(client, server);
        return client;
    }

    // Runs `call` with `side` as the process's network manager.
    static void As(NetworkManager& side, const std::function<void()>& call)
    {
        ManagerContext& context = GetManagerContext();
        // There is one slot for the current manager but several managers in the process. Putting
        // the previous one back keeps the peers apart: a view created or a frame run for one side
        // finds that side's manager, and code outside `call` finds the one it had.
        Object* previous = context.GetManager(kNetworkManagerSlot);
        context.SetManager(kNetworkManagerSlot, &side);
        call();
        context.SetManager(kNetworkManagerSlot, previous);
    }

    // Frames of every manager (the clock 50 ms further each) until `done`
    // holds or five seconds pass.
    bool Pump(const std::function<bool()>& done, double seconds = 5)
    {
        // The deadline runs on real time in milliseconds, while sHostNow is the simulated clock.
        // With a sleep of at least 1 ms per round, PumpFor(0.1) makes at most about 100 rounds,
        // which move the simulated clock by up to 5 seconds.
        const uint64_t end = net::Peer::GetTime() + static_cast<uint64_t>(seconds * 1000);
        while (net::Peer::GetTime() < end)
        {
            sHostNow += 0.05;
            // The clock moves once per round and not once per manager, so all peers see the same
            // time within a round.
            for (NetworkManager* manager : m_Managers)
                As(*manager, [manager] { manager->UpdateConnections(); });
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look after the deadline, for a result that came in the final round. `done` may
        // have effects, as in LogAfter where it takes the log, so it has to bear being called many
        // times.
        return done();
    }

    // The condition never holds, so the whole time is used. Tests call this to give an unwanted
    // line the chance to arrive before they check that there is none.
    void PumpFor(double seconds)
    {
        Pump([] { return false; }, seconds);
    }

    // Pumps until the scripts reported `lines` lines; answers them all.
    std::string LogAfter(int lines)
    {
        // Because Take empties the log, the lines are gathered here across rounds. On a timeout
        // the text so far is returned, and the caller's comparison shows what is absent. Lines
        // beyond the count appear only if they came by the same round; later ones stay for the
        // next Take.
        std::string text;
        Pump([&] {
            text += CallStaticForString("NetworkLog", "Take");
            return std::count(text.begin(), text.end(), '\n') >= lines;
        });
        return text;
    }

    // A game object `name` on `side` with the scripts and a network view
    // of `viewID` (synchronisation off unless given; observing the first
    // script when `observeScript`, else the transform).
    Kyvex::GameObject& ViewObject(NetworkManager& side, const char* name, const NetworkViewID& viewID,
                                  std::initializer_list<const char*> scripts,
                                  int synchronization = NetworkView::kSyncOff, bool observeScript = false)
    {
        Kyvex::GameObject* made = nullptr;
        // The whole object is built with `side` as the current manager, because a network view
        // joins the manager that is current when it is set up. Built outside As, it could not be
        // found by this peer's incoming calls.
        As(side, [&] {
            Kyvex::GameObject& object = NewPlacedGameObject(name);
            m_Made.push_back(object.GetInstanceID());
            Kyvex::Component* first = nullptr;
            for (const char* script : scripts)
            {
                MonoBehaviour& behaviour = NewBehaviour(script, &object);
                first = first ? first : &behaviour;
            }
            auto* view = static_cast<NetworkView*>(Object::CreateByClassID(NetworkView::kClassID, 0, kMemBaseObject));
            view->ResetToDefaults();
            view->m_StateSynchronization = synchronization;
            // `first` is null when no script is given, so observeScript needs at least one name in
            // `scripts`. Of several scripts, the one listed first is observed.
            view->m_Observed = observeScript ? first : object.QueryComponent<Transform>();
            object.AddComponentInternal(view);
            view->SetViewID(viewID);
            made = &object;
        });
        return *made;
    }

    // Goes straight to the client's peer with a handmade payload, so nothing runs on the sender
    // and malformed arguments can be sent as well. Reliable ordered delivery on one channel keeps
    // successive calls in order. The timestamp is in milliseconds: the default 12345 reaches a
    // script as 12.345. A failed ASSERT leaves this function only, and the test goes on.
    static void Call(NetworkManager& from, const char* name, const net::BitStream& payload, uint64_t timestamp = 12345)
    {
        ASSERT_TRUE(from.GetPeer().Rpc(name, &payload, net::kHighPriority, net::kReliableOrdered, 0,
                                       from.GetServerAddress(), false, &timestamp));
    }

    // A view ID of the client's own batches (not the all-zero one).
    static NetworkViewID OwnViewID(NetworkManager& client)
    {
        // The ID is read from the first free range and not taken out of it, so asking again gives
        // the same one. A range that starts at 50 gives 51.
        return NetworkViewID::Allocated(client.GetViewIDAllocator().GetFreeRanges().at(0).first + 1);
    }

    // Compares the start of each entry only, so a message may go on after the expected text.
    static bool Logged(const LogCapture& log, const std::string& text)
    {
        for (const CapturedLog& entry : log.Entries())
            if (entry.text.rfind(text, 0) == 0)
                return true;
        return false;
    }

    // In order of creation, which is also the order in which Pump updates them. The pointers are
    // dropped once TearDown has destroyed the managers.
    std::vector<NetworkManager*> m_Managers;
};
}

// Only CallDerived is prepared here, so finding FromBase shows that the base class is walked too.
// Hit, Pair and Plain come from the classes prepared in SetUp: the list collects names over
// classes, and its order is not checked.
TEST_F(NetworkScriptTest, ScriptClassesReportTheirCallNamesWithTheirBaseClasses)
{
    BuildScriptCache(TestClass("CallDerived"), nullptr);
    const std::vector<std::string>& names = GetScriptRPCNames();
    for (const char* name : {"FromBase", "FromDerived", "Hit", "Pair", "Plain"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "NotACall"));
}

// Mode 0 runs on the server alone. The client's object carries the same script, so a call that ran
// there would show as a line starting with "Client".
TEST_F(NetworkScriptTest, ArgumentsOfEveryKindReachTheScriptOnTheOtherPeer)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    ViewObject(server, "Server", kSceneView, {"CallTarget"});
    ViewObject(client, "Client", kSceneView, {"CallTarget"});
    const Vector3f at(1, 2, 3);
    struct Case
    {
        const char* name;
        ArgumentWriter arguments;
        std::string expected;
    };
    const Case cases[] = {
        {"Hit",
         [&](StatePacker& w, net::BitStream& s) {
             WriteInt(w, 7);
             s.WriteCompressedString("hello");
             Vector3f value = at;
             w.Serialize(value, -1.0f);
         },
         "Server Hit 7 hello 1,2,3 from 1 at 12.345 view SceneID: 1 Level Prefix: 0\n"},
        {"Only", nullptr, "Server Only from 1\n"},
        {"Values",
         [](StatePacker& w, net::BitStream&) {
             bool flag = true;
             float ratio = 0.25f;
             Quaternionf turn(0, 0, 0, 1);
             NetworkViewID view = NetworkViewID::Allocated(9);
             w.Serialize(flag);
             w.Serialize(ratio, -1.0f);
             w.Serialize(turn, -1.0f);
             WriteInt(w, 2);
             w.Serialize(view);
         },
         "Server Values True 0.25 1 2 AllocatedID: 9\n"},
        {"Arrays",
         [](StatePacker&, net::BitStream& s) {
             // Each array is an int32 count followed by its raw elements: 3 and twelve bytes, 2
             // and two bytes, 1 and twelve bytes. The last count is in vectors, not floats, which
             // is why three floats go with a count of 1.
             const int32_t numbers[] = {1, 2, 3};
             const uint8_t bytes[] = {0xAB, 0x01};
             const float points[] = {4, 5, 6};
             s.Write(int32_t{3});
             s.WriteBytes(numbers, sizeof numbers);
             s.Write(int32_t{2});
             s.WriteBytes(bytes, sizeof bytes);
             s.Write(int32_t{1});
             s.WriteBytes(points, sizeof points);
         },
         "Server Arrays 1,2,3 AB-01 1 4,5,6\n"},
        {"Later", [](StatePacker& w, net::BitStream&) { WriteInt(w, 4); }, "Server Later 4\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Call(client, c.name, CallPayload(kSceneView, 0, c.arguments));
        EXPECT_EQ(c.expected, LogAfter(1));
    }
    // The call's enumerator became a coroutine of the behaviour.
    RunFrame();
    // Pump updates connections but runs no script frames, so the part of Later after its yield
    // stays pending until RunFrame.
    EXPECT_EQ("Server Later resumed\n", CallStaticForString("NetworkLog", "Take"));
}

// A also has an object with the script, so a call sent back to its sender would show as a line
// starting with "A".
TEST_F(NetworkScriptTest, TheServerRunsRelayedModesAndSendsThemToEveryOtherClient)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server);
    NetworkManager& b = NewClient(server);
    ViewObject(server, "Server", kSceneView, {"CallTarget"});
    ViewObject(a, "A", kSceneView, {"CallTarget"});
    ViewObject(b, "B", kSceneView, {"CallTarget"});
    const int numberOfB = server.FindPlayer(Loopback(b.GetLocalPort()))->playerNumber;
    struct Case
    {
        int mode;
        int target;
        std::string expected;  // sorted by peer
    };
    const Case cases[] = {
        {0, -1, "Server Only from 1\n"},
        {1, -1, "B Only from 0\nServer Only from 1\n"},
        {2, -1, "B Only from 0\nServer Only from 1\n"},
        // One target: forwarded with the target bit cleared, never run on the server.
        {3, numberOfB, "B Only from 0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Call(a, "Only", CallPayload(kSceneView, c.mode, nullptr, c.target));
        // Waits for as many lines as expected, then pumps a little longer so that a surplus line
        // from a peer that should stay silent fails the comparison.
        std::string text = LogAfter(static_cast<int>(std::count(c.expected.begin(), c.expected.end(), '\n')));
        PumpFor(0.1);
        text += CallStaticForString("NetworkLog", "Take");
        std::vector<std::string> lines;
        // Which peer logs first depends on when its packets arrive, so the lines are split and
        // sorted: "Server..." followed by "B..." compares as "B..." followed by "Server...".
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start + 1));
        std::sort(lines.begin(), lines.end());
        std::string sorted;
        for (const std::string& line : lines)
            sorted += line;
        EXPECT_EQ(c.expected, sorted);
    }
    // None of the modes above has the bit of value 4, the one that the buffered calls of the next
    // test carry.
    EXPECT_TRUE(server.GetBufferedCalls().empty());
}

// Mode 6 is 4 + 2: relayed like mode 2 and also kept by the server. Three different values make
// both a lost call and a swapped order visible.
TEST_F(NetworkScriptTest, BufferedCallsReachALateJoinerInArrivalOrder)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server);
    ViewObject(server, "Server", kSceneView, {"CallTarget"});
    ViewObject(a, "A", kSceneView, {"CallTarget"});
    for (int value : {1, 2, 3})
        Call(a, "Later", CallPayload(kSceneView, 6, [value](StatePacker& w, net::BitStream&) { WriteInt(w, value); }));
    EXPECT_EQ("Server Later 1\nServer Later 2\nServer Later 3\n", LogAfter(3));
    ASSERT_EQ(3u, server.GetBufferedCalls().size());

    NetworkManager& late = NewManager();
    // The object must exist before the connection is made. The stored calls are replayed on
    // joining and need a view with this ID to land on.
    ViewObject(late, "Late", kSceneView, {"CallTarget"});
    Connect(late, server);
    EXPECT_EQ("Late Later 1\nLate Later 2\nLate Later 3\n", LogAfter(3));
}

TEST_F(NetworkScriptTest, AClientsCallIsRelayedAndBufferedOnlyOnItsOwnOrTheServersViews)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server);
    NetworkManager& b = NewClient(server);
    const NetworkViewID ofA = OwnViewID(a), ofB = OwnViewID(b);
    // The server and B hold all three views, so when B stays silent the reason is the relay rule
    // and not an absent view.
    for (const NetworkViewID& id : {ofA, ofB, kSceneView})
    {
        ViewObject(server, "Server", id, {"CallTarget"});
        ViewObject(b, "B", id, {"CallTarget"});
    }
    struct Case
    {
        NetworkViewID view;
        bool relayed;
    };
    const Case cases[] = {{ofA, true}, {kSceneView, true}, {ofB, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NetworkViewIDToString(c.view));
        LogCapture log;
        // Calls kept by earlier cases stay in the buffer, so the size is compared with that before
        // the call: 0 to 1, 1 to 2, then 2 to 2 for B's view.
        const size_t buffered = server.GetBufferedCalls().size();
        Call(a, "Only", CallPayload(c.view, 6, nullptr));
        std::string text = LogAfter(c.relayed ? 2 : 1);
        PumpFor(0.1);
        text += CallStaticForString("NetworkLog", "Take");
        // The server runs it either way: its script sees who sent it.
        EXPECT_NE(std::string::npos, text.find("Server Only from 1\n"));
        EXPECT_EQ(c.relayed, text.find("B Only from 0\n") != std::string::npos);
        EXPECT_EQ(buffered + (c.relayed ? 1 : 0), server.GetBufferedCalls().size());
        EXPECT_EQ(!c.relayed, Logged(log, "RPC 'Only' from 127.0.0.1:" + std::to_string(a.GetLocalPort()) + " for view '" +
                                              NetworkViewIDToString(c.view) + "', which it does not own, was not relayed"));
    }
}

TEST_F(NetworkScriptTest, ACallInAGroupTheSenderMayNotUseIsIgnoredWithoutRelay)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    server.m_DebugLevel = 1;
    Kyvex::GameObject& object = ViewObject(server, "Server", kSceneView, {"CallTarget"});
    object.QueryComponent<NetworkView>()->m_Group = 3;
    // Clears bit 3 alone, giving 0xFFFFFFF7: the client keeps every group but the view's own.
    // Record 0 is the only client, and the cast is needed because GetPlayers hands out const
    // records.
    const_cast<NetworkPlayerRecord&>(server.GetPlayers()[0]).receivingGroups = ~(1u << 3);
    LogCapture log;
    // Mode 5 is 4 + 1, which would normally be relayed and buffered, so the empty buffer below
    // shows that the group is checked before a call is stored.
    Call(client, "Only", CallPayload(kSceneView, 5, nullptr));
    EXPECT_TRUE(Pump([&] { return Logged(log, "RPC Only is ignored since the group of the network view is disabled."); }));
    EXPECT_EQ("", CallStaticForString("NetworkLog", "Take"));
    EXPECT_TRUE(server.GetBufferedCalls().empty());
}

// Both scripts declare Pair and are tried in the order they were attached. The first logs its line
// and then throws for -1, so its line appears even in the call that falls through to the second.
TEST_F(NetworkScriptTest, OfTwoScriptsDeclaringTheCallTheSecondRunsOnlyWhenTheFirstFailed)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    ViewObject(server, "Server", kSceneView, {"FirstPair", "SecondPair"});
    Call(client, "Pair", CallPayload(kSceneView, 0, [](StatePacker& w, net::BitStream&) { WriteInt(w, 3); }));
    EXPECT_EQ("Server first 3\n", LogAfter(1));
    PumpFor(0.1);
    EXPECT_EQ("", CallStaticForString("NetworkLog", "Take"));

    LogCapture log;
    Call(client, "Pair", CallPayload(kSceneView, 0, [](StatePacker& w, net::BitStream&) { WriteInt(w, -1); }));
    EXPECT_EQ("Server first -1\nServer second -1\n", LogAfter(2));
    bool exceptionLogged = false;
    // The exception's message may stand anywhere in the entry, so this searches the whole text
    // where Logged would compare only the start.
    for (const CapturedLog& entry : log.Entries())
        exceptionLogged |= entry.text.find("first refused -1") != std::string::npos;
    EXPECT_TRUE(exceptionLogged);
}

TEST_F(NetworkScriptTest, CallsThatCannotRunAreLoggedAndRunNothing)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    ViewObject(server, "Server", kSceneView, {"CallTarget"});
    const std::string noScript = "RPC call failed because the function '%s' does not exist in any script attached to'Server'";
    const auto mismatch = [](const char* method) {
        return "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '" +
               std::string(method) + "' of 'CallTarget'.";
    };
    // Writes a single int32 and nothing after it. Hit reads it as its first argument and then runs
    // out of data; Texts and Arrays read it as an element count.
    const auto count = [](int32_t n) { return [n](StatePacker&, net::BitStream& s) { s.Write(n); }; };
    struct Case
    {
        const char* what;
        const char* name;
        NetworkViewID view;
        ArgumentWriter arguments;
        std::string error;
    };
    // 0x40000000 four-byte integers come to 2^32 bytes, which is 0 in 32-bit arithmetic, so this
    // count tests that the length check is made without wrapping. Texts is refused even with a
    // count of 0, as its parameter type alone rules it out.
    const Case cases[] = {
        {"no such view", "Only", NetworkViewID::Allocated(4000), nullptr,
         "Could't invoke RPC function 'Only' because the networkView 'AllocatedID: 4000' doesn't exist"},
        {"no script declares it", "Pair", kSceneView, count(1), ObjectFormat(noScript.c_str(), "Pair")},
        {"no RPC attribute", "Plain", kSceneView, count(1),
         "RPC call failed because the function 'Plain' in 'CallTarget' does not have the RPC attribute. You need to add "
         "the RPC attribute in front of the function declaration"},
        {"arguments end early", "Hit", kSceneView, count(1), mismatch("Hit")},
        {"string arrays", "Texts", kSceneView, count(0), mismatch("Texts")},
        {"a count beyond the payload", "Arrays", kSceneView, count(0x40000000), mismatch("Arrays")},
        {"a negative count", "Arrays", kSceneView, count(-1), mismatch("Arrays")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, since the cases on Arrays expect the same message and an
        // earlier one would satisfy the later wait.
        LogCapture log;
        Call(client, c.name, CallPayload(c.view, 0, c.arguments));
        EXPECT_TRUE(Pump([&] { return Logged(log, c.error); }));
        EXPECT_EQ("", CallStaticForString("NetworkLog", "Take"));
    }
}

TEST_F(NetworkScriptTest, AnObservedScriptPacksItsStateThroughItsBitStream)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    const NetworkViewID view = NetworkViewID::Scene(2, 0);
    // Both ends observe the script itself and not the transform, so its own serialising code
    // decides what is sent.
    ViewObject(server, "Server", view, {"StateScript"}, NetworkView::kSyncReliableDeltaCompressed, true);
    ViewObject(client, "Client", view, {"StateScript"}, NetworkView::kSyncReliableDeltaCompressed, true);
    const std::string first = LogAfter(2);
    EXPECT_NE(std::string::npos, first.find("Server wrote 5 with -1 -1 SceneID: 2 Level Prefix: 0\n")) << first;
    EXPECT_NE(std::string::npos, first.find("Client read 5 1.5 1,2,3 True from 0 view SceneID: 2 Level Prefix: 0\n"))
        << first;

    // Unchanged state is packed and not sent; a change is.
    PumpFor(0.3);
    // Looks for the client's lines alone, because the server's script may go on writing and
    // logging while nothing is sent.
    EXPECT_EQ(std::string::npos, CallStaticForString("NetworkLog", "Take").find("Client read"));
    int score = 9;
    CallStaticForString("StateScript", "Next", {&score});
    std::string next;
    // Waits for the client's line by its text. A line count would not do, as the server's own
    // lines could fill it before the client has read anything.
    Pump([&] {
        next += CallStaticForString("NetworkLog", "Take");
        return next.find("Client read") != std::string::npos;
    });
    EXPECT_NE(std::string::npos, next.find("Client read 9 2.5 1,2,3 True from 0")) << next;
}

TEST_F(NetworkScriptTest, AnInstantiatedClonesScriptsHearOnNetworkInstantiate)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    // The prefab, made while no manager is current: its views join none.
    Kyvex::GameObject& ship = NewPlacedGameObject("Ship");
    m_Made.push_back(ship.GetInstanceID());
    NewBehaviour("InstantiateProbe", &ship);
    auto* view = static_cast<NetworkView*>(Object::CreateByClassID(NetworkView::kClassID, 0, kMemBaseObject));
    view->ResetToDefaults();
    view->m_StateSynchronization = NetworkView::kSyncOff;
    ship.AddComponentInternal(view);
    // The child carries the two components that must not stop the instantiation: a script whose
    // OnNetworkInstantiate has the wrong parameters, and one without a script. The ship's own
    // script must still be told.
    Kyvex::GameObject& turret = NewPlacedGameObject("Turret", &ship);
    NewBehaviour("InstantiateWrongProbe", &turret);
    // A script component whose script is gone.
    auto* missing = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    missing->ResetToDefaults();
    turret.AddComponentInternal(missing);
    server.m_AssetToPrefab[kShipGUID] = PPtr<Kyvex::GameObject>(&ship);
    server.AwakeAfterLoad(0);

    const NetworkViewID id = OwnViewID(client);
    // The layout is group, four GUID words, one byte, position, rotation, the number of view IDs
    // and the IDs themselves. It has no view ID or mode in front, so CallPayload is not used. The
    // number is 1 to match the prefab's single network view.
    net::BitStream payload;
    StatePacker writer(payload, false);
    int32_t group = 0, componentIndex = 255, n = 1;
    writer.Serialize(group);
    for (uint32_t word : kShipGUID.data)
        WriteInt(writer, static_cast<int32_t>(word));
    // Narrowed first so that one byte is written instead of four; 255 just fits.
    uint8_t component = static_cast<uint8_t>(componentIndex);
    writer.Serialize(component);
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    writer.Serialize(position, -1.0f);
    writer.Serialize(rotation, -1.0f);
    writer.Serialize(n);
    NetworkViewID sent = id;
    writer.Serialize(sent);

    LogCapture log;
    // The timestamp of 2500 ms is the 2.5 in the expected line.
    Call(client, NetworkManager::kNetworkInstantiate, payload, 2500);
    const std::string text = LogAfter(1);
    EXPECT_EQ("Ship(Clone) instantiated by 1 at 2.5 view AllocatedID: 0 " + NetworkViewIDToString(id) + "\n", text);
    EXPECT_TRUE(Logged(log, "Failed to invoke arriving RPC method because the parameters didn't match the function "
                            "declaration. 'OnNetworkInstantiate' of 'InstantiateWrongProbe'."));
    EXPECT_TRUE(Logged(log, "Network instantiated object, Turret, has a missing script component attached"));
    NetworkView* cloned = nullptr;
    // The clone's view joined the server, so it is looked up with the server as the current
    // manager and under the ID the client sent.
    As(server, [&] { cloned = server.FindView(id); });
    ASSERT_NE(nullptr, cloned);
    // The server made the clone while handling the call, so unlike the objects of ViewObject it
    // has to be recorded here.
    m_Made.push_back(cloned->GetGameObject()->GetInstanceID());
}
