#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/DeletionBatch.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

using Kyvex::Component;
using Kyvex::GameObject;

namespace
{
class DestroyObjectTest : public GameObjectsTest
{
protected:
    // Adds through the checked path, which also brings in what a component requires: adding 59 to
    // a bare game object gives {4, 54, 59}, and adding 223 turns the Transform at index 0 into a
    // RectTransform. Tests that need a combination the rules would alter call AddComponent
    // directly.
    Component& Add(GameObject& gameObject, int classID)
    {
        Component* component = AddComponentWithChecks(gameObject, classID);
        EXPECT_NE(component, nullptr);
        return *component;
    }
    // Asks by ID, so the question can still be put after the object's memory is gone.
    static bool Exists(int instanceID) { return FindLoadedObject(instanceID) != nullptr; }
};

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kBeingActivated[] = "Cannot destroy GameObject while it is being activated or deactivated.";
}

TEST_F(DestroyObjectTest, NullDoesNothing)
{
    LogCapture log;
    DestroyObjectWithChecks(nullptr);
    EXPECT_TRUE(log.messages.empty());
}

// A component is deactivated (mode 1), told, removed from its list, deleted.
TEST_F(DestroyObjectTest, AComponentLeavesItsGameObject)
{
    GameObject& gameObject = NewGameObject("G");
    Component& body = Add(gameObject, 54);
    // Read now, because body refers to freed memory once the destroy has run.
    int id = body.GetInstanceID();
    // Drops whatever the setup wrote, so the comparison below sees the destroy alone.
    Journal().clear();
    DestroyObjectWithChecks(&body);
    // Mode 1 belongs to a component destroyed by itself; when its whole game object goes, the same
    // callback gets mode 2.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Deactivate:Rigidbody:1", "WillDestroy:Rigidbody"}));
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});

    // On an inactive game object there is nothing to deactivate.
    Component& inactiveBody = Add(gameObject, 54);
    // Deactivates the body here, before the journal is cleared, so that entry can't be mistaken
    // for one made by the destroy.
    gameObject.SetActive(false);
    Journal().clear();
    DestroyObjectWithChecks(&inactiveBody);
    EXPECT_EQ(Journal(), std::vector<std::string>{"WillDestroy:Rigidbody"});

    // A detached component is told and deleted at once.
    Component& detached = NewDetached(33);
    Journal().clear();
    DestroyObjectWithChecks(&detached);
    EXPECT_EQ(Journal(), std::vector<std::string>{"WillDestroy:MeshFilter"});
}

// Every refusal of a component: the message, the instance ID logged with it,
// and the component still in place.
TEST_F(DestroyObjectTest, ComponentRefusals)
{
    struct Row
    {
        std::vector<int> classes;  // added after the Transform
        // Counts into the finished list, with the Transform at 0 and required components included.
        // Adding 102 puts MeshRenderer at index 1, so that is what the row with {102} tries to
        // destroy.
        int destroyedIndex;
        int forceFlags;
        const char* message;
        bool loggedWithGameObject;
    };
    // The last two rows differ in the flag alone. Without it the dependents check answers first
    // and names Canvas; with it that check is skipped and the refusal to give up a RectTransform
    // is reached. A plain Transform does go under the same flag, as RemovalsTheRulesAllow shows.
    const Row rows[] = {
        {{}, 0, 0, "Can't destroy Transform component of 'G'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.", false},
        {{54, 59}, 1, 0, "Can't remove Rigidbody because HingeJoint depends on it", false},
        {{102}, 1, 0, "Can't remove MeshRenderer because TextMesh depends on it", false},
        {{223}, 0, 0, "Can't remove RectTransform because Canvas depends on it", false},
        {{223}, 0, kDestroyIgnoreDependents, "Can't destroy RectTransform component of 'G'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.message);
        GameObject& gameObject = NewGameObject("G");
        for (int classID : row.classes)
            Add(gameObject, classID);
        // Compared again after the refusal, so both a removal and a change of order would show.
        std::vector<int> before = ClassIDs(gameObject);
        Component& target = gameObject.GetComponentAtIndex(row.destroyedIndex);
        // Declared after the adds, so that it holds the destroy's messages and nothing from the
        // setup.
        LogCapture log;
        DestroyObjectWithChecks(&target, row.forceFlags);
        EXPECT_EQ(log.messages, std::vector<std::string>{row.message});
        EXPECT_EQ(log.instanceIDs, std::vector<int>{target.GetInstanceID()});
        EXPECT_EQ(ClassIDs(gameObject), before);
    }
}

TEST_F(DestroyObjectTest, RemovalsTheRulesAllow)
{
    GameObject& gameObject = NewGameObject("G");
    Add(gameObject, 54);
    Add(gameObject, 59);
    // Dependents are found by exact class: a derived class meeting a
    // requirement may go.
    Add(gameObject, 82);
    // This component's need is stated as a base class of 82, not as 82 itself, so a search for
    // dependents on exactly 82 finds none.
    Add(gameObject, 169);
    // Starts non-empty to show that a permitted removal clears the text instead of leaving it as
    // it was.
    std::string error = "old";
    EXPECT_TRUE(CanRemoveComponent(*gameObject.QueryComponentExact(82), &error));
    EXPECT_EQ(error, "");
    DestroyObjectWithChecks(gameObject.QueryComponentExact(82));
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 59, 169}));

    // Forced, the Transform and a needed Rigidbody go all the same.
    DestroyObjectWithChecks(gameObject.QueryComponentExact(54), kDestroyIgnoreDependents);
    // Leaves the game object without a transform. The fixture's TearDown allows for this by
    // testing the transform for null before it asks for a parent.
    DestroyObjectWithChecks(gameObject.QueryComponentExact(4), kDestroyIgnoreDependents);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{59, 169}));
}

TEST_F(DestroyObjectTest, ASecondComponentOfTheSameKindMayGo)
{
    GameObject& gameObject = NewGameObject("G");
    // Brings a Rigidbody with it, so the list is {4, 54, 59} before the next line appends another
    // 54.
    Add(gameObject, 59);
    Component& second = *AddComponent(gameObject, 54, nullptr, 0, nullptr);  // unchecked: a second Rigidbody
    // With two Rigidbodies either one still meets the joint's need, so the extra one may go. The
    // error pointer is optional.
    EXPECT_TRUE(CanRemoveComponent(second, nullptr));
    DestroyObjectWithChecks(&second);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 59}));
    std::string error;
    // One Rigidbody is left and the joint depends on it, so the same question now gets the
    // opposite answer.
    EXPECT_FALSE(CanRemoveComponent(*gameObject.QueryComponentExact(54), &error));
}

TEST_F(DestroyObjectTest, ScriptComponentsAreNamedByTheirScriptClass)
{
    FakeClass mover{.name = "Mover"};
    FakeScripting scripting{{&mover}};
    GameObject& gameObject = NewGameObject("G");
    Component& script = *AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(mover));
    // No engine rule requires a script; this shows only how one is named.
    AddComponent(gameObject, 54, nullptr, 0, nullptr);
    EXPECT_TRUE(CanRemoveComponent(script, nullptr));

    // The fake isScriptComponentBeingDestroyed service reports this flag, which stands in for a
    // script already on its way out. The destroy is refused, so the script still exists when the
    // flag is set back below.
    static_cast<TestScriptComponent&>(script).beingDestroyed = true;
    LogCapture log;
    DestroyObjectWithChecks(&script);
    EXPECT_EQ(log.messages, std::vector<std::string>{kDestroyedTwice});
    static_cast<TestScriptComponent&>(script).beingDestroyed = false;
}

TEST_F(DestroyObjectTest, NothingIsDestroyedImmediatelyInsideCallbacksThatForbidIt)
{
    GameObject& gameObject = NewGameObject("G");
    Component& body = Add(gameObject, 54);
    // Process-wide, so it is lifted again before the checks; TearDown lifts it as well, for a test
    // that stops early.
    SetDestroyImmediateForbidden(true);
    LogCapture log;
    DestroyObjectWithChecks(&body);
    DestroyObjectWithChecks(&gameObject);
    SetDestroyImmediateForbidden(false);
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                                        "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."}));
    // Each refusal is logged with the ID of the very object that was passed in.
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{body.GetInstanceID(), gameObject.GetInstanceID()}));
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54}));
}

// During an activation walk neither the game object, nor a child of it, nor
// one of its components may be destroyed.
TEST_F(DestroyObjectTest, NothingIsTornApartWhileBeingActivated)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    auto& body = static_cast<StandInComponent&>(Add(parent, 54));
    Component& filter = Add(parent, 33);
    LogCapture log;
    // Runs from inside StandInComponent::Deactivate, so all three calls arrive while the
    // SetActive(false) below is still walking the parent.
    body.onDeactivate = [&] {
        DestroyObjectWithChecks(&filter);
        DestroyObjectWithChecks(&parent);
        DestroyObjectWithChecks(&child);
    };
    parent.SetActive(false);
    // The lambda holds references into this test's scope, so it is dropped before that scope ends.
    body.onDeactivate = nullptr;
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Cannot destroy Component while GameObject is being activated or deactivated.",
                                                      kBeingActivated, kBeingActivated}));
    // The refused filter is logged under its game object's ID, unlike the refusals in
    // ComponentRefusals, which use the component's own. That is why the parent appears twice.
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{parent.GetInstanceID(), parent.GetInstanceID(), child.GetInstanceID()}));
    EXPECT_EQ(ClassIDs(parent), (std::vector<int>{4, 54, 33}));
}

TEST_F(DestroyObjectTest, DestroyingAgainFromDestroyNotificationsIsRefused)
{
    GameObject& gameObject = NewGameObject("G");
    auto& body = static_cast<StandInComponent&>(Add(gameObject, 54));
    Component& filter = Add(gameObject, 33);
    int id = gameObject.GetInstanceID();
    LogCapture log;
    // The body is listed before the filter, so this runs before the filter has been told. Both
    // nested calls are refused all the same, which means the whole game object counts as being
    // destroyed before the first notification goes out.
    body.onWillDestroy = [&] {
        DestroyObjectWithChecks(&gameObject);
        DestroyObjectWithChecks(&filter);
    };
    DestroyObjectWithChecks(&gameObject);
    EXPECT_EQ(log.messages, (std::vector<std::string>{kDestroyedTwice, kDestroyedTwice}));
    // The refused nested calls don't stop the outer destroy from finishing.
    EXPECT_FALSE(Exists(id));
}

// A component whose deactivation destroys it: the outer destroy stops quietly.
TEST_F(DestroyObjectTest, AComponentDestroyedByItsOwnDeactivationIsLeftAlone)
{
    GameObject& gameObject = NewGameObject("G");
    auto& body = static_cast<StandInComponent&>(Add(gameObject, 54));
    int id = body.GetInstanceID();
    body.onDeactivate = [&] {
        body.onDeactivate = nullptr;
        DestroyObjectWithChecks(&body);
    };
    LogCapture log;
    // The outer call runs Deactivate, whose callback destroys and deletes the body. Once that
    // returns, the outer call has to notice that the component is gone and must not touch it
    // again.
    DestroyObjectWithChecks(&body);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});
}

TEST_F(DestroyObjectTest, AComponentItsGameObjectDoesNotListIsDeletedWithAMessage)
{
    GameObject& gameObject = NewGameObject("G");
    Component& stray = NewDetached(33);
    // Sets the component's link to the game object but adds nothing to the game object's list, so
    // the two sides disagree.
    stray.SetGameObjectInternal(&gameObject);
    int id = stray.GetInstanceID();
    LogCapture log;
    DestroyObjectWithChecks(&stray);  // not listed: nothing to check, nothing said
    EXPECT_TRUE(log.messages.empty());
    // The unforced call left the stray alive. The forced one skips the checks, fails to find it in
    // the list, logs that and deletes it anyway.
    DestroyObjectWithChecks(&stray, kDestroyIgnoreDependents);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Component Removing internal failure"});
    EXPECT_FALSE(Exists(id));
}

TEST_F(DestroyObjectTest, AssetBundlesAreRefusedAndOtherObjectsDeleted)
{
    Component& unused = NewDetached(33);  // keeps the fixture's loose list in use
    (void)unused;
    // Neither object is a component, and neither is tracked by the fixture, so the test has to see
    // to both itself.
    Object* bundle = Object::CreateByClassID(142, 0, kMemBaseObject);
    Object* texture = Object::CreateByClassID(28, 0, kMemBaseObject);
    int textureID = texture->GetInstanceID();
    LogCapture log;
    DestroyObjectWithChecks(bundle);
    DestroyObjectWithChecks(texture);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle."});
    EXPECT_EQ(log.instanceIDs, std::vector<int>{bundle->GetInstanceID()});
    EXPECT_FALSE(Exists(textureID));
    // The refusal left the bundle alive; this deletes it without going through the checks.
    DeleteSingleObject(bundle);
}

// The whole hierarchy goes: deactivated deepest first, told parent first,
// detached from the rest of the scene, deleted.
TEST_F(DestroyObjectTest, AGameObjectTakesItsHierarchyWithIt)
{
    GameObject& root = NewGameObject("Root");
    GameObject& middle = NewGameObject("Middle");
    GameObject& leaf = NewGameObject("Leaf");
    GameObject& sibling = NewGameObject("Sibling");
    SetParent(middle, root);
    SetParent(leaf, middle);
    SetParent(sibling, root);
    Add(middle, 33);
    Add(leaf, 54);
    // Covers game objects and components on both levels, collected while the pointers are still
    // valid.
    std::vector<int> doomed = {middle.GetInstanceID(), leaf.GetInstanceID(), middle.QueryTransform()->GetInstanceID(),
                               middle.QueryComponentExact(33)->GetInstanceID(), leaf.QueryComponentExact(54)->GetInstanceID()};
    // Static storage lets the hook's lambda use the list without a capture; it outlives the test,
    // hence the clear.
    static std::vector<std::string> hooked;
    hooked.clear();
    SetObjectDestroyedHook([](Object& gameObject) { hooked.push_back(static_cast<GameObject&>(gameObject).GetName()); });

    Journal().clear();
    DestroyObjectWithChecks(&middle);
    SetObjectDestroyedHook(nullptr);
    // The Rigidbody sits on Leaf and the MeshFilter on Middle, so each class name stands for a
    // level: Leaf comes first in deactivation and last in the notifications.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Deactivate:Rigidbody:2", "Deactivate:MeshFilter:2",
                                                   "WillDestroy:MeshFilter", "WillDestroy:Rigidbody"}));
    // One call for each game object and none for their components, which is what lets the hook
    // cast its argument to GameObject.
    EXPECT_EQ(hooked, (std::vector<std::string>{"Middle", "Leaf"}));
    for (int id : doomed)
        EXPECT_FALSE(Exists(id)) << id;
    // Root keeps Sibling alone, with no empty entry where Middle was.
    EXPECT_EQ(static_cast<Transform&>(*root.QueryTransform()).GetChildren(),
              Transform::TransformList{static_cast<Transform*>(sibling.QueryTransform())});
}

namespace
{
std::vector<int> gBatchSizes;
// Takes the place of the normal batch deleter, so it has to free the objects itself as well as
// note the count.
void RecordAndFreeBatch(std::vector<Object*>& released)
{
    gBatchSizes.push_back(int(released.size()));
    for (Object* object : released)
        DestroyAndFreeObject(object);
}

struct UnpersistCall
{
    int instanceID;
    int mode;
};
// At file scope, so that the recording callback needs no capture.
std::vector<UnpersistCall> gUnpersisted;
}

// Hierarchies are deleted in batches of at most 256 objects, sized from the
// count of what was marked.
TEST_F(DestroyObjectTest, LargeHierarchiesAreDeletedInBatches)
{
    GameObject& root = NewGameObject("Root");
    for (int i = 0; i < 199; ++i)
    {
        GameObject& child = NewGameObject("Child");
        SetParent(child, root);
        AddComponent(child, 33, nullptr, 0, nullptr);
    }
    AddComponent(root, 33, nullptr, 0, nullptr);  // 200 game objects, 3 objects each

    gBatchSizes.clear();
    SetBatchDeleter(RecordAndFreeBatch);
    DestroyObjectWithChecks(&root);
    SetBatchDeleter(nullptr);
    // 200 game objects, each with a Transform and a MeshFilter, make 600 objects: two full batches
    // of 256 take 512 and the last holds the remaining 88.
    EXPECT_EQ(gBatchSizes, (std::vector<int>{256, 256, 88}));

    GameObject& small = NewGameObject("Small");
    gBatchSizes.clear();
    SetBatchDeleter(RecordAndFreeBatch);
    DestroyObjectWithChecks(&small);
    SetBatchDeleter(nullptr);
    // A bare game object counts itself and its Transform.
    EXPECT_EQ(gBatchSizes, std::vector<int>{2});
}

// Stored objects are recorded as destroyed in their files first.
TEST_F(DestroyObjectTest, StoredObjectsAreMadeUnpersistentBeforeDeletion)
{
    GameObject& gameObject = NewGameObject("Stored");
    Component& transform = *gameObject.QueryTransform();
    // The order matters: the component is expected before the game object that holds it.
    std::vector<int> expected = {transform.GetInstanceID(), gameObject.GetInstanceID()};
    transform.SetPersistentFlag(true);
    gameObject.SetPersistentFlag(true);

    PersistenceServices previous = GetPersistenceServices();
    // Starts as a copy, so every service except the one replaced below goes on working as before.
    PersistenceServices recording = previous;
    gUnpersisted.clear();
    recording.makeObjectUnpersistent = [](int instanceID, int mode) { gUnpersisted.push_back({instanceID, mode}); };
    SetPersistenceServices(recording);
    // Called directly, without the checks that DestroyObjectWithChecks makes first.
    DestroyGameObjectHierarchy(gameObject);
    SetPersistenceServices(previous);

    // Stops the test on a wrong count, so the loop can't index past the end.
    ASSERT_EQ(gUnpersisted.size(), 2u);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(gUnpersisted[i].instanceID, expected[i]);
        EXPECT_EQ(gUnpersisted[i].mode, 1);
    }
}
