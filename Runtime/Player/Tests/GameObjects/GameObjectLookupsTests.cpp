/*
 * Checks the lookups by path, tag, main camera, parent, child, class and script, along with the
 * texts that describe objects. The fixture builds one hierarchy of active and inactive objects
 * plus two roots of the same name, and the tests add the components and script classes they need
 * to it. Where many inputs share one procedure, a table of cases is run in a loop with
 * SCOPED_TRACE naming the case. Order of creation matters in several tests, because it shows which
 * of two candidates a search prefers.
 */
#include <string>
#include <vector>

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// The game object must have a transform, since the result is dereferenced unchecked.
Transform& TransformOf(Kyvex::GameObject& gameObject)
{
    return static_cast<Transform&>(*gameObject.QueryTransform());
}

// Turns a failed search into the text "null", so hits and misses can share one column of expected
// strings.
std::string NameOf(Transform* transform)
{
    return transform ? transform->GetGameObject()->GetName() : "null";
}

class GameObjectLookupsTest : public GameObjectsTest
{
protected:
    // Root (untagged) > Child > Leaf, Child > Sleeper (inactive);
    // Root > Hidden (inactive) > Deep; Root > Sibling.
    // Two roots named Twin: the untagged one active first, then a tagged one.
    void SetUp() override
    {
        GameObjectsTest::SetUp();
        root = &NewGameObject("Root");
        child = &Under("Child", *root);
        leaf = &Under("Leaf", *child);
        Under("Sleeper", *child).SetActive(false);
        hidden = &Under("Hidden", *root);
        // Deep is not switched off itself; it is inactive through Hidden, which is deactivated on
        // the next line.
        Under("Deep", *hidden);
        hidden->SetActive(false);
        Under("Sibling", *root);
        // Created before the tagged one, so a search in order of creation alone would return this
        // Twin.
        untaggedTwin = &NewGameObject("Twin");
        taggedTwin = &NewGameObject("Twin");
        taggedTwin->SetTag(7);
    }

    Kyvex::GameObject& Under(const char* name, Kyvex::GameObject& parent)
    {
        // Goes through NewGameObject so that the fixture tracks children too.
        Kyvex::GameObject& gameObject = NewGameObject(name);
        SetParent(gameObject, parent);
        return gameObject;
    }

    // None of these pointers own anything; the fixture destroys the objects by the IDs it tracked.
    Kyvex::GameObject* root = nullptr;
    Kyvex::GameObject* child = nullptr;
    Kyvex::GameObject* leaf = nullptr;
    Kyvex::GameObject* hidden = nullptr;
    Kyvex::GameObject* untaggedTwin = nullptr;
    Kyvex::GameObject* taggedTwin = nullptr;
};

TEST_F(GameObjectLookupsTest, PathSearches)
{
    struct Case
    {
        const char* what;
        const char* from;  // null: the game-object search; else the relative search from this object
        const char* path;
        const char* expected;
    };
    // The two searches differ in where they may start. "Child/Leaf" may begin at any active game
    // object, while "/Child/Leaf" needs Child to be a root and finds nothing. Inactive objects are
    // passed over on the first levels yet found deeper: "Root/Hidden" gives null, but
    // "Root/Child/Sleeper" gives Sleeper.
    const Case cases[] = {
        {"empty path is the transform", "Child", "", "Child"},
        {"'..' is the parent", "Child", "..", "Root"},
        {"'..' of a root is null", "Root", "..", "null"},
        {"'../Sibling' is a sibling", "Child", "../Sibling", "Sibling"},
        {"'..x' is an ordinary name", "Child", "..x", "null"},
        {"a leading '/' searches from the roots", "Leaf", "/Root/Child", "Child"},
        {"a relative search finds an inactive child", "Root", "Hidden/Deep", "Deep"},
        {"segments match whole names", "Root", "Chil", "null"},
        {"a longer segment does not match", "Root", "Childs", "null"},
        {"one segment", nullptr, "Root", "Root"},
        {"a prefix of a name", nullptr, "Roo", "null"},
        {"a name with the prefix", nullptr, "RootX", "null"},
        {"two segments below a non-root", nullptr, "Child/Leaf", "Leaf"},
        {"absolute needs a root", nullptr, "/Child/Leaf", "null"},
        {"absolute from a root", nullptr, "/Root/Child/Leaf", "Leaf"},
        {"absolute with nothing after '/'", nullptr, "/", "null"},
        {"an inactive first level is skipped", nullptr, "Root/Hidden", "null"},
        {"deeper levels are searched inactive too", nullptr, "Root/Child/Sleeper", "Sleeper"},
        {"an inactive game object is not a start", nullptr, "Hidden/Deep", "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform* found = nullptr;
        if (c.from)
        {
            // Works for direct children of Root, such as Child. "Root/Root" and "Root/Leaf" match
            // nothing, so those two starting points are filled in by hand below.
            Transform* from = FindGameObjectWithPath(std::string("Root/") + c.from);
            if (std::string(c.from) == "Root")
                from = &TransformOf(*root);
            if (std::string(c.from) == "Leaf")
                from = &TransformOf(*leaf);
            ASSERT_NE(from, nullptr);
            found = FindRelativeTransformWithPath(*from, c.path, false);
        }
        else
            found = FindGameObjectWithPath(c.path);
        EXPECT_EQ(NameOf(found), c.expected);
    }
    // Tagged objects are searched before untagged ones.
    EXPECT_EQ(FindGameObjectWithPath("Twin"), &TransformOf(*taggedTwin));
    // Tag 7 was set on one Twin in SetUp; no object carries 9.
    EXPECT_EQ(FindGameObjectWithTag(7), taggedTwin);
    EXPECT_EQ(FindGameObjectWithTag(9), nullptr);
}

TEST_F(GameObjectLookupsTest, ASearchNestedPastTheLimitFindsNothing)
{
    Kyvex::GameObject* bottom = leaf;
    std::string path = "Leaf";
    // Builds a path one segment longer than the limit. With a limit of 3 it would be "Leaf/n/n/n",
    // four segments, and cutting it at the last slash would leave exactly three.
    for (int level = 0; level < kMaximumPathSearchDepth; ++level)
    {
        bottom = &Under("n", *bottom);
        path += "/n";
    }
    // From Child, "Leaf/n/n..." takes one nested call per segment.
    const size_t lastSlash = path.rfind('/');
    // Exactly at the limit the search still succeeds, so the failure below comes from the one
    // extra segment.
    EXPECT_NE(FindRelativeTransformWithPath(TransformOf(*child), path.substr(0, lastSlash), false), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(TransformOf(*child), path, false), nullptr);
    // A short search still works after the failed one, so no depth count is left over from it.
    EXPECT_EQ(FindRelativeTransformWithPath(TransformOf(*child), "Leaf", false), &TransformOf(*leaf));
}

TEST_F(GameObjectLookupsTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera)
{
    Kyvex::GameObject& off = NewGameObject("Off");
    std::string error;
    auto* offCamera = static_cast<Behaviour*>(AddComponentWithChecks(off, TestCamera::kClassID, nullptr, &error));
    ASSERT_NE(offCamera, nullptr) << error;
    // This camera has the right tag but is disabled, and the next one is enabled but untagged, so
    // each fails one of the two conditions.
    offCamera->SetEnabled(false);
    off.SetTag(5);
    Kyvex::GameObject& untagged = NewGameObject("Untagged");
    AddComponentWithChecks(untagged, TestCamera::kClassID, nullptr, nullptr);
    EXPECT_EQ(FindMainCamera(), nullptr);

    Kyvex::GameObject& on = NewGameObject("On");
    Kyvex::Component* onCamera = AddComponentWithChecks(on, TestCamera::kClassID, nullptr, nullptr);
    on.SetTag(5);
    // The disabled camera was created earlier and carries the same tag, yet it doesn't hide this
    // one.
    EXPECT_EQ(FindMainCamera(), onCamera);
}

TEST_F(GameObjectLookupsTest, ComponentSearchesAndTexts)
{
    Kyvex::Component* rootBody = AddComponentWithChecks(*root, 54, nullptr, nullptr);
    // Added before the leaf's body, although it is expected after it: results follow the
    // hierarchy, where Child's subtree comes before Hidden, and not the order of adding.
    Kyvex::Component* hiddenBody = AddComponentWithChecks(*hidden, 54, nullptr, nullptr);
    Kyvex::Component* leafBody = AddComponentWithChecks(*leaf, 54, nullptr, nullptr);
    // Child has no body, so the search climbs to Root. Leaf has its own and gets that, so the
    // search begins with the object itself.
    EXPECT_EQ(FindComponentInParents(*child, 54), rootBody);
    EXPECT_EQ(FindComponentInParents(*leaf, 54), leafBody);
    EXPECT_EQ(FindComponentInParents(*child, 65), nullptr);

    std::vector<Kyvex::Component*> active, all;
    GetComponentsInChildren(*root, false, 54, active);
    GetComponentsInChildrenIncludingInactive(*root, 54, all);
    EXPECT_EQ(active, (std::vector<Kyvex::Component*>{rootBody, leafBody}));
    EXPECT_EQ(all, (std::vector<Kyvex::Component*>{rootBody, leafBody, hiddenBody}));

    EXPECT_EQ(DescribeObject(nullptr), "null");
    EXPECT_EQ(DescribeObject(leaf), "Leaf (KyvexEngine.GameObject)");
    // A component is given here and its game object in the next check; both lead to the same path.
    EXPECT_EQ(GetSceneHierarchyPath(*leafBody), "Root/Child/Leaf");
    EXPECT_EQ(FormatSceneHierarchyPath(*leaf), "Scene hierarchy path \"Root/Child/Leaf\"");
    Object* asset = Object::CreateByClassID(28, 0, kMemBaseObject);
    // An asset belongs to no game object, so even the introductory words are left out.
    EXPECT_EQ(FormatSceneHierarchyPath(*asset), "");
    DeleteSingleObject(asset);
    EXPECT_EQ(AsMonoBehaviour(leaf), nullptr);
    EXPECT_EQ(AsMonoBehaviour(nullptr), nullptr);
}

TEST_F(GameObjectLookupsTest, AScriptComponentIsDescribedByItsScriptsClassName)
{
    FakeClass enemy{.name = "Enemy", .nameSpace = "Game"};
    FakeClass plain{.name = "Plain"};
    FakeScripting scripting{{&enemy, &plain}};
    Kyvex::Component* namespaced = AddComponentWithChecks(*leaf, kClassID_MonoBehaviour, Handle(enemy));
    Kyvex::Component* global = AddComponentWithChecks(*child, kClassID_MonoBehaviour, Handle(plain));
    ASSERT_NE(namespaced, nullptr);
    ASSERT_NE(global, nullptr);
    // The namespace "Game" is dropped for scripts, whereas the engine class above is printed with
    // its own.
    EXPECT_EQ(DescribeObject(namespaced), "Leaf (Enemy)");
    EXPECT_EQ(DescribeObject(global), "Child (Plain)");
    EXPECT_EQ(AsMonoBehaviour(namespaced), namespaced);
}
TEST_F(GameObjectLookupsTest, TagNamesFromScriptsAreLookedUpOrRaisedIntoTheScript)
{
    Object* previous = GetManagerContext().GetManager(kTagManagerSlot);
    auto* tags = static_cast<TagManager*>(Object::CreateByClassID(TagManager::kClassID, 0, kMemBaseObject));
    ASSERT_NE(tags, nullptr);
    // The defaults supply "MainCamera" as tag 5, the number the camera test sets directly.
    tags->ResetToDefaults();
    tags->RegisterTag(20000, "Enemy");
    GetManagerContext().SetManager(kTagManagerSlot, tags);
    FakeScripting scripting{{}};

    EXPECT_EQ(ScriptTagStringToTag("MainCamera"), 5);
    EXPECT_EQ(ScriptTagStringToTag("Enemy"), 20000);
    // Checked before the failing lookups, to show that the successful ones raised nothing.
    EXPECT_TRUE(scripting.raisedExceptions.empty());
    // The fake services record an exception instead of throwing it, so the call returns and its
    // result, -1, can be checked.
    EXPECT_EQ(ScriptTagStringToTag(nullptr), -1);
    EXPECT_EQ(ScriptTagStringToTag("Boss"), -1);
    EXPECT_EQ(scripting.raisedExceptions, (std::vector<std::string>{"NullReferenceException: Tag: tag name is null.",
                                                                     "KyvexException: Tag: Boss is not defined."}));
    // The slot is given back before the delete, so the context doesn't point at a freed manager.
    GetManagerContext().SetManager(kTagManagerSlot, previous);
    DeleteSingleObject(tags);
}

TEST_F(GameObjectLookupsTest, ScriptComponentsAreFoundByTheirScriptsClassOrASubclass)
{
    FakeClass base{.name = "Enemy", .scriptID = 40};
    FakeClass boss{.name = "Boss", .parent = &base, .scriptID = 42};
    FakeClass other{.name = "Other", .scriptID = 44};
    FakeClass missing{.name = "Missing", .scriptID = 46};
    // The fake services find classes through this list, so each class that a script ID should lead
    // to has to be in it.
    FakeScripting scripting{{&base, &boss, &other, &missing}};
    Kyvex::Component* otherScript = AddComponentWithChecks(*leaf, kClassID_MonoBehaviour, Handle(other));
    Kyvex::Component* lifeless = AddComponentWithChecks(*leaf, kClassID_MonoBehaviour, Handle(boss));
    Kyvex::Component* bossScript = AddComponentWithChecks(*leaf, kClassID_MonoBehaviour, Handle(boss));
    Kyvex::Component* body = AddComponentWithChecks(*leaf, 54, nullptr, nullptr);
    ASSERT_TRUE(otherScript && lifeless && bossScript && body);
    // Same class as bossScript and added earlier, so a search that ignored the managed object
    // would return this one. For ID 40 the walk rejects Other, passes over this component because
    // its instance class is null, and reaches Boss, whose parent is Enemy.
    static_cast<TestScriptComponent*>(lifeless)->hasManagedObject = false;
    missing.scriptID = 0;  // its asset is gone: no class answers for ID 46

    struct Case
    {
        const char* what;
        int classID;
        int scriptID;
        Kyvex::Component* expected;
    };
    // For kClassID_Component the Transform wins because it is listed first and derives from that
    // class. The script ID counts for MonoBehaviour alone: with 54 the ID 42 is ignored.
    const Case cases[] = {
        {"an engine class by derivation", kClassID_Component, 0, &TransformOf(*leaf)},
        {"an engine class ignores the script", 54, 42, body},
        {"a base script finds a subclass with a managed object", kClassID_MonoBehaviour, 40, bossScript},
        {"the script's own class", kClassID_MonoBehaviour, 44, otherScript},
        {"no script asset", kClassID_MonoBehaviour, 0, nullptr},
        {"a script whose class is missing", kClassID_MonoBehaviour, 46, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindComponentByClassOrScript(*leaf, c.classID, c.scriptID), c.expected);
    }
}
} // namespace
