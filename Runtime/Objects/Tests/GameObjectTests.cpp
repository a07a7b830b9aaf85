/*
 * Follows a game object through activation, changes of its component list and the repair of
 * damaged data. The test components journal their awake, check and deactivate calls, so the tests
 * compare the order of calls as well as the final state. Damage is built with AppendComponentRaw
 * and SetGameObjectInternal; CheckConsistency then has to mend it and log what it did, which
 * LogCapture collects. The last test runs the same repair through the awake queue, where
 * registering comes before waking.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
class GameObjectTest : public ObjectModelTest
{
protected:
    // A component as a loader leaves it: created, not yet known to the map.
    template<class T>
    T& Loaded(int instanceID, const std::string& label = "")
    {
        // The instance ID is chosen by the test. The object can be found by that ID only after
        // something registers it, such as the awake queue in the last test.
        T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, instanceID, kMemBaseObject,
                                                            kCreateObjectFromLoadingThread));
        // Types without a label member, such as the game object, compile as well: the requires
        // expression is false for them and the assignment is discarded.
        if constexpr (requires { object->label; })
            object->label = label;
        m_Loaded.push_back(object);
        return *object;
    }

    void TearDown() override
    {
        for (Object* object : m_Loaded)
        {
            // The map lock is held around each delete and released again before the next one.
            Object::LockInstanceIDMap();
            DeleteObjectNoLock(object);
            Object::UnlockInstanceIDMap();
        }
        ObjectModelTest::TearDown();
    }

    // Objects made by Loaded, in order of creation. TearDown deletes them itself, before the base
    // fixture's clean-up, whether or not a test registered them in the meantime.
    std::vector<Object*> m_Loaded;
};

// Reads the class IDs stored in the list entries, in list order, so tests can check both which
// components remain and where they stand.
std::vector<int> ComponentClassIDs(const Kyvex::GameObject& gameObject)
{
    std::vector<int> ids;
    for (const auto& entry : gameObject.GetComponentContainer())
        ids.push_back(entry.classID);
    return ids;
}

// Walks the whole list and compares each node's game object by address, so it tells membership but
// not position or duplicates.
bool IsInActiveList(Kyvex::GameObject& gameObject, Kyvex::GameObject::ActiveList list)
{
    for (auto* node = Kyvex::GameObject::GetFirstActive(list); node; node = Kyvex::GameObject::GetNextActive(node))
    {
        if (node->GetData() == &gameObject)
            return true;
    }
    return false;
}
}

// Activation.

TEST_F(GameObjectTest, DeactivationReachesTheDeepestComponentsFirstAndActivationWakesThemWithMode8)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& child = NewGameObject("Child");
    Kyvex::GameObject& grandChild = NewGameObject("GrandChild");
    SetParent(child, root);
    SetParent(grandChild, child);
    Add<TestComponent>(root, "root");
    Add<TestComponent>(child, "child");
    Add<TestComponent>(grandChild, "grandChild");
    Journal().clear();

    root.SetActive(false);
    // The deepest component comes first when switching off, and the same order holds for waking
    // below. The number at the end of an awake line is the awake mode.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Deactivate:grandChild:0", "Deactivate:child:0", "Deactivate:root:0"}));
    EXPECT_FALSE(grandChild.IsActive());
    // Switching off the root leaves the grandchild's own flag set; only its effective state
    // changes. That is why switching the root on again brings it back.
    EXPECT_TRUE(grandChild.IsSelfActive());
    EXPECT_FALSE(IsInActiveList(child, Kyvex::GameObject::kActiveUntagged));

    Journal().clear();
    root.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:grandChild:8", "Awake:child:8", "Awake:root:8"}));
    EXPECT_TRUE(grandChild.IsActive());
    EXPECT_TRUE(IsInActiveList(child, Kyvex::GameObject::kActiveUntagged));
}

TEST_F(GameObjectTest, AnInactiveChildStaysQuietWhenItsParentToggles)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, root);
    Add<TestComponent>(child, "child");
    // The child is now off by its own flag, so neither half of the parent's toggle may reach its
    // component.
    child.SetActive(false);
    Journal().clear();
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(child.IsActive());
}

TEST_F(GameObjectTest, ActivationDuringActivationIsRefused)
{
    Kyvex::GameObject& gameObject = NewGameObject("Busy");
    TestComponent& component = Add<TestComponent>(gameObject, "busy");
    // Runs while the game object is still being deactivated, which is the moment when a nested
    // activation has to be refused.
    component.onDeactivate = [&] { gameObject.Activate(); };
    LogCapture log;
    gameObject.SetActive(false);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "GameObject is already being activated or deactivated.");
    EXPECT_EQ(log.instanceIDs[0], gameObject.GetInstanceID());
    // Cleared so that a later deactivation does not try to activate the game object again.
    component.onDeactivate = nullptr;
}

// A component switching a game object that is being walked back on (its own,
// or an ancestor's) is refused and leaves that game object as it was: not
// active by its own flag either, so a later toggle of a parent keeps it off.
TEST_F(GameObjectTest, ARefusedActivationLeavesTheGameObjectSwitchedOff)
{
    for (bool reactivateParent : {false, true})
    {
        SCOPED_TRACE(reactivateParent ? "the child's component reactivates its parent" : "a component reactivates its own game object");
        Kyvex::GameObject& holder = NewGameObject("Holder");
        Kyvex::GameObject& parent = NewGameObject("Parent");
        Kyvex::GameObject& child = NewGameObject("Child");
        SetParent(parent, holder);
        SetParent(child, parent);
        TestComponent& component = Add<TestComponent>(child, "child");
        // The component sits on the child in both rounds. In the second round the walk starts at
        // the parent, and the child's component tries to switch on the parent that is still being
        // walked.
        Kyvex::GameObject& switched = reactivateParent ? parent : child;
        component.onDeactivate = [&] { switched.Activate(); };
        {
            LogCapture log;
            switched.SetActive(false);
            EXPECT_EQ(log.messages, (std::vector<std::string>{"GameObject is already being activated or deactivated."}));
        }
        // Must go before the toggles below; otherwise deactivating the child again would repeat
        // the refused call.
        component.onDeactivate = nullptr;
        EXPECT_FALSE(switched.IsSelfActive());
        EXPECT_FALSE(switched.IsActive());

        Journal().clear();
        holder.SetActive(false);
        holder.SetActive(true);
        // Had the refused call left the own flag set, switching the holder back on would have
        // woken the child's component and put a line here.
        EXPECT_TRUE(Journal().empty());
        EXPECT_FALSE(child.IsActive());

        // The refusal is not lasting: once the walk is over, an ordinary switch works and wakes
        // the component once.
        switched.SetActive(true);
        EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:child:8"}));
        EXPECT_TRUE(child.IsActive());
    }
}

TEST_F(GameObjectTest, APersistentGameObjectIsNeverActive)
{
    Kyvex::GameObject& gameObject = NewGameObject("Stored", false);
    gameObject.SetPersistentFlag(true);
    gameObject.SetActive(true);
    // The own flag is stored and the uncached answer is true, yet IsActive stays false. Code that
    // must not treat a persistent game object as active has to ask IsActive.
    EXPECT_TRUE(gameObject.IsSelfActive());
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_TRUE(gameObject.IsActiveUncached());
}

TEST_F(GameObjectTest, ActiveListsFollowTagAndActiveState)
{
    Kyvex::GameObject& gameObject = NewGameObject("Listed");
    EXPECT_TRUE(IsInActiveList(gameObject, Kyvex::GameObject::kActiveUntagged));
    // A change of tag moves an active game object from the untagged list to the tagged one without
    // an activation in between.
    gameObject.SetTag(5);
    EXPECT_TRUE(IsInActiveList(gameObject, Kyvex::GameObject::kActiveTagged));
    EXPECT_FALSE(IsInActiveList(gameObject, Kyvex::GameObject::kActiveUntagged));
    gameObject.SetActive(false);
    EXPECT_FALSE(IsInActiveList(gameObject, Kyvex::GameObject::kActiveTagged));
}

// Component list.

TEST_F(GameObjectTest, QueriesUseTheEntryClassIDs)
{
    Kyvex::GameObject& gameObject = NewGameObject("Queried");
    TestBoxCollider& collider = Add<TestBoxCollider>(gameObject);
    TestComponent& first = Add<TestComponent>(gameObject);
    TestComponent& second = Add<TestComponent>(gameObject);
    EXPECT_EQ(gameObject.QueryTransform(), &TransformOf(gameObject));
    // Class 56 is an abstract base of the collider. The ordinary query accepts derived classes,
    // while the exact one compares the number itself and finds nothing.
    EXPECT_EQ(gameObject.QueryComponentOfClass(56), &collider);
    EXPECT_EQ(gameObject.QueryComponentExact(56), nullptr);
    // Two entries have class 33; the first in list order is the answer.
    EXPECT_EQ(gameObject.QueryComponentExact(33), &first);
    // The Transform, the collider and the two test components all derive from Component. Their
    // places are 0 to 3, so the second test component has index 3.
    EXPECT_EQ(gameObject.CountComponentsOfClass(kClassID_Component), 4);
    EXPECT_EQ(gameObject.GetComponentIndex(&second), 3);
    EXPECT_EQ(gameObject.QueryComponentOfAnyClass(33), nullptr);  // no component rules installed

    TransformListener& listener = Add<TransformListener>(gameObject);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&second));
    EXPECT_EQ(second.GetGameObject(), nullptr);
    // The removed component loses its back reference, and the components that stay are told about
    // the removal.
    EXPECT_EQ(listener.received.back(), "OnDidRemoveComponent");
}

// The usual few components are listed inside the game object's own block;
// a longer list gets one block of its own under the game object's label.
TEST_F(GameObjectTest, ComponentListIsChargedToTheGameObjectsLabel)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemDefault));
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    // Taken after the game object was created, so its own block is already part of this number.
    const uint32_t before = heap->GetNumberOfAllocations();
    std::vector<TestComponent*> components;
    for (int i = 0; i < 4; ++i)
        components.push_back(&Add<TestComponent>(*gameObject));
    const char* block = reinterpret_cast<const char*>(gameObject);
    const char* entries = reinterpret_cast<const char*>(gameObject->GetComponentContainer().data());
    // With four entries the list's storage lies between the start and the end of the object, so no
    // block of its own exists yet.
    EXPECT_TRUE(entries >= block && entries < block + sizeof(Kyvex::GameObject));
    EXPECT_EQ(heap->GetNumberOfAllocations(), before);
    // The fifth entry no longer fits inside the object; the list moves to a separate block, which
    // raises the count by one.
    components.push_back(&Add<TestComponent>(*gameObject));
    EXPECT_EQ(gameObject->GetComponentContainer().get_memory_label(), kMemDefault);
    EXPECT_EQ(heap->GetNumberOfAllocations(), before + 1);
    EXPECT_TRUE(heap->Contains(gameObject->GetComponentContainer().data()));
    for (TestComponent* component : components)
    {
        // The game object was created without a Transform, so its entries match the components
        // vector, and the one to delete next is at index 0 each time.
        gameObject->RemoveComponentAtIndex(0);
        DeleteSingleObject(component);
    }
    DeleteSingleObject(gameObject);
    // From before + 1, the list's block and the game object's block are both returned, which gives
    // before - 1.
    EXPECT_EQ(heap->GetNumberOfAllocations(), before - 1);  // the game object itself went too
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    Kyvex::GameObject& gameObject = NewGameObject("Hidden");
    TestComponent& component = Add<TestComponent>(gameObject);
    gameObject.SetHideFlags(5);
    EXPECT_EQ(component.GetHideFlags(), 5u);
    EXPECT_EQ(TransformOf(gameObject).GetHideFlags(), 5u);
    // A component added afterwards takes over the flags at once, so the order of adding and hiding
    // does not matter.
    TestComponent& late = Add<TestComponent>(gameObject);
    EXPECT_EQ(late.GetHideFlags(), 5u);
}

TEST_F(GameObjectTest, LayerOutOfRangeIsRefused)
{
    Kyvex::GameObject& gameObject = NewGameObject("Layered");
    TransformListener& listener = Add<TransformListener>(gameObject);
    // Removes whatever adding the listener has already delivered, so the check below sees only the
    // effect of SetLayer.
    listener.received.clear();
    LogCapture log;
    gameObject.SetLayer(32);
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    EXPECT_EQ(log.messages, std::vector<std::string>{"A game object can only be in one layer. The layer needs to be in the range [0...31]"});
    // The refused value changes nothing and notifies nobody. 31 is the highest layer accepted.
    EXPECT_TRUE(listener.received.empty());
    gameObject.SetLayer(31);
    EXPECT_EQ(gameObject.GetLayer(), 31u);
    EXPECT_EQ(listener.received, std::vector<std::string>{"OnLayersChanged"});
}

TEST_F(GameObjectTest, ComponentNamesAreTheGameObjectsName)
{
    TestComponent& component = New<TestComponent>();
    // Without a game object the component answers its class name, and setting a name does not
    // change that. Once attached, reading and writing both go to the game object.
    EXPECT_STREQ(component.GetName(), "MeshFilter");
    component.SetName("ignored");
    Kyvex::GameObject& gameObject = NewGameObject("Owner");
    gameObject.AddComponentInternal(&component);
    EXPECT_STREQ(component.GetName(), "Owner");
    component.SetName("Renamed");
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
}

TEST_F(GameObjectTest, SupportedMessagesCombineAndReachEveryComponent)
{
    Kyvex::GameObject& gameObject = NewGameObject("Listening");
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
    Add<TransformListener>(gameObject);  // handles "OnTransformChanged": the Transform reports 0x8
    EXPECT_EQ(gameObject.GetSupportedMessages(), unsigned(Kyvex::kTransformChangedListener));
    // From here on the combined mask is 0, although the listener is still in the component list.
    gameObject.MarkAsBeingDestroyed();
    gameObject.UpdateSupportedMessages();
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
}

// The mask is every component's answer combined, asked again at each change
// of the component list (a component's answer may depend on the others, or
// on message bits switched since the last change); the components hear of it
// only when it really changed, in list order, and a removed one no longer.
TEST_F(GameObjectTest, SupportedMessagesFollowEveryAddRemoveAndScriptChange)
{
    constexpr unsigned kListener = Kyvex::kTransformChangedListener;
    constexpr unsigned kOwn = Kyvex::kHasCollision2D;
    constexpr unsigned kScript = Kyvex::kHasTriggerStay;
    Kyvex::GameObject& gameObject = NewGameObject("Masked");
    MessageHandler& handler = GetMessageHandler();
    // Switches the message for the listener's class without telling the game object. The mask
    // therefore stays stale until the next change of the component list asks every component
    // again.
    const auto listenerHears = [&](bool enabled) {
        handler.SetMessageEnabled(TransformListener::kClassID, kOnTransformChanged.messageID, enabled);
    };
    // Filled in as the steps run. Later steps use these pointers, so the steps depend on each
    // other and cannot be reordered or run alone.
    TestComponent* own = nullptr;
    TestComponent* quiet = nullptr;
    TestComponent* late = nullptr;
    TransformListener* listener = nullptr;
    TestScript* script = nullptr;
    // Builds the expected notices, one "label:mask" line per component in list order.
    const auto told = [](std::initializer_list<const char*> labels, unsigned mask) {
        std::vector<std::string> lines;
        for (const char* label : labels)
            lines.push_back(std::string(label) + ":" + std::to_string(mask));
        return lines;
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        unsigned mask;
        std::vector<std::string> told;  // during this step, in order
    };
    // In the fourth step the listener's message goes off and nothing happens at first. Adding
    // late, which reports no bits, then recomputes the mask from kOwn | kListener to kOwn, and
    // late is among those told because it is already listed. In the fifth step late has been
    // removed by the time the mask grows again, so it is not told. A step that leaves the mask
    // unchanged expects no notices.
    const std::vector<Step> steps = {
        {"a component with its own bit",
         [&] { own = &New<TestComponent>("own"); own->reportedMessages = kOwn; gameObject.AddComponentInternal(own); },
         kOwn, told({"own"}, kOwn)},
        {"a component adding nothing", [&] { quiet = &Add<TestComponent>(gameObject, "quiet"); }, kOwn, {}},
        {"a listener: the Transform's answer changes", [&] { listener = &Add<TransformListener>(gameObject, "listener"); },
         kOwn | kListener, told({"own", "quiet", "listener"}, kOwn | kListener)},
        {"the listener's message switched off, then an add",
         [&] { listenerHears(false); late = &Add<TestComponent>(gameObject, "late"); },
         kOwn, told({"own", "quiet", "listener", "late"}, kOwn)},
        {"the listener's message back on, then a remove",
         [&] { listenerHears(true); gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(late)); },
         kOwn | kListener, told({"own", "quiet", "listener"}, kOwn | kListener)},
        {"the listener removed", [&] { gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(listener)); },
         kOwn, told({"own", "quiet"}, kOwn)},
        {"a script without messages", [&] { script = &Add<TestScript>(gameObject, "script"); }, kOwn, {}},
        {"the script's class changes",
         [&] { script->reportedMessages = kScript; gameObject.UpdateSupportedMessages(); },
         kOwn | kScript, told({"own", "quiet", "script"}, kOwn | kScript)},
        {"deactivation", [&] { gameObject.SetActive(false); }, kOwn | kScript, {}},
        {"the own bit dropped, then a remove",
         [&] { own->reportedMessages = 0; gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(quiet)); },
         kScript, told({"own", "script"}, kScript)},
        {"being destroyed", [&] { gameObject.MarkAsBeingDestroyed(); gameObject.UpdateSupportedMessages(); }, 0u, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Emptied for each step, so notices from the step before cannot hide a missing one.
        ToldMasks().clear();
        step.act();
        EXPECT_EQ(gameObject.GetSupportedMessages(), step.mask);
        EXPECT_EQ(ToldMasks(), step.told);
    }
    // The message handler is shared with other tests, so the listener's message is left switched
    // on.
    listenerHears(true);
}

// Load-time repair.

TEST_F(GameObjectTest, RepairRemovesDuplicateAndUnloadableEntries)
{
    Kyvex::GameObject& gameObject = NewGameObject("Broken");
    TestComponent& component = Add<TestComponent>(gameObject);
    // Lists the same component a second time; only the extra entry may go, not the component.
    gameObject.AppendComponentRaw(&component);
    TestRigidbody& missing = Loaded<TestRigidbody>(90002);  // never registered: cannot be found
    gameObject.AppendComponentRaw(&missing);

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"Object GameObject (named 'Broken') has multiple entries of the same MeshFilter component. Removing it!",
                                        "Component Rigidbody could not be loaded when loading game object. Cleaning up!"}));
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{gameObject.GetInstanceID(), gameObject.GetInstanceID()}));
    // The Transform and one entry of the test component remain, so the repair removed exactly the
    // two bad entries.
    EXPECT_EQ(ComponentClassIDs(gameObject), (std::vector<int>{4, 33}));
}

TEST_F(GameObjectTest, RepairFixesBackReferences)
{
    Kyvex::GameObject& gameObject = NewGameObject("Owner");
    Kyvex::GameObject& other = NewGameObject("Other");
    TestComponent& claimed = Add<TestComponent>(gameObject);
    // The two faults differ. A component that points at another game object is dropped from this
    // list, while one that points at none is kept and its reference is filled in.
    claimed.SetGameObjectInternal(&other);
    TestRigidbody& orphan = Add<TestRigidbody>(gameObject);
    orphan.SetGameObjectInternal(nullptr);

    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Failed to load component (MeshFilter)! Removing it!",
                                                      "Component (Rigidbody) has a broken GameObject reference. Fixing!"}));
    EXPECT_EQ(claimed.GetHideFlags(), 61u);
    EXPECT_EQ(orphan.GetGameObject(), &gameObject);
    EXPECT_EQ(ComponentClassIDs(gameObject), (std::vector<int>{4, 54}));
    // The other game object does not list this component, so the link is cut before clean-up.
    claimed.SetGameObjectInternal(nullptr);
}

TEST_F(GameObjectTest, SecondTransformIsMergedIntoTheFirstInAScene)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& broken = NewGameObject("Broken");
    Kyvex::GameObject& keptChild = NewGameObject("KeptChild");
    Kyvex::GameObject& movedChild = NewGameObject("MovedChild");
    SetParent(keptChild, broken);
    // A second Transform that holds a child of its own and a parent slot.
    Transform& second = New<Transform>();
    broken.AppendComponentRaw(&second);
    ASSERT_TRUE(second.SetParent(&TransformOf(parent), kLocalPositionStays));
    ASSERT_TRUE(TransformOf(movedChild).SetParent(&second, kLocalPositionStays));
    // Before the repair, the first Transform holds KeptChild but has no parent, while the second
    // holds MovedChild and hangs below Parent. The merge must lose none of these links.
    Transform& kept = TransformOf(broken);

    LogCapture log;
    broken.CheckConsistency();
    EXPECT_EQ(log.messages, std::vector<std::string>{"GameObject has multiple Transform components! Merged into single one."});
    EXPECT_EQ(ComponentClassIDs(broken), std::vector<int>{4});
    EXPECT_EQ(broken.QueryTransform(), &kept);
    EXPECT_EQ(kept.GetParent(), &TransformOf(parent));
    // The parent's list holds the surviving Transform only, so the place of the second one was
    // handed over and not left behind.
    EXPECT_EQ(TransformOf(parent).GetChildren(), Transform::TransformList{&kept});
    // The survivor's own children come first; those taken over are appended.
    EXPECT_EQ(kept.GetChildren(), (Transform::TransformList{&TransformOf(keptChild), &TransformOf(movedChild)}));
    EXPECT_EQ(TransformOf(movedChild).GetParent(), &kept);
}

TEST_F(GameObjectTest, SecondTransformOfAPrefabIsReportedAndLeftAlone)
{
    Kyvex::GameObject& prefab = NewGameObject("Prefab");
    Transform& second = New<Transform>();
    prefab.AppendComponentRaw(&second);
    // The persistent flag is what makes the repair treat this game object as a prefab: it logs the
    // problem and leaves both entries in place.
    prefab.SetPersistentFlag(true);

    LogCapture log;
    prefab.CheckConsistency();
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"Prefab has multiple Transform components! Removing them automatically would not be safe."});
    EXPECT_EQ(ComponentClassIDs(prefab), (std::vector<int>{4, 4}));
    prefab.SetPersistentFlag(false);
}

TEST_F(GameObjectTest, RectTransformSurvivesAPlainTransformAndTakesItsValues)
{
    Kyvex::GameObject& gameObject = NewGameObject("UI");
    TransformOf(gameObject).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 2, 2));
    Add<TestComponent>(gameObject);
    UI::RectTransform& rect = New<UI::RectTransform>();
    gameObject.AppendComponentRaw(&rect);

    LogCapture log;
    EXPECT_FALSE(gameObject.EnsureSingleTransform(false, false));
    // The RectTransform takes the plain Transform's place at the front although it was appended
    // last; the other component keeps its place behind it.
    EXPECT_EQ(ComponentClassIDs(gameObject), (std::vector<int>{224, 33}));
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    // The scale type has to follow the copied scale: 2, 2, 2 is equal on all axes and therefore
    // uniform.
    EXPECT_EQ(rect.GetScaleType(), kUniformScaleTransform);
    // The layout must agree with the position taken over. Without a parent, the local x and y of 1
    // and 2 are the anchored position.
    EXPECT_EQ(rect.GetAnchoredPositionX(), 1.0f);
    EXPECT_EQ(rect.GetAnchoredPositionY(), 2.0f);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(GameObjectTest, MissingTransformIsAddedFirst)
{
    Kyvex::GameObject& gameObject = NewBareGameObject("Bare");
    gameObject.AppendComponentRaw(&New<TestComponent>());
    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.messages, std::vector<std::string>{"Transform component could not be found on game object. Adding one!"});
    // The new Transform stands before the component that was already listed, so index 0 is the
    // Transform again.
    EXPECT_EQ(ComponentClassIDs(gameObject), (std::vector<int>{4, 33}));
}

TEST_F(GameObjectTest, ComponentMissingFromItsGameObjectsListIsReaddedOnce)
{
    Kyvex::GameObject& gameObject = NewGameObject("Owner");
    TestComponent& component = New<TestComponent>();
    // Sets only the component's side of the link; the game object's list does not know it yet.
    component.SetGameObjectInternal(&gameObject);
    LogCapture log;
    component.CheckConsistency();
    // The first check has added the entry, so the second finds nothing to mend. A second message
    // or a second entry would mean that the repair does not settle.
    component.CheckConsistency();
    EXPECT_EQ(log.messages, std::vector<std::string>{"CheckConsistency: GameObject does not reference component MeshFilter. Fixing."});
    EXPECT_EQ(gameObject.GetComponentIndex(&component), 1);
}

// Loaded objects are repaired before they are woken.
TEST_F(GameObjectTest, LoadedObjectsAreRepairedBeforeTheirAwake)
{
    auto& gameObject = Loaded<Kyvex::GameObject>(80002);
    auto& transform = Loaded<Transform>(80004);
    auto& component = Loaded<TestComponent>(80006, "component");
    gameObject.AppendComponentRaw(&transform);
    gameObject.AppendComponentRaw(&component);
    // Gives the component two entries, so the repair has something to remove before anything is
    // woken.
    gameObject.AppendComponentRaw(&component);  // a duplicate entry, as a damaged file may hold

    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(gameObject);
    queue.Add(transform);
    queue.Add(component);
    LogCapture log;
    queue.RegisterObjects();
    EXPECT_EQ(log.messages,
              std::vector<std::string>{"Object GameObject (named '') has multiple entries of the same MeshFilter component. Removing it!"});
    // Registering has run the repair and one check of the component, although it was listed twice.
    // No awake line is present yet.
    EXPECT_EQ(Journal(), std::vector<std::string>{"Check:component"});

    queue.AwakeAllLoaded();
    // The awake line follows the check, so the component is woken with the duplicate already gone.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Check:component", "Awake:component:3"}));
    EXPECT_EQ(ComponentClassIDs(gameObject), (std::vector<int>{4, 33}));
    // After registering, the ID chosen above leads to the object through the map.
    EXPECT_EQ(InstanceIDToObject(80002), &gameObject);
}
