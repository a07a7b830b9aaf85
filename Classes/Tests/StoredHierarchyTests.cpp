// Scenes whose stored hierarchy is broken in one place: each is loaded by the
// player's start-up on a fresh engine, must come out consistent (every child
// names its parent, each listed once, no loop), keep working (activation,
// world values, destruction) and be deleted once at clean-up.
#include <set>
#include <string>
#include <vector>

#include "Classes/App/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Layouts of the struct types that GameObjectText uses by name; both tests put them ahead of the
// objects in the data text.
const char kRecords[] =
    "struct Vector3f\n  float x 0\n  float y 0\n  float z 0\nend\n"
    "struct Quaternionf\n  float x 0\n  float y 0\n  float z 0\n  float w 1\nend\n"
    "struct pair\n  int first 0\n  PPtr<Component> second 0 0\nend\n";

// A game object with local ID `id` and its Transform (id + 1) listing the
// stored references `children` and `father` ("<file ID> <path ID>" each).
std::string GameObjectText(int id, const std::string& name, const std::string& children, const std::string& father,
                           int transformID = 0)
{
    // A transformID of 0 selects the object's own Transform, id + 1. Passing 17 for object 12
    // makes it list another object's Transform, while its own, 13, is still written and still
    // names object 12.
    const std::string transform = std::to_string(transformID ? transformID : id + 1);
    // Each Transform sits one unit above its parent, unrotated and unscaled, so a world y equals
    // the number of transforms from the root down: Root 1, A 2 and C 3 in the valid scene. Both
    // tests rely on this.
    return "object " + std::to_string(id) + " 1 GameObject version 4\n"
           "  pair[] m_Component { 4 0 " + transform + " } flags 0x10041\n"
           "  UInt32 m_Layer 0\n  string m_Name \"" + name + "\"\n  UInt16 m_Tag 0\n  bool m_IsActive 1\nend\n"
           "object " + std::to_string(id + 1) + " 4 Transform\n"
           "  PPtr<GameObject> m_GameObject 0 " + std::to_string(id) + " flags 0x10041\n"
           "  Quaternionf m_LocalRotation 0 0 0 1\n  Vector3f m_LocalPosition 0 1 0\n  Vector3f m_LocalScale 1 1 1\n"
           "  PPtr<Transform>[] m_Children " + children + " flags 0x10041\n"
           "  PPtr<Transform> m_Father " + father + "\nend\n";
}

// Searches the live objects at each call, so the result reflects destruction but its pointers must
// not be kept across one. The class ID filter is what makes the cast valid.
std::vector<Kyvex::GameObject*> LoadedGameObjects()
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(kClassID_GameObject, found, false);
    std::vector<Kyvex::GameObject*> gameObjects;
    for (Object* object : found)
        gameObjects.push_back(static_cast<Kyvex::GameObject*>(object));
    return gameObjects;
}

// Dereferences without a check, so the game object must have a Transform.
Transform& TransformOf(Kyvex::GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryTransform());
}

// Returns the first match, so it is only useful for names that occur once; null when there is
// none.
Kyvex::GameObject* Named(const std::string& name)
{
    for (Kyvex::GameObject* gameObject : LoadedGameObjects())
    {
        if (name == gameObject->GetName())
            return gameObject;
    }
    return nullptr;
}

// "<name>(<child>,...)" for every root, sorted, so a table can state the result.
std::string Describe(Transform& transform)
{
    std::string text = transform.GetGameObject()->GetName();
    if (transform.GetChildrenCount() == 0)
        return text;
    text += "(";
    // Children keep their stored order, so an expected text such as "Root(A(C),B)" checks sibling
    // order too. The recursion takes one call per level, which suits the small scenes of the table
    // but not the deep chain.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        text += (i ? "," : "") + Describe(transform.GetChild(i));
    return text + ")";
}

// The set makes the text independent of the order in which objects are found. Transforms caught in
// a loop have no root above them and would be absent from the text, so a comparison with the
// expected tree fails.
std::string DescribeRoots()
{
    std::set<std::string> roots;
    for (Kyvex::GameObject* gameObject : LoadedGameObjects())
    {
        if (!TransformOf(*gameObject).GetParent())
            roots.insert(Describe(TransformOf(*gameObject)));
    }
    std::string text;
    for (const std::string& root : roots)
        text += (text.empty() ? "" : " ") + root;
    return text;
}

// Every Transform is its children's parent, lists each once and is reached
// from a root.
void ExpectConsistentHierarchy()
{
    std::vector<Kyvex::GameObject*> gameObjects = LoadedGameObjects();
    for (Kyvex::GameObject* gameObject : gameObjects)
    {
        Transform& transform = TransformOf(*gameObject);
        // A fresh set for each parent: a second insert of the same child answers false and exposes
        // a duplicate link.
        std::set<Transform*> listed;
        for (Transform* child : transform.GetChildren())
        {
            ASSERT_NE(child, nullptr) << gameObject->GetName();
            EXPECT_EQ(child->GetParent(), &transform) << gameObject->GetName();
            EXPECT_TRUE(listed.insert(child).second) << gameObject->GetName();
        }
        // The depth counts ancestors and is 0 for a root, so it can't exceed the number of loaded
        // objects in a tree without loops.
        EXPECT_LE(transform.GetHierarchyDepth(), int(gameObjects.size())) << gameObject->GetName();
    }
}

class StoredHierarchyTest : public StartupTest
{
};

// Each case after the first replaces one object's text of the valid scene and states both the
// resulting tree and the exact CheckConsistency messages, in order.
TEST_F(StoredHierarchyTest, BrokenLinksAreRepairedBeforeTheSceneWakesAndEachObjectIsDeletedOnce)
{
    // Root (10/11) holds A (12/13) and B (14/15); A holds C (16/17).
    struct Case
    {
        const char* what;
        std::string root, a, b, c;
        std::string expectedRoots;
        std::vector<std::string> expectedErrors;
    };
    // Covers references that lead to no Transform: path ID 99 or 0, file ID 3 or -1, and the
    // largest signed 64-bit path ID. The bad entry is dropped and its siblings keep their order.
    const std::string kNotLoaded = "CheckConsistency: Transform child can't be loaded";
    // Reported once per child, however many extra links there are: the list 13, 13, 15, 13 gives
    // one message and leaves A first and B second.
    const std::string kTwice =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    // The child's own father reference wins over the parent's list. C is listed by A, but with
    // father 15 it moves under B; with father 12, which is a game object and no Transform, it
    // becomes a root.
    const std::string kOtherParent = "CheckConsistency: Transform child has another parent";
    const std::string kAnotherTransform =
        "CheckConsistency: GameObject lists another Transform; the hierarchy moves to it";
    // When A names itself, detaching it makes it a root, and Root's link to it then counts as
    // another-parent, hence two messages. When Root and A name each other, A is detached and Root
    // follows C among its children, with one message.
    const std::string kLoop = "CheckConsistency: Transform is its own ancestor; detached from its parent";
    // References are pairs of file ID and path ID, so "0 13 0 15" lists the Transforms of A and B,
    // and "0 0" as father means a root.
    const std::string root = GameObjectText(10, "Root", "0 13 0 15", "0 0");
    const std::string a = GameObjectText(12, "A", "0 17", "0 11");
    const std::string b = GameObjectText(14, "B", "", "0 11");
    const std::string c = GameObjectText(16, "C", "", "0 13");
    const Case cases[] = {
        {"valid", root, a, b, c, "Root(A(C),B)", {}},
        {"child with a missing path ID", GameObjectText(10, "Root", "0 13 0 99 0 15", "0 0"), a, b, c,
         "Root(A(C),B)", {kNotLoaded}},
        {"child in a file that is not referenced", GameObjectText(10, "Root", "0 13 3 15", "0 0"), a, b, c,
         "Root(A(C),B)", {kNotLoaded}},
        {"child with file ID -1", GameObjectText(10, "Root", "0 13 -1 15", "0 0"), a, b, c, "Root(A(C),B)",
         {kNotLoaded}},
        {"child with path ID 0", GameObjectText(10, "Root", "0 0 0 13 0 15", "0 0"), a, b, c, "Root(A(C),B)",
         {kNotLoaded}},
        {"child with the largest path ID", GameObjectText(10, "Root", "0 13 0 9223372036854775807 0 15", "0 0"), a,
         b, c, "Root(A(C),B)", {kNotLoaded}},
        {"child listed twice", GameObjectText(10, "Root", "0 13 0 13 0 15 0 13", "0 0"), a, b, c, "Root(A(C),B)",
         {kTwice}},
        {"child naming another parent", root, a, b, GameObjectText(16, "C", "", "0 15"), "Root(A,B(C))",
         {kOtherParent}},
        {"parent that is a game object", root, a, b, GameObjectText(16, "C", "", "0 12"), "C Root(A,B)",
         {kOtherParent}},
        {"transform that is its own parent", root, GameObjectText(12, "A", "0 17", "0 13"), b, c, "A(C) Root(B)",
         {kLoop, kOtherParent}},
        {"two transforms parenting each other", GameObjectText(10, "Root", "0 13 0 15", "0 13"), a, b, c,
         "A(C,Root(B))", {kLoop}},
        {"game object listing another's Transform", root, GameObjectText(12, "A", "0 17", "0 11", 17), b, c,
         "Root(A(C),B)", {kAnotherTransform}},
    };
    // Inside the loop c is the case and hides the text c above, so c.c is the object text of C.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteData(kRecords + MainDataDescription(c.root + c.a + c.b + c.c));
        RunWithFreshEngine([&] {
            InstallEngineModules();
            ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
            ASSERT_TRUE(PlayerInitEngineGraphics());
            // Capturing starts after the engine's start-up, so only messages from the first scene
            // onwards are collected.
            LogCapture log;
            PlayerStartFirstScene();
            ExpectConsistentHierarchy();
            EXPECT_EQ(DescribeRoots(), c.expectedRoots);
            std::vector<std::string> errors;
            for (const std::string& message : log.messages)
            {
                // Matches the prefix at position 0 only; other log messages don't count as errors.
                if (message.rfind("CheckConsistency: ", 0) == 0)
                    errors.push_back(message);
            }
            EXPECT_EQ(errors, c.expectedErrors);
            // The repaired scene keeps working: reactivation, world values
            // and destruction of a subtree, then the clean-up of the rest.
            Kyvex::GameObject& rootObject = *Named("Root");
            rootObject.SetActive(false);
            rootObject.SetActive(true);
            EXPECT_TRUE(rootObject.IsActive());
            // With local offsets of 1 throughout, every world y must be at least 1 whatever shape
            // the repair gave the tree.
            for (Kyvex::GameObject* gameObject : LoadedGameObjects())
                EXPECT_GE(TransformOf(*gameObject).GetPosition().y, 1.0f) << gameObject->GetName();
            // In the case of mutual parents A is the root of the whole scene, so Root goes with
            // it; rootObject must not be used from here on.
            DestroyObjectWithChecks(Named("A"));
            ExpectConsistentHierarchy();
            EXPECT_TRUE(PlayerCleanup(true));
        });
    }
}

// A walk that recursed once per level would nest 20000 calls here, so the test shows that loading,
// activation and destruction cope with that depth.
TEST_F(StoredHierarchyTest, AChainTwentyThousandDeepLoadsActivatesAndIsDestroyed)
{
    const int kDepth = 20000;
    std::string objects;
    // About 420 characters an object, 8.4 million in all, reserved at once to avoid repeated
    // copying while the text grows.
    objects.reserve(size_t(kDepth) * 420);
    for (int i = 0; i < kDepth; ++i)
    {
        // Game objects take even IDs and Transforms the next odd ones: link 0 is 10/11 and link 1
        // is 12/13. From id, the next Transform is id + 3 and the previous one id - 1; the last
        // link has no child and the first no father.
        const int id = 10 + 2 * i;
        const std::string child = i + 1 < kDepth ? "0 " + std::to_string(id + 3) : "";
        const std::string father = i ? "0 " + std::to_string(id - 1) : "0 0";
        objects += GameObjectText(id, i ? "Link" : "Root", child, father);
    }
    WriteData(kRecords + MainDataDescription(objects));
    RunWithFreshEngine([&] {
        InstallEngineModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        PlayerStartFirstScene();
        Kyvex::GameObject& root = *Named("Root");
        Transform* leaf = &TransformOf(root);
        // Goes down in a loop and stops at the one transform without children.
        while (leaf->GetChildrenCount() == 1)
            leaf = &leaf->GetChild(0);
        // The leaf has 19999 ancestors and, with one unit per level, a world y of 20000, which a
        // float holds exactly.
        EXPECT_EQ(leaf->GetHierarchyDepth(), kDepth - 1);
        EXPECT_FLOAT_EQ(leaf->GetPosition().y, float(kDepth));
        EXPECT_TRUE(leaf->GetGameObject()->IsActive());
        // Only the root is switched, so the leaf's answer shows that the state reaches the bottom
        // of the chain.
        root.SetActive(false);
        EXPECT_FALSE(leaf->GetGameObject()->IsActive());
        root.SetActive(true);
        EXPECT_TRUE(leaf->GetGameObject()->IsActive());
        // The lower half leaves its parent and goes in one walk; the clean-up
        // takes the upper half from its root.
        Transform* middle = leaf;
        // Climbs 9999 steps from depth 19999 to depth 10000. The subtree there holds depths 10000
        // to 19999, so destroying it leaves 10000 objects.
        for (int step = 0; step < kDepth / 2 - 1; ++step)
            middle = middle->GetParent();
        ASSERT_EQ(middle->GetHierarchyDepth(), kDepth / 2);
        DestroyObjectWithChecks(middle->GetGameObject());
        // Neither middle nor leaf may be used any more, as both were in the destroyed half.
        EXPECT_EQ(LoadedGameObjects().size(), size_t(kDepth / 2));
        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_TRUE(LoadedGameObjects().empty());
    });
}
} // namespace
