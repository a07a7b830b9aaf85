#include <map>

#include <gtest/gtest.h>

#include "Runtime/Player/GameObjects/Primitives.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

using Kyvex::GameObject;

namespace
{
// Graphics and physics as the primitives see them: built-in meshes by name,
// the mesh and material each component was given, capsule heights.
struct FakeGraphics
{
    // Two meshes are known; the other four shapes look up a name that is missing here, get 0, and
    // so cover a resource file without their mesh.
    std::map<std::string, int> builtinMeshes{{"Cube.fbx", 9001}, {"New-Capsule.fbx", 9002}};
    std::vector<std::string> meshLookups;
    std::map<int, int> sharedMeshes;  // filter instance ID -> mesh
    std::map<int, int> materials;     // renderer instance ID -> slot 0 material
    int defaultMaterial = 0;
    int materialsMade = 0;
};
// The hook lambdas capture nothing and find the running test's records here; null outside a test.
FakeGraphics* g_Graphics = nullptr;

class FakePhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component& collider, float height) override
    {
        heights[collider.GetInstanceID()] = height;
    }
    std::map<int, float> heights;
};

class PrimitivesTest : public GameObjectsTest
{
protected:
    void SetUp() override
    {
        GameObjectsTest::SetUp();
        g_Graphics = &graphics;
        PrimitiveHooks hooks;
        hooks.getBuiltinResource = [](int classID, const char* name) {
            g_Graphics->meshLookups.push_back(std::to_string(classID) + ":" + name);
            auto found = g_Graphics->builtinMeshes.find(name);
            return found == g_Graphics->builtinMeshes.end() ? 0 : found->second;
        };
        hooks.setSharedMesh = [](Kyvex::Component& filter, int mesh) {
            g_Graphics->sharedMeshes[filter.GetInstanceID()] = mesh;
            // The components' Awake entries go into the same journal, so the order of mesh and
            // awakenings can be checked.
            Journal().push_back("SetSharedMesh");
        };
        hooks.getDefaultStandardMaterial = [] {
            // Made on the first request and kept: 7700 + 1 = 7701, and later requests return 7701
            // without raising the count.
            if (!g_Graphics->defaultMaterial)
            {
                g_Graphics->defaultMaterial = 7700 + ++g_Graphics->materialsMade;
            }
            return g_Graphics->defaultMaterial;
        };
        hooks.setMaterialUnchecked = [](Kyvex::Component& renderer, int slot, int material) {
            EXPECT_EQ(slot, 0);
            g_Graphics->materials[renderer.GetInstanceID()] = material;
        };
        SetPrimitiveHooks(hooks);
        SetIPhysics(&physics);
    }
    void TearDown() override
    {
        SetIPhysics(nullptr);
        SetPrimitiveHooks(PrimitiveHooks());
        g_Graphics = nullptr;
        GameObjectsTest::TearDown();
    }

    // A null result is passed on untracked, so tests can check for a refusal.
    GameObject* Create(int type)
    {
        GameObject* gameObject = CreatePrimitive(type);
        if (gameObject)
            Track(*gameObject);
        return gameObject;
    }

    FakeGraphics graphics;
    FakePhysics physics;
};
}

TEST_F(PrimitivesTest, TypesOutsideTheTableMakeNothing)
{
    LogCapture log;
    for (int type : {6, -1})
        EXPECT_EQ(Create(type), nullptr) << type;
    EXPECT_TRUE(log.messages.empty());
    EXPECT_TRUE(graphics.meshLookups.empty());
    EXPECT_EQ(graphics.materialsMade, 0);
}

// Names, components in order, and the mesh each filter was given (0 when the
// resource file lacks it). The sphere's collider class is not registered
// here, as when the physics module is absent: it is logged and left out.
TEST_F(PrimitivesTest, EachShapeGetsItsNameComponentsAndMesh)
{
    struct Case
    {
        int type;
        const char* name;
        // Index 1 is the mesh filter, then come the collider and the renderer; the sphere has no
        // collider entry, so its renderer moves up to index 2.
        std::vector<int> classIDs;
        int mesh;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", {4, 33, 23}, 0},
        {kPrimitiveCapsule, "Capsule", {4, 33, 136, 23}, 9002},
        {kPrimitiveCylinder, "Cylinder", {4, 33, 136, 23}, 0},
        {kPrimitiveCube, "Cube", {4, 33, 65, 23}, 9001},
        {kPrimitivePlane, "Plane", {4, 33, 64, 23}, 0},
        {kPrimitiveQuad, "Quad", {4, 33, 64, 23}, 0},
    };
    for (const Case& c : cases)
    {
        // A capture per shape keeps the sphere's message out of the next shape's check.
        LogCapture log;
        GameObject* gameObject = Create(c.type);
        ASSERT_NE(gameObject, nullptr) << c.name;
        EXPECT_STREQ(gameObject->GetName(), c.name);
        EXPECT_TRUE(gameObject->IsActive()) << c.name;
        EXPECT_EQ(ClassIDs(*gameObject), c.classIDs) << c.name;
        // at() throws when no mesh was set, so an expected 0 means the filter was given 0, not
        // that it was skipped.
        EXPECT_EQ(graphics.sharedMeshes.at(gameObject->GetComponentAtIndex(1).GetInstanceID()), c.mesh) << c.name;
        const std::vector<std::string> expectedLog =
            c.type == kPrimitiveSphere
                ? std::vector<std::string>{"Can't add component because class 'SphereCollider' doesn't exist!"}
                : std::vector<std::string>{};
        EXPECT_EQ(log.messages, expectedLog) << c.name;
    }
    EXPECT_EQ(graphics.meshLookups,
              (std::vector<std::string>{"43:New-Sphere.fbx", "43:New-Capsule.fbx", "43:New-Cylinder.fbx", "43:Cube.fbx",
                                        "43:New-Plane.fbx", "43:Quad.fbx"}));
}

TEST_F(PrimitivesTest, CapsuleAndCylinderCollidersAreTwoHigh)
{
    for (int type : {kPrimitiveCapsule, kPrimitiveCylinder})
    {
        GameObject* gameObject = Create(type);
        const int collider = gameObject->GetComponentAtIndex(2).GetInstanceID();
        // Checked before operator[], which would insert a height of 0 for an unknown collider.
        ASSERT_EQ(physics.heights.count(collider), 1u) << type;
        EXPECT_EQ(physics.heights[collider], 2.0f);
    }
    EXPECT_EQ(physics.heights.size(), 2u);
}

// Box and mesh colliders are reset and awoken again (mode 0) once the mesh
// is set; capsule colliders are not.
TEST_F(PrimitivesTest, BoxAndMeshCollidersAreResetAfterTheMesh)
{
    struct Case
    {
        int type;
        std::vector<std::string> lastCalls;
    };
    // For the cube the journal ends with the mesh, then the collider's second awakening. The
    // capsule's ends with the mesh itself, right after the renderer awoke with mode 4, which shows
    // that no collider call followed.
    const Case cases[] = {
        {kPrimitiveCube, {"SetSharedMesh", "Awake:BoxCollider:0"}},
        {kPrimitivePlane, {"SetSharedMesh", "Awake:MeshCollider:0"}},
        {kPrimitiveQuad, {"SetSharedMesh", "Awake:MeshCollider:0"}},
        {kPrimitiveCapsule, {"Awake:MeshRenderer:4", "SetSharedMesh"}},
    };
    for (const Case& c : cases)
    {
        Journal().clear();
        Create(c.type);
        ASSERT_GE(Journal().size(), 2u);
        EXPECT_EQ(std::vector<std::string>(Journal().end() - 2, Journal().end()), c.lastCalls) << c.type;
    }
}

TEST_F(PrimitivesTest, PrimitivesShareOneDefaultMaterial)
{
    GameObject* cube = Create(kPrimitiveCube);
    GameObject* sphere = Create(kPrimitiveSphere);
    // The cube's renderer is at index 3, the sphere's at index 2 because its collider was left
    // out.
    const int first = graphics.materials.at(cube->GetComponentAtIndex(3).GetInstanceID());
    EXPECT_NE(first, 0);
    EXPECT_EQ(graphics.materials.at(sphere->GetComponentAtIndex(2).GetInstanceID()), first);
    EXPECT_EQ(graphics.materialsMade, 1);
}
