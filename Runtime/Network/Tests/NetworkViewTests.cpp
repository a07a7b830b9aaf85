// Network views between a server and a client in one process: transforms
// synchronised with delta compression, initial states and updates per
// player and scope, updates before the initial state, unsupported observed
// kinds, and state refused from peers that do not own the view.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Gives the tests views on either side of a connection, a way to move them, and a step that ties
// the settable clock to the state messages received. Tests with one manager skip the connection
// and hand a packed stream straight to the receiving view.
class NetworkViewTest : public NetworkTest
{
protected:
    // A game object with a Transform and a view of `id`, made on `side`.
    NetworkView& NewView(NetworkManager& side, const NetworkViewID& id, int mode = NetworkView::kSyncReliableDeltaCompressed,
                         const char* observedClass = nullptr)
    {
        // ASSERT_NE can only be used where the function returns void, so the work is done in a
        // lambda and the view is passed out through this pointer.
        NetworkView* view = nullptr;
        // AddToManager and SetViewID are given no manager, so `side` has to be in the global slot
        // while they run.
        As(side, [&] {
            Kyvex::GameObject& object = Track(CreateGameObject("Box", "Transform", nullptr));
            std::string error;
            view = static_cast<NetworkView*>(AddComponentByName(object, "NetworkView", &error));
            ASSERT_NE(nullptr, view) << error;
            view->m_StateSynchronization = mode;
            // The Transform is observed unless another class is named; that component is then
            // added and found again by its exact class ID.
            int observed = Transform::kClassID;
            if (observedClass != nullptr)
            {
                Kyvex::Component* component = AddComponentByName(object, observedClass, &error);
                ASSERT_NE(nullptr, component) << error;
                observed = component->GetClassID();
            }
            view->m_Observed = object.QueryComponentExact(observed);
            view->AddToManager();
            view->SetViewID(id);
        });
        return *view;
    }
    static Transform& TransformOf(NetworkView& view)
    {
        return *static_cast<Transform*>(view.GetGameObject()->QueryComponentExact(Transform::kClassID));
    }
    static void Move(NetworkView& view, const Vector3f& position)
    {
        // Rotation and scale are written back as they were, so only the position can differ from
        // the state sent before.
        Transform& transform = TransformOf(view);
        transform.SetLocalTRS(position, transform.GetLocalRotation(), transform.GetLocalScale());
    }
    // Advances the clock past one send interval and runs frames until the
    // client has seen `received` state messages.
    bool SendStep(NetworkManager& server, NetworkManager& client, double& clock, int received, double wait = 5)
    {
        // The caller's clock is advanced by reference, so successive steps add up: 1.0, 1.1, 1.2.
        clock += 0.1;
        SetClock(clock);
        // `received` is the total since the log was last cleared, not the number of new messages.
        // The comparison is for equality, so a surplus message makes the step fail too. `wait` is
        // real time, while the managers' send interval follows the settable clock.
        return Pump({&server, &client}, [&] { return CountLogged(m_Received) == received; }, {}, wait);
    }
    // The exact log line that counts as one state received. A test must set it before SendStep,
    // and the tests that wait for it raise the client's debug level to 2.
    std::string m_Received;
};
}

TEST_F(NetworkViewTest, ATransformSyncsDeltaCompressedFromTheInitialState)
{
    // The clock is in place before the managers exist, and `clock` starts at the same value so
    // that the first SendStep moves it forward.
    UseClock(1.0);
    double clock = 1.0;
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    // Both sides write to one log. Level 2 brings the sender's and the receiver's lines, which
    // differ in their text and so can be counted apart.
    server.m_DebugLevel = client.m_DebugLevel = 2;
    const NetworkViewID id = NetworkViewID::Scene(1, 0);
    NetworkView& served = NewView(server, id);
    NetworkView& copy = NewView(client, id);
    m_Received = "Received state update for view ID " + NetworkViewIDToString(id) + "\n";
    const std::string initial = "Sending generic initial state update, broadcast on, view ID '" +
                                NetworkViewIDToString(id) + "'\n";
    const std::string update = "Sending generic state update, broadcast on, view ID '" + NetworkViewIDToString(id) +
                               "'\n";

    Move(served, Vector3f(1, 2, 3));
    // The first state to reach the client must be an initial one, as the client has nothing yet to
    // which a difference could apply.
    ASSERT_TRUE(SendStep(server, client, clock, 1));
    EXPECT_EQ(1, CountLogged(initial));
    EXPECT_EQ(Vector3f(1, 2, 3).y, TransformOf(copy).GetLocalPosition().y);

    // A move below 1e-5 sends nothing; drift is sent once it passes the
    // threshold from the last value sent.
    Move(served, Vector3f(1.000006f, 2, 3));
    // The x value is 6e-6 away from the 1 last sent, which is under the threshold. The short wait
    // of 0.2 seconds is spent in full, since success here means that no second message comes.
    ASSERT_FALSE(SendStep(server, client, clock, 2, 0.2));
    EXPECT_EQ(0, CountLogged(update));
    // This is only 6e-6 from the position before, but 1.2e-5 from the 1 last sent. It goes out
    // because the comparison is with the sent value, so slow drift cannot build up unseen.
    Move(served, Vector3f(1.000012f, 2, 3));
    ASSERT_TRUE(SendStep(server, client, clock, 2));
    EXPECT_EQ(1, CountLogged(update));
    EXPECT_EQ(1.000012f, TransformOf(copy).GetLocalPosition().x);
    // Still one: the second message was an update and not another initial state.
    EXPECT_EQ(1, CountLogged(initial));
}

TEST_F(NetworkViewTest, TheInitialStateIsDeltaCodedAgainstZeros)
{
    NetworkManager& server = NewServer();
    NetworkView& view = NewView(server, NetworkViewID::Scene(1, 0));
    net::BitStream stream;
    // Receives the state as packed. It starts empty, so there is no earlier state to compare with
    // and zeros take its place.
    std::vector<uint8_t> image;
    As(server, [&] {
        EXPECT_TRUE(view.PackState(stream, &image, nullptr, 0, NetworkManager::kInitialState));
    });
    // Header: 27, the time, 128, a 16-bit view ID. Then position 0,0,0 (a bit
    // each), rotation 0,0,0,1 (three bits and a float), scale 1,1,1.
    EXPECT_EQ(8u + 64 + 8 + 16 + 3 + 3 + 33 + 3 * 33, stream.GetNumberOfBitsUsed());
    // The image holds plain values: ten floats of 4 bytes, for position (3), rotation (4) and
    // scale (3). The stream instead spends one bit on a value equal to its base and 33 on one that
    // differs, here 96 bits of header and 138 of state.
    EXPECT_EQ(40u, image.size());
}

// One manager holds both views and no connection is made: the packed stream is handed directly
// from one view to the other, which lets an update arrive with no initial state before it.
TEST_F(NetworkViewTest, AnUpdateBeforeTheInitialStateIsRefusedInModeOneAndAppliedInModeTwo)
{
    NetworkManager& server = NewServer();
    // Keeps the ordinary send and receive lines out of the log, which is compared as a whole
    // below.
    server.m_DebugLevel = 0;
    for (int mode : {NetworkView::kSyncReliableDeltaCompressed, NetworkView::kSyncUnreliable})
    {
        SCOPED_TRACE(mode);
        NetworkView& sender = NewView(server, NetworkViewID::Scene(2, 0), mode);
        NetworkView& receiver = NewView(server, NetworkViewID::Scene(2, 0), mode);
        Move(sender, Vector3f(5, 0, 0));
        m_Log.messages.clear();
        As(server, [&] {
            net::BitStream stream;
            std::vector<uint8_t> image;
            // Mode 1 is given an image and so packs differences; mode 2 is given none and packs
            // every value in full.
            sender.PackState(stream, mode == 1 ? &image : nullptr, nullptr, 0, NetworkManager::kStateUpdate);
            // The identifier, the time and the second identifier take 8 + 64 + 8 = 80 bits, or 10
            // bytes. The view ID is read next, because UnpackState expects the stream to stand at
            // the state itself.
            stream.IgnoreBytes(10);
            NetworkViewID id;
            NetworkViewIDRead(id, stream);
            receiver.UnpackState(stream, NetworkMessageInfo{}, NetworkManager::kStateUpdate);
        });
        if (mode == 1)
        {
            EXPECT_EQ((std::vector<std::string>{"Received state update for view ID SceneID: 2 Level Prefix: 0 but no "
                                                "initial state has ever been sent. Ignoring message.\n"}),
                      m_Log.messages);
            // A difference means nothing without the state it was taken from, so the receiver must
            // keep its own position.
            EXPECT_EQ(0.0f, TransformOf(receiver).GetLocalPosition().x);
        }
        else
        {
            EXPECT_TRUE(m_Log.messages.empty());
            // An unreliable update carries complete values, so it can be applied without any state
            // before it.
            EXPECT_EQ(5.0f, TransformOf(receiver).GetLocalPosition().x);
        }
    }
}

TEST_F(NetworkViewTest, AStateThatEndsEarlyIsDroppedWithoutTouchingTheCopy)
{
    NetworkManager& server = NewServer();
    NetworkView& sender = NewView(server, NetworkViewID::Scene(2, 0), NetworkView::kSyncUnreliable);
    NetworkView& receiver = NewView(server, NetworkViewID::Scene(2, 0), NetworkView::kSyncUnreliable);
    Move(sender, Vector3f(5, 6, 7));
    // Mode 2 with no image writes each float in full, which puts the state at fixed byte offsets
    // and lets it be cut at a known place.
    net::BitStream whole;
    As(server, [&] { sender.PackState(whole, nullptr, nullptr, 0, NetworkManager::kInitialState); });
    // Header of 12 bytes, then 40 bytes of state: cut inside the scale.
    net::BitStream cut(whole.GetData(), 12 + 36);
    // The 36 bytes kept after the header are nine of the ten floats, so only the last scale value
    // is missing. The header's 96 bits are skipped whole, as the view ID in it is not needed here.
    cut.IgnoreBytes(12);
    m_Log.messages.clear();
    As(server, [&] { receiver.UnpackState(cut, NetworkMessageInfo{}, NetworkManager::kInitialState); });
    EXPECT_EQ((std::vector<std::string>{"Received a state update for view ID SceneID: 2 Level Prefix: 0 that ends "
                                        "early. Ignoring message."}),
              m_Log.messages);
    // The position was complete in the cut stream and is still not applied: all values must be
    // read before the first one reaches the Transform.
    EXPECT_EQ(0.0f, TransformOf(receiver).GetLocalPosition().x);
}

TEST_F(NetworkViewTest, AnOutOfScopePlayerGetsNothingAndAnUnsupportedKindIsReported)
{
    UseClock(1.0);
    double clock = 1.0;
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    client.m_DebugLevel = 2;
    const NetworkViewID hidden = NetworkViewID::Scene(3, 0);
    NetworkView& served = NewView(server, hidden);
    NewView(client, hidden);
    // Scope is kept per player slot. No frame runs between making the view and this call, so no
    // state can have gone out before the player is excluded.
    served.SetScope(server.GetPlayers()[0].slot, false);
    NetworkView& mesh = NewView(server, NetworkViewID::Scene(4, 0), 1, "MeshFilter");
    NewView(client, NetworkViewID::Scene(4, 0), 1, "MeshFilter");
    m_Received = "Received state update for view ID " + NetworkViewIDToString(hidden) + "\n";
    // Drops what the setup logged, so the counts below cover only the frames that follow.
    m_Log.messages.clear();
    clock += 0.1;
    SetClock(clock);
    // Runs for a fixed time because the absence of a message is tested. The clock moves only once,
    // so one send interval falls due however many frames run.
    PumpFor({&server, &client}, 0.1);
    EXPECT_EQ(0, CountLogged(m_Received));
    EXPECT_FALSE(served.IsInScope(server.GetPlayers()[0].slot));
    // Expected once, although frames keep running for 0.1 seconds: the report comes with the due
    // send and not with each frame.
    EXPECT_EQ(1, CountLogged("Network View synchronization of  MeshFilter is not supported. Pack the state manually "
                             "from a script."));
    // A kind that cannot be packed must not reach the client as a state without content.
    EXPECT_EQ(0, CountLogged("Received state update for view ID SceneID: 4 Level Prefix: 0\n"));
    (void)mesh;
}

// An ID no form of the wire holds is refused when given, reported when
// loaded, and never leaves in a state message (which would otherwise carry
// no view ID at all).
TEST_F(NetworkViewTest, AViewIDTooLargeForAMessageIsRefusedAndSendsNoState)
{
    UseClock(1.0);
    double clock = 1.0;
    NetworkManager& server = NewServer();
    NetworkManager& client = NewClient(server);
    const NetworkViewID kept = NetworkViewID::Scene(1, 0);
    NetworkView& view = NewView(server, kept);
    // Each ID is the first value past a limit of the 32-bit form: 2^14 for a scene ID, 2^15 for
    // its prefix and 2^29 for an allocated ID.
    for (const NetworkViewID& tooLarge :
         {NetworkViewID::Scene(16384, 0), NetworkViewID::Scene(1, 32768), NetworkViewID::Allocated(1u << 29)})
    {
        SCOPED_TRACE(NetworkViewIDToString(tooLarge));
        m_Log.messages.clear();
        As(server, [&] { EXPECT_FALSE(view.SetViewID(tooLarge)); });
        // A refused ID must leave the earlier one in place, so the view can still be found under
        // it.
        EXPECT_EQ(kept, view.GetViewID());
        EXPECT_EQ((std::vector<std::string>{"The view ID '" + NetworkViewIDToString(tooLarge) +
                                            "' is too large for a network message; the view keeps 'SceneID: 1 Level "
                                            "Prefix: 0'."}),
                  m_Log.messages);
    }

    // A scene ID loaded from a file of more views than the wire can name.
    const NetworkViewID loaded = NetworkViewID::Scene(20000, 0);
    // The common start of two messages: loading ends it with one phrase and packing with another.
    const std::string text = "The view ID '" + NetworkViewIDToString(loaded) + "' is too large for a network message; ";
    // The client's copy keeps the small ID, so a state sent under that ID would show up as a move
    // of this copy.
    NetworkView& copy = NewView(client, kept);
    m_Received = "Received state update for view ID " + NetworkViewIDToString(kept) + "\n";
    client.m_DebugLevel = 2;
    m_Log.messages.clear();
    // Written straight to the field, as loading does, because SetViewID would refuse the value.
    view.m_ViewID = loaded;
    As(server, [&] { view.AwakeAfterLoad(kDidLoadFromFile); });
    EXPECT_EQ((std::vector<std::string>{text + "the view sends no state."}), m_Log.messages);
    net::BitStream stream;
    As(server, [&] { EXPECT_FALSE(view.PackState(stream, nullptr, nullptr, 0, NetworkManager::kInitialState)); });
    // Not even the header may be written: the ID is tested before the first bit goes into the
    // stream.
    EXPECT_EQ(0u, stream.GetNumberOfBitsUsed());
    EXPECT_EQ(text + "no state is sent.", m_Log.messages.back());
    Move(view, Vector3f(4, 5, 6));
    // False is the wanted result: the clock passes a send interval and 0.3 seconds go by without a
    // state reaching the copy.
    EXPECT_FALSE(SendStep(server, client, clock, 1, 0.3));
    EXPECT_EQ(0.0f, TransformOf(copy).GetLocalPosition().x);
}

TEST_F(NetworkViewTest, StateIsTakenOnlyFromTheViewsOwner)
{
    NetworkManager& server = NewServer();
    NetworkView& served = NewView(server, NetworkViewID::Scene(1, 0));
    RawPeer attacker;
    // The peer speaks the transport directly, so it can send state messages that a manager on the
    // client side would not build.
    ASSERT_TRUE(attacker.peer.Connect("127.0.0.1", server.GetLocalPort(), "", 12, 100));
    ASSERT_TRUE(Pump({&server}, [&] { return attacker.Got(net::kIdConnectionRequestAccepted); }, {&attacker}));
    // A transport connection alone does not make a player. The peer has to ask for initialisation,
    // so that its state is judged as coming from a known player who lacks ownership.
    net::BitStream request;
    request.Write(uint8_t{NetworkManager::kRequestClientInit});
    request.Write(int32_t{1});
    attacker.Send(request, LoopbackAddress(server.GetLocalPort()));
    ASSERT_TRUE(Pump({&server}, [&] { return server.GetPlayerCount() == 1; }, {&attacker}));

    // The attacker packs a state for the server's view and a view nobody has.
    NetworkView& forged = NewView(server, NetworkViewID::Scene(1, 0), NetworkView::kSyncUnreliable);
    Move(forged, Vector3f(9, 9, 9));
    net::BitStream packed;
    As(server, [&] { forged.PackState(packed, nullptr, nullptr, 0, NetworkManager::kInitialState); });
    // The ID is changed in the field alone, so the next pack names a view that the server cannot
    // find.
    forged.m_ViewID = NetworkViewID::Scene(77, 0);
    net::BitStream unknown;
    As(server, [&] { forged.PackState(unknown, nullptr, nullptr, 0, NetworkManager::kInitialState); });
    // Taken out of the server before anything is sent. Otherwise a lookup could end at this view
    // instead of at `served` or at nothing.
    server.UnregisterView(forged);
    m_Log.messages.clear();
    attacker.Send(packed, LoopbackAddress(server.GetLocalPort()));
    attacker.Send(unknown, LoopbackAddress(server.GetLocalPort()));
    // The first packet yields one line and the second two. Both go out reliable and ordered, so
    // the order of the lines is fixed and the full comparison also rules out an extra one.
    ASSERT_TRUE(Pump({&server}, [&] { return m_Log.messages.size() >= 3; }, {&attacker}));
    EXPECT_EQ((std::vector<std::string>{
                  "State update for view 'SceneID: 1 Level Prefix: 0' from " + attacker.Address().ToString() +
                      ", which does not own it. Packet was ignored.",
                  "View ID SceneID: 77 Level Prefix: 0 not found during lookup. Strange behaviour may occur",
                  "Received state update for view id' SceneID: 77 Level Prefix: 0' but the NetworkView doesn't exist"}),
              m_Log.messages);
    // The log alone would not prove the refusal; the position of 9 must also be absent from the
    // server's view.
    EXPECT_EQ(0.0f, TransformOf(served).GetLocalPosition().x);
}

TEST_F(NetworkViewTest, TheViewStoresItsModeObservedComponentAndID)
{
    NetworkManager& server = NewServer();
    NetworkView& stored = NewView(server, NetworkViewID::Scene(12, 3), NetworkView::kSyncUnreliable);
    // The field names and type names are part of the stored format, so renaming one breaks the
    // reading of existing data.
    EXPECT_EQ("int", FindRunningField(stored, "m_StateSynchronization").type);
    EXPECT_EQ("PPtr<Component>", FindRunningField(stored, "m_Observed").type);
    EXPECT_EQ("NetworkViewID", FindRunningField(stored, "m_ViewID").type);
    EXPECT_EQ("unsigned int", FindRunningField(stored, "m_ViewID.m_ID").type);
    EXPECT_EQ("unsigned int", FindRunningField(stored, "m_ViewID.m_Type").type);
    EXPECT_FALSE(FindRunningField(stored, "m_ViewID.levelPrefix").found);

    // Starts with no ID and with synchronisation off, so the mode and ID checks below can pass
    // only if the values were really read.
    NetworkView& read = NewView(server, NetworkViewID(), NetworkView::kSyncOff);
    ReadStream(WriteStream(stored), read);
    EXPECT_EQ(NetworkView::kSyncUnreliable, read.m_StateSynchronization);
    // The observed component is stored as a reference, so the view that was read points to the
    // other object's Transform and not to its own.
    EXPECT_EQ(stored.m_Observed.GetInstanceID(), read.m_Observed.GetInstanceID());
    EXPECT_EQ(12u, read.m_ViewID.id);
    EXPECT_EQ(NetworkViewID::kScene, read.m_ViewID.type);
    EXPECT_EQ(0u, read.m_ViewID.levelPrefix);  // the prefix comes from the loaded level
}

namespace
{
// Stands in for the physics module, keeping one state per component instance ID. The test sets the
// sender's entry and looks in the receiver's for what arrived.
class FakePhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    void SetRigidbodyState(Kyvex::Component& body, const RigidbodyState& state) override
    {
        states[body.GetInstanceID()] = state;
    }
    void GetRigidbodyState(Kyvex::Component& body, RigidbodyState& state) override
    {
        // Asking for an unknown body adds a default state under its ID instead of failing.
        state = states[body.GetInstanceID()];
    }
    std::map<int, RigidbodyState> states;
};

// Reports two states for every animation, whatever is stored, so an entry must hold two elements
// before it is read.
class FakeAnimations : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkStateCount(Kyvex::Component&) override { return 2; }
    void GetNetworkStates(Kyvex::Component& animation, NetworkAnimationState* out, int count) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = states[animation.GetInstanceID()][static_cast<size_t>(i)];
    }
    void SetNetworkStates(Kyvex::Component& animation, const NetworkAnimationState* in, int count) override
    {
        // Replaces the whole list, so the size checked later is the number of states that arrived.
        states[animation.GetInstanceID()].assign(in, in + count);
    }
    std::map<int, std::vector<NetworkAnimationState>> states;
};
}

TEST_F(NetworkViewTest, RigidBodiesAndAnimationsTravelThroughTheirModules)
{
    NetworkManager& server = NewServer();
    FakePhysics physics;
    FakeAnimations animations;
    struct Case
    {
        const char* observed;
        size_t stateBits;  // mode 2: plain values
    };
    // A rigid body is 13 floats, 416 bits. An animation state is one bit for enabled and two
    // floats, 65 bits, and there are two of them, 130 bits. With the 96 header bits the messages
    // take 512 and 226 bits.
    for (const Case& c : {Case{"Rigidbody", 13 * 32}, Case{"Animation", 2 * (1 + 32 + 32)}})
    {
        SCOPED_TRACE(c.observed);
        NetworkView& sender = NewView(server, NetworkViewID::Scene(5, 0), NetworkView::kSyncUnreliable, c.observed);
        NetworkView& receiver = NewView(server, NetworkViewID::Scene(5, 0), NetworkView::kSyncUnreliable, c.observed);
        Kyvex::Component& from = *sender.m_Observed.Resolve();
        Kyvex::Component& to = *receiver.m_Observed.Resolve();
        RigidbodyState body;
        body.position = Vector3f(1, 2, 3);
        body.angularVelocity = Vector3f(0, 0, 7);
        physics.states[from.GetInstanceID()] = body;
        NetworkAnimationState walk, run;
        walk.enabled = 1;
        walk.weight = 0.25f;
        run.time = 3.5f;
        animations.states[from.GetInstanceID()] = {walk, run};
        // The receiver gets two default states, because GetNetworkStates indexes the list without
        // growing it. They differ from the sender's, so the checks show what was transferred.
        animations.states[to.GetInstanceID()] = {NetworkAnimationState{}, NetworkAnimationState{}};

        // The modules are reached through global pointers, here to local objects of this test.
        // They are installed only around the packing and unpacking.
        SetIPhysics(&physics);
        SetIAnimationStateNetworkProvider(&animations);
        net::BitStream stream;
        As(server, [&] { EXPECT_TRUE(sender.PackState(stream, nullptr, nullptr, 0, NetworkManager::kStateUpdate)); });
        EXPECT_EQ(8u + 64 + 8 + 16 + c.stateBits, stream.GetNumberOfBitsUsed());
        stream.IgnoreBytes(10);
        NetworkViewID id;
        NetworkViewIDRead(id, stream);
        As(server, [&] { receiver.UnpackState(stream, NetworkMessageInfo{}, NetworkManager::kStateUpdate); });
        // Cleared before the fakes go out of scope, and also because the last part of the test
        // needs both modules absent.
        SetIPhysics(nullptr);
        SetIAnimationStateNetworkProvider(nullptr);
        if (std::string(c.observed) == "Rigidbody")
        {
            EXPECT_EQ(2.0f, physics.states[to.GetInstanceID()].position.y);
            EXPECT_EQ(7.0f, physics.states[to.GetInstanceID()].angularVelocity.z);
        }
        else
        {
            const std::vector<NetworkAnimationState>& got = animations.states[to.GetInstanceID()];
            ASSERT_EQ(2u, got.size());
            EXPECT_EQ(1, got[0].enabled);
            EXPECT_EQ(0.25f, got[0].weight);
            // The time was set only on the second state, so this also shows that the states keep
            // their order.
            EXPECT_EQ(3.5f, got[1].time);
        }
    }

    // Without a physics module a rigid body cannot be synchronised; without
    // an animation provider an animation packs nothing.
    NetworkView& body = NewView(server, NetworkViewID::Scene(6, 0), NetworkView::kSyncUnreliable, "Rigidbody");
    NetworkView& animation = NewView(server, NetworkViewID::Scene(7, 0), NetworkView::kSyncUnreliable, "Animation");
    m_Log.messages.clear();
    // Both calls write to this one stream, so the count below is their sum.
    net::BitStream stream;
    As(server, [&] {
        EXPECT_FALSE(body.PackState(stream, nullptr, nullptr, 0, NetworkManager::kStateUpdate));
        EXPECT_FALSE(animation.PackState(stream, nullptr, nullptr, 0, NetworkManager::kStateUpdate));
    });
    // The sum is the size of a single header, so no state was written. A false result therefore
    // does not promise an untouched stream, and a caller must not send what is in it.
    EXPECT_EQ(8u + 64 + 8 + 16, stream.GetNumberOfBitsUsed());
    // Only the rigid body is reported; the animation without a provider fails silently.
    EXPECT_EQ((std::vector<std::string>{"Network View synchronization of  Rigidbody is not supported. Pack the state "
                                        "manually from a script."}),
              m_Log.messages);
}
