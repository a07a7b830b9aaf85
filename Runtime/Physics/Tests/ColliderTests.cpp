/*
 * Checks when a collider's kit shape is made, moved and released, and what that shape carries:
 * filter words, flags, material, contact offset and a pointer back to its collider. The tests
 * change engine components, then read the outcome from the kit through GetShape and getActor, or
 * count the scene's actors. No test here steps the simulation, so what they check is what the
 * setters do at once. One test runs on the PhysicsTest fixture and starts physics by hand, because
 * it needs a collider made before the settings exist; the others use the fixture with a ready
 * scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using ColliderTest = PhysicsSceneTest;
using physics3d::kActorTypeDynamic;
using physics3d::kActorTypeStatic;

// The argument is a mask, so static and dynamic actors can be counted in one call. A static count
// of 0 after a collider is disabled shows that its private actor left with the shape and did not
// stay behind empty.
uint32_t Actors(uint32_t types)
{
    return GetPhysicsScene()->getNbActors(types);
}

// With no body to join, the collider gets a static actor of its own. That actor's userData is null
// while the shape's userData is the collider, so the way back from the kit to a collider goes
// through the shape, not the actor.
TEST_F(ColliderTest, EnabledColliderOwnsOneShapeOnItsOwnStaticActor)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // The position is set before the collider is added, so the pose read back below (y = 2) must
    // have been taken from the transform when the actor was made.
    TransformOf(gameObject).SetPosition(Vector3f(1, 2, 3));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    ASSERT_NE(nullptr, box.GetShape());
    physics3d::RigidActor* actor = box.GetShape()->getActor();
    EXPECT_EQ(kActorTypeStatic, actor->getType());
    EXPECT_EQ(nullptr, actor->userData);
    EXPECT_EQ(&box, box.GetShape()->userData);
    EXPECT_EQ(GetPhysicsScene(), actor->getScene());
    EXPECT_EQ(2.0f, actor->getGlobalPose().p.y);
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    EXPECT_EQ(1u, Actors(kActorTypeStatic));

    // Enabling twice keeps the same shape.
    physics3d::Shape* shape = box.GetShape();
    box.SetEnabled(true);
    EXPECT_EQ(shape, box.GetShape());
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(0u, Actors(kActorTypeStatic));
    // This is the second disable in a row. It must change nothing, so that the next enable brings
    // the count to exactly 1.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(1u, Actors(kActorTypeStatic));

    // The component stays enabled here. Deactivating its game object alone releases the shape and
    // the actor, and activating it makes them again with no call on the collider.
    gameObject.SetActive(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(0u, Actors(kActorTypeStatic));
    gameObject.SetActive(true);
    ASSERT_NE(nullptr, box.GetShape());
    // The collider is destroyed while it still has a shape, so the count of 0 shows that
    // destruction releases the static actor without a disable first.
    DestroyObjectWithChecks(&box);
    EXPECT_EQ(0u, Actors(kActorTypeStatic));
}

// Without a shape there are no kit bounds to read, so GetBounds falls back on the transform:
// centre (4, 5, 6) and extent zero, not a box at the origin.
TEST_F(ColliderTest, WithoutAShapeTheBoundsAreAZeroBoxAtThePosition)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetPosition(Vector3f(4, 5, 6));
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    gameObject.SetActive(false);
    const AABB bounds = sphere.GetBounds();
    EXPECT_EQ(Vector3f(4, 5, 6), bounds.m_Center);
    EXPECT_EQ(Vector3f::zero, bounds.m_Extent);
    EXPECT_EQ(nullptr, sphere.GetAttachedRigidbody());
}

// The search for a body climbs from the collider's game object through its parents. Middle has no
// body, so the search from Leaf goes on to Root. The shape then sits on that body's actor and no
// static actor is needed.
TEST_F(ColliderTest, ShapeGoesOnTheNearestActiveBodyOwnGameObjectFirst)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& middle = NewGameObject("Middle");
    Kyvex::GameObject& leaf = NewGameObject("Leaf");
    SetParent(middle, root);
    SetParent(leaf, middle);
    Rigidbody& rootBody = Add<Rigidbody>(root);
    BoxCollider& box = Add<BoxCollider>(leaf);
    EXPECT_EQ(&rootBody, box.GetAttachedRigidbody());
    EXPECT_EQ(rootBody.GetActor(), box.GetShape()->getActor());
    EXPECT_EQ(0u, Actors(kActorTypeStatic));

    // A body on the collider's own game object wins.
    Rigidbody& leafBody = Add<Rigidbody>(leaf);
    EXPECT_EQ(&leafBody, box.GetAttachedRigidbody());
    // Adding the nearer body moves the shape with no call on the collider. The old body must end
    // with 0 shapes, or the same collider would count on two actors.
    EXPECT_EQ(0u, rootBody.GetActor()->getNbShapes());

    // A body passed over sends the search on upwards.
    leafBody.DestroyActor(true);
    // The leaf's Rigidbody component still exists at this point, so the search cannot simply stop
    // at the first Rigidbody it meets; one that has lost its actor is skipped.
    EXPECT_EQ(&rootBody, box.GetAttachedRigidbody());
}

// What matters in a parent change is whether the body found changes. From no body to no body the
// shape is left alone; from no body to a body it moves and its static actor goes away.
TEST_F(ColliderTest, ReparentingUnderABodyMovesTheShapeUnderAStaticParentKeepsIt)
{
    Kyvex::GameObject& staticParent = NewGameObject("Static");
    Kyvex::GameObject& bodyParent = NewGameObject("Body");
    Rigidbody& body = Add<Rigidbody>(bodyParent);
    Kyvex::GameObject& child = NewGameObject("Child");
    BoxCollider& box = Add<BoxCollider>(child);
    // The pointer is kept so that the comparison after the first SetParent tells a kept shape from
    // one that was released and made again.
    physics3d::Shape* staticShape = box.GetShape();

    SetParent(child, staticParent);
    EXPECT_EQ(staticShape, box.GetShape());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());

    SetParent(child, bodyParent);
    EXPECT_EQ(&body, box.GetAttachedRigidbody());
    EXPECT_EQ(0u, Actors(kActorTypeStatic));
    EXPECT_EQ(1u, body.GetActor()->getNbShapes());
}

TEST_F(ColliderTest, FilterWords)
{
    constexpr unsigned kStay = Kyvex::kHasCollisionStay, kEnterExit = Kyvex::kHasCollisionEnterExit;
    struct Case
    {
        const char* name;
        unsigned colliderHandlers;
        unsigned bodyHandlers;
        bool onBody;  // a compound child of a body on the parent
        int collisionDetection;
        bool detectCollisions;
        // The low eight bits hold the layer and the message bits lie above them. On layer 7, stay
        // gives 0x21C07 and enter or exit gives 0x21407. The stay bits include the enter and exit
        // bits, so asking for both reads the same as stay alone.
        uint32_t word0;
        // The value is 1 for a collider on its own static actor and 2 for one on a body. Detection
        // mode 1 adds 4, mode 2 adds 12, which includes that 4, and switching collisions off adds
        // 16.
        uint32_t word2;
    } const cases[] = {
        {"static, no handlers", 0, 0, false, 0, true, 7, 1},
        {"static, stay", kStay, 0, false, 0, true, 0x21C07, 1},
        {"static, stay and enter", kStay | kEnterExit, 0, false, 0, true, 0x21C07, 1},
        {"static, enter or exit", kEnterExit, 0, false, 0, true, 0x21407, 1},
        {"compound child takes the body's bits", 0, kStay, true, 0, true, 0x21C07, 2},
        {"compound child, own and body's", kEnterExit, 0, true, 0, true, 0x21407, 2},
        {"continuous", 0, 0, true, 1, true, 7, 2 | 4},
        {"continuous dynamic", 0, 0, true, 2, true, 7, 2 | 12},
        {"collisions off", 0, 0, true, 0, false, 7, 2 | 16},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject& parent = NewGameObject("Parent");
        Kyvex::GameObject& child = NewGameObject("Child");
        child.SetLayer(7);
        SetParent(child, parent);
        // Handlers and body settings are in place before the collider is added, so the first
        // checks cover the words as written when the shape is made. The layer change further down
        // covers rewriting them.
        SetHandlers(child, c.colliderHandlers);
        if (c.onBody)
        {
            Rigidbody& body = Add<Rigidbody>(parent);
            body.SetCollisionDetectionMode(c.collisionDetection);
            body.SetDetectCollisions(c.detectCollisions);
            SetHandlers(parent, c.bodyHandlers);
        }
        BoxCollider& box = Add<BoxCollider>(child);
        ASSERT_NE(nullptr, box.GetShape()) << c.name;
        const physics3d::FilterData simulation = box.GetShape()->getSimulationFilterData();
        const physics3d::FilterData query = box.GetShape()->getQueryFilterData();
        EXPECT_EQ(c.word0, simulation.word0) << c.name;
        EXPECT_EQ(c.word2, simulation.word2) << c.name;
        EXPECT_EQ(c.word0, query.word0) << c.name;
        // Query data shares word0 and the collider pointer with the simulation data, but its word2
        // stays 0, so the kind, continuous and collisions-off bits are found in the simulation
        // data alone.
        EXPECT_EQ(0u, query.word2) << c.name;
        EXPECT_EQ(&box, JoinColliderPointer(simulation.word1, simulation.word3)) << c.name;
        EXPECT_EQ(&box, JoinColliderPointer(query.word1, query.word3)) << c.name;

        // A new layer keeps the message, kind and continuous bits.
        child.SetLayer(12);
        const physics3d::FilterData moved = box.GetShape()->getSimulationFilterData();
        // The mask clears the old layer before the new one goes in: 0x21C07 becomes 0x21C00, then
        // 0x21C0C.
        EXPECT_EQ((c.word0 & ~0xFFu) | 12u, moved.word0) << c.name;
        EXPECT_EQ(c.word2, moved.word2) << c.name;
        EXPECT_EQ(moved.word0, box.GetShape()->getQueryFilterData().word0) << c.name;
        // Destroying the parent takes the child with it, so the colliders of one case are gone
        // before the next case builds its own in the same place.
        DestroyGameObjectHierarchy(parent);
    }
}

// Handlers can appear after the shape exists, so word0 has to be rewritten then. On layer 0 it
// goes from 0 to 0x21400 for a static collider, and a collider on a body ends with 0x21C00.
TEST_F(ColliderTest, HandlersAddedLaterChangeTheMessageBits)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider& box = Add<BoxCollider>(gameObject);
    EXPECT_EQ(0u, box.GetShape()->getSimulationFilterData().word0);
    SetHandlers(gameObject, Kyvex::kHasCollisionEnterExit);
    EXPECT_EQ(0x21400u, box.GetShape()->getSimulationFilterData().word0);
    // The body rewrites its shapes from its own game object's handlers.
    Kyvex::GameObject& bodyObject = NewGameObject("Body");
    Add<Rigidbody>(bodyObject);
    BoxCollider& compound = Add<BoxCollider>(bodyObject);
    SetHandlers(bodyObject, Kyvex::kHasCollisionStay);
    EXPECT_EQ(0x21C00u, compound.GetShape()->getSimulationFilterData().word0);
}

// Simulation and trigger exclude each other, so each switch sets one flag and clears the other.
// Triangle meshes and height fields also lose the simulation flag on a simulated body, though they
// keep it elsewhere.
TEST_F(ColliderTest, TriggerShapesNeverSimulate)
{
    using physics3d::kShapeSceneQuery;
    using physics3d::kShapeSimulation;
    using physics3d::kShapeTrigger;
    using physics3d::kShapeVisualization;
    struct Case
    {
        // The flags are worked out from the current ones, not from scratch. The sphere row starts
        // without visualization and ends without it, while the rows starting from 11 keep it.
        uint8_t current;
        bool trigger;
        int geometry;
        bool onSimulatedBody;
        uint8_t flags;
    } const cases[] = {
        {11, false, physics3d::kGeometryBox, false, kShapeSimulation | kShapeSceneQuery | kShapeVisualization},
        {11, true, physics3d::kGeometryBox, true, kShapeSceneQuery | kShapeTrigger | kShapeVisualization},
        {kShapeSceneQuery | kShapeTrigger, false, physics3d::kGeometrySphere, true, kShapeSimulation | kShapeSceneQuery},
        {11, false, physics3d::kGeometryTriangleMesh, true, kShapeSceneQuery | kShapeVisualization},
        {11, false, physics3d::kGeometryHeightField, true, kShapeSceneQuery | kShapeVisualization},
        {11, false, physics3d::kGeometryTriangleMesh, false, 11},
        {11, true, physics3d::kGeometryHeightField, false, kShapeSceneQuery | kShapeTrigger | kShapeVisualization},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.flags, ColliderShapeFlags(c.current, c.trigger, c.geometry, c.onSimulatedBody)) << c.geometry;

    Kyvex::GameObject& gameObject = NewGameObject();
    Add<Rigidbody>(gameObject);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    // The same rule is now followed through a live collider. Switching the trigger off again must
    // bring simulation back, not just clear the trigger flag.
    box.SetIsTrigger(true);
    EXPECT_EQ(kShapeSceneQuery | kShapeTrigger | kShapeVisualization, box.GetShape()->getFlags());
    box.SetIsTrigger(false);
    EXPECT_EQ(kShapeSimulation | kShapeSceneQuery | kShapeVisualization, box.GetShape()->getFlags());
}

TEST_F(ColliderTest, KitShapeNotCreatedLeavesTheColliderShapeless)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetPosition(Vector3f(0, 3, 0));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    LogCapture log;
    ConsoleCapture console;
    box.SetEnabled(false);
    // The size is set while the collider is disabled, so there is no shape to resize and the
    // failure falls on the enable that follows. That is why exactly one message is expected.
    box.SetSize(Vector3f(INFINITY, 1, 1));
    box.SetEnabled(true);
    EXPECT_EQ(std::vector<std::string>{"Could not create actor. Maybe you are using too many colliders or rigidbodies "
                                       "in your scene?"},
              log.messages);
    EXPECT_EQ(box.GetInstanceID(), log.instanceIDs[0]);
    EXPECT_EQ(nullptr, box.GetShape());
    // The static actor must not outlive the failed shape, so the count covers both actor types and
    // is 0.
    EXPECT_EQ(0u, Actors(kActorTypeStatic | kActorTypeDynamic));
    EXPECT_EQ(Vector3f(0, 3, 0), box.GetBounds().m_Center);
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());

    // On a body the body keeps its actor.
    Rigidbody& body = Add<Rigidbody>(gameObject);
    EXPECT_NE(nullptr, body.GetActor());
    EXPECT_EQ(0u, body.GetActor()->getNbShapes());
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(2u, log.messages.size());
}

TEST_F(ColliderTest, ContactOffsetIsTakenFromTheSettingsAtConstruction)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    GetPhysicsManager().SetDefaultContactOffset(0.03f);
    BoxCollider& box = Add<BoxCollider>(gameObject);
    EXPECT_EQ(0.03f, box.GetContactOffset());
    EXPECT_EQ(0.03f, box.GetShape()->getContactOffset());
    EXPECT_EQ(0.0f, box.GetShape()->getRestOffset());
    // The default is copied when the collider is constructed. A later change to 0.05 leaves this
    // collider at 0.03, so existing colliders do not follow the setting.
    GetPhysicsManager().SetDefaultContactOffset(0.05f);
    EXPECT_EQ(0.03f, box.GetContactOffset());
}

// The collider has no settings to copy from, so its contact offset is 0. It must still get a
// shape, and nothing may be written to the console.
TEST_F(PhysicsTest, ColliderMadeBeforeTheSettingsHasContactOffsetZero)
{
    StartPhysics();
    Kyvex::GameObject& gameObject = NewGameObject();
    ConsoleCapture console;
    BoxCollider& box = Add<BoxCollider>(gameObject);
    EXPECT_EQ(0.0f, box.GetContactOffset());
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(0.0f, box.GetShape()->getContactOffset());
    EXPECT_EQ("", console.Text());
}

TEST_F(ColliderTest, MaterialIsTheReferencedOneOrTheDefault)
{
    PhysicMaterial& material = New<PhysicMaterial>();
    material.AwakeAfterLoad(0);
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider& box = Add<BoxCollider>(gameObject);
    // Addresses are compared, so the shape must use the shared default material itself, not an
    // equal copy.
    EXPECT_EQ(GetDefaultKitMaterial(), &box.GetShape()->getMaterial());
    box.SetMaterial(&material);
    EXPECT_EQ(material.GetKitMaterial(), &box.GetShape()->getMaterial());
    EXPECT_EQ(material.GetKitMaterial(), GetPhysicMaterialKitMaterial(&material));
    box.SetMaterial(nullptr);
    EXPECT_EQ(GetDefaultKitMaterial(), &box.GetShape()->getMaterial());
    // The lookup gives null for a null material. The fallback to the default seen above therefore
    // has to happen elsewhere on the collider's path.
    EXPECT_EQ(nullptr, GetPhysicMaterialKitMaterial(nullptr));
}

TEST_F(ColliderTest, ColliderPointerSplitsIntoTwoWordsAndBack)
{
    // The address is made up and the test does not follow it. Its halves differ, so swapped words
    // would show: the low word is 0x9ABCDEF0 and the high word 0x12345678.
    const auto* pointer = reinterpret_cast<const Collider*>(uintptr_t(0x123456789ABCDEF0ull));
    uint32_t low = 0, high = 0;
    SplitColliderPointer(pointer, low, high);
    EXPECT_EQ(0x9ABCDEF0u, low);
    EXPECT_EQ(0x12345678u, high);
    EXPECT_EQ(pointer, JoinColliderPointer(low, high));
}

TEST_F(ColliderTest, DeactivationForgetsTheTriggerPairsOfTheCollider)
{
    Kyvex::GameObject& first = NewGameObject("First");
    Kyvex::GameObject& second = NewGameObject("Second");
    BoxCollider& trigger = Add<BoxCollider>(first);
    BoxCollider& other = Add<BoxCollider>(second);
    TriggerPairSet& quiet = GetPhysicsManager().GetTriggerQuietPairs();
    // The pair is put in by hand, so no simulation step is needed. The null pair beside it belongs
    // to neither collider and must still be there at the end.
    quiet[{trigger.GetShape(), other.GetShape()}] = TriggerPair{1, &trigger, &other};
    quiet[{nullptr, nullptr}] = TriggerPair{1, nullptr, nullptr};

    // A game object that starts handling OnTriggerStay promotes its pairs.
    SetHandlers(second, Kyvex::kHasTriggerStay);
    EXPECT_EQ(1u, GetPhysicsManager().GetTriggerStayPairs().size());
    // By now the pair has moved to the stay set. Deactivating one of its two colliders must leave
    // the quiet set with the null pair alone.
    second.SetActive(false);
    EXPECT_EQ(1u, quiet.size());
    EXPECT_EQ(1u, quiet.count({nullptr, nullptr}));
}
} // namespace
