// The physics bindings over the real physics scene, driven from script
// code (PhysicsBindingScripts.cs): enabling colliders, the closest and all
// hits, layers, gravity, the Collision a script's OnCollisionEnter
// receives from each side, and the ControllerColliderHit of a character
// controller's move.
#include <gtest/gtest.h>

#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// Drives static script methods and checks the physics behind them from both ends: the text a
// script returns, and native state such as shapes and gravity. Tests that touch the scene create a
// PhysicsWorld first, then build objects with Placed, then call into the script, so the bodies and
// colliders exist before the script looks for them. The returned text packs a whole sequence of
// script steps into one literal, so a mismatch has to be read word by word to find the failing
// step. Mesh, MeshCollider and CharacterController are registered by the suite itself, ahead of
// the base set-up.
class PhysicsBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Mesh::kClassID, &Mesh::RegisterClass},
                             {MeshCollider::kClassID, &MeshCollider::RegisterClass},
                             {CharacterController::kClassID, &CharacterController::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
        CharacterController::InitializeClass();
        EnterScriptAndPhysicsMessages();
    }

    // The object is moved before the component is added, so a collider or body starts out at the
    // requested position and the test does not depend on a later move reaching the physics scene.
    Kyvex::GameObject& Placed(const char* name, const Vector3f& position, const char* component,
                              Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewPlacedGameObject(name, parent);
        static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
        // A null component name skips this step and leaves a bare object. The closing nullptr ends
        // the variable-length list of names.
        if (component)
            AddComponentsByName(gameObject, component, nullptr);
        return gameObject;
    }
};

TEST_F(PhysicsBindingsTest, RegistersTheSixBindingsByTheirNames)
{
    // The lookup key is the full signature, parameter types included, so changing a parameter on
    // either side breaks the match even if the method name stays.
    for (const char* name :
         {"KyvexEngine.Physics::INTERNAL_set_gravity(KyvexEngine.Vector3&)",
          "KyvexEngine.Physics::INTERNAL_CALL_RaycastAll(KyvexEngine.Vector3&,KyvexEngine.Vector3&,System.Single,System.Int32,"
          "KyvexEngine.QueryTriggerInteraction)",
          "KyvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(KyvexEngine.Vector3&,KyvexEngine.Vector3&,KyvexEngine.RaycastHit&,"
          "System.Single,System.Int32,KyvexEngine.QueryTriggerInteraction)",
          "KyvexEngine.Collider::set_enabled(System.Boolean)", "KyvexEngine.Collider::get_attachedRigidbody()",
          "KyvexEngine.MeshCollider::set_sharedMesh(KyvexEngine.Mesh)"})
        EXPECT_NE(nullptr, ScriptingLookupInternalCall(name)) << name;
    // The counts 3, 2 and 1 add up to the six names above. They catch an extra binding under these
    // classes, which the lookups alone would let through.
    EXPECT_EQ(3u, ScriptingInternalCallCount("KyvexEngine.Physics::"));
    EXPECT_EQ(2u, ScriptingInternalCallCount("KyvexEngine.Collider::"));
    EXPECT_EQ(1u, ScriptingInternalCallCount("KyvexEngine.MeshCollider::"));
}

TEST_F(PhysicsBindingsTest, EnablingABoxColliderMakesRaysHitItAndDisablingClearsIt)
{
    PhysicsWorld world(*this);
    Kyvex::GameObject& target = Placed("Target", Vector3f::zero, "BoxCollider");
    // Switched off natively so that the script's first reading is False; the hit on Target then
    // depends on the script having enabled it.
    target.QueryComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(CallStaticForString("PhysicsCalls", "Enabling"), "False True Target 9.5 0.5 1 Target False null");
}

TEST_F(PhysicsBindingsTest, AttachedBodiesAndWhatAHitStandsFor)
{
    PhysicsWorld world(*this);
    Placed("Target", Vector3f(0, 0, -5), "BoxCollider");
    Kyvex::GameObject& rig = Placed("Rig", Vector3f(0, 0, 5), "Rigidbody");
    rig.QueryComponent<Rigidbody>()->SetUseGravity(false);
    // Part has a collider but no body of its own, so the body it belongs to is that of its parent
    // Rig. Target has neither a body nor a parent, which leaves its collider nothing to attach to.
    Placed("Part", Vector3f(0, 0, 5), "SphereCollider", &rig);
    EXPECT_EQ(CallStaticForString("PhysicsCalls", "Attached"), "Rig Part Rig Rig null");
}

TEST_F(PhysicsBindingsTest, GravityReachesThePhysicsSettings)
{
    PhysicsWorld world(*this);
    EXPECT_EQ(CallStaticForString("PhysicsCalls", "Gravity"), "set");
    // The script only answers "set", so the value is read from the native manager. The three
    // components differ, so swapped axes would fail too.
    EXPECT_EQ(Vector3f(0, -2, 0.5f), world.Manager().GetGravity());
}

TEST_F(PhysicsBindingsTest, DefaultLayersAllHitsAndDegenerateRays)
{
    PhysicsWorld world(*this);
    // Layer 2 is left out of the default mask: the first cast passes Near and reports Far.
    Placed("Near", Vector3f(0, 3, 0), "BoxCollider").SetLayer(2);
    Placed("Far", Vector3f(0, 1, 0), "BoxCollider");
    // The zero and nan casts give False and null for the closest hit and a count of 0 for all
    // hits, so a bad ray ends in an empty result and not in an exception.
    EXPECT_EQ(CallStaticForString("PhysicsCalls", "Layers"), "True Far Near all 2 1 zero False null 0 nan False null 0 short False null");
}

TEST_F(PhysicsBindingsTest, ScriptsSetTheSharedMeshOfAMeshCollider)
{
    PhysicsWorld world(*this);
    auto& mesh = *static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Twelve indices make four triangles, which close the four corners into a tetrahedron.
    const UInt32 triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    mesh.SetVertices(corners, 4);
    mesh.SetSubMeshCount(1);
    ASSERT_TRUE(mesh.SetIndices(triangles, 12, 0, kPrimitiveTriangles, 0));
    auto& shaped = *Placed("Shaped", Vector3f::zero, "MeshCollider").QueryComponent<MeshCollider>();
    auto& off = *Placed("Off", Vector3f::zero, "MeshCollider").QueryComponent<MeshCollider>();
    off.SetEnabled(false);
    auto setMesh = [&](MeshCollider& collider) {
        return CallStaticForString("PhysicsCalls", "SetSharedMesh", {ScriptingWrapperFor(&collider), ScriptingWrapperFor(&mesh)});
    };
    EXPECT_EQ("set", setMesh(shaped));
    physics3d::Shape* shape = shaped.GetShape();
    // Without this check the comparison after the second call could pass with two null shapes.
    ASSERT_NE(nullptr, shape);
    // The mesh already applied: nothing is rebuilt.
    EXPECT_EQ("set", setMesh(shaped));
    EXPECT_EQ(shape, shaped.GetShape());
    // A disabled collider keeps the mesh for later, without a shape.
    EXPECT_EQ("set", setMesh(off));
    EXPECT_EQ(mesh.GetInstanceID(), off.GetSharedMeshID());
    EXPECT_EQ(nullptr, off.GetShape());
    // The colliders refer to the mesh, so the objects made by the test go first and the mesh,
    // which the test created itself, last.
    DestroyMade();
    DeleteSingleObject(&mesh);
}

TEST_F(PhysicsBindingsTest, ADestroyedColliderRaisesNullReference)
{
    PhysicsWorld world(*this);
    Placed("Doomed", Vector3f::zero, "BoxCollider");
    EXPECT_EQ(CallStaticForString("PhysicsCalls", "DestroyedCollider"), "NullReferenceException");
}

TEST_F(PhysicsBindingsTest, EachSideOfACollisionSeesTheOtherWithNormalsAndVelocityTurned)
{
    PhysicsWorld world(*this);
    Kyvex::GameObject& ground = Placed("Ground", Vector3f(0, -0.5f, 0), "BoxCollider");
    // One unit high and centred at -0.5, the box has its top at y = 0. The ball starts above it,
    // so the contact begins during the steps.
    ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    Kyvex::GameObject& ball = Placed("Ball", Vector3f(0, 0.6f, 0), "Rigidbody");
    AddComponentsByName(ball, "SphereCollider", nullptr);
    // Gives the relative velocity a sign to compare: the ball sees 0 - 3 = -3, logged as v-1, and
    // the ground sees 3 - 0 = 3, logged as v1.
    ball.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(3, 0, 0));
    NewBehaviour("CollisionLogger", &ground);
    NewBehaviour("CollisionLogger", &ball);
    // The ball needs several steps to fall onto the ground. One line per side is expected, so the
    // steps after the first contact must not report an enter again.
    for (int step = 0; step < 10; ++step)
        world.Manager().FixedUpdate();
    // The ball sees the ground below it (normal up) and the ground's
    // velocity relative to its own (backwards); the ground the opposite.
    EXPECT_EQ(CallStaticForString("CollisionLogger", "Lines"), "Ball Ground v-1 n1 True other|Ground Ball v1 n-1 True other");
}
TEST_F(PhysicsBindingsTest, AScriptHearsWhatItsCharacterControllerTouched)
{
    PhysicsWorld world(*this);
    Kyvex::GameObject& ground = Placed("Ground", Vector3f(0, -0.5f, 0), "BoxCollider");
    ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
    Kyvex::GameObject& walker = Placed("Walker", Vector3f(0, 1.28f, 0), "CharacterController");
    NewBehaviour("ControllerHitLogger", &walker);
    // The controller is moved by the animator's move message and not by a script call. The record
    // stays on this stack frame and is passed by pointer, so it has to be handled before
    // SendMessage returns.
    AnimatorMoveData record;
    record.deltaPosition = Vector3f(0, -0.4f, 0);
    record.gravityWeight = 0;
    MessageData data;
    data.type = kMessageParameterAnimatorMove;
    data.data.record = &record;
    walker.SendMessage(kOnAnimatorMoveBuiltin, data);
    // Shows that a receiver took the move; otherwise a missing script line could simply mean that
    // nothing moved.
    EXPECT_TRUE(record.handled);
    EXPECT_EQ(CallStaticForString("ControllerHitLogger", "Lines"), "Ground True p0 n10 d-10 l4");
}
} // namespace
