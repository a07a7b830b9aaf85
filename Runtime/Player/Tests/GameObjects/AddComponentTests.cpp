/*
 * Checks what happens when a component is added to a game object: which additions are refused,
 * what else is created along the way, and what remains afterwards. Tests build game objects
 * through the fixture, make the addition, then look at the returned pointer, the error text or the
 * class IDs in component-list order. Engine classes are given by class ID, script classes by the
 * handle of a FakeClass that a FakeScripting lists. The wake-up journal and the sprite geometry
 * hook outlive a single call, so a test clears or resets them itself where that matters. The last
 * tests let script code destroy objects in the middle of an addition.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"

using Kyvex::GameObject;

namespace
{
class AddComponentTest : public GameObjectsTest
{
};

// Adds the classes in order through the checked path; fails the test on refusal.
void AddAll(GameObject& gameObject, const std::vector<int>& classIDs)
{
    // A fatal assertion in a helper returns from the helper only: at the first refusal the
    // remaining classes are not added, the failure is recorded, and the calling test goes on.
    for (int classID : classIDs)
    {
        std::string error;
        ASSERT_NE(AddComponentWithChecks(gameObject, classID, nullptr, &error), nullptr) << error;
    }
}
}

// Every refusal of an engine class: the message, and nothing changed.
TEST_F(AddComponentTest, RefusalsNameTheRuleAndLeaveTheGameObjectUnchanged)
{
    struct Row
    {
        std::vector<int> existing;  // added first, in order
        int added;
        const char* message;
    };
    // The conflict messages name the component actually present, not the base class the rule is
    // written for: 65 conflicts with 50, 53 and 230, and the 58 found is reported as
    // 'CircleCollider2D'. Row {}, 4 is a duplicate because NewGameObject already gives a
    // Transform. Row {}, 169 is refused instead of completed because its requirement,
    // AudioBehaviour, is abstract, so the text offers classes that would meet it.
    const Row rows[] = {
        {{58}, 65, "Can't add component 'BoxCollider' to G because it conflicts with the existing 'CircleCollider2D' derived component!"},
        {{249}, 250, "Can't add component 'PointEffector2D' to G because it conflicts with the existing 'AreaEffector2D' derived component!"},
        {{54}, 249, "Can't add component 'AreaEffector2D' to G because it conflicts with the existing 'Rigidbody' derived component!"},
        {{23}, 23, "Can't add component 'MeshRenderer' to G because such a component is already added to the game object!"},
        {{}, 4, "Can't add component 'Transform' to G because such a component is already added to the game object!"},
        {{}, 169, "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'G' first."},
        {{}, 56, "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
        {{}, 28, "Can't add component because 'Texture2D' is not derived from Component."},
        {{}, 1, "Can't add component because 'GameObject' is not derived from Component."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.message);
        GameObject& gameObject = NewGameObject("G");
        AddAll(gameObject, row.existing);
        // Taken after the existing components are in, so the later comparison covers the refused
        // addition alone, including any requirement that it might have left behind.
        std::vector<int> before = ClassIDs(gameObject);
        // Starting from a non-empty text shows that a refusal replaces what the string held;
        // appending to it would fail the comparison.
        std::string error = "earlier text";
        EXPECT_EQ(AddComponentWithChecks(gameObject, row.added, nullptr, &error), nullptr);
        EXPECT_EQ(error, row.message);
        EXPECT_EQ(ClassIDs(gameObject), before);
        // Without an error text the refusal is silent.
        EXPECT_EQ(AddComponentWithChecks(gameObject, row.added), nullptr);
    }
}

TEST_F(AddComponentTest, BeingDestroyedAndGeneratedPrefabGameObjectsTakeNoComponents)
{
    // Both refusals come from the state of the game object, not from a class rule: 54 is a class
    // that an ordinary game object accepts.
    GameObject& dying = NewGameObject("Dying");
    dying.MarkAsBeingDestroyed();
    std::string error;
    EXPECT_EQ(AddComponentWithChecks(dying, 54, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");

    GameObject& prefab = NewGameObject("Prefab");
    prefab.SetHideFlags(8);
    prefab.SetPersistentFlag(true);
    EXPECT_EQ(AddComponentWithChecks(prefab, 54, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Rigidbody' to Prefab because the game object is a generated prefab and can only be modified through an AssetPostprocessor.");
    // With the persistent flag and the hide flags both taken back, the very same call succeeds,
    // which ties the refusal above to that state.
    prefab.SetPersistentFlag(false);
    prefab.SetHideFlags(0);
    EXPECT_NE(AddComponentWithChecks(prefab, 54, nullptr, &error), nullptr);
}

// Requirements are created first, each woken as it is attached.
TEST_F(AddComponentTest, RequiredComponentsAreAddedBeforeTheComponentThatNeedsThem)
{
    GameObject& gameObject = NewGameObject("Door");
    // Drops whatever set-up and creation have written, so that the journal compared below holds
    // the entries of this one addition.
    Journal().clear();
    Kyvex::Component* hinge = AddComponentWithChecks(gameObject, 59);
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->GetClassID(), 59);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 59}));
    // Both Rigidbody entries come before the first HingeJoint entry: a requirement is completely
    // woken before the component that needs it is attached, so the joint can count on its body.
    // Creating all components first and waking them afterwards would interleave the entries
    // differently.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:Rigidbody:8", "Awake:Rigidbody:4", "Awake:HingeJoint:8",
                                                   "Awake:HingeJoint:4"}));

    // The collected list itself: requirements first, then the class.
    GameObject& empty = NewGameObject("Empty");
    // The two lists run in different orders. Class 102 requires 4 and 23; the new game object
    // already has 4, so collected becomes 23, 102, which is the order of creation. The scheduled
    // list starts with 102, the class that was asked for.
    ComponentsToAdd collected;
    ComponentsToAdd scheduled;
    ASSERT_TRUE(CollectComponentsToAdd(empty, 102, nullptr, collected, scheduled, nullptr));  // TextMesh
    // Fatal, because the next lines index the list and would read past its end if it were shorter.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].classID, 23);
    EXPECT_EQ(collected[1].classID, 102);
    EXPECT_EQ(scheduled[0].classID, 102);
}

TEST_F(AddComponentTest, RulesThatAllowTheAddition)
{
    struct Row
    {
        std::vector<int> existing;
        int added;
        std::vector<int> result;
    };
    // Conflicts are looked up from the class being added. The rules of 249 list 54, so adding 249
    // beside a Rigidbody is refused in the test of refusals, while here 54 goes in beside an
    // existing 249. In the third row the requirement of 169 names an abstract class, and a
    // component derived from it is enough; nothing further is created.
    const Row rows[] = {
        {{65}, 65, {4, 65, 65}},            // colliders may repeat
        {{249}, 54, {4, 249, 54}},          // the conflict table is directional
        {{82}, 169, {4, 82, 169}},          // an AudioSource meets the AudioBehaviour requirement
        {{}, 81, {4, 81}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.added);
        GameObject& gameObject = NewGameObject("G");
        AddAll(gameObject, row.existing);
        std::string error;
        EXPECT_NE(AddComponentWithChecks(gameObject, row.added, nullptr, &error), nullptr) << error;
        EXPECT_EQ(ClassIDs(gameObject), row.result);
    }
}

// A Canvas needs a RectTransform, which takes the plain Transform's place.
TEST_F(AddComponentTest, CanvasBringsARectTransformThatReplacesThePlainTransform)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& gameObject = NewGameObject("UI");
    GameObject& child = NewGameObject("Child");
    // Builds Parent > UI > Child, so that the replacement has to repair links in both directions:
    // upwards to the parent and downwards from the child.
    SetParent(gameObject, parent);
    SetParent(child, gameObject);
    auto& plain = static_cast<Transform&>(*gameObject.QueryTransform());
    plain.SetLocalPosition(Vector3f(1, 2, 3));
    // The ID is kept because the plain Transform is destroyed by the replacement. The reference
    // must not be used after the addition; only a lookup by ID can show that the object is gone.
    int plainID = plain.GetInstanceID();

    ASSERT_NE(AddComponentWithChecks(gameObject, 223), nullptr);
    // The 224 stands at index 0, where the plain Transform was, and the Canvas follows it. Had it
    // been added as an ordinary requirement, the list would read 4, 224, 223.
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{224, 223}));
    EXPECT_EQ(FindLoadedObject(plainID), nullptr);
    auto& rect = static_cast<Transform&>(*gameObject.QueryTransform());
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rect.GetParent(), parent.QueryTransform());
    EXPECT_EQ(static_cast<Transform&>(*child.QueryTransform()).GetParent(), &rect);
    // Comparing the whole child list shows that the new transform took over the old entry: there
    // is neither a second entry nor a leftover pointer to the destroyed Transform.
    EXPECT_EQ(static_cast<Transform&>(*parent.QueryTransform()).GetChildren(), Transform::TransformList{&rect});
}

// Added beside a sprite renderer, a RectTransform is sized to the sprite it
// shows and pivoted on the sprite's origin; beside one without a sprite it is
// 1 x 1; elsewhere it keeps its defaults.
TEST_F(AddComponentTest, RectTransformAddedBesideASpriteRendererTakesTheSpritesSize)
{
    struct Row
    {
        const char* what;
        std::vector<int> existing;
        UI::RectTransform::SpriteGeometryHook sprites;
        Vector2f sizeDelta, pivot;
    };
    // Returning false means that the renderer shows no sprite; the two output vectors are then
    // left untouched.
    const UI::RectTransform::SpriteGeometryHook noSprite = [](Kyvex::Component&, Vector2f&, Vector2f&) { return false; };
    // The pivot is the place of the sprite's origin within its bounds, as a fraction of the size:
    // with size (2, 4) and lower corner (-0.5, -1) it is 0.5 / 2 = 0.25 across and 1 / 4 = 0.25
    // up.
    const UI::RectTransform::SpriteGeometryHook sprite = [](Kyvex::Component&, Vector2f& size, Vector2f& boundsMin) {
        size = Vector2f(2, 4);
        boundsMin = Vector2f(-0.5f, -1);
        return true;
    };
    // The first row installs a hook that would report a sprite, yet expects the defaults, so the
    // size must depend on the sprite renderer (212) being there and not on the hook alone. The
    // second and third rows give the same result: having no hook and having a hook that finds no
    // sprite are treated alike.
    const Row rows[] = {
        {"no sprite renderer", {23}, sprite, Vector2f(100, 100), Vector2f(0.5f, 0.5f)},
        {"a sprite renderer, no sprite subsystem", {212}, nullptr, Vector2f(1, 1), Vector2f(0.5f, 0.5f)},
        {"a sprite renderer without a sprite", {212}, noSprite, Vector2f(1, 1), Vector2f(0.5f, 0.5f)},
        {"a sprite renderer with a sprite", {212}, sprite, Vector2f(2, 4), Vector2f(0.25f, 0.25f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        UI::RectTransform::SetSpriteGeometryHook(row.sprites);
        GameObject& gameObject = NewGameObject("G");
        AddAll(gameObject, row.existing);
        AddAll(gameObject, {224});
        // The cast gives null if the game object still has its plain Transform, so this also
        // checks that the replacement took place before the size is read.
        auto* rect = dynamic_cast<UI::RectTransform*>(gameObject.QueryTransform());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetSizeDelta(), row.sizeDelta);
        EXPECT_EQ(rect->GetPivot(), row.pivot);
    }
    // The hook is static and not part of the fixture object; left installed, it would size
    // RectTransforms in tests that run later in the same process.
    UI::RectTransform::SetSpriteGeometryHook(nullptr);
}

// A game object found without a Transform gets one through the rules, first.
TEST_F(AddComponentTest, RepairAddsAMissingTransformThroughTheRules)
{
    GameObject& gameObject = Track(CreateGameObject("Bare", "Rigidbody", nullptr));
    // The flag lets the Transform go although the Rigidbody beside it stays, which gives the state
    // to be repaired. The assertion that follows confirms that state before the repair is tried.
    DestroyObjectWithChecks(gameObject.QueryTransform(), kDestroyIgnoreDependents);
    ASSERT_EQ(ClassIDs(gameObject), std::vector<int>{54});
    LogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(log.messages, std::vector<std::string>{"Transform component could not be found on game object. Adding one!"});
    // The repaired Transform goes to the front of the list; simply appending it would give 54, 4.
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54}));
}

// Calls AddComponent directly instead of AddComponentWithChecks. This lower step has refusals of
// its own, with other texts than the checked path gives for the same classes 4 and 56, so a caller
// that skips the checks still gets null and a message.
TEST_F(AddComponentTest, ProducingRefusesASecondTransformAndAClassWithoutInstances)
{
    GameObject& gameObject = NewGameObject("G");
    std::string error;
    EXPECT_EQ(AddComponent(gameObject, kClassID_Transform, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_EQ(AddComponent(gameObject, 56, nullptr, 0, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because the component 'Collider' can't be produced.");
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});
}

// Script components: the script asset's own verdict, the single-instance
// rule and the script's required components.
class AddScriptComponentTest : public GameObjectsTest
{
protected:
    // The classes are declared before the scripting object that points to them: members are built
    // in this order and destroyed in reverse, so the pointers stay valid for as long as it lives.
    FakeClass base{.name = "Base"};
    FakeClass script{.name = "Mover"};
    FakeScripting scripting{{&base, &script}};

    // Expects the addition to give null and returns its message. An empty result means null
    // without a message, a different outcome from a refusal with a text.
    std::string Refusal(GameObject& gameObject, FakeClass& klass)
    {
        std::string error;
        EXPECT_EQ(AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(klass), &error), nullptr);
        return error;
    }
};

TEST_F(AddScriptComponentTest, ScriptAssetsThatCannotBeAttachedAreRefused)
{
    struct Row
    {
        int scriptType;
        bool isEditorScript;
        const char* message;
    };
    // The type number chooses the message, and the editor flag matters for -2 only: with the flag
    // the script is called an editor script, without it the text says that it does not derive from
    // MonoBehaviour. The -3 row has the flag set too and still gets the file name message.
    const Row rows[] = {
        {-3, true, "Can't add script behaviour Mover.cs. The scripts file name does not match the name of the class defined in the script!"},
        {-2, true, "Can't add script behaviour Mover.cs because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
        {-5, false, "Can't add script behaviour Mover.cs. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour Mover.cs. The script class can't be abstract!"},
        {-1, false, "Script Mover.cs has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {-6, false, "Can't add script behaviour Mover.cs. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Mover.cs. The script needs to derive from MonoBehaviour!"},
    };
    GameObject& gameObject = NewGameObject("G");
    script.scriptID = 70000;
    for (const Row& row : rows)
    {
        script.script = ScriptDescription{row.scriptType, row.isEditorScript, "Mover.cs"};
        EXPECT_EQ(Refusal(gameObject, script), row.message);
    }
    // An editor flag alone does not refuse a usable script.
    script.script = ScriptDescription{0, true, "Mover.cs"};
    EXPECT_NE(AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(script)), nullptr);
}

TEST_F(AddScriptComponentTest, OnlyOneComponentOfASingleInstanceTypeAndItsSubclasses)
{
    // Both classes name Base as the type that may occur once, so Mover and Base exclude each other
    // in either order.
    script.parent = &base;
    script.singleInstance = &base;
    base.singleInstance = &base;
    GameObject& first = NewGameObject("First");
    ASSERT_NE(AddComponentWithChecks(first, kClassID_MonoBehaviour, Handle(base)), nullptr);
    EXPECT_EQ(Refusal(first, script), "Can't add 'Mover' to First because a 'Base' is already added to the game object!");

    GameObject& second = NewGameObject("Second");
    ASSERT_NE(AddComponentWithChecks(second, kClassID_MonoBehaviour, Handle(script)), nullptr);
    // Here the component found is a Mover, which is not itself the type limited to one, so a
    // second line of the message names Base. In the first case the component found is a Base and
    // one line is enough.
    EXPECT_EQ(Refusal(second, base), "Can't add 'Base' to Second because a 'Mover' is already added to the game object!\nA GameObject can only contain one 'Base' component");
}

TEST_F(AddScriptComponentTest, RequiredTypesBecomeEngineOrScriptComponentsFirst)
{
    FakeClass rigidbody{.name = "Rigidbody", .nameSpace = "KyvexEngine"};
    rigidbody.isScript = false;
    rigidbody.engineClassID = 54;
    FakeClass vector{.name = "Vector3", .nameSpace = "KyvexEngine"};  // a value type: no component, no script
    vector.isScript = false;
    FakeClass helper{.name = "Helper"};
    helper.scriptID = 70002;
    FakeClass unscripted{.name = "Unscripted"};  // no script asset: skipped
    // Traced in order: Rigidbody becomes engine component 54, Vector3 and the null entry add
    // nothing, Helper becomes a script component, Unscripted adds nothing, and Mover itself comes
    // last. With the Transform that makes 4, 54, 114, 114.
    script.required = {&rigidbody, &vector, nullptr, &helper, &unscripted};
    // The fixture's scripting lists only Base and Mover, so the required classes need one that
    // lists them as well. Being local, it is destroyed before the fixture's own.
    FakeScripting withRequirements{{&base, &script, &rigidbody, &vector, &helper, &unscripted}};

    GameObject& gameObject = NewGameObject("G");
    Kyvex::Component* added = AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(script));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 114, 114}));
    auto& helperComponent = static_cast<TestScriptComponent&>(gameObject.GetComponentAtIndex(2));
    EXPECT_EQ(helperComponent.scriptClass, Handle(helper));
    EXPECT_EQ(helperComponent.scriptInstanceID, 70002);  // given through its script asset
    EXPECT_EQ(static_cast<TestScriptComponent*>(added)->scriptClass, Handle(script));

    // Met requirements are not added again.
    ASSERT_NE(AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(script)), nullptr);
    // Just one 114 more: the second Mover. Rigidbody and Helper are found on the game object and
    // count as met.
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int>{4, 54, 114, 114, 114}));
}

TEST_F(AddScriptComponentTest, ARequiredTypeThatConflictsWithAnotherRequirementIsRefused)
{
    FakeClass rigidbody{.name = "Rigidbody", .nameSpace = "kyvexengine"};  // the namespace is matched ignoring case
    rigidbody.isScript = false;
    FakeClass rigidbody2D{"Rigidbody2D", "KyvexEngine"};
    rigidbody2D.isScript = false;
    // Neither body is on the game object yet; the conflict is between two requirements of the same
    // addition. The message therefore says "the 'Rigidbody'" and not "the existing 'Rigidbody'",
    // and the refusal comes before anything is created, so no Rigidbody is left behind.
    script.required = {&rigidbody, &rigidbody2D};
    FakeScripting withRequirements{{&script, &rigidbody, &rigidbody2D}};
    GameObject& gameObject = NewGameObject("G");
    EXPECT_EQ(Refusal(gameObject, script),
              "Can't add component 'Rigidbody2D' to G because it conflicts with the 'Rigidbody' derived component!");
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});
}

// A script that destroys its own component while it is set up.
TEST_F(AddScriptComponentTest, AComponentDestroyedByItsOwnScriptGivesNullWithoutMessage)
{
    script.onSetScript = [](TestScriptComponent& component) { DestroyObjectWithChecks(&component); };
    GameObject& gameObject = NewGameObject("G");
    LogCapture log;
    std::string error;
    EXPECT_EQ(AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(script), &error), nullptr);
    // Null with an empty text is a valid outcome: the addition was allowed, but its result no
    // longer exists. Callers can't take null to mean that there is a message to show.
    EXPECT_EQ(error, "");
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(ClassIDs(gameObject), std::vector<int>{4});
}

// A required script whose set-up destroys the whole game object: the
// remaining components are not created on the destroyed game object.
TEST_F(AddScriptComponentTest, AdditionStopsWhenScriptCodeDestroysTheGameObject)
{
    FakeClass destroyer{.name = "Destroyer"};
    destroyer.scriptID = 70004;
    destroyer.onSetScript = [](TestScriptComponent& component) { DestroyObjectWithChecks(component.GetGameObject()); };
    // As a requirement the Destroyer is set up before Mover, so the game object is gone while
    // Mover is still waiting to be created.
    script.required = {&destroyer};
    FakeScripting withRequirements{{&script, &destroyer}};
    GameObject& gameObject = NewGameObject("G");
    // Read beforehand, since the reference is dead after the call and only the ID can still be
    // looked up.
    int gameObjectID = gameObject.GetInstanceID();
    EXPECT_EQ(AddComponentWithChecks(gameObject, kClassID_MonoBehaviour, Handle(script)), nullptr);
    EXPECT_EQ(FindLoadedObject(gameObjectID), nullptr);
}
