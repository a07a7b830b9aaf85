// 2D physics seen from scripts, over the real 2D world: the collision and
// trigger messages a logging script receives (Physics2DBindingScripts.cs)
// and the 2D ray bindings.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include <algorithm>
#include <functional>
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
class Physics2DBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass},
                             {Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass},
                             {PhysicsMaterial2D::kClassID, &PhysicsMaterial2D::RegisterClass},
                             {Collider2D::kClassID, &Collider2D::RegisterClass},
                             {CircleCollider2D::kClassID, &CircleCollider2D::RegisterClass},
                             {PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass},
                             {BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass},
                             {EdgeCollider2D::kClassID, &EdgeCollider2D::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
        // Entered before the script messages, whose call finishes the forwarders.
        Collider2D::InitializeClass();
        Rigidbody2D::InitializeClass();
        EnterScriptAndPhysicsMessages();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        SetIPhysics2D(new Physics2DManager());
        CreatePhysics2DWorld();
        m_Settings = static_cast<Physics2DSettings*>(Object::CreateByClassID(Physics2DSettings::kClassID, 0, kMemBaseObject));
        m_Settings->ResetToDefaults();
        GetManagerContext().SetManager(kPhysics2DSettingsSlot, m_Settings);
    }

    void TearDown() override
    {
        DestroyMade();
        CallStaticForString("Collision2DLogger", "Lines");
        GetManagerContext().SetManager(kPhysics2DSettingsSlot, nullptr);
        DeleteSingleObject(m_Settings);
        DestroyPhysics2DWorld();
        delete GetIPhysics2D();
        SetIPhysics2D(nullptr);
        MonoBehaviourTest::TearDown();
    }

public:
    Physics2DManager& Manager() { return *GetPhysics2DManager(); }

    // A game object at (x, y, z) with the named components (null ends).
    Kyvex::GameObject& Placed(const char* name, const Vector3f& position, const char* component = nullptr,
                              const char* second = nullptr, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewPlacedGameObject(name, parent);
        if (!parent)
            m_Made.push_back(gameObject.GetInstanceID());
        static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
        if (component)
            AddComponentsByName(gameObject, component, second, nullptr);
        return gameObject;
    }

    Kyvex::GameObject& Logged(Kyvex::GameObject& gameObject)
    {
        NewBehaviour("Collision2DLogger", &gameObject);
        return gameObject;
    }

    // A wide static ground whose top is at y 0.
    Kyvex::GameObject& Ground()
    {
        Kyvex::GameObject& ground = Placed("Ground", Vector3f(0, -0.5f, 0), "BoxCollider2D");
        BoxCollider2D& box = *ground.QueryComponent<BoxCollider2D>();
        box.m_Size = Vector2f(40, 1);
        box.Recreate(false, nullptr);
        return ground;
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }

    static std::string Lines() { return CallStaticForString("Collision2DLogger", "Lines"); }

protected:
    Physics2DSettings* m_Settings = nullptr;
};

TEST_F(Physics2DBindingsTest, RegistersTheThreeBindings)
{
    for (const char* name :
         {"KyvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(KyvexEngine.Vector2&,KyvexEngine.Vector2&,System.Single,"
          "System.Int32,System.Single,System.Single,KyvexEngine.RaycastHit2D&)",
          "KyvexEngine.Physics2D::INTERNAL_CALL_RaycastAll(KyvexEngine.Vector2&,KyvexEngine.Vector2&,System.Single,System.Int32,"
          "System.Single,System.Single)",
          "KyvexEngine.Collider2D::get_attachedRigidbody()"})
        EXPECT_NE(nullptr, ScriptingLookupInternalCall(name)) << name;
}

// A ball falling onto the ground from each side's view: the other side's
// collider and body, two or one points, the normal towards the receiver,
// its velocity relative to the other's, and enabled.
TEST_F(Physics2DBindingsTest, MessagesFollowThePairsTouches)
{
    struct Case
    {
        const char* name;
        std::function<void(Physics2DBindingsTest&)> build;
        int steps;
        const char* expected;
    };
    const Case cases[] = {
        {"a falling box from both sides",
         [](Physics2DBindingsTest& t) {
             t.Logged(t.Ground());
             t.Logged(t.Placed("Box", Vector3f(0, 0.6f, 0), "Rigidbody2D", "BoxCollider2D"));
         },
         12,
         "Box Enter Ground rb:null n1 own:Box p2 v-1 True|Box Stay Ground True|Ground Enter Box rb:Box n-1 own:Ground p2 v1 True|"
         "Ground Stay Box True"},
        {"a child's collider makes both objects receive; an own collider once",
         [](Physics2DBindingsTest& t) {
             t.Ground();
             Kyvex::GameObject& ball = t.Logged(t.Placed("Ball", Vector3f(-3, 0.6f, 0), "Rigidbody2D"));
             t.Logged(t.Placed("Part", Vector3f(-3, 0.6f, 0), "CircleCollider2D", nullptr, &ball));
             t.Logged(t.Placed("Solo", Vector3f(3, 0.6f, 0), "Rigidbody2D", "CircleCollider2D"));
         },
         12,
         "Ball Enter Ground rb:null n1 own:Part p1 v-1 True|Ball Stay Ground True|Part Enter Ground rb:null n1 own:Part p1 v-1 True|"
         "Part Stay Ground True|Solo Enter Ground rb:null n1 own:Solo p1 v-1 True|Solo Stay Ground True"},
        {"two fixture pairs give one Enter; the Exit waits for both to end",
         [](Physics2DBindingsTest& t) {
             // Two sensor squares 0.2 apart; a 0.4 box crossing them always touches one.
             Kyvex::GameObject& pieces = t.Placed("Pieces", Vector3f(0, 0, 0), "PolygonCollider2D");
             PolygonCollider2D& polygon = *pieces.QueryComponent<PolygonCollider2D>();
             polygon.SetPaths({{{-1.1f, -0.5f}, {-0.1f, -0.5f}, {-0.1f, 0.5f}, {-1.1f, 0.5f}},
                               {{0.1f, -0.5f}, {1.1f, -0.5f}, {1.1f, 0.5f}, {0.1f, 0.5f}}});
             polygon.m_IsTrigger = true;
             polygon.Recreate(false, nullptr);
             Kyvex::GameObject& box = t.Logged(t.Placed("Box", Vector3f(-2, 0, 0), "Rigidbody2D", "BoxCollider2D"));
             box.QueryComponent<BoxCollider2D>()->m_Size = Vector2f(0.4f, 0.4f);
             box.QueryComponent<BoxCollider2D>()->Recreate(false, nullptr);
             Rigidbody2D& body = *box.QueryComponent<Rigidbody2D>();
             body.SetGravityScale(0.0f);
             body.GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
         },
         50, "Box TriggerEnter Pieces|Box TriggerExit Pieces|Box TriggerStay Pieces"},
        {"no Stay between sleeping bodies, but against a static collider",
         [](Physics2DBindingsTest& t) {
             t.Ground();
             t.Logged(t.Placed("Lower", Vector3f(0, 0.5f, 0), "Rigidbody2D", "BoxCollider2D"));
             t.Logged(t.Placed("Upper", Vector3f(0, 1.5f, 0), "Rigidbody2D", "BoxCollider2D"));
             t.Steps(150);  // both settle and fall asleep
             Lines();
         },
         10, "Lower Stay Ground True"},
        {"a trigger pair uses the trigger messages with the other collider",
         [](Physics2DBindingsTest& t) {
             Kyvex::GameObject& zone = t.Logged(t.Placed("Zone", Vector3f(0, 0, 0), "BoxCollider2D"));
             zone.QueryComponent<BoxCollider2D>()->m_IsTrigger = true;
             zone.QueryComponent<BoxCollider2D>()->Recreate(false, nullptr);
             t.Logged(t.Placed("Box", Vector3f(0, 0.2f, 0), "Rigidbody2D", "BoxCollider2D"));
         },
         3, "Box TriggerEnter Zone|Box TriggerStay Zone|Zone TriggerEnter Box|Zone TriggerStay Box"},
        {"two non-dynamic bodies touch only through a sensor",
         [](Physics2DBindingsTest& t) {
             t.Logged(t.Placed("Wall", Vector3f(0, 0, 0), "BoxCollider2D"));
             Kyvex::GameObject& mover = t.Logged(t.Placed("Mover", Vector3f(0.2f, 0, 0), "Rigidbody2D", "BoxCollider2D"));
             mover.QueryComponent<Rigidbody2D>()->SetIsKinematic(true);
             Kyvex::GameObject& zone = t.Placed("Zone", Vector3f(5, 0, 0), "BoxCollider2D");
             zone.QueryComponent<BoxCollider2D>()->m_IsTrigger = true;
             zone.QueryComponent<BoxCollider2D>()->Recreate(false, nullptr);
             Kyvex::GameObject& sensed = t.Logged(t.Placed("Sensed", Vector3f(5.2f, 0, 0), "Rigidbody2D", "BoxCollider2D"));
             sensed.QueryComponent<Rigidbody2D>()->SetIsKinematic(true);
         },
         2, "Sensed TriggerEnter Zone|Sensed TriggerStay Zone"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.build(*this);
        Steps(c.steps);
        EXPECT_EQ(c.expected, Lines());
        DestroyMade();
    }
}

// Steps the world alone (no callbacks in between) with the body held at
// each height for two steps (the first finds the pair, the second updates
// its touching), then sends the callbacks once.
void StepsWithoutCallbacks(Rigidbody2D& body, std::initializer_list<float> heights)
{
    for (float y : heights)
        for (int step = 0; step < 2; ++step)
        {
            body.GetBody()->SetTransform(b2Vec2(0.0f, y), 0.0f);
            body.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            Physics2DWorld::Get()->GetWorld()->Step(0.02f, 8, 3);
        }
    Physics2DWorld::Get()->GetListener().SendCollisionCallbacks();
}

TEST_F(Physics2DBindingsTest, TouchesBetweenTwoCallbackRounds)
{
    Logged(Ground());
    Kyvex::GameObject& box = Logged(Placed("Box", Vector3f(0, 5, 0), "Rigidbody2D", "BoxCollider2D"));
    Rigidbody2D& body = *box.QueryComponent<Rigidbody2D>();
    body.SetGravityScale(0.0f);
    // Touching and parted again before any callback: nothing at all.
    StepsWithoutCallbacks(body, {0.45f, 5.0f});
    EXPECT_EQ("", Lines());
    EXPECT_EQ(0u, Physics2DWorld::Get()->GetListener().GetPairCount());
    // A reported pair that parts and touches again before the next round
    // continues with Stay: no second Enter without an Exit.
    StepsWithoutCallbacks(body, {0.45f});
    EXPECT_EQ("Box Enter Ground rb:null n1 own:Box p2 v0 True|Ground Enter Box rb:Box n-1 own:Ground p2 v0 True", Lines());
    StepsWithoutCallbacks(body, {5.0f, 0.45f});
    EXPECT_EQ("Box Stay Ground True|Ground Stay Box True", Lines());
    StepsWithoutCallbacks(body, {5.0f});
    EXPECT_EQ("Box Exit Ground rb:null n1 own:Box p2 v0 True|Ground Exit Box rb:Box n-1 own:Ground p2 v0 True", Lines());
}

// Each logger disables the other side's collider in its Enter: with the
// setting on, the first receiver's change stops the pair's other receivers;
// with it off they still get the message. Either way the pair then drops
// without an Exit.
TEST_F(Physics2DBindingsTest, ChangeStopsCallbacksEndsThePairsReceivers)
{
    for (bool stops : {true, false})
    {
        SCOPED_TRACE(stops);
        m_Settings->m_ChangeStopsCallbacks = stops;
        Logged(Ground());
        Logged(Placed("Box", Vector3f(0, 0.6f, 0), "Rigidbody2D", "BoxCollider2D"));
        CallStaticForString("Collision2DLogger", "DisableOtherOnEnter");
        Steps(12);
        const std::string lines = Lines();
        const size_t enters = std::count(lines.begin(), lines.end(), 'E');
        EXPECT_EQ(stops ? 1u : 2u, enters) << lines;
        EXPECT_EQ(std::string::npos, lines.find("Exit")) << lines;
        DestroyMade();
    }
}

TEST_F(Physics2DBindingsTest, ImmediateDestructionIsRefusedDuringTheCallbacks)
{
    Logged(Ground());
    Kyvex::GameObject& box = Logged(Placed("Box", Vector3f(0, 0.6f, 0), "Rigidbody2D", "BoxCollider2D"));
    CallStaticForString("Collision2DLogger", "DestroyOtherOnEnter");
    Steps(12);
    EXPECT_NE(std::string::npos, Lines().find("Box destroyed:False"));
    EXPECT_NE(nullptr, box.QueryComponent<BoxCollider2D>());
    EXPECT_FALSE(IsDestroyImmediateForbidden());
}

// "Inside" a box around the origin, "Beyond" a compound polygon at x 5,
// "Zone" a sensor at x 8, "Deep" at z 10 (outside a depth range of 5).
TEST_F(Physics2DBindingsTest, RayQueriesAsScriptsSeeThem)
{
    Placed("Inside", Vector3f(0, 0, 0), "BoxCollider2D");
    Kyvex::GameObject& beyond = Placed("Beyond", Vector3f(5, 0, 0), "PolygonCollider2D");
    beyond.QueryComponent<PolygonCollider2D>()->SetPaths(
        {{{-0.5f, -0.5f}, {0.0f, -0.5f}, {0.0f, 0.5f}, {-0.5f, 0.5f}}, {{0.2f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.2f, 0.5f}}});
    beyond.QueryComponent<PolygonCollider2D>()->Recreate(false, nullptr);
    ASSERT_EQ(2u, beyond.QueryComponent<PolygonCollider2D>()->GetFixtures().size());
    Kyvex::GameObject& zone = Placed("Zone", Vector3f(8, 0, 0), "BoxCollider2D");
    zone.QueryComponent<BoxCollider2D>()->m_IsTrigger = true;
    zone.QueryComponent<BoxCollider2D>()->Recreate(false, nullptr);
    Placed("Deep", Vector3f(11, 0, 10), "BoxCollider2D");
    // Starting inside: that collider first, once, at fraction 0 with the
    // normal pointing back; the compound once at its nearest piece; a ray of
    // no length only the containing collider; an infinite ray's fraction in
    // units; a depth range (5, -5) used as (-5, 5); no hit an empty array.
    const std::string rest = " | zero [1] Inside@0 n(0,0) | infinite Inside@2.5 n(-1,0) | depth Beyond@0.125 n(-1,0) "
                             "Deep@0.075 n(-1,0) | none [0] | miss null@0 n(0,0)";
    EXPECT_EQ(CallStaticForString("Physics2DCalls", "Rays"),
              "closest Inside@0 n(-1,0) | all [4] Inside@0 n(-1,0) Beyond@0.225 n(-1,0) Zone@0.375 n(-1,0) Deep@0.525 n(-1,0)" + rest);
    m_Settings->m_QueriesHitTriggers = false;
    EXPECT_EQ(CallStaticForString("Physics2DCalls", "Rays"),
              "closest Inside@0 n(-1,0) | all [3] Inside@0 n(-1,0) Beyond@0.225 n(-1,0) Deep@0.525 n(-1,0)" + rest);
}

TEST_F(Physics2DBindingsTest, AttachedRigidbodiesAndDestroyedColliders)
{
    Ground();
    Kyvex::GameObject& rig = Placed("Rig", Vector3f(0, 5, 0), "Rigidbody2D");
    Placed("Part", Vector3f(0, 5, 0), "CircleCollider2D", nullptr, &rig);
    EXPECT_EQ(CallStaticForString("Physics2DCalls", "Attached"), "Rig null Part Rig Rig");
    Placed("Doomed", Vector3f(0, -5, 0), "BoxCollider2D");
    EXPECT_EQ(CallStaticForString("Physics2DCalls", "DestroyedCollider"), "NullReferenceException");
}

TEST_F(Physics2DBindingsTest, TheCameraRayFindsTheNearestObjectAtItsDepth)
{
    Placed("Back", Vector3f(0, 0, 5), "BoxCollider2D");
    Placed("Front", Vector3f(0, 0, 0), "BoxCollider2D");
    Kyvex::GameObject& camera = Placed("Camera", Vector3f(0, 0, -10), "Camera");
    camera.QueryComponent<Camera>()->SetCullingMask(0xFFFFFFFFu);
    camera.QueryComponent<Camera>()->SetEventMask(0xFFFFFFFFu);
    EXPECT_EQ(CallStaticForString("Physics2DCalls", "CameraRay"), "Front null");
}

// A contact kept disabled (as a one-way platform keeps it) still sends its
// messages, with the Collision2D's enabled false.
TEST_F(Physics2DBindingsTest, AContactKeptDisabledStillSendsMessages)
{
    Ground();
    Logged(Placed("Box", Vector3f(0, 0.6f, 0), "Rigidbody2D", "BoxCollider2D"));
    Steps(12);
    EXPECT_EQ("Box Enter Ground rb:null n1 own:Box p2 v-1 True|Box Stay Ground True", Lines());
    b2Contact* contact = Physics2DWorld::Get()->GetWorld()->GetContactList();
    ASSERT_NE(nullptr, contact);
    contact->SetKeepDisabled(true);
    Steps(2);
    EXPECT_EQ("Box Stay Ground False", Lines());
}
} // namespace
