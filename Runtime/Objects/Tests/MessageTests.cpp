/*
 * Checks how engine messages get their IDs and how they travel from a sender to the components of
 * a game object. The first tests look at the identifier list and the message handler's tables:
 * names, IDs, parameter types and reported conflicts. The later ones build game objects, send
 * messages through them and read the effect from a counter, a script's received list or the shared
 * journal. The handler returned by GetMessageHandler outlives a single test, so a test that
 * switches one of its bits off has to switch it on again.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectTestSupport.h"

namespace
{
// Adds nothing to the base fixture but gives these tests their own suite name. GoogleTest does not
// allow TEST and TEST_F in one suite, so the tests that need no objects sit under Messages
// instead.
class MessageTest : public ObjectModelTest
{
};

// Scans linearly and compares the text, not the pointers. The result is the registered identifier
// itself rather than a copy, so its messageID is the one registration assigned; an unknown name
// gives nullptr.
MessageIdentifier* FindIdentifier(const std::string& name)
{
    int count = 0;
    MessageIdentifier* const* all = GetAllMessageIdentifiers(count);
    for (int i = 0; i < count; ++i)
    {
        if (name == all[i]->name)
            return all[i];
    }
    return nullptr;
}
}

TEST(Messages, EveryIdentifierGetsTheMessageIDOfTheEngineTable)
{
    // The IDs follow the byte order of the names: ForceRecreateCollider is 0, OnAnimatorIK 1, and
    // OnTriggerEnter (61) comes just before OnTriggerEnter2D (62). Under that order a new name in
    // the middle shifts the IDs after it, so expect to renumber many rows. OnDestroyedComponent
    // has no ID and leaves no gap.
    const std::pair<const char*, int> table[] = {
        {"OnTriggerEnter", 61},
        {"OnTriggerExit", 63},
        {"OnTriggerStay", 65},
        {"OnCollisionEnter", 17},
        {"OnCollisionExit", 19},
        {"OnCollisionStay", 21},
        {"OnCollisionEnter2D", 18},
        {"OnCollisionExit2D", 20},
        {"OnCollisionStay2D", 22},
        {"OnTriggerEnter2D", 62},
        {"OnTriggerExit2D", 64},
        {"OnTriggerStay2D", 66},
        {"OnJointBreak", 43},
        {"OnTransformChanged", 58},
        {"OnBeforeTransformParentChanged", 9},
        {"OnTransformParentChanged", 60},
        {"OnTransformChildrenChanged", 59},
        {"OnParticleCollision", 48},
        {"OnDidModifyMeshValidity", 35},
        {"OnDidModifyMeshDelete", 34},
        {"OnDidModifyMeshBounds", 33},
        {"OnDidModifyMesh", 32},
        {"OnLayersChanged", 44},
        {"OnDestroyedComponent", -1},
        {"OnDidAddComponent", 25},
        {"OnDidRemoveComponent", 37},
        {"OnBecameVisible", 8},
        {"OnBecameInvisible", 7},
        {"OnWillRenderObject", 67},
        {"OnPreCull", 52},
        {"OnPostRender", 51},
        {"OnPreRender", 53},
        {"OnControllerColliderHit", 24},
        {"OnAnimatorMove", 2},
        {"OnAnimatorMoveBuiltin", 3},
        {"OnAnimatorIK", 1},
        {"ForceRecreateCollider", 0},
        {"OnServerInitialized", 56},
        {"OnPlayerConnected", 49},
        {"OnConnectedToServer", 23},
        {"OnPlayerDisconnected", 50},
        {"OnDisconnectedFromServer", 40},
        {"OnFailedToConnect", 41},
        {"OnFailedToConnectToMasterServer", 42},
        {"OnDisconnectedFromMasterServer", 39},
        {"OnMasterServerEvent", 46},
        {"OnLevelWasLoaded", 45},
        {"OnApplicationPause", 5},
        {"OnApplicationFocus", 4},
        {"OnApplicationQuit", 6},
        {"OnTerrainChanged", 57},
        {"OnDidModifyAnimatorController", 28},
        {"OnDidModifyMotion", 36},
        {"OnDidDeleteMotion", 27},
        {"OnDidVelocityChange", 38},
        {"OnDidModifyAvatar", 30},
        {"OnRectTransformRemoved", 55},
        {"OnDidModifyAudioMixer", 29},
        {"OnChangeAudioMixerFloat", 14},
        {"OnChangeAudioMixerMute", 15},
        {"OnChangeAudioMixerSolo", 16},
        {"OnChangeAudioMixerBypassGroupEffects", 12},
        {"OnChangeAudioMixerBypassSingleEffect", 13},
        {"OnRectTransformDimensionsChange", 54},
        {"OnMovieEvent", 47},
        {"OnCanvasGroupChanged", 10},
        {"OnCanvasHierarchyChanged", 11},
        {"OnDidDeleteBillboard", 26},
        {"OnDidModifyBillboardBounds", 31},
    };
    int count = 0;
    GetAllMessageIdentifiers(count);
    // The loop below only proves that the table's names exist. This count is what notices an
    // identifier that was added without a row here.
    ASSERT_EQ(count, 69);
    for (const auto& [name, id] : table)
    {
        MessageIdentifier* identifier = FindIdentifier(name);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(identifier, nullptr) << name;
        EXPECT_EQ(identifier->messageID, id) << name;
    }
    // One less than the 69 identifiers, since OnDestroyedComponent is not entered; the IDs
    // therefore run from 0 to 67.
    EXPECT_EQ(GetMessageHandler().GetMessageCount(), 68);
    EXPECT_EQ(GetMessageHandler().MessageNameToID("OnDestroyedComponent"), -1);
    EXPECT_STREQ(GetMessageHandler().GetMessageName(0), "ForceRecreateCollider");
}

TEST(Messages, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    // Each later OnThing differs from this one in a single field: parameter type, then class name,
    // then options. That way each logged line can be traced to one difference.
    MessageIdentifier first = {"OnThing", nullptr, -1, kMessageParameterInt, kScriptsMayReceive};
    MessageIdentifier otherType = {"OnThing", nullptr, -1, kMessageParameterFloat, kScriptsMayReceive};
    MessageIdentifier otherClass = {"OnThing", "NetworkPlayer", -1, kMessageParameterInt, kScriptsMayReceive};
    MessageIdentifier otherOptions = {"OnThing", nullptr, -1, kMessageParameterInt, 0};
    MessageIdentifier hidden = {"Hidden", nullptr, -1, 0, kNotEnteredInHandler};
    MessageIdentifier* all[] = {&first, &otherType, &otherClass, &otherOptions, &hidden};

    LogCapture log;
    // A separate handler keeps these made-up names out of the shared one and lets its IDs start at
    // 0.
    MessageHandler handler;
    handler.RegisterMessages(all, 5);
    const std::string conflict = "There are conflicting definitions of the message: OnThing. The parameter of one "
                                 "message has to be the same across all definitions of that message.";
    // The type and the class-name mismatch give the same text, hence the conflict twice; differing
    // options have a message of their own.
    EXPECT_EQ(log.messages, (std::vector<std::string>{conflict, conflict,
                                                      "There are conflicting options of the message: OnThing"}));
    // The four OnThing definitions collapse into one entry, and Hidden is not counted.
    EXPECT_EQ(handler.GetMessageCount(), 1);
    EXPECT_EQ(handler.GetParameterType(0), kMessageParameterInt);
    // A definition whose options were reported still receives the ID of its name, here 0, whereas
    // one marked kNotEnteredInHandler keeps the -1 it started with.
    EXPECT_EQ(otherOptions.messageID, 0);
    EXPECT_EQ(hidden.messageID, -1);
}

TEST(Messages, AHandlerWithTheWrongParameterTypeIsReportedAndNotCalled)
{
    // The mismatch is reported while the classes are registered, before this test runs, so it is
    // looked up in the startup log rather than captured here. The search allows other startup
    // messages around it.
    const std::string expected = "The message: OnJointBreak in the class with classID: 33 uses a parameter type that "
                                 "is different from the message's parameter type: 100000 != 100002.";
    EXPECT_NE(std::find(StartupLog().begin(), StartupLog().end(), expected), StartupLog().end());
    // The refused handler leaves the class without the message's bit, so delivery treats it as a
    // class with no handler at all.
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(33, kOnJointBreak.messageID));
}

TEST_F(MessageTest, SubclassReceivesItsBaseClassHandler)
{
    Kyvex::GameObject& gameObject = NewGameObject("Box");
    TestBoxCollider& collider = Add<TestBoxCollider>(gameObject);
    MessageData data = MessageData::ObjectOfClass(&collider, 56);
    gameObject.SendMessage(kOnTriggerEnter, data);
    EXPECT_EQ(collider.triggers, 1);
}

TEST_F(MessageTest, AClassMessageBitCanBeSilencedAndRestored)
{
    Kyvex::GameObject& gameObject = NewGameObject("Box");
    TestBoxCollider& collider = Add<TestBoxCollider>(gameObject);
    const int classID = collider.GetClassID();
    MessageHandler& handler = GetMessageHandler();
    MessageData data = MessageData::ObjectOfClass(&collider, 56);
    // The bit belongs to the class, not to this one collider, so other objects of the class would
    // be silenced as well.
    handler.SetMessageEnabled(classID, kOnTriggerEnter.messageID, false);
    EXPECT_FALSE(handler.HasMessageCallback(classID, kOnTriggerEnter.messageID));
    gameObject.SendMessage(kOnTriggerEnter, data);
    EXPECT_EQ(collider.triggers, 0);
    // Besides testing the way back, this restores the shared handler for later tests. The checks
    // above are EXPECTs, which do not end the test, so this line is reached even when one fails.
    handler.SetMessageEnabled(classID, kOnTriggerEnter.messageID, true);
    gameObject.SendMessage(kOnTriggerEnter, data);
    EXPECT_EQ(collider.triggers, 1);
    // A class without a handler for the message never gets the bit.
    handler.SetMessageEnabled(kClassID_Transform, kOnJointBreak.messageID, true);
    EXPECT_FALSE(handler.HasMessageCallback(kClassID_Transform, kOnJointBreak.messageID));
    // An invalid class ID must be tolerated; the test passes if the call simply returns.
    handler.SetMessageEnabled(-1, kOnJointBreak.messageID, true);
}

TEST_F(MessageTest, ScriptsReceiveOnlyMessagesOpenToScripts)
{
    Kyvex::GameObject& gameObject = NewGameObject("Scripted");
    TestScript& script = Add<TestScript>(gameObject);
    MessageData none;
    gameObject.SendMessage(kOnCollisionEnter, none);
    // The script has to be on the game object already, otherwise its missing OnDidAddComponent
    // would prove nothing.
    TestComponent& added = Add<TestComponent>(gameObject);  // sends OnDidAddComponent
    (void)added;
    EXPECT_EQ(script.received, std::vector<std::string>{"OnCollisionEnter"});
}

TEST_F(MessageTest, CanHandleAsksTheScriptForItsMethods)
{
    Kyvex::GameObject& gameObject = NewGameObject("Scripted");
    TestScript& script = Add<TestScript>(gameObject);
    EXPECT_FALSE(gameObject.CanHandleMessage(kOnTransformChanged));  // option 0: never to scripts
    EXPECT_FALSE(gameObject.CanHandleMessage(kOnCollisionEnter));
    // The class's bit stays as it was; only this instance's set of methods changes, and that alone
    // turns the answer from false to true.
    script.methods.insert("OnCollisionEnter");
    EXPECT_TRUE(gameObject.CanHandleMessage(kOnCollisionEnter));
    // The script still cannot take OnTransformChanged, so the true answer below comes from this
    // listener.
    Add<TransformListener>(gameObject);
    EXPECT_TRUE(gameObject.CanHandleMessage(kOnTransformChanged));
}

// A component whose class has the message's bit but declines it (a script
// without the method) does not end the search: a later one may handle it.
TEST_F(MessageTest, CanHandleLooksPastAComponentThatDeclines)
{
    Kyvex::GameObject& gameObject = NewGameObject("Mixed");
    // Added before the collider so that the search meets the declining component first.
    Add<TestScript>(gameObject);
    // Guards the premise: without the bit the script would be passed over for another reason and
    // the case would not be tested.
    ASSERT_TRUE(GetMessageHandler().HasMessageCallback(TestScript::kClassID, kOnTriggerEnter.messageID));
    EXPECT_FALSE(gameObject.CanHandleMessage(kOnTriggerEnter));
    Add<TestBoxCollider>(gameObject);
    EXPECT_TRUE(gameObject.CanHandleMessage(kOnTriggerEnter));
}

TEST_F(MessageTest, AComponentAddedByAHandlerIsVisitedInTheSameDelivery)
{
    Kyvex::GameObject& gameObject = NewGameObject("Growing");
    Add<TestComponent>(gameObject, "first");
    TestScript& script = Add<TestScript>(gameObject, "script");
    bool added = false;
    // Runs in the middle of the delivery, so the component list grows while it is being walked.
    // The flag limits the growth to one component.
    script.onMessage = [&] {
        if (!added)
            Add<TestComponent>(gameObject, "late");  // appended after the script
        added = true;
    };
    // Drops the entries made while setting up, such as the awake of "first".
    Journal().clear();
    MessageData none;
    gameObject.SendMessage(kOnBecameVisible, none);
    // The late component awakes inside Add, before the walk goes on to it, and "first" is not
    // visited a second time.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnBecameVisible:first", "Awake:late:8", "OnBecameVisible:late"}));
    EXPECT_EQ(script.received, std::vector<std::string>{"OnBecameVisible"});
}

TEST_F(MessageTest, SendingFromADetachedComponentDoesNothing)
{
    TestComponent& detached = New<TestComponent>();
    MessageData none;
    Journal().clear();
    // SendMessage goes by way of the game object, and this component has none, so nothing is
    // delivered, not even to itself.
    detached.SendMessage(kOnBecameVisible, none);
    EXPECT_TRUE(Journal().empty());
    // Delivers straight to the component without a game object, which shows that the silence above
    // came from the route and not from a missing handler. The component was made without a label,
    // so nothing follows the colon.
    SendMessageToComponent(detached, kOnBecameVisible, none);
    EXPECT_EQ(Journal(), std::vector<std::string>{"OnBecameVisible:"});
}
