// The Cloth component over the running kit: building from the skinned
// renderer's mesh, constraints from the skinned vertices, the write-back,
// collider slots and the lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Physics3D/Cloth.h"
#include "Runtime/Meshes/Mesh.h"
#include "Kits/Physics3D/ClothScene.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Gives 16 vertices and 9 cells, so 18 real triangles; the expected counts below are derived from
// it.
constexpr int kSide = 4;

class ClothComponentTest : public PhysicsSceneTest
{
protected:
    // The sink keeps each message with a prefix for its kind, so a test can tell a plain notice
    // from an error. Any mode other than plain is recorded as an error.
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
        previousSink = SetObjectLogSink([this](int mode, const std::string& message, int) {
            messages.push_back((mode == kObjectLogPlain ? "plain: " : "error: ") + message);
        });
    }
    // The clock, the manager slot and the sink are global, so they are reset even when a test
    // never called InstallFrames. The sink must go back because its lambda captures this fixture,
    // which is about to be destroyed. The cloth scene and the module are released after the base
    // teardown has run.
    void TearDown() override
    {
        TimeManager::SetHostClock(nullptr);
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        SetObjectLogSink(previousSink);
        PhysicsSceneTest::TearDown();
        ReleaseClothScene();
        DestroyPhysicsModule();
    }
    // A flat grid in the x-z plane, kSide x kSide vertices 0.1 m apart.
    // seam: one more vertex on vertex 5's place, welded into its particle.
    Mesh& NewGrid(bool seam = false)
    {
        std::vector<Vector3f> positions;
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                positions.emplace_back(column * 0.1f, 0.0f, row * 0.1f);
        std::vector<UInt32> indices;
        for (int row = 0; row + 1 < kSide; ++row)
            for (int column = 0; column + 1 < kSide; ++column)
            {
                // For the first cell a, b, c, d are 0, 1, 4, 5, which gives the triangles (0,1,4)
                // and (1,5,4). Stopping one short of kSide in both loops keeps b, c and d inside
                // the grid.
                const UInt32 a = row * kSide + column, b = a + 1, c = a + kSide, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        indices.insert(indices.end(), {0, 0, 1});  // degenerate: left out
        if (seam)
        {
            // The new vertex has index 16. Its triangle (16,6,9) has the same corners as the
            // grid's (5,6,9) once 16 is welded into 5.
            positions.push_back(positions[5]);
            indices.insert(indices.end(), {UInt32(positions.size() - 1), 6, 9});
        }
        Mesh& mesh = New<Mesh>();
        // EXPECT is used here because the ASSERT macros return without a value and cannot stand in
        // a function that returns a reference.
        EXPECT_TRUE(mesh.SetVertices(positions.data(), UInt32(positions.size())));
        mesh.SetSubMeshCount(1);
        EXPECT_TRUE(mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles, 0));
        return mesh;
    }
    // The renderer must have its mesh before the cloth is added, since adding awakes the cloth and
    // builds it at once. Coefficients or colliders edited afterwards need another InitializeCloth
    // or AwakeAfterLoad to shape the build.
    Kyvex::Cloth& NewCloth(bool seam = false)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Cape");
        renderer = &Add<SkinnedMeshRenderer>(gameObject);
        renderer->SetMesh(&NewGrid(seam));
        return Add<Kyvex::Cloth>(gameObject);  // awoken: built
    }
    // Skinned vertices as the renderer hands them in: positions then normals.
    struct Skinned
    {
        Vector3f position, normal;
    };
    // The vertices come in the same order as in NewGrid, so index 5 is the same vertex in both.
    // The extra vertex of a seam is not included; the caller appends it.
    std::vector<Skinned> SkinnedPose(float lift = 0.0f)
    {
        std::vector<Skinned> vertices;
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                vertices.push_back({Vector3f(column * 0.1f, lift, row * 0.1f), Vector3f(0, 1, 0)});
        return vertices;
    }
    // The cloth gets pointers into this vector with the struct size as the stride, and
    // WriteSimulatedVertices later writes through them. Keep the vector alive and do not let it
    // reallocate until the write-back is done. It must not be empty, as its first element is
    // addressed here.
    void Apply(Kyvex::Cloth& cloth, std::vector<Skinned>& vertices, bool normals = true)
    {
        cloth.ApplySkinnedVertices(&vertices[0].position, normals ? &vertices[0].normal : nullptr, nullptr,
                                   sizeof(Skinned));
    }

    // A time manager whose frames last 1/60 s each.
    void InstallFrames()
    {
        // The host clock is set before ResetTime, so the manager starts from gNow instead of the
        // real time.
        TimeManager::SetHostClock([] { return gNow; });
        time = &New<TimeManager>();
        time->ResetToDefaults();
        GetManagerContext().SetManager(kTimeManagerSlot, time);
        time->ResetTime(true);
    }
    // The clock moves first, because Update takes the frame's time from it.
    void NextFrame()
    {
        gNow += 1.0 / 60.0;
        time->Update();
    }

    // Static because the clock lambda captures nothing. It therefore carries over from one test to
    // the next; a test that needs the same absolute times twice sets it back to 0.
    static inline double gNow = 0.0;
    TimeManager* time = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    std::vector<std::string> messages;
    ObjectLogSink previousSink;
};

TEST_F(ClothComponentTest, BuildsFromTheRenderersMeshAndLinksIt)
{
    Kyvex::Cloth& cloth = NewCloth();
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, renderer->GetCloth());
    EXPECT_EQ(uint32_t(kSide * kSide), cloth.GetKitCloth()->getNbParticles());
    EXPECT_EQ(size_t(kSide * kSide), cloth.EditCoefficients().size());
    // One virtual particle per real triangle, 2 * 3 * 3 = 18: the degenerate triangle in the grid
    // adds none.
    EXPECT_EQ(uint32_t(2 * (kSide - 1) * (kSide - 1)), cloth.GetKitCloth()->getNbVirtualParticles());
    EXPECT_EQ(120.0f, cloth.GetKitCloth()->getSolverFrequency());
    EXPECT_TRUE(messages.empty());
    Vector3f low, high;
    ASSERT_TRUE(cloth.GetWorldBounds(low, high));
    // Three steps of 0.1 m between four columns.
    EXPECT_NEAR(0.3f, high.x, 1e-5f);
}

// The manager's cloth step runs each cloth as a job: with no worker (the
// main thread runs the jobs) and with three, four cloths of different
// settings, pinned by their first row and pulled by the skinned pose each
// frame, end a second of frames on the same particles to the bit.
TEST_F(ClothComponentTest, TheClothStepGivesTheSameParticlesWithAndWithoutWorkers)
{
    std::vector<std::vector<physics3d::ClothParticle>> results;
    for (int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        // The scheduler is replaced before this run's cloths are made; the dispatcher's worker
        // count is asserted below, as otherwise both runs could use the same number and the
        // comparison would prove nothing.
        DestroyJobScheduler();
        CreateJobScheduler(workers);
        gNow = 0.0;  // the same frame times in both runs
        InstallFrames();
        std::vector<Kyvex::Cloth*> cloths;
        for (int i = 0; i < 4; ++i)
        {
            Kyvex::Cloth& cloth = NewCloth();
            // Distance 0 fixes the first row. The other 12 particles stay free, which matters
            // because a cloth with every particle fixed is not built.
            for (int column = 0; column < kSide; ++column)
                cloth.EditCoefficients()[size_t(column)].maxDistance = 0.0f;
            cloth.SetDamping(0.1f * float(i));
            // The cloth was already built by NewCloth, so it is awoken again after the edits.
            cloth.AwakeAfterLoad(0);
            cloths.push_back(&cloth);
        }
        ASSERT_EQ(uint32_t(workers), GetClothScene()->getCpuDispatcher()->getWorkerCount());
        for (int frame = 0; frame < 60; ++frame)
        {
            NextFrame();
            // One pose serves all four cloths. It is declared outside their loop so that its
            // vertices still exist while the simulation begins and ends below.
            std::vector<Skinned> pose = SkinnedPose(0.01f * float(frame));
            for (Kyvex::Cloth* cloth : cloths)
            {
                cloth->LateUpdate();
                Apply(*cloth, pose);
            }
            GetPhysicsManager().BeginClothSimulation();
            GetPhysicsManager().EndClothSimulation();
        }
        results.emplace_back();
        for (Kyvex::Cloth* cloth : cloths)
        {
            const physics3d::Cloth& kit = *cloth->GetKitCloth();
            // The particles are copied out because the cloth is destroyed a few lines on. Each run
            // collects 4 * 16 = 64 of them, in the order the cloths were made.
            results.back().insert(results.back().end(), kit.lockParticleData(), kit.lockParticleData() + kit.getNbParticles());
            const physics3d::ClothParticle* particles = kit.lockParticleData();
            // Guards against two runs that match just because nothing moved: the free corner must
            // hang more than 0.1 m below the pinned one.
            EXPECT_LT(particles[kSide * kSide - 1].pos.y, particles[0].pos.y - 0.1f);  // it fell from its first row
            // Removing the cloths leaves the second run with its own four alone.
            DestroyObjectWithChecks(cloth->GetGameObject());
        }
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 would differ. The sizes are
    // asserted equal first, so the read stays inside both arrays.
    EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(physics3d::ClothParticle)));
}

TEST_F(ClothComponentTest, StoredFormNamesItsFieldsWithTheirFlags)
{
    Kyvex::Cloth& cloth = NewCloth();
    struct Case
    {
        const char* path;
        const char* type;
        UInt32 flags;
    };
    // The flags column covers the single bit 0x200000, and the loop masks the rest away, so other
    // flags can change without failing here. Array.data in a path stands for an array's element.
    const Case cases[] = {
        {"m_ExternalAcceleration", "Vector3f", 0x200000},
        {"m_RandomAcceleration", "Vector3f", 0x200000},
        {"m_Damping", "float", 0},
        {"m_SolverFrequency", "unsigned int", 0},
        {"m_Coefficients.Array.data.collisionSphereDistance", "float", 0},
        {"m_CapsuleColliders.Array.data", "PPtr<CapsuleCollider>", 0},
        {"m_SphereColliders.Array.data.second", "PPtr<SphereCollider>", 0},
    };
    for (const Case& c : cases)
    {
        const RunningField field = FindRunningField(cloth, c.path);
        ASSERT_TRUE(field.found) << c.path;
        EXPECT_EQ(c.type, field.type) << c.path;
        EXPECT_EQ(c.flags, field.metaFlags & 0x200000) << c.path;
    }
    EXPECT_EQ(1u, FindRunningField(cloth, "m_Coefficients").metaFlags & 1u);
}

TEST_F(ClothComponentTest, AllFixedParticlesLeaveTheClothUnbuilt)
{
    Kyvex::Cloth& cloth = NewCloth();
    for (ClothConstrainCoefficients& c : cloth.EditCoefficients())
        c.maxDistance = 0.0f;
    // NewCloth had built a kit cloth; building again with every distance at 0 drops it and leaves
    // none. Comparing the whole list also requires that this is the sole message and that it is
    // plain, not an error.
    cloth.InitializeCloth();
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(std::vector<std::string>{"plain: All cloth particles are fixed so the Cloth component is not initialized"},
              messages);
}

TEST_F(ClothComponentTest, AMeshOfOnlyDegenerateTrianglesIsRefusedByTheCooker)
{
    Kyvex::GameObject& gameObject = NewGameObject("Flat");
    renderer = &Add<SkinnedMeshRenderer>(gameObject);
    Mesh& mesh = New<Mesh>();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(mesh.SetVertices(positions, 3));
    mesh.SetSubMeshCount(1);
    // Both triangles, (0,0,1) and (1,2,2), repeat an index. The mesh itself accepts them, so the
    // failure comes when the cloth is built.
    const UInt32 indices[] = {0, 0, 1, 1, 2, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
    renderer->SetMesh(&mesh);
    Kyvex::Cloth& cloth = Add<Kyvex::Cloth>(gameObject);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("error: Cannot initialize Cloth: Could not create PhysX PxClothFabric", messages.back());
}

TEST_F(ClothComponentTest, MissingRendererIsReported)
{
    Kyvex::GameObject& gameObject = NewGameObject("Bare");
    Kyvex::Cloth& cloth = Add<Kyvex::Cloth>(gameObject);
    // Adding the component has already awoken it without a renderer, so the message may be there
    // more than once; the test looks at the last one.
    cloth.InitializeCloth();
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("error: Cannot initialize Cloth: Missing SkinnedMeshRenderer component", messages.back());
}

TEST_F(ClothComponentTest, StoredSettingsOutOfRangeAreClampedWithTheirMessage)
{
    Kyvex::Cloth& cloth = NewCloth();
    cloth.EditSettings().solverFrequency = 0;
    cloth.EditSettings().stretchingStiffness = 0.0f;
    cloth.ApplySettings();
    // The messages come in the order of the checks, not of the edits: stretching is reported first
    // although the frequency was spoiled first.
    EXPECT_EQ((std::vector<std::string>{"error: value must be greater than 0",
                                        "error: value must be greater than or equal to 1"}),
              messages);
    EXPECT_EQ(1u, cloth.GetSettings().solverFrequency);
    // The kit receives the clamped frequency, while the stretching value is reported yet stays 0.
    EXPECT_EQ(1.0f, cloth.GetKitCloth()->getSolverFrequency());
    EXPECT_EQ(0.0f, cloth.GetSettings().stretchingStiffness);
}

TEST_F(ClothComponentTest, UnconstrainedParticlesGetOpenMotionConstraintsWhileBlendingAndNoSeparation)
{
    Kyvex::Cloth& cloth = NewCloth();
    std::vector<Skinned> pose = SkinnedPose(0.5f);
    Apply(cloth, pose);
    physics3d::Cloth& kit = *cloth.GetKitCloth();
    ASSERT_EQ(uint32_t(kSide * kSide), kit.getNbMotionConstraints());
    // A radius of FLT_MAX holds nothing back, so these constraints exist during the blend without
    // limiting an unconstrained particle.
    EXPECT_EQ(FLT_MAX, kit.getMotionConstraints()[5].radius);
    EXPECT_EQ(0u, kit.getNbSeparationConstraints());  // collisionSphereDistance is the largest float
    // The particles start on the skinned pose.
    EXPECT_EQ(0.5f, kit.lockParticleData()[5].pos.y);
    // Without normals there are no separation constraints either, whatever the distance.
    for (ClothConstrainCoefficients& c : cloth.EditCoefficients())
        c.collisionSphereDistance = 0.01f;
    // The distance is now small enough to ask for separation; the missing normals alone keep the
    // count at 0, and the next call with normals brings all 16. The kit reference stays valid
    // because applying vertices does not rebuild the cloth.
    Apply(cloth, pose, false);
    EXPECT_EQ(0u, kit.getNbSeparationConstraints());
    Apply(cloth, pose, true);
    EXPECT_EQ(uint32_t(kSide * kSide), kit.getNbSeparationConstraints());
}

TEST_F(ClothComponentTest, WrittenVerticesBlendFromSkinnedToSimulatedOverATenthOfASecond)
{
    Kyvex::Cloth& cloth = NewCloth();
    InstallFrames();
    physics3d::ClothScene& scene = *GetClothScene();
    float previousWeight = 0.0f;
    // The weight grows by delta time over 0.1, about 1/6 per frame at 1/60 s, so it reaches 1
    // around the sixth frame. The check on the weight starts at frame 7 to leave room for
    // rounding.
    for (int frame = 1; frame <= 8; ++frame)
    {
        NextFrame();
        cloth.LateUpdate();
        std::vector<Skinned> pose = SkinnedPose();
        Apply(cloth, pose);
        // The weight is read after the vertices are applied: the motion constraints must be gone
        // in the same frame in which it reaches 1.
        const bool blending = cloth.GetBlendWeight() < 1.0f;
        EXPECT_EQ(blending ? uint32_t(kSide * kSide) : 0u, cloth.GetKitCloth()->getNbMotionConstraints()) << frame;
        ASSERT_TRUE(scene.simulate(time->GetDeltaTime()));
        // Waits for the step to finish, so that the write-back and the particle reads below see
        // its result.
        scene.fetchResults(true);
        cloth.WriteSimulatedVertices();
        const float w = cloth.GetBlendWeight();
        EXPECT_NEAR(std::min(1.0f, previousWeight + time->GetDeltaTime() / 0.1f), w, 1e-6f) << frame;
        const float simulated = cloth.GetKitCloth()->lockParticleData()[5].pos.y;
        ASSERT_LT(simulated, 0.0f);
        // The skinned height is 0, so the blend (1 - w) * 0 + w * simulated comes down to
        // simulated * w. The assertion before it makes sure the simulated height is not 0 too.
        EXPECT_NEAR(simulated * w, pose[5].position.y, 1e-6f) << frame;
        EXPECT_TRUE(frame < 7 || w == 1.0f) << frame;  // fully simulated after 0.1 s
        previousWeight = w;
    }
}

TEST_F(ClothComponentTest, FixedParticlesMovingWithTheRootDragTheCloth)
{
    Kyvex::Cloth& cloth = NewCloth();
    InstallFrames();
    Transform& root = TransformOf(*cloth.GetGameObject());
    // The first LateUpdate lets the cloth record where the root is; the second sees it moved by 2
    // m/s times the frame's length. Without the first there would be no earlier position from the
    // same run of frames to measure from.
    auto dragAfterMove = [&]() {
        NextFrame();
        cloth.LateUpdate();
        NextFrame();
        root.SetPosition(root.GetPosition() + Vector3f(2.0f * time->GetDeltaTime(), 0, 0));
        cloth.LateUpdate();
        return FromKit(cloth.GetKitCloth()->getExternalAcceleration());
    };
    EXPECT_EQ(Vector3f::zero, dragAfterMove());  // no fixed particles
    // Fixing the first row gives the root something to drag, and the rebuild makes the cloth take
    // the change.
    for (int column = 0; column < kSide; ++column)
        cloth.EditCoefficients()[column].maxDistance = 0.0f;
    cloth.InitializeCloth();
    const Vector3f drag = dragAfterMove();
    // The drag is the root's speed turned round: a move of 2 * dt divided by dt gives 2 along +x,
    // hence -2.
    EXPECT_NEAR(-2.0f, drag.x, 1e-3f);
    EXPECT_EQ(0.0f, drag.y);
}

TEST_F(ClothComponentTest, AWeldedSeamIsPushedBackOnce)
{
    Kyvex::Cloth& cloth = NewCloth(true);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // The mesh has 17 vertices, but the two that share a place make one particle.
    ASSERT_EQ(uint32_t(kSide * kSide), cloth.GetKitCloth()->getNbParticles());
    for (ClothConstrainCoefficients& c : cloth.EditCoefficients())
        c.collisionSphereDistance = 0.01f;
    std::vector<Skinned> pose = SkinnedPose();
    // The pose needs one entry per mesh vertex, 17 here, not one per particle.
    pose.push_back(pose[5]);  // the seam's second vertex
    Apply(cloth, pose);
    ASSERT_EQ(uint32_t(kSide * kSide), cloth.GetKitCloth()->getNbSeparationConstraints());
    // e is the length of the mesh's bounds extents (maxDistance is unconstrained).
    const float e = Magnitude(renderer->GetMesh()->GetBounds().m_Extent);
    // The sphere lies below the skinned vertex, against its normal. Its top is at -(0.01 + e) + e
    // = -0.01, so the particle may sink 0.01 before it is stopped. Pushing back once for each of
    // the two welded vertices would put the centre lower than this.
    const physics3d::ClothSphere& seam = cloth.GetKitCloth()->getSeparationConstraints()[5];
    EXPECT_NEAR(-(0.01f + e), seam.pos.y, 1e-6f);
    EXPECT_NEAR(e, seam.radius, 1e-6f);
}

// Once the blend is done the unconstrained cloth has no motion constraints,
// yet its separation spheres still follow the skinned pose of each frame.
TEST_F(ClothComponentTest, SeparationFollowsTheSkinnedPoseAfterTheBlend)
{
    Kyvex::Cloth& cloth = NewCloth();
    InstallFrames();
    for (ClothConstrainCoefficients& c : cloth.EditCoefficients())
        c.collisionSphereDistance = 0.01f;
    std::vector<Skinned> rest = SkinnedPose();
    // No simulation or write-back is needed to finish the blend; updating and applying each frame
    // moves the weight on until the loop ends.
    while (cloth.GetBlendWeight() < 1.0f)
    {
        NextFrame();
        cloth.LateUpdate();
        Apply(cloth, rest);
    }
    std::vector<Skinned> lifted = SkinnedPose(0.5f);
    Apply(cloth, lifted);
    const physics3d::Cloth& kit = *cloth.GetKitCloth();
    EXPECT_EQ(0u, kit.getNbMotionConstraints());
    ASSERT_EQ(uint32_t(kSide * kSide), kit.getNbSeparationConstraints());
    const float e = Magnitude(renderer->GetMesh()->GetBounds().m_Extent);
    // Same sphere as for the flat pose, raised by the lift of 0.5; a sphere left over from the
    // rest pose would still be below 0.
    EXPECT_NEAR(0.5f - (0.01f + e), kit.getSeparationConstraints()[5].pos.y, 1e-6f);
}

TEST_F(ClothComponentTest, ACapsuleColliderBecomesTwoSpheresAlongItsAxis)
{
    Kyvex::GameObject& holder = NewGameObject("Arm");
    TransformOf(holder).SetPosition(Vector3f(0, -1, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>(holder);  // along y
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2.0f);
    Kyvex::Cloth& cloth = NewCloth();
    cloth.EditCapsuleColliders().push_back(&capsule);
    // The collider was listed after the first build, so the cloth is built again to give it slots.
    cloth.InitializeCloth();
    physics3d::Cloth& kit = *cloth.GetKitCloth();
    ASSERT_EQ(2u, kit.getNbCollisionSpheres());
    ASSERT_EQ(1u, kit.getNbCollisionCapsules());
    // Capsules are stored flat, two sphere indices each, so one capsule fills entries 0 and 1.
    EXPECT_EQ(0u, kit.getCollisionCapsules()[0]);
    EXPECT_EQ(1u, kit.getCollisionCapsules()[1]);
    const physics3d::ClothSphere* spheres = kit.getCollisionSpheres();
    // Each centre lies height / 2 - radius = 0.5 from the middle at y = -1, so at -0.5 and -1.5:
    // the sum is -2 and the gap 1. Checking the sum and the absolute gap leaves open which end
    // comes first.
    EXPECT_NEAR(-2.0f, spheres[0].pos.y + spheres[1].pos.y, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(spheres[0].pos.y - spheres[1].pos.y), 1e-5f);
    EXPECT_EQ(0.5f, spheres[0].radius);
    EXPECT_EQ(0.5f, spheres[1].radius);
}

TEST_F(ClothComponentTest, WriteBackNeedsTheRendererLink)
{
    Kyvex::Cloth& cloth = NewCloth();
    std::vector<Skinned> pose = SkinnedPose();
    Apply(cloth, pose);
    EXPECT_TRUE(cloth.HasOutputs());
    // Disabling unlinks the renderer and drops the vertex pointers taken by Apply, which is why
    // the later write-back has nowhere to write.
    cloth.SetEnabled(false);
    EXPECT_EQ(nullptr, renderer->GetCloth());
    EXPECT_FALSE(cloth.HasOutputs());
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());  // paused, kept
    // A marker far from the cloth, so any write to this vertex would show.
    pose[5].position = Vector3f(9, 9, 9);
    cloth.WriteSimulatedVertices();
    EXPECT_EQ(Vector3f(9, 9, 9), pose[5].position);  // untouched
    cloth.SetEnabled(true);
    EXPECT_EQ(&cloth, renderer->GetCloth());
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
}

// A disabled cloth awoken again (here by reactivation, as by loading) is
// built but paused, and leaves its renderer to skin on its own.
TEST_F(ClothComponentTest, ADisabledClothAwokenLeavesTheRendererAlone)
{
    Kyvex::Cloth& cloth = NewCloth();
    // Disabled before the object is cycled, so that the awakening meets a cloth that is already
    // off. Deactivation frees the kit cloth, so the one checked below is newly built.
    cloth.SetEnabled(false);
    cloth.GetGameObject()->SetActive(false);
    cloth.GetGameObject()->SetActive(true);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    EXPECT_EQ(nullptr, renderer->GetCloth());
    cloth.SetEnabled(true);
    EXPECT_EQ(&cloth, renderer->GetCloth());
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
}

TEST_F(ClothComponentTest, DeactivationReleasesAndReactivationRebuilds)
{
    Kyvex::Cloth& cloth = NewCloth();
    // Unlike disabling, which pauses the kit cloth and keeps it, deactivation frees it; pointers
    // from GetKitCloth do not survive this call.
    cloth.GetGameObject()->SetActive(false);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(nullptr, renderer->GetCloth());
    cloth.GetGameObject()->SetActive(true);
    EXPECT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, renderer->GetCloth());
}

TEST_F(ClothComponentTest, ADestroyedColliderKeepsItsSlotWithRadiusZero)
{
    Kyvex::GameObject& a = NewGameObject("A");
    Kyvex::GameObject& b = NewGameObject("B");
    SphereCollider& sphereA = Add<SphereCollider>(a);
    SphereCollider& sphereB = Add<SphereCollider>(b);
    Kyvex::GameObject& gameObject = NewGameObject("Cape");
    renderer = &Add<SkinnedMeshRenderer>(gameObject);
    renderer->SetMesh(&NewGrid());
    Kyvex::Cloth& cloth = Add<Kyvex::Cloth>(gameObject);
    // The two spheres take slots 0 and 1 and the pair makes one capsule between them.
    cloth.EditSphereColliders().push_back({&sphereA, &sphereB});
    cloth.InitializeCloth();  // slots are made while building
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    physics3d::Cloth& kit = *cloth.GetKitCloth();
    ASSERT_EQ(2u, kit.getNbCollisionSpheres());
    EXPECT_EQ(1u, kit.getNbCollisionCapsules());
    DestroyObjectWithChecks(&sphereA);
    std::vector<Skinned> pose = SkinnedPose();
    Apply(cloth, pose);
    // The slot stays although its collider is gone, so the capsule's indices still point at the
    // right spheres. Radius 0 marks the lost one, while the other keeps its 0.5.
    ASSERT_EQ(2u, kit.getNbCollisionSpheres());
    EXPECT_EQ(0.0f, kit.getCollisionSpheres()[0].radius);
    EXPECT_EQ(0.5f, kit.getCollisionSpheres()[1].radius);
    EXPECT_EQ(1u, kit.getNbCollisionCapsules());
}
} // namespace
