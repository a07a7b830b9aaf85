// The network manager between managers in one process: the handshake and
// its batches, players leaving and slots coming back, refused connects,
// disconnects and the quit hook, the dispatcher's identifiers and queue,
// the state send rate, and the stored settings.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class NetworkManagerTest : public NetworkTest
{
};
}

TEST_F(NetworkManagerTest, ANewManagerIsClosedAndAtItsDefaults)
{
    NetworkManager& manager = NewManager("m");
    EXPECT_FALSE(manager.GetPeer().IsActive());
    EXPECT_EQ(0, manager.GetLocalPort());
    EXPECT_EQ(NetworkManager::kDisconnected, manager.GetPeerType());
    // -1 marks "no player ID yet", since 0 is the server's number. The last send time starts at -1
    // in the same way, for "nothing sent".
    EXPECT_EQ(-1, manager.GetPlayerID());
    EXPECT_EQ(-1.0f, manager.GetLastSendTime());
    EXPECT_EQ(15.0f, manager.m_Sendrate);
    EXPECT_EQ(0, manager.m_DebugLevel);
    // The two values explain the handshake: a new player is brought up to 100 free IDs, which
    // takes two batches of 50.
    EXPECT_EQ(50, manager.GetViewIDAllocator().GetBatchSize());
    EXPECT_EQ(100, manager.GetViewIDAllocator().GetMinimumFree());
    EXPECT_TRUE(manager.GetMessageQueueRunning());
    Frame(manager);  // a frame of a closed manager does nothing
    EXPECT_TRUE(m_Log.messages.empty());
}

TEST_F(NetworkManagerTest, TheHandshakeMakesTheClientPlayerOneWithTwoBatches)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 2;
    NetworkManager& client = NewManager("client");
    client.m_DebugLevel = 1;
    // A result of 0 means that the attempt has started. Whether it succeeds is known only after
    // frames have been pumped on both sides.
    ASSERT_EQ(0, client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
    EXPECT_TRUE(Logged("Running as client. No player ID set yet."));
    // The two ends finish at different moments, so both are awaited before either side's records
    // are read.
    ASSERT_TRUE(Pump({&server, &client}, [&] { return client.IsClient() && server.GetPlayerCount() == 1; }));

    EXPECT_EQ(1, client.GetPlayerID());
    const ViewIDAllocator& ids = client.GetViewIDAllocator();
    EXPECT_EQ(50, ids.GetBatchSize());
    // Batch n covers the IDs from n * 50 to n * 50 + 49. Batches 0 and 1 give the free ranges
    // 0..49 and 50..99, so 99 is the client's last ID and 100 the first that is not its own.
    EXPECT_EQ((std::vector<int>{0, 1}), ids.GetOwnBatches());
    EXPECT_EQ((std::vector<std::pair<uint32_t, int>>{{0, 50}, {50, 50}}), ids.GetFreeRanges());
    EXPECT_TRUE(client.IsViewIDMine(NetworkViewID::Allocated(99)));
    EXPECT_FALSE(client.IsViewIDMine(NetworkViewID::Allocated(100)));
    EXPECT_FALSE(client.IsViewIDMine(NetworkViewID::Scene(1, 0)));
    EXPECT_EQ(~0u, client.GetSendGroupMask());
    EXPECT_EQ(LoopbackAddress(server.GetLocalPort()), client.GetServerAddress());

    // A client's list holds one record, the server, as player 0.
    ASSERT_EQ(1, client.GetPlayerCount());
    const NetworkPlayerRecord& serverRecord = client.GetPlayers()[0];
    EXPECT_EQ(0, serverRecord.playerNumber);
    EXPECT_EQ(0, serverRecord.slot);
    EXPECT_EQ("", serverRecord.guidText);
    ASSERT_EQ(1, server.GetPlayerCount());
    const NetworkPlayerRecord& clientRecord = server.GetPlayers()[0];
    EXPECT_EQ(1, clientRecord.playerNumber);
    // Slots and player numbers count separately: the first client takes slot 0 but number 1,
    // because number 0 belongs to the server.
    EXPECT_EQ(0, clientRecord.slot);
    EXPECT_EQ(~0u, clientRecord.receivingGroups);
    EXPECT_EQ(~0u, clientRecord.sendingGroups);
    EXPECT_FALSE(clientRecord.relayed);
    EXPECT_EQ(client.GetPeer().GetMyGuid().ToString(), clientRecord.guidText);
    EXPECT_EQ(LoopbackAddress(client.GetLocalPort()), clientRecord.address);
    EXPECT_EQ(1, server.FindPlayerID(clientRecord.address));
    EXPECT_EQ(clientRecord.address, server.GetPlayerAddress(1));
    // An unknown player number yields an unassigned address, which the caller has to test for.
    EXPECT_FALSE(server.GetPlayerAddress(7).IsAssigned());
    EXPECT_EQ(1, server.GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(99)));
    // Batch 2 has not been handed out yet, so its first ID has no owner: -1.
    EXPECT_EQ(-1, server.GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(100)));

    EXPECT_EQ((std::vector<std::string>{"server OnPlayerConnected 1", "client OnConnectedToServer"}),
              NetworkMessages());
    for (const char* text : {"Network protocol version 1 connected", "Allocated 2 batches of size 50 for player 1",
                             "Sent initalization to player 1", "Set player ID to 1\n"})
        EXPECT_TRUE(Logged(text)) << text;
    EXPECT_TRUE(Logged("Connected to " + LoopbackAddress(server.GetLocalPort()).ToString() + "\n"));
}

TEST_F(NetworkManagerTest, ASecondClientAfterTheFirstLeftReusesSlotZeroWithTheNextNumber)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 1;
    FakeView view;
    server.RegisterView(view, false);
    NetworkManager& first = NewClient(server, "first");
    // Read before the disconnect, because a closed manager reports port 0 and the server's log
    // line names the old one.
    const int firstPort = first.GetLocalPort();
    As(first, [&] { first.Disconnect(200, true); });
    // The leaving side is reset within Disconnect itself, before a further frame. The server
    // learns of it when it is pumped next.
    EXPECT_EQ(NetworkManager::kDisconnected, first.GetPeerType());
    EXPECT_EQ(0, first.GetPlayerCount());
    ASSERT_TRUE(Pump({&server}, [&] { return server.GetPlayerCount() == 0; }));
    EXPECT_TRUE(Logged("A client has disconnected from this server. Player ID 1, IP " +
                       LoopbackAddress(firstPort).ToString()));

    NetworkManager& second = NewClient(server, "second");
    // The player number moves on to 2 while slot 0 is free again, so a slot alone does not
    // identify a player over time.
    EXPECT_EQ(2, second.GetPlayerID());
    ASSERT_EQ(1, server.GetPlayerCount());
    EXPECT_EQ(2, server.GetPlayers()[0].playerNumber);
    EXPECT_EQ(0, server.GetPlayers()[0].slot);
    // The second client's batches follow the first one's.
    EXPECT_EQ((std::vector<int>{2, 3}), second.GetViewIDAllocator().GetOwnBatches());
    // The view hears of slot 0 once per join. A view that keeps state by slot can tell from the
    // second call that the slot has a new player.
    EXPECT_EQ((std::vector<int>{0, 0}), view.acquiredSlots);
    EXPECT_EQ((std::vector<std::string>{"server OnPlayerConnected 1", "first OnConnectedToServer",
                                        "first OnDisconnectedFromServer 19", "server OnPlayerDisconnected 1",
                                        "server OnPlayerConnected 2", "second OnConnectedToServer"}),
              NetworkMessages());
    // A client leaving does not count as a disconnect for the server's views; they are told when
    // the server's own manager disconnects.
    EXPECT_EQ(0, view.disconnects);
}

TEST_F(NetworkManagerTest, SlotsAreTakenLowestFirstAndGrowWhenAllAreTaken)
{
    NetworkManager& server = NewServer();
    FakeView a, b;
    server.RegisterView(a, true);
    server.RegisterView(b, false);
    // Slots are taken directly here, without connections. None is given back in between, so the
    // list has to grow on each call, and both views hear of it whether registered as synchronised
    // or not.
    EXPECT_EQ(0, server.AcquireSlotNumber());
    EXPECT_EQ(1, server.AcquireSlotNumber());
    EXPECT_EQ(2, server.AcquireSlotNumber());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), a.acquiredSlots);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), b.acquiredSlots);
    // Unregistering b before the disconnect is why its counter stays at 0 below while a's reaches
    // 1.
    server.UnregisterView(b);
    // An unknown address is reported and changes nothing.
    server.RemovePlayer(LoopbackAddress(9));
    EXPECT_TRUE(Logged("A client which was not in the connected player list disconnected. ???"));
    server.Disconnect(0, true);
    EXPECT_EQ(1, a.disconnects);
    EXPECT_EQ(0, b.disconnects);
    // Disconnect gave back the three slots, so counting starts again at the lowest.
    EXPECT_EQ(0, server.AcquireSlotNumber());
}

TEST_F(NetworkManagerTest, RefusedConnectsReachScriptsWithTheirCodes)
{
    // Room for one client: the wrong password must not use up that place, and the one good
    // connection then fills it.
    NetworkManager& server = NewServer("server", 1);
    server.SetIncomingPassword("swordfish");
    NetworkManager& wrong = NewManager("wrong");
    // A wrong password still returns 0, because the server's refusal arrives later, as the message
    // with code 23.
    ASSERT_EQ(0, wrong.ConnectToAddress("127.0.0.1", server.GetLocalPort(), "catfish"));
    ASSERT_TRUE(Pump({&server, &wrong}, [&] { return MessageSent("wrong OnFailedToConnect 23"); }));
    EXPECT_TRUE(Logged("The remote system is using a password and has refused our connection because we did not set "
                       "the correct password."));
    EXPECT_EQ(0, server.GetPlayerCount());

    NetworkManager& right = NewManager("right");
    ASSERT_EQ(0, right.ConnectToAddress("127.0.0.1", server.GetLocalPort(), "swordfish"));
    ASSERT_TRUE(Pump({&server, &right}, [&] { return right.IsClient(); }));
    NetworkManager& late = NewManager("late");
    // The password is right this time, so the full server is the one reason left for the refusal.
    ASSERT_EQ(0, late.ConnectToAddress("127.0.0.1", server.GetLocalPort(), "swordfish"));
    ASSERT_TRUE(Pump({&server, &late}, [&] { return MessageSent("late OnFailedToConnect 18"); }));
    EXPECT_TRUE(Logged("The system we attempted to connect to is not accepting new connections."));
    // Connecting again on a connected peer: the manager hears 16.
    ASSERT_EQ(0, right.ConnectToAddress("127.0.0.1", server.GetLocalPort(), "swordfish"));
    ASSERT_TRUE(Pump({&server, &right}, [&] { return MessageSent("right OnFailedToConnect 16"); }));
    EXPECT_TRUE(Logged("Failed to connect to " + LoopbackAddress(server.GetLocalPort()).ToString() +
                       " because this system is already connected. This can occur when the network connection is "
                       "disconnected too quickly for the remote system to receive the disconnect notification, for "
                       "example when using Network.Disconnect(0)."));
}

TEST_F(NetworkManagerTest, AConnectThePeerRefusesReturnsMinusThree)
{
    NetworkManager& client = NewManager("client");
    // An empty host with a usable port, then a port above the highest possible one, 65535, and one
    // below 0. These fail at once, so no server and no pumping are needed.
    for (auto [host, port] : {std::pair<const char*, int>{"", 25000}, {"127.0.0.1", 70000}, {"127.0.0.1", -1}})
    {
        SCOPED_TRACE(std::string(host) + ":" + std::to_string(port));
        m_Log.messages.clear();
        EXPECT_EQ(-3, client.ConnectToAddress(host, port, ""));
        // The whole log is compared, so a second message would fail the test too; hence the
        // clearing in each round.
        EXPECT_EQ((std::vector<std::string>{"Failed to connect. This is caused by an incorrect parameters, internal "
                                            "error or too many existing connections."}),
                  m_Log.messages);
    }
    EXPECT_FALSE(client.GetPeer().IsActive());
}

TEST_F(NetworkManagerTest, TheServerLeavingTellsTheClient)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    FakeView view;
    client.RegisterView(view, true);
    As(server, [&] { server.Disconnect(200, true); });
    // The server's own scripts get this message under the same name and with the same code as the
    // client's, and get it before a further frame runs.
    EXPECT_TRUE(MessageSent("server OnDisconnectedFromServer 19"));
    // Pumping the client alone is enough: the notification was sent before the server's peer
    // closed.
    ASSERT_TRUE(Pump({&client}, [&] { return MessageSent("client OnDisconnectedFromServer 19"); }));
    EXPECT_TRUE(Logged("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(NetworkManager::kDisconnected, client.GetPeerType());
    EXPECT_EQ(0, client.GetPlayerCount());
}

TEST_F(NetworkManagerTest, TheQuitHookDisconnectsOnlyWhenQuitting)
{
    InputManager::RegisterClass();
    auto& input = *static_cast<InputManager*>(Object::CreateByClassID(InputManager::kClassID, 0, kMemBaseObject));
    // CloseConnectionsOnQuit takes the quit request from the input manager, so one has to be in
    // its slot before the first call.
    GetManagerContext().SetManager(kInputManagerSlot, &input);
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    // No quit has been requested yet, so this call must leave the connection alone.
    client.CloseConnectionsOnQuit();
    EXPECT_TRUE(client.IsClient());
    // The outside services go back to their unconfigured defaults too.
    client.m_UseProxy = true;
    client.m_ProxyAddress = LoopbackAddress(1);
    client.m_ProxyPassword = "relay";
    client.m_FacilitatorAddress = LoopbackAddress(2);
    client.m_ConnectionTesterAddress = LoopbackAddress(3);
    input.quitRequested = true;
    As(client, [&] { client.CloseConnectionsOnQuit(); });
    EXPECT_FALSE(client.GetPeer().IsActive());
    EXPECT_FALSE(client.m_UseProxy);
    EXPECT_EQ((net::SystemAddress{0, NetworkManager::kProxyPort}), client.m_ProxyAddress);
    EXPECT_TRUE(client.m_ProxyPassword.empty());
    EXPECT_EQ((net::SystemAddress{0, NetworkManager::kFacilitatorPort}), client.m_FacilitatorAddress);
    EXPECT_EQ((net::SystemAddress{0, NetworkManager::kConnectionTesterPort}), client.m_ConnectionTesterAddress);
    EXPECT_EQ(-1, client.GetTestStatus());
    EXPECT_TRUE(MessageSent("client OnDisconnectedFromServer 19"));
    ASSERT_TRUE(Pump({&server}, [&] { return server.GetPlayerCount() == 0; }));
    EXPECT_TRUE(MessageSent("server OnPlayerDisconnected 1"));
    // The slot is emptied before the object is destroyed, so that the context does not point to a
    // dead manager.
    GetManagerContext().SetManager(kInputManagerSlot, nullptr);
    DestroyObjectByInstanceID(input.GetInstanceID());
}

TEST_F(NetworkManagerTest, ANewIncomingConnectionOnAClientIsClosed)
{
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    // Lets the stranger past the peer's own limit, so that it is the manager that turns the
    // connection away.
    client.GetPeer().SetMaximumIncomingConnections(1);
    RawPeer stranger;
    ASSERT_TRUE(stranger.peer.Connect("127.0.0.1", client.GetLocalPort(), "", 12, 100));
    // The raw peer is no manager, so it is handed to Pump separately to have its packets read.
    ASSERT_TRUE(Pump({&server, &client}, [&] { return stranger.Got(net::kIdDisconnectionNotification); },
                     {&stranger}));
    EXPECT_TRUE(Logged("New incoming connection but not a server."));
    EXPECT_TRUE(client.IsClient());
    // The one record left is the server: the stranger was not added, and the client's own
    // connection survived.
    EXPECT_EQ(1, client.GetPlayerCount());
}

TEST_F(NetworkManagerTest, TimestampedPacketsAreDispatchedByTheirInnerIdentifier)
{
    NetworkManager& server = NewServer();
    server.m_DebugLevel = 1;
    RawPeer peer;
    ASSERT_TRUE(peer.peer.Connect("127.0.0.1", server.GetLocalPort(), "", 12, 100));
    ASSERT_TRUE(Pump({&server}, [&] { return peer.Got(net::kIdConnectionRequestAccepted); }, {&peer}));
    EXPECT_TRUE(Logged("New connection established (" + peer.Address().ToString() + ")"));
    const std::string from = peer.Address().ToString();
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string logged;
    };
    // In the first case nothing follows the 27 and its eight bytes, so 27 itself is reported. One
    // byte more, 200, and that is the identifier reported instead. An inner 1 stays as silent as a
    // packet that starts with 1.
    const Case cases[] = {
        {{27, 0, 0, 0, 0, 0, 0, 0, 0}, "Unhandled message 27 from " + from},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1, 200}, "Unhandled message 200 from " + from},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1, 1}, ""},
        {{1}, ""},
        {{26}, "A packet has been tampered with in transit."},
        {{129, 0, 0, 0, 1}, "Ignoring a client initialisation from " + from + ", which is not the server being joined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        m_Log.messages.clear();
        peer.SendBytes(c.bytes, LoopbackAddress(server.GetLocalPort()));
        // Runs for a fixed time and not until a condition holds, because some cases expect silence
        // and there is nothing to wait for.
        PumpFor({&server}, 0.05, {&peer});
        EXPECT_EQ(c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged}, m_Log.messages);
    }
}

TEST_F(NetworkManagerTest, StoppingTheMessageQueueLeavesTheRestForALaterFrame)
{
    NetworkManager& server = NewServer();
    RawPeer peer;
    ASSERT_TRUE(peer.peer.Connect("127.0.0.1", server.GetLocalPort(), "", 12, 100));
    ASSERT_TRUE(Pump({&server}, [&] { return peer.Got(net::kIdConnectionRequestAccepted); }, {&peer}));
    int stops = 0;
    // The handler stops the queue from inside the dispatch loop, so the loop has to look at the
    // flag again after each packet and not just once per frame.
    server.GetPeer().RegisterRpc("Stop", [&](net::RpcParameters&) {
        ++stops;
        server.SetMessageQueueRunning(false);
    });
    const net::SystemAddress to = LoopbackAddress(server.GetLocalPort());
    peer.peer.Rpc("Stop", nullptr, net::kHighPriority, net::kReliableOrdered, 0, to, false, nullptr);
    peer.SendBytes({200}, to);
    // Both packets are at the server before its next frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A single frame with two packets waiting: it handles Stop and must leave the other one
    // queued.
    Frame(server);
    EXPECT_EQ(1, stops);
    EXPECT_TRUE(m_Log.messages.empty());
    // Further frames with the queue stopped dispatch nothing either.
    PumpFor({&server}, 0.05);
    EXPECT_TRUE(m_Log.messages.empty());
    server.SetMessageQueueRunning(true);
    ASSERT_TRUE(Pump({&server}, [&] { return !m_Log.messages.empty(); }));
    // The held packet was kept, not dropped: it comes out once, with its sender intact.
    EXPECT_EQ((std::vector<std::string>{"Unhandled message 200 from " + peer.Address().ToString()}), m_Log.messages);
}

TEST_F(NetworkManagerTest, StateIsSentAtTheSendRateInRealTimeFromTheFrameAPlayerJoins)
{
    // From here on time moves only through SetClock, so the number of sends does not depend on how
    // fast the test runs.
    UseClock(10.0);
    NetworkManager& server = NewServer();
    FakeView synchronised, otherGroup, wideGroup, passive;
    otherGroup.group = 3;
    // 35 mod 32 is 3, the same group as the view above.
    wideGroup.group = 35;  // taken mod 32
    server.RegisterView(synchronised, true);
    server.RegisterView(otherGroup, true);
    server.RegisterView(wideGroup, true);
    server.RegisterView(passive, false);
    // A full second passes, many send intervals, but with no player nothing is sent and the last
    // send time stays at -1.
    for (double t : {10.0, 10.5, 11.0})
    {
        SetClock(t);
        Frame(server);
    }
    EXPECT_EQ(0, synchronised.sends);
    EXPECT_EQ(-1.0f, server.GetLastSendTime());

    // The frame that registers the player sends at once.
    SetClock(20.0);
    NetworkManager& client = NewManager("client");
    ASSERT_EQ(0, client.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
    ASSERT_TRUE(Pump({&server, &client}, [&] { return server.GetPlayerCount() == 1; }));
    // Exactly one send, however many frames the wait took: the clock stands at 20, so the next
    // send is not due.
    EXPECT_EQ(1, synchronised.sends);
    EXPECT_EQ(20.0f, server.GetLastSendTime());

    // At most once every 1/15 s of real time, whatever the time scale.
    GetTimeManagerPtr()->SetTimeScale(0.01f);
    struct Step
    {
        double time;
        int sends;
    };
    // The interval is about 0.0667 s. From 20.0, the steps at 20.03 and 20.066 come too early and
    // 20.07 sends. Counting restarts there, so 20.08 is too early and 20.2 sends once, although
    // nearly two intervals have passed: missed sends are not made up. A second frame at 20.2 adds
    // nothing.
    for (Step step : {Step{20.03, 1}, Step{20.066, 1}, Step{20.07, 2}, Step{20.08, 2}, Step{20.2, 3}, Step{20.2, 3}})
    {
        SetClock(step.time);
        Frame(server);
        EXPECT_EQ(step.sends, synchronised.sends) << step.time;
    }
    EXPECT_EQ(synchronised.sends, otherGroup.sends);
    EXPECT_EQ(synchronised.sends, wideGroup.sends);
    EXPECT_EQ(0, passive.sends);

    // A client sends only the views it owns.
    FakeView mine, theirs;
    // Ownership goes by address: a view is the client's own when its owner is the client's
    // address.
    mine.owner = LoopbackAddress(client.GetLocalPort());
    theirs.owner = LoopbackAddress(server.GetLocalPort());
    client.RegisterView(mine, true);
    client.RegisterView(theirs, true);
    // The earlier wait ended when the server had its player, which may be before the client's side
    // of the handshake is done.
    ASSERT_TRUE(Pump({&server, &client}, [&] { return client.IsClient(); }));
    // The client may already have sent during the wait, so the check compares with this count and
    // not with 0.
    const int sentBefore = mine.sends;
    SetClock(30.0);
    Frame(client);
    EXPECT_EQ(sentBefore + 1, mine.sends);
    EXPECT_EQ(0, theirs.sends);
    server.UnregisterView(synchronised);
    server.UnregisterView(otherGroup);
    server.UnregisterView(wideGroup);
    server.UnregisterView(passive);
    client.UnregisterView(mine);
    client.UnregisterView(theirs);
}

TEST_F(NetworkManagerTest, SettingsAreStoredAndThePrefabMapIsRebuiltOnLoad)
{
    NetworkManager& stored = NewManager("stored");
    stored.m_DebugLevel = 2;
    stored.m_Sendrate = 30.0f;
    GUID first, second;
    // As a signed number this word would be negative and sort first, and the check on begin()
    // below would fail.
    first.data[0] = 0x80000000u;  // sorts after `second` as an unsigned word
    second.data[0] = 1;
    second.data[3] = 7;
    // The instance IDs are all that is needed here; no objects are made for them.
    stored.m_AssetToPrefab[first] = PPtr<Kyvex::GameObject>::FromInstanceID(12);
    stored.m_AssetToPrefab[second] = PPtr<Kyvex::GameObject>::FromInstanceID(14);
    EXPECT_EQ(second, stored.m_AssetToPrefab.begin()->first);

    NetworkManager& native = NewManager("native");
    // The same settings are read back in three ways: in native byte order, with bytes swapped, and
    // field by field through a type tree. The loop below expects equal results from them.
    ReadStream(WriteStream(stored), native);
    NetworkManager& swapped = NewManager("swapped");
    ReadStream<true>(WriteStream<NetworkManager, true>(stored), swapped);
    NetworkManager& safe = NewManager("safe");
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    for (NetworkManager* read : {&native, &swapped, &safe})
    {
        EXPECT_EQ(2, read->m_DebugLevel);
        EXPECT_EQ(30.0f, read->m_Sendrate);
        ASSERT_EQ(2u, read->m_AssetToPrefab.size());
        // Reading fills m_AssetToPrefab; the reverse map is not ready until this call has rebuilt
        // it.
        read->AwakeAfterLoad(0);
        // Looks up by the ID that the read pointer holds, and so checks that both maps agree with
        // each other.
        EXPECT_EQ(first, read->GetPrefabToAsset().at(read->m_AssetToPrefab.at(first).GetInstanceID()));
        EXPECT_EQ(second, read->GetPrefabToAsset().at(read->m_AssetToPrefab.at(second).GetInstanceID()));
    }
    // These type names belong to the stored layout that a safe read goes by, so renaming one in
    // the code changes the format.
    EXPECT_EQ("int", FindRunningField(stored, "m_DebugLevel").type);
    EXPECT_EQ("float", FindRunningField(stored, "m_Sendrate").type);
    EXPECT_EQ("map", FindRunningField(stored, "m_AssetToPrefab").type);
    EXPECT_EQ("pair", FindRunningField(stored, "m_AssetToPrefab.Array.data").type);
    EXPECT_EQ("GUID", FindRunningField(stored, "m_AssetToPrefab.Array.data.first").type);
    EXPECT_EQ("unsigned int", FindRunningField(stored, "m_AssetToPrefab.Array.data.first.data[3]").type);
    EXPECT_EQ("PPtr<GameObject>", FindRunningField(stored, "m_AssetToPrefab.Array.data.second").type);
    // Resetting has to empty the prefab map as well as restore the two numbers of a new manager.
    stored.ResetToDefaults();
    EXPECT_EQ(0, stored.m_DebugLevel);
    EXPECT_EQ(15.0f, stored.m_Sendrate);
    EXPECT_TRUE(stored.m_AssetToPrefab.empty());
}
