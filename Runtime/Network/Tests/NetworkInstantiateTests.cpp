// Network instantiation and destruction between a server and clients: a
// prefab with three network views cloned with the sent view IDs in
// depth-first component order, replayed to a late joiner, mismatching ID
// counts, component indices and unknown prefabs, the sender's ownership of
// the IDs and views, and counts that the packet cannot hold.
#include <gtest/gtest.h>

#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Know files the prefab under this key and Instantiation sends it by default, so a side that went
// through Know resolves the sent GUID to the same ship.
const GUID kShipGUID{{1, 2, 3, 4}};

class NetworkInstantiateTest : public NetworkTest
{
protected:
    // "Ship" (a view) with children "Turret" (a view) and "Hull" (none), and
    // "Gun" (a view) below the turret: three views, depth first Ship,
    // Turret, Gun. The views stay out of every manager's lists.
    Kyvex::GameObject& MakeShip()
    {
        // Part attaches a child as soon as it is made, so the order of these calls is the order of
        // the children. The tests rely on it: the first sent ID belongs to Ship, the second to
        // Turret, the third to Gun.
        Kyvex::GameObject& ship = Part("Ship", nullptr, true);
        Kyvex::GameObject& turret = Part("Turret", &ship, true);
        Part("Hull", &ship, false);
        Part("Gun", &turret, true);
        return ship;
    }
    Kyvex::GameObject& Part(const char* name, Kyvex::GameObject* parent, bool withView)
    {
        Kyvex::GameObject& object = Track(CreateGameObject(name, "Transform", nullptr));
        if (withView)
        {
            std::string error;
            auto* view = static_cast<NetworkView*>(AddComponentByName(object, "NetworkView", &error));
            EXPECT_NE(nullptr, view) << error;
            view->m_StateSynchronization = NetworkView::kSyncOff;
            // Several managers in this one process clone the same prefab. With its own views out
            // of their lists, a view found by ID belongs to a clone and not to the template.
            view->RemoveFromManager();
        }
        if (parent != nullptr)
            object.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        return object;
    }
    void Know(NetworkManager& manager, Kyvex::GameObject& prefab)
    {
        // The entry has to be in place before AwakeAfterLoad, which rebuilds the reverse map, from
        // prefab to asset, out of this one.
        manager.m_AssetToPrefab[kShipGUID] = PPtr<Kyvex::GameObject>(&prefab);
        manager.AwakeAfterLoad(0);
    }
    // Builds the payload by hand, so a test can send what a well-behaved caller would not. The
    // order of the writes is the packet's layout: group, four GUID words, component, position,
    // rotation, count, IDs. A `count` of -1 stands for the real number of IDs; another value is
    // written as given, so three IDs with count 4 announce one more than follows.
    static net::BitStream Instantiation(const std::vector<NetworkViewID>& ids, uint8_t component = 255,
                                        GUID guid = kShipGUID, int32_t group = 0, int32_t count = -1)
    {
        net::BitStream stream;
        StatePacker writer(stream, false);
        writer.Serialize(group);
        for (uint32_t word : guid.data)
        {
            int32_t value = static_cast<int32_t>(word);
            writer.Serialize(value);
        }
        writer.Serialize(component);
        Vector3f position(1, 2, 3);
        Quaternionf rotation;
        writer.Serialize(position, -1.0f);
        writer.Serialize(rotation, -1.0f);
        int32_t n = count != -1 ? count : static_cast<int32_t>(ids.size());
        writer.Serialize(n);
        for (NetworkViewID id : ids)
            writer.Serialize(id);
        return stream;
    }
    // Sends the call straight from the peer to the server, past the sender's own instantiate or
    // destroy code, so nothing is cloned or checked on the sending side first. `from` has to be a
    // connected client, since the target is its server address.
    static void Call(NetworkManager& from, const char* name, const net::BitStream& payload)
    {
        const uint64_t timestamp = 1000;
        from.GetPeer().Rpc(name, &payload, net::kHighPriority, net::kReliableOrdered, 0, from.GetServerAddress(),
                           false, &timestamp);
    }
    // The clone's object holding the view, tracked for clean-up.
    Kyvex::GameObject* Holder(NetworkManager& side, const NetworkViewID& id)
    {
        // Null when the side has no view with this ID, which lets the waits poll it until the
        // clone turns up.
        NetworkView* view = side.FindView(id);
        return view ? view->GetGameObject() : nullptr;
    }
    static std::vector<NetworkViewID> Ids(std::initializer_list<uint32_t> numbers)
    {
        std::vector<NetworkViewID> ids;
        for (uint32_t number : numbers)
            ids.push_back(NetworkViewID::Allocated(number));
        return ids;
    }
    // Destroys the clone whose root holds `id`'s view.
    void Untrack(NetworkManager& side, const NetworkViewID& id)
    {
        // Pass the first ID of an instantiation: it sits on the root, while the second would yield
        // Turret and leave Ship behind. When nothing was cloned there is no holder and the call
        // does nothing.
        if (Kyvex::GameObject* root = Holder(side, id))
            Track(*root);
    }
};
}

TEST_F(NetworkInstantiateTest, ALateJoinerGetsTheBufferedCloneWithTheSameViewIDsDepthFirst)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    Kyvex::GameObject& ship = MakeShip();
    Know(server, ship);
    // The first client owns the allocated IDs 0 to 99, so the server accepts these three from it.
    const std::vector<NetworkViewID> ids = Ids({1, 2, 3});
    Call(a, NetworkManager::kNetworkInstantiate, Instantiation(ids));
    ASSERT_TRUE(Pump({&server, &a}, [&] { return server.GetBufferedCalls().size() == 1; }));
    EXPECT_EQ(NetworkManager::kNetworkInstantiate, server.GetBufferedCalls()[0].name);
    // The buffered call keeps the number of the player who sent it, here the first client, and is
    // tied to no view.
    EXPECT_EQ(1, server.GetBufferedCalls()[0].playerNumber);
    EXPECT_TRUE(server.GetBufferedCalls()[0].viewID.IsUnassigned());

    NetworkManager& late = NewManager("late");
    // The prefab has to be known before connecting, because the buffered call is replayed during
    // the join and would otherwise find no asset for its GUID.
    Know(late, ship);
    ASSERT_EQ(0, late.ConnectToAddress("127.0.0.1", server.GetLocalPort(), ""));
    ASSERT_TRUE(Pump({&server, &a, &late}, [&] { return late.IsClient() && Holder(late, ids[2]) != nullptr; }));
    for (NetworkManager* side : {&server, &late})
    {
        ASSERT_NE(nullptr, Holder(*side, ids[0]));
        EXPECT_STREQ("Ship(Clone)", Holder(*side, ids[0])->GetName());
        EXPECT_STREQ("Turret", Holder(*side, ids[1])->GetName());
        EXPECT_STREQ("Gun", Holder(*side, ids[2])->GetName());
        // The IDs must land on a copy. Both sides were given this same prefab object, so a match
        // here would mean that the template itself was handed out.
        EXPECT_NE(&ship, Holder(*side, ids[0]));
        const Vector3f position = Holder(*side, ids[0])->QueryComponent<Transform>()->GetPosition();
        EXPECT_EQ(Vector3f(1, 2, 3), position);
        Untrack(*side, ids[0]);
    }
    EXPECT_EQ(0, CountLogged("Network.Instantiate received non-matching number of view id's as contained in prefab"));
}

TEST_F(NetworkInstantiateTest, IDCountsComponentIndicesAndUnknownPrefabs)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    Kyvex::GameObject& ship = MakeShip();
    Know(server, ship);
    struct Case
    {
        std::vector<NetworkViewID> ids;
        uint8_t component;
        GUID guid;
        const char* error;  // null: none
        int cloned;         // views that got IDs
    };
    const char* mismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";
    // The IDs differ from case to case, so a view left by one case cannot be counted in the next.
    // With {7, 8} Ship and Turret get IDs and Gun gets none: two views. With {9, 10, 11, 12} the
    // three views take 9 to 11 and 12 is left over. Index 2 is the first one out of bounds, as
    // Ship has just a transform and a view.
    const Case cases[] = {
        {Ids({1, 2, 3}), 255, kShipGUID, nullptr, 3},
        {Ids({4, 5, 6}), 0, kShipGUID, nullptr, 3},  // through its transform
        {Ids({7, 8}), 255, kShipGUID, mismatch, 2},
        {Ids({9, 10, 11, 12}), 255, kShipGUID, mismatch, 3},
        {Ids({13, 14, 15}), 2, kShipGUID, "Network.Instantiate component index is out of bounds.", 0},
        {Ids({16, 17, 18}), 255, GUID{{9, 9, 9, 9}},
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project", 0},
    };
    // Running total of the calls sent. The buffer is not emptied between cases, so each wait looks
    // for exactly one entry more.
    size_t buffered = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ids[0].id);
        // Cleared before the call, so that the checks below see the messages of this case alone.
        m_Log.messages.clear();
        Call(a, NetworkManager::kNetworkInstantiate, Instantiation(c.ids, c.component, c.guid));
        // Relayed and buffered whatever the local outcome.
        ASSERT_TRUE(Pump({&server, &a}, [&] { return server.GetBufferedCalls().size() == buffered + 1; }));
        ++buffered;
        if (c.error)
            EXPECT_TRUE(Logged(c.error));
        else
            EXPECT_TRUE(m_Log.messages.empty());
        int assigned = 0;
        for (const NetworkViewID& id : c.ids)
            assigned += server.FindView(id) != nullptr;
        EXPECT_EQ(c.cloned, assigned);
        Untrack(server, c.ids[0]);
    }

    // These errors follow the debug level: a negative one silences them.
    server.m_DebugLevel = -1;
    m_Log.messages.clear();
    Call(a, NetworkManager::kNetworkInstantiate, Instantiation(Ids({19, 20}), 255, kShipGUID));
    Call(a, NetworkManager::kNetworkInstantiate, Instantiation(Ids({21, 22, 23}), 2, kShipGUID));
    Call(a, NetworkManager::kNetworkInstantiate, Instantiation(Ids({24, 25, 26}), 255, GUID{{9, 9, 9, 9}}));
    // Waiting for three more entries proves that the server has handled the calls, so the empty
    // log means silence and not a packet still under way.
    ASSERT_TRUE(Pump({&server, &a}, [&] { return server.GetBufferedCalls().size() == buffered + 3; }));
    EXPECT_TRUE(m_Log.messages.empty());
    // Of the three calls just the first made a clone, with 19 on its root.
    Untrack(server, NetworkViewID::Allocated(19));
}

TEST_F(NetworkInstantiateTest, AServerTakesOnlyTheSendersOwnIDsAndDestroysOnlyItsViews)
{
    NetworkManager& server = NewServer();
    // The order of joining matters: a comes first and gets the IDs 0 to 99, b gets the next two
    // batches and is entry 1 of the server's player list.
    NetworkManager& a = NewClient(server, "a");
    NetworkManager& b = NewClient(server, "b");
    Kyvex::GameObject& ship = MakeShip();
    for (NetworkManager* side : {&server, &b})
        Know(*side, ship);
    // b owns 100..199: IDs of a's batches or the server's scene IDs are refused.
    for (const std::vector<NetworkViewID>& ids :
         {Ids({1, 2, 3}), std::vector<NetworkViewID>{NetworkViewID::Scene(1, 0), NetworkViewID::Scene(2, 0),
                                                     NetworkViewID::Scene(3, 0)}})
    {
        Call(b, NetworkManager::kNetworkInstantiate, Instantiation(ids));
        const std::string refusal = "Ignoring Network.Instantiate from " + server.GetPlayers()[1].address.ToString() +
                                    " with view ID '" + NetworkViewIDToString(ids[0]) + "', which is not its own";
        ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return Logged(refusal); }));
    }
    // Ownership is tested before relaying: unlike a call that merely fails to clone on the server,
    // a refused one is not buffered.
    EXPECT_TRUE(server.GetBufferedCalls().empty());

    // a's own instantiation reaches b too.
    const std::vector<NetworkViewID> ids = Ids({1, 2, 3});
    Call(a, NetworkManager::kNetworkInstantiate, Instantiation(ids));
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return Holder(b, ids[2]) != nullptr && Holder(server, ids[2]); }));

    // b may not destroy a's object; a may, and the destroy reaches b.
    net::BitStream destroy;
    // A destroy carries nothing but the view ID. The same payload serves b's refused attempt and
    // a's accepted one, so the sender is the sole difference.
    NetworkViewIDWrite(ids[0], destroy);
    Call(b, NetworkManager::kNetworkDestroy, destroy);
    const std::string refusal = "Ignoring Network.Destroy of view '" + NetworkViewIDToString(ids[0]) + "' from " +
                                server.GetPlayers()[1].address.ToString() + ", which does not own it";
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] { return Logged(refusal); }));
    EXPECT_NE(nullptr, Holder(server, ids[0]));
    Call(a, NetworkManager::kNetworkDestroy, destroy);
    // The destroy names the root's view, but the wait is for the third ID, on Gun: the whole
    // hierarchy has to go, on the server and on b.
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] {
        return server.FindView(ids[2]) == nullptr && b.FindView(ids[2]) == nullptr;
    }));
    EXPECT_TRUE(server.GetBufferedCalls().size() == 1);  // destruction is never buffered

    // An unknown view: logged, and still forwarded.
    net::BitStream unknown;
    NetworkViewIDWrite(NetworkViewID::Allocated(42), unknown);
    Call(a, NetworkManager::kNetworkDestroy, unknown);
    // Both managers write to one log, so a count of 2 means one message from the server and one
    // from b, which shows that the call was forwarded.
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] {
        return CountLogged("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 42' could "
                           "not be located.") == 2;
    }));

    // That error follows the debug level; the lookup's own error does not.
    server.m_DebugLevel = b.m_DebugLevel = -1;
    m_Log.messages.clear();
    Call(a, NetworkManager::kNetworkDestroy, unknown);
    ASSERT_TRUE(Pump({&server, &a, &b}, [&] {
        return CountLogged("View ID AllocatedID: 42 not found during lookup. Strange behaviour may occur") == 2;
    }));
    EXPECT_EQ(0, CountLogged("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 42' "
                             "could not be located."));
}

TEST_F(NetworkInstantiateTest, ViewIDCountsBeyondThePacketAreRefused)
{
    NetworkManager& server = NewServer();
    NetworkManager& a = NewClient(server, "a");
    Kyvex::GameObject& ship = MakeShip();
    Know(server, ship);
    const std::string from = server.GetPlayers()[0].address.ToString();
    // The packet holds three IDs each time: the counts are a negative one, one too many, and
    // 1073741824. The value -1 cannot be tried here, since Instantiation takes it as "use the real
    // count".
    for (int32_t count : {-5, 4, 1 << 30})
    {
        SCOPED_TRACE(count);
        Call(a, NetworkManager::kNetworkInstantiate, Instantiation(Ids({1, 2, 3}), 255, kShipGUID, 0, count));
        // The log is not cleared between rounds; the count in the text is what ties a refusal to
        // its round.
        const std::string refusal =
            "Malformed Network.Instantiate from " + from + ": " + std::to_string(count) + " view IDs announced";
        ASSERT_TRUE(Pump({&server, &a}, [&] { return Logged(refusal); }));
    }
    EXPECT_TRUE(server.GetBufferedCalls().empty());
    EXPECT_EQ(nullptr, Holder(server, NetworkViewID::Allocated(1)));
}
