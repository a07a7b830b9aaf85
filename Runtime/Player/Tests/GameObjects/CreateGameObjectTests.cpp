/*
 * Checks the ways of making a game object with its components by class name, and the script call
 * that adds a component by managed type. Names are passed as a list ended by a null pointer and
 * handled one after another, so a bad name is logged and the rest still go in. LogCapture records
 * message, mode and instance ID side by side, and the tests use these to tell errors, script
 * warnings and plain refusals apart. Later tests let script code destroy the game object during
 * the call, after which it may be neither used nor named in the log.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

using Kyvex::GameObject;

namespace
{
class CreateGameObjectTest : public GameObjectsTest
{
protected:
    // Mover starts without a script ID; tests that need an existing script asset set one
    // themselves.
    FakeClass mover{.name = "Mover"};
    FakeScripting scripting{{&mover}};
};
}

// Engine names, with or without the namespace prefix, in the given order;
// the Transform comes in as the first class's requirement.
TEST_F(CreateGameObjectTest, ComponentsAreAddedByNameToAnActiveGameObject)
{
    LogCapture log;
    // The closing null ends the variable argument list and is required, as the callee has no other
    // way to know where the names stop. MeshFilter brings the Transform, which gives 4, 33, 65,
    // 23.
    GameObject& gameObject = Track(CreateGameObject("Crate", "MeshFilter", "KyvexEngine.BoxCollider", "MeshRenderer", nullptr));
    EXPECT_STREQ(gameObject.GetName(), "Crate");
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 33, 65, 23}));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_LT(gameObject.GetInstanceID(), 0);

    // A null first name ends the list at once. The game object then has no components at all, not
    // even a Transform, because that comes in only by name or as a requirement.
    GameObject& empty = Track(CreateGameObject("", static_cast<const char*>(nullptr), nullptr));  // no names
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetComponentCount(), 0);
}

// Names that are no component are logged, without an instance ID, and skipped.
TEST_F(CreateGameObjectTest, NamesThatAreNoComponentAreLoggedAndSkipped)
{
    LogCapture log;
    GameObject& gameObject = Track(CreateGameObject("Odd", "Transform", "Nope", "Texture2D", "KyvexEngine.Missing",
                                                    "KyvexEngine.Rigidbody", nullptr));
    // The namespace prefix is removed before the lookup, so "KyvexEngine.Missing" is reported as
    // 'Missing'.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Can't add component because class 'Nope' doesn't exist!",
                                                      "Can't add component because 'Texture2D' is not derived from Component.",
                                                      "Can't add component because class 'Missing' doesn't exist!"}));
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(log.modes, (std::vector<int>{kObjectLogError, kObjectLogError, kObjectLogError}));
    // Transform and Rigidbody stand at the two ends of the list, so this shows that the three bad
    // names between them did not stop the loop.
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54}));
}

// A name that no engine class bears but a script asset's class does.
TEST_F(CreateGameObjectTest, AScriptClassNameAddsAScriptComponent)
{
    mover.scriptID = 70010;
    GameObject& gameObject = Track(CreateGameObject("Player", "Transform", "Mover", nullptr));
    ASSERT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 114}));
    EXPECT_EQ(static_cast<TestScriptComponent&>(gameObject.GetComponentAtIndex(1)).scriptClass, Handle(mover));
}

TEST_F(CreateGameObjectTest, HideFlagsAndInactiveCreation)
{
    GameObject& hidden = Track(CreateGameObjectWithHideFlags("Hidden", false, 1, "Transform", "Rigidbody", nullptr));
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(hidden.GetHideFlags(), 1u);
    // The hide flags are given to the components as well as to the game object; index 1 is the
    // Rigidbody, after the Transform.
    EXPECT_EQ(hidden.GetComponentAtIndex(1).GetHideFlags(), 1u);
    // The first entry ends in 0 for this inactive game object. The journal is not cleared here, so
    // the comparison also shows that adding the Transform writes no entry.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:Rigidbody:0", "Awake:Rigidbody:4"}));
}

TEST_F(CreateGameObjectTest, TheScriptConstructorNamesAndPlacesTheGameObject)
{
    GameObject& unnamed = Track(CreateGameObjectWithName(nullptr));
    EXPECT_STREQ(unnamed.GetName(), "New Game Object");
    // Unlike CreateGameObject with an empty name list, this call adds a Transform without being
    // asked.
    EXPECT_EQ(ClassIDs(unnamed), std::vector<int>{4});
    EXPECT_STREQ(Track(CreateGameObjectWithName("Named")).GetName(), "Named");
}

// The script call that adds a component by managed type.
class AddComponentFromScriptTypeTest : public CreateGameObjectTest
{
protected:
    FakeClass rigidbody{.name = "Rigidbody", .nameSpace = "KyvexEngine"};
    FakeClass texture{.name = "Texture2D", .nameSpace = "KyvexEngine"};
    FakeClass stranger{.name = "Stranger", .nameSpace = "Somewhere"};
    // Lists Mover again beside the engine types, because the base fixture's scripting knows Mover
    // only. As a member of the derived class it is built after that one and destroyed before it.
    FakeScripting types{{&mover, &rigidbody, &texture, &stranger}};

    void SetUp() override
    {
        CreateGameObjectTest::SetUp();
        // Marks these three as non-script classes, so they are resolved as engine types; Mover
        // keeps its default and stays a script.
        for (FakeClass* engineType : {&rigidbody, &texture, &stranger})
            engineType->isScript = false;
    }
};

TEST_F(AddComponentFromScriptTypeTest, TypesThatNameNoComponentClassAreWarnedAbout)
{
    GameObject& gameObject = NewGameObject("G");
    LogCapture log;
    EXPECT_EQ(AddComponentFromScriptType(gameObject, nullptr), nullptr);
    EXPECT_EQ(AddComponentFromScriptType(gameObject, Handle(stranger)), nullptr);
    // No type at all and a type outside the engine's namespace get separate texts. Both are script
    // warnings without an instance ID, whereas a refused addition is logged plainly with the game
    // object's ID.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"AddComponent asking for invalid type",
                                                      "AddComponent asking for \"Stranger\" which is not a Kyvex engine type."}));
    EXPECT_EQ(log.modes, (std::vector<int>{kObjectLogScriptWarning, kObjectLogScriptWarning}));
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{0, 0}));
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});
}

TEST_F(AddComponentFromScriptTypeTest, EngineAndScriptTypesGiveTheNewComponentsWrapper)
{
    GameObject& gameObject = NewGameObject("G");
    ScriptingObjectPtr body = AddComponentFromScriptType(gameObject, Handle(rigidbody));
    ASSERT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54}));
    // With these test services the wrapper is the component's own address, so comparing pointers
    // shows which component was returned.
    EXPECT_EQ(body, reinterpret_cast<ScriptingObjectPtr>(gameObject.QueryComponentExact(54)));

    // A script type without a script asset gets one made first.
    ScriptingObjectPtr script = AddComponentFromScriptType(gameObject, Handle(mover));
    ASSERT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 114}));
    auto& component = static_cast<TestScriptComponent&>(gameObject.GetComponentAtIndex(2));
    EXPECT_EQ(script, reinterpret_cast<ScriptingObjectPtr>(&component));
    EXPECT_EQ(types.createdScripts, std::vector<std::string>{"Mover"});
    EXPECT_EQ(component.scriptClass, Handle(mover));
    // Mover's ID is read after the call, as this test never sets one: the component must refer to
    // the asset made during the call.
    EXPECT_EQ(component.scriptInstanceID, mover.scriptID);
}

// A refused addition is logged as plain text with the game object's ID.
TEST_F(AddComponentFromScriptTypeTest, RefusalsAreLoggedWithTheGameObject)
{
    GameObject& gameObject = NewGameObject("G");
    LogCapture log;
    EXPECT_EQ(AddComponentFromScriptType(gameObject, Handle(texture)), nullptr);
    // Succeeds and logs nothing; it is there to make the next, identical call a duplicate.
    AddComponentFromScriptType(gameObject, Handle(rigidbody));
    EXPECT_EQ(AddComponentFromScriptType(gameObject, Handle(rigidbody)), nullptr);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Can't add component because 'Texture2D' is not derived from Component.",
                                                      "Can't add component 'Rigidbody' to G because such a component is already added to the game object!"}));
    EXPECT_EQ(log.modes, (std::vector<int>{kObjectLogPlain, kObjectLogPlain}));
    EXPECT_EQ(log.instanceIDs, (std::vector<int>{gameObject.GetInstanceID(), gameObject.GetInstanceID()}));
}

// Script code destroyed the game object after an earlier creation failed:
// the failure is logged without the game object.
TEST_F(AddComponentFromScriptTypeTest, AFailureIsLoggedWithoutAGameObjectThatScriptCodeDestroyed)
{
    FakeClass particles{.name = "ParticleSystem", .nameSpace = "KyvexEngine"};
    particles.isScript = false;
    FakeClass destroyer{.name = "Destroyer"};
    destroyer.scriptID = 70020;
    destroyer.onSetScript = [](TestScriptComponent& component) { DestroyObjectWithChecks(component.GetGameObject()); };
    // The order matters. ParticleSystem fails first and leaves its message, then Destroyer removes
    // the game object, and Mover is never created. The message is logged only after that, when the
    // game object's ID can no longer be given, so the logged ID is 0.
    mover.required = {&particles, &destroyer};
    FakeScripting withRequirements{{&mover, &particles, &destroyer}};
    GameObject& gameObject = NewGameObject("G");
    int gameObjectID = gameObject.GetInstanceID();

    LogCapture log;
    EXPECT_EQ(AddComponentFromScriptType(gameObject, Handle(mover)), nullptr);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Can't add component because the component 'ParticleSystem' can't be produced."});
    EXPECT_EQ(log.modes, std::vector<int>{kObjectLogPlain});
    EXPECT_EQ(log.instanceIDs, std::vector<int>{0});
    EXPECT_EQ(FindLoadedObject(gameObjectID), nullptr);
}

// A script that destroys its game object while it is set up: the remaining
// names are not added to the destroyed game object.
TEST_F(CreateGameObjectTest, NamesAfterAScriptThatDestroyedTheGameObjectAreSkipped)
{
    mover.scriptID = 70030;
    mover.onSetScript = [](TestScriptComponent& component) { DestroyObjectWithChecks(component.GetGameObject()); };
    std::vector<int> before;
    // The game object is destroyed before the call returns, so there is no ID to look up. Counting
    // all loaded objects before and after shows instead that nothing stayed behind, such as a
    // Rigidbody made for the destroyed game object.
    Object::FindInstanceIDsOfType(kClassID_Object, before, false);
    LogCapture log;
    // The result is not passed to Track or used in any way, since the game object is already gone.
    CreateGameObject("Doomed", "Transform", "Mover", "Rigidbody", nullptr);
    std::vector<int> after;
    Object::FindInstanceIDsOfType(kClassID_Object, after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(log.messages.empty());
}
