/*
 * Clones components, game objects and single assets, then checks what the copies contain, where
 * they are placed and when they are woken. CloneObject does the whole job in one call, while
 * CloneObjectImpl and AwakeClonedObjects split copying from waking and share a remap table. Cloned
 * game objects go through Keep, which notes the instance ID of the root; TearDown destroys those
 * hierarchies before the base fixture's own clean-up runs.
 */
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Tests/Cloning/CloneTestSupport.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
class CloneTest : public ObjectModelTest
{
protected:
    void TearDown() override
    {
        // Empty services replace whatever a test installed, so its adoptScript callback does not
        // reach the next test.
        SetCloneServices(CloneServices());
        for (int id : m_Clones)
        {
            // IDs are kept instead of pointers, so a clone that is already gone is simply not
            // found and gets skipped.
            if (Object* clone = FindLoadedObject(id))
            {
                auto* gameObject = static_cast<Kyvex::GameObject*>(clone);
                DestroyHierarchy(*gameObject);
            }
        }
        ObjectModelTest::TearDown();
    }

    // Remembers a cloned root game object for destruction.
    Kyvex::GameObject& Keep(Object* clone)
    {
        // The cast is unchecked. A test that clones a component must pass the component's game
        // object here, and an asset clone must not come here at all.
        auto* gameObject = static_cast<Kyvex::GameObject*>(clone);
        m_Clones.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Works from the leaves up: children first, then the components, then the game object. Each
    // child is unlinked from the parent's list before the recursion, which makes the loop end and
    // leaves the parent no entry for a destroyed child.
    static void DestroyHierarchy(Kyvex::GameObject& gameObject)
    {
        Transform& transform = TransformOf(gameObject);
        while (transform.GetChildrenCount() > 0)
        {
            Transform& child = transform.GetChild(transform.GetChildrenCount() - 1);
            transform.RemoveChildEntry(&child);
            // The recursion destroys the child's Transform too, so the child reference must not be
            // used after this call.
            DestroyHierarchy(*child.GetGameObject());
        }
        gameObject.SetActive(false);
        // The IDs are collected before the list is emptied, since afterwards the game object no
        // longer leads to its components.
        std::vector<int> ids;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentAtIndex(i).GetInstanceID());
        while (gameObject.GetComponentCount() > 0)
            gameObject.RemoveComponentAtIndex(gameObject.GetComponentCount() - 1);
        for (int id : ids)
            DestroyObjectByInstanceID(id);
        DestroyObjectByInstanceID(gameObject.GetInstanceID());
    }

private:
    std::vector<int> m_Clones;
};
}

TEST_F(CloneTest, CloningAComponentCopiesItsGameObjectAndAnswersTheComponentsClone)
{
    Kyvex::GameObject& hero = NewGameObject("Hero");
    hero.SetLayer(4);
    TestReferrer& referrer = Add<TestReferrer>(hero);
    referrer.value = 42;
    TransformOf(hero).SetLocalPosition(Vector3f(1, 2, 3));

    Object* clone = CloneObject(referrer);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassID(), TestReferrer::kClassID);
    auto& cloneReferrer = static_cast<TestReferrer&>(*clone);
    // The clone answered for a component is that component's copy, so the root to destroy is
    // reached through it.
    Kyvex::GameObject& cloneHero = Keep(cloneReferrer.GetGameObject());
    EXPECT_NE(&cloneHero, &hero);
    EXPECT_STREQ(cloneHero.GetName(), "Hero(Clone)");
    EXPECT_STREQ(hero.GetName(), "Hero");
    EXPECT_EQ(cloneHero.GetLayer(), 4u);
    EXPECT_TRUE(cloneHero.IsActive());
    EXPECT_EQ(cloneReferrer.value, 42);
    // The Transform and the referrer: nothing was left out and nothing was added twice.
    ASSERT_EQ(cloneHero.GetComponentCount(), 2);
    EXPECT_EQ(TransformOf(cloneHero).GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(CloneTest, HierarchyIsCopiedInOrderAndTheCloneStartsAsARoot)
{
    Kyvex::GameObject& world = NewGameObject("World");
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    SetParent(root, world);
    SetParent(first, root);
    SetParent(second, root);

    Kyvex::GameObject& clone = Keep(CloneObject(root));
    Transform& cloneTransform = TransformOf(clone);
    // The source hangs below World, but the link upwards is not copied.
    EXPECT_EQ(cloneTransform.GetParent(), nullptr);
    ASSERT_EQ(cloneTransform.GetChildrenCount(), 2);
    EXPECT_STREQ(cloneTransform.GetChild(0).GetGameObject()->GetName(), "First");
    EXPECT_STREQ(cloneTransform.GetChild(1).GetGameObject()->GetName(), "Second");
    EXPECT_EQ(cloneTransform.GetChild(0).GetParent(), &cloneTransform);
    EXPECT_NE(&cloneTransform.GetChild(0), &TransformOf(first));
    // The flag the hierarchy walks read in place of the child list.
    EXPECT_TRUE(cloneTransform.HasChildren());
    EXPECT_FALSE(cloneTransform.GetChild(0).HasChildren());
    // The copies of the children were attached to the new root only; the source still has its own
    // two.
    EXPECT_EQ(TransformOf(root).GetChildrenCount(), 2);
}

TEST_F(CloneTest, ReferencesInsideTheCopyFollowItAndOthersStay)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, root);
    TestReferrer& inside = Add<TestReferrer>(root);
    TestReferrer& outside = Add<TestReferrer>(root);
    TestComponent& childComponent = Add<TestComponent>(child);
    TestTexture& asset = New<TestTexture>();
    inside.target = PPtr<Object>(&childComponent);
    outside.target = PPtr<Object>(&asset);

    Kyvex::GameObject& clone = Keep(CloneObject(root));
    // Index 0 is the Transform, so the two referrers sit at 1 and 2 in the order they were added.
    // The child's component is at 1 for the same reason.
    auto& cloneInside = static_cast<TestReferrer&>(clone.GetComponentAtIndex(1));
    auto& cloneOutside = static_cast<TestReferrer&>(clone.GetComponentAtIndex(2));
    Kyvex::GameObject& cloneChild = *TransformOf(clone).GetChild(0).GetGameObject();
    EXPECT_EQ(cloneInside.target.GetInstanceID(), cloneChild.GetComponentAtIndex(1).GetInstanceID());
    EXPECT_EQ(cloneOutside.target.GetInstanceID(), asset.GetInstanceID());
    // Remapping works on the copy; the source must still point at its own child.
    EXPECT_EQ(inside.target.GetInstanceID(), childComponent.GetInstanceID());
}

TEST_F(CloneTest, AnAssetIsClonedAloneAndWokenAsFilledByCode)
{
    TestTexture& texture = New<TestTexture>("texture");
    texture.SetHideFlags(4);
    Journal().clear();
    TempRemapTable table;
    Object* clone = CloneObjectImpl(texture, table);
    ASSERT_EQ(table.size(), 1u);
    // The table pairs the source's ID with its clone; an asset brings nothing else along, hence
    // the single entry.
    EXPECT_EQ(table[0].first, texture.GetInstanceID());
    EXPECT_TRUE(Journal().empty());  // not woken before AwakeClonedObjects
    AwakeClonedObjects(table);
    // Nothing stands between the colons because the clone did not take over the label "texture".
    // The 4 is the awake mode and not the source's hide flags, which the next check shows as 0 on
    // the clone.
    EXPECT_EQ(Journal(), std::vector<std::string>{"Awake::4"});
    EXPECT_EQ(clone->GetHideFlags(), 0u);
    // Destroyed directly, because Keep would treat the texture as a game object.
    DestroyObjectByInstanceID(clone->GetInstanceID());
}

TEST_F(CloneTest, RectTransformLayoutIsCopied)
{
    Kyvex::GameObject& panel = NewBareGameObject("Panel");
    // The game object starts without a Transform, so the RectTransform becomes component 0.
    UI::RectTransform& rect = Add<UI::RectTransform>(panel);
    rect.SetSizeDelta(Vector2f(30, 40));
    rect.SetAnchoredPosition(Vector2f(5, 6));
    Kyvex::GameObject& clone = Keep(CloneObject(panel));
    ASSERT_EQ(clone.GetComponentClassIDAtIndex(0), UI::RectTransform::kClassID);
    auto& cloneRect = static_cast<UI::RectTransform&>(clone.GetComponentAtIndex(0));
    EXPECT_EQ(cloneRect.GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(cloneRect.GetAnchoredPosition(), Vector2f(5, 6));
}

TEST_F(CloneTest, ScriptSetUpRunsWithoutTheInstanceIDMapLock)
{
    // Another thread must be able to take the map lock while a script's
    // managed object is being set up (the loading thread does, under its
    // own locks).
    static int adopted;
    // The counter is static and keeps its value between runs of this test in one process.
    adopted = 0;
    CloneServices services;
    services.adoptScript = [](Object& source, Object& clone) {
        // std::launch::async forces a separate thread; a deferred task would run only when waited
        // for, on this same thread.
        auto other = std::async(std::launch::async, [] {
            Object::LockInstanceIDMap();
            Object::UnlockInstanceIDMap();
        });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        ++adopted;
    };
    SetCloneServices(services);
    Kyvex::GameObject& scripted = NewGameObject("Scripted");
    Add<TestScript>(scripted);
    Keep(CloneObject(scripted));
    // One call for a game object, a Transform and a script: only the script is handed to
    // adoptScript.
    EXPECT_EQ(adopted, 1);
}

TEST_F(CloneTest, AClonedBehaviourJoinsTheUpdateListsOnlyWhenEnabled)
{
    for (bool enabled : {true, false})
    {
        Kyvex::GameObject& source = NewGameObject("Walker");
        TestNativeBehaviour& behaviour = Add<TestNativeBehaviour>(source, "walker");
        behaviour.SetEnabled(enabled);
        Object* clone = CloneObject(behaviour);
        ASSERT_NE(clone, nullptr);
        auto& cloned = static_cast<TestNativeBehaviour&>(*clone);
        Keep(cloned.GetGameObject());
        // The host is active in both rounds, so the enabled flag alone decides about list
        // membership.
        EXPECT_TRUE(cloned.GetGameObject()->IsActive());
        EXPECT_EQ(cloned.GetEnabled(), enabled);
        EXPECT_EQ(cloned.IsAddedToManager(), enabled) << (enabled ? "enabled" : "disabled");
    }
}

TEST_F(CloneTest, CloneWithPoseIsPlacedInWorldSpace)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    TransformOf(parent).SetLocalPosition(Vector3f(10, 0, 0));
    Object* clone = CloneObjectWithPose(child, Vector3f(1, 2, 3), Quaternionf::identity());
    Kyvex::GameObject& placed = Keep(clone);
    EXPECT_STREQ(placed.GetName(), "Child(Clone)");
    EXPECT_EQ(TransformOf(placed).GetParent(), nullptr);
    // The parent's offset of 10 must not show up: the clone is a root, and the pose is taken as
    // its world position.
    EXPECT_EQ(TransformOf(placed).GetPosition(), Vector3f(1, 2, 3));
}

TEST_F(CloneTest, RectTransformIsLaidOutBeforeItIsPlaced)
{
    Kyvex::GameObject& panel = NewBareGameObject("Panel");
    UI::RectTransform& rect = Add<UI::RectTransform>(panel);
    rect.SetSizeDelta(Vector2f(30, 40));
    Kyvex::GameObject& clone = Keep(CloneObjectWithPose(panel, Vector3f(7, 8, 0), Quaternionf::identity()));
    auto& cloneRect = static_cast<UI::RectTransform&>(clone.GetComponentAtIndex(0));
    EXPECT_EQ(cloneRect.GetPosition(), Vector3f(7, 8, 0));
    EXPECT_EQ(cloneRect.GetAnchoredPosition(), Vector2f(7, 8));  // the move is folded into the layout
    // The width still equals the size delta of 30, so placing the clone moved it without resizing
    // it.
    EXPECT_FLOAT_EQ(cloneRect.GetRect().width, 30.0f);
}
