/*
 * Checks the cloth simulation on one flat square sheet pinned along one edge. Grid holds the mesh,
 * and the ClothTest fixture cooks it into a fabric, makes a cloth from that fabric and adds the
 * cloth to a scene. Tests then change settings, step the scene with simulate followed by a
 * blocking fetchResults, and read positions back through lockParticleData. Refusals are checked
 * through the error codes the fixture collects. The last tests replace the scene's dispatcher with
 * ones that run tasks inline or on separate threads, to check how steps are scheduled and that
 * threading does not change the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Physics3D/Cloth.h"
#include "Kits/Physics3D/ClothFabric.h"
#include "Kits/Physics3D/ClothScene.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
// Ten particles a side make 100 particles (indices 0 to 99), 81 cells and 162 triangles. Nine gaps
// of 0.1 m make the sheet 0.9 m long, the length several expectations below rely on.
constexpr int kSide = 10;
constexpr float kSpacing = 0.1f;

float Distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A square grid lying flat (y = 0); row 0 (z = 0) is pinned.
struct Grid
{
    // Desc() hands out raw pointers into these vectors, so the Grid must outlive the description
    // and neither vector may grow while it is in use.
    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;
    Grid()
    {
        // Particles are stored row by row, so index = row * kSide + column; At() depends on this
        // order.
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column)
                particles.push_back({{column * kSpacing, 0.0f, row * kSpacing}, row == 0 ? 0.0f : 1.0f});
        for (int row = 0; row + 1 < kSide; ++row)
            for (int column = 0; column + 1 < kSide; ++column)
            {
                // The first cell has a = 0, b = 1, c = 10, d = 11 and gives triangles (0, 1, 10)
                // and (1, 11, 10), which share the diagonal b-c. Each cell therefore adds exactly
                // one diagonal edge.
                const uint16_t a = uint16_t(row * kSide + column), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                               d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
    }
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.points = particles.data();
        desc.pointStride = sizeof(ClothParticle);
        desc.pointCount = uint32_t(particles.size());
        // Positions and inverse masses are interleaved in one array, so both streams step by
        // sizeof(ClothParticle) and differ only in where they start.
        desc.invMasses = &particles[0].invWeight;
        desc.invMassStride = sizeof(ClothParticle);
        desc.triangles = triangles.data();
        // Three 16-bit indices take 6 bytes; this must agree with the index flag set below.
        desc.triangleStride = 6;
        desc.triangleCount = uint32_t(triangles.size() / 3);
        desc.flags = kClothMesh16BitIndices;
        return desc;
    }
};

class ClothTest : public KitTest
{
protected:
    // The cloth goes before its fabric, because a fabric in use refuses to be released. The null
    // checks cover a Build() that stopped at a failed assertion, and the base class comes last
    // because the objects were made from its physics.
    void TearDown() override
    {
        if (cloth)
            cloth->release();
        if (fabric)
            fabric->release();
        if (clothScene)
            clothScene->release();
        KitTest::TearDown();
    }
    void Build()
    {
        fabric = CreateClothFabric(*physics, grid.Desc(), {0.0f, -9.81f, 0.0f}, true);
        ASSERT_NE(nullptr, fabric);
        cloth = CreateCloth(*physics, Pose(), *fabric, grid.particles.data(), kClothSweptContact);
        ASSERT_NE(nullptr, cloth);
        clothScene = CreateClothScene(*physics, {0.0f, -9.81f, 0.0f}, nullptr);
        clothScene->addActor(*cloth);
    }
    // Motion constraints as a skinned cloth has them: pinned row at its place, the rest free.
    void Constrain()
    {
        std::vector<ClothSphere> motion;
        // One sphere per particle, in particle order: radius 0 holds a particle at the centre,
        // FLT_MAX leaves it free.
        for (const ClothParticle& p : grid.particles)
            motion.push_back({p.pos, p.invWeight == 0.0f ? 0.0f : FLT_MAX});
        cloth->setMotionConstraints(motion.data(), uint32_t(motion.size()));
    }
    void Run(float seconds, float dt = 1.0f / 60.0f)
    {
        // With seconds equal to dt this makes exactly one step, which the frame loops below count
        // on. Over longer runs, rounding in the summed time can shift the count by one.
        for (float t = 0.0f; t < seconds; t += dt)
        {
            ASSERT_TRUE(clothScene->simulate(dt));
            ASSERT_TRUE(clothScene->fetchResults(true));
        }
    }
    Vec3 At(int row, int column) const { return cloth->lockParticleData()[row * kSide + column].pos; }

    Grid grid;
    ClothFabric* fabric = nullptr;
    Cloth* cloth = nullptr;
    ClothScene* clothScene = nullptr;
};

// The flat cloth falls onto a sphere below it, slides off and hangs from
// its pinned row.
TEST_F(ClothTest, PinnedClothHangsWithoutStretchingAndNeverEntersTheSphereBelow)
{
    Build();
    Constrain();
    cloth->setSolverFrequency(120.0f);
    cloth->setStretchConfig(kClothPhaseBending, {0.0f, 1.0f, 1.0f, 1.0f});
    cloth->setDampingCoefficient({0.1f, 0.1f, 0.1f});
    cloth->setFrictionCoefficient(0.5f);
    const Vec3 third{1.0f / 3, 1.0f / 3, 1.0f / 3};
    std::vector<uint32_t> virtuals;
    // Each entry is three particle indices and an index into the weight table. The table has a
    // single entry of a third for each corner, so every triangle gets one virtual particle at its
    // centre.
    for (size_t t = 0; t < grid.triangles.size(); t += 3)
        virtuals.insert(virtuals.end(), {grid.triangles[t], grid.triangles[t + 1], grid.triangles[t + 2], 0u});
    cloth->setVirtualParticles(uint32_t(virtuals.size() / 4), virtuals.data(), 1, &third);
    // The top of the sphere is at y = -0.35 + 0.2 = -0.15, so the sheet starts 0.15 m above it.
    const ClothSphere sphere{{0.45f, -0.35f, 0.6f}, 0.2f};
    cloth->setCollisionSpheres(&sphere, 1);

    // The minimum is taken over every particle after every frame, so a particle that dips into the
    // sphere and comes out again still fails the test.
    float clearance = 1e9f;
    for (int frame = 0; frame < 120; ++frame)
    {
        Run(1.0f / 60.0f);
        for (uint32_t i = 0; i < cloth->getNbParticles(); ++i)
            clearance = std::min(clearance, Distance(cloth->lockParticleData()[i].pos, sphere.pos) - sphere.radius);
    }
    EXPECT_GT(clearance, -1e-3f);
    EXPECT_LT(clearance, 0.01f);  // it did meet the sphere

    // Largest relative stretch along the rows and columns; starting at 0 ignores shortened edges.
    // The 0.02 limit lets a 0.1 m edge reach 0.102 m.
    float worst = 0.0f;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            if (column + 1 < kSide)
                worst = std::max(worst, Distance(At(row, column), At(row, column + 1)) / kSpacing - 1.0f);
            if (row + 1 < kSide)
                worst = std::max(worst, Distance(At(row, column), At(row + 1, column)) / kSpacing - 1.0f);
        }
    EXPECT_LT(worst, 0.02f);
    EXPECT_NEAR(-0.9f, At(kSide - 1, 0).y, 0.02f);  // hanging straight down
    EXPECT_EQ(0.0f, At(0, 5).y);                    // from its pinned row
    const ClothBounds bounds = cloth->getWorldBounds(1.0f);
    EXPECT_NEAR(0.0f, bounds.maximum.y, 1e-4f);
    EXPECT_NEAR(0.9f, bounds.maximum.x, 1e-3f);
}

TEST_F(ClothTest, FabricCooksStretchBendingAndGeodesicTethers)
{
    Build();
    const auto& phases = fabric->getPhases();
    ASSERT_EQ(3u, phases.size());
    EXPECT_EQ(kClothPhaseVertical, phases[0].type);
    EXPECT_EQ(kClothPhaseBending, phases[2].type);
    // The grid lies flat across gravity: every edge is horizontal.
    EXPECT_TRUE(phases[0].constraints.empty());
    // 2 * 10 * 9 = 180 edges along rows and columns plus 81 cell diagonals: 261 constraints, each
    // edge counted once although neighbouring triangles share it.
    EXPECT_EQ(size_t(2 * kSide * (kSide - 1) + (kSide - 1) * (kSide - 1)), phases[1].constraints.size());
    EXPECT_FALSE(phases[2].constraints.empty());
    // One tether per free particle, to the nearest pinned one along the edges.
    ASSERT_EQ(size_t(kSide * (kSide - 1)), fabric->getTethers().size());
    // The corner is particle 90, at row 9, column 0. Its shortest way to the pinned row is nine
    // edges straight up its column, 0.9 m. If it had no tether the length would stay 0 and fail.
    float cornerLength = 0.0f;
    for (const ClothTether& tether : fabric->getTethers())
        cornerLength = tether.particle == uint32_t((kSide - 1) * kSide) ? tether.length : cornerLength;
    EXPECT_NEAR(0.9f, cornerLength, 1e-5f);
    // A fabric in use is not released.
    fabric->release();
    // The refused release leaves the fabric alive, so TearDown can release it once the cloth is
    // gone.
    EXPECT_EQ(kErrorInvalidOperation, errors.codes.back());
}

TEST_F(ClothTest, InvalidMeshesAreRefused)
{
    struct Case
    {
        const char* name;
        // Edits either the description or the arrays it points into. Array edits must stay in
        // place, since resizing a vector could leave the description with a dangling pointer.
        void (*spoil)(ClothMeshDesc&, std::vector<ClothParticle>&, std::vector<uint16_t>&);
    };
    const Case cases[] = {
        {"no points", [](ClothMeshDesc& d, auto&, auto&) { d.pointCount = 0; }},
        {"no triangles", [](ClothMeshDesc& d, auto&, auto&) { d.triangleCount = 0; }},
        {"quads", [](ClothMeshDesc& d, auto&, auto&) { d.quadCount = 1; }},
        {"index out of range", [](ClothMeshDesc&, auto&, auto& t) { t[4] = 100; }},
        {"point not finite", [](ClothMeshDesc&, auto& p, auto&) { p[3].pos.x = NAN; }},
        {"negative mass", [](ClothMeshDesc&, auto& p, auto&) { p[3].invWeight = -1.0f; }},
        {"16-bit stride as 32-bit", [](ClothMeshDesc& d, auto&, auto&) { d.flags = 0; }},
    };
    for (const Case& c : cases)
    {
        // A fresh grid for each case keeps one case's damage out of the next.
        Grid spoilt;
        ClothMeshDesc desc = spoilt.Desc();
        c.spoil(desc, spoilt.particles, spoilt.triangles);
        // Cleared so that the comparison below demands exactly one report, not merely that the
        // last one matches.
        errors.codes.clear();
        EXPECT_EQ(nullptr, CreateClothFabric(*physics, desc, {0, -9.81f, 0}, true)) << c.name;
        EXPECT_EQ(std::vector<int32_t>{kErrorInvalidParameter}, errors.codes) << c.name;
    }
}

TEST_F(ClothTest, PinnedParticlesFollowTheirMotionConstraintsAndFreeOnesStayInside)
{
    Build();
    std::vector<ClothSphere> motion;
    // The spheres sit 1 m above the sheet, so every particle starts outside its own. Pinned ones
    // must land on the centre, free ones within 5 cm of it.
    for (const ClothParticle& p : grid.particles)
        motion.push_back({{p.pos.x, p.pos.y + 1.0f, p.pos.z}, p.invWeight == 0.0f ? 0.0f : 0.05f});
    cloth->setMotionConstraints(motion.data(), uint32_t(motion.size()));
    cloth->clearInterpolation();
    Run(0.5f);
    for (size_t i = 0; i < grid.particles.size(); ++i)
        EXPECT_LE(Distance(cloth->lockParticleData()[i].pos, motion[i].pos), motion[i].radius + 1e-5f) << i;
    // Exact equality: a zero radius places the particle on the centre instead of pulling it close.
    EXPECT_EQ(1.0f, At(0, 3).y);
    // A set of the wrong size is refused and keeps the old one.
    cloth->setMotionConstraints(motion.data(), 3);
    EXPECT_EQ(kErrorInvalidParameter, errors.codes.back());
    EXPECT_EQ(grid.particles.size(), cloth->getNbMotionConstraints());
}

TEST_F(ClothTest, SettledClothSleepsAndWakesOnNewInput)
{
    Build();
    Constrain();
    cloth->setDampingCoefficient({0.2f, 0.2f, 0.2f});
    cloth->setSleepLinearVelocity(0.1f);
    Run(5.0f);
    ASSERT_TRUE(cloth->isSleeping());
    // A sleeping cloth must not move at all, so the height is compared exactly after another half
    // second.
    const Vec3 before = At(kSide - 1, 4);
    Run(0.5f);
    EXPECT_EQ(before.y, At(kSide - 1, 4).y);
    cloth->setExternalAcceleration({5.0f, 0.0f, 0.0f});
    // Checked before any further step: the setter itself wakes the cloth.
    EXPECT_FALSE(cloth->isSleeping());
    Run(0.2f);
    EXPECT_GT(At(kSide - 1, 4).x, before.x);
}

TEST_F(ClothTest, FrameAccelerationDragsFreeParticlesByTheInertiaScale)
{
    Build();
    cloth->setActorFlag(kActorDisableGravity, true);
    // The pinned row is made free too, so that particle 0, the one measured below, can lag behind
    // the frame.
    std::vector<ClothParticle> free = grid.particles;
    for (ClothParticle& p : free)
        p.invWeight = 1.0f;
    cloth->setParticles(free.data(), nullptr);
    cloth->setTetherConfig({0.0f, 1.0f});
    for (float scale : {0.0f, 1.0f})
    {
        cloth->setLinearInertiaScale({scale, scale, scale});
        // Particles and pose are both put back for each scale; otherwise the second pass would
        // start from where the first one ended.
        cloth->setParticles(free.data(), nullptr);
        cloth->setGlobalPose(Pose());
        const float dt = 1.0f / 60.0f;
        Pose pose;
        for (int frame = 1; frame <= 30; ++frame)
        {
            // The frame accelerates along x at 2 m/s^2.
            const float t = frame * dt;
            // Half of 2 m/s^2 times t squared is t * t; at frame 30, t = 0.5 s and the frame has
            // moved 0.25 m.
            pose.p.x = t * t;
            cloth->setTargetPose(pose);
            Run(dt);
        }
        // World-fixed particles would lag by the frame's travel (0.25 m).
        const float lag = free[0].pos.x - At(0, 0).x;
        EXPECT_NEAR(scale * 0.25f, lag, 0.03f) << scale;
    }
}

// Runs each task inside submitTask on the calling thread and records its name, which makes the
// number of dispatched tasks countable.
class InlineDispatcher : public CpuDispatcher
{
public:
    void submitTask(Task& task) override
    {
        names.push_back(task.getName());
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 1; }
    std::vector<std::string> names;
};

TEST_F(ClothTest, SceneStepsEachClothAsOneTask)
{
    Build();
    Cloth* second = CreateCloth(*physics, Pose(), *fabric, grid.particles.data(), 0);
    InlineDispatcher dispatcher;
    ClothScene* jobs = CreateClothScene(*physics, {0, -9.81f, 0}, &dispatcher);
    // A cloth can be in one scene at a time, so it has to leave the fixture's scene before it
    // joins this one.
    clothScene->removeActor(*cloth);
    jobs->addActor(*cloth);
    jobs->addActor(*second);
    jobs->addActor(*second);  // refused: in a scene already
    EXPECT_EQ(kErrorInvalidOperation, errors.codes.back());
    EXPECT_EQ(2u, jobs->getNbActors());
    ASSERT_TRUE(jobs->simulate(0.02f));
    EXPECT_TRUE(jobs->fetchResults(true));
    // Two tasks for two cloths: the refused second add did not lead to an extra step.
    EXPECT_EQ(2u, dispatcher.names.size());
    EXPECT_LT(At(kSide - 1, 0).y, 0.0f);
    // A step of zero length is refused.
    EXPECT_FALSE(jobs->simulate(0.0f));
    // Releasing a cloth also takes it out of its scene, as the count below shows.
    second->release();
    EXPECT_EQ(1u, jobs->getNbActors());
    // Releasing the scene detaches the remaining cloth but does not release it; TearDown still
    // does that.
    jobs->release();
    EXPECT_EQ(nullptr, cloth->getScene());
}

// Runs every task it is given on a thread of its own, at once.
class ThreadDispatcher : public CpuDispatcher
{
public:
    // Destroying a std::thread that is still joinable ends the program, so all of them are joined
    // first.
    ~ThreadDispatcher() { join(); }
    void submitTask(Task& task) override
    {
        // Tasks may submit further tasks from their own threads, so the list needs the lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Threads.emplace_back([this, &task] {
            if (std::this_thread::get_id() != m_Submitter)
                offThread.fetch_add(1);
            const bool step = std::string(task.getName()) == "Physics3D Cloth Step";
            task.run();
            // Counted before release, so that a completion set off by that release already sees
            // this step.
            if (step)
                stepsRun.fetch_add(1);
            task.release();
        });
    }
    uint32_t getWorkerCount() const override { return 4; }
    void join()
    {
        // Threads are swapped out under the lock but joined without it, because a running task
        // that submits another needs the mutex and would deadlock. The loop repeats until the list
        // is empty, to catch threads started while earlier ones were being joined.
        for (;;)
        {
            std::vector<std::thread> threads;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                threads.swap(m_Threads);
            }
            if (threads.empty())
                return;
            for (std::thread& thread : threads)
                thread.join();
        }
    }
    std::atomic<int> offThread{0};
    std::atomic<int> stepsRun{0};  // cloth steps whose run has returned

private:
    // Taken at construction, so the dispatcher must be created on the thread that later steps the
    // scene.
    std::thread::id m_Submitter = std::this_thread::get_id();
    std::mutex m_Mutex;
    std::vector<std::thread> m_Threads;
};

// Notes how many cloth steps had run when it ran.
class StepsDoneTask : public Task
{
public:
    explicit StepsDoneTask(const ThreadDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}
    void run() override { stepsWhenRun = m_Dispatcher.stepsRun.load(); }
    const char* getName() const override { return "Steps Done"; }
    // -1 marks a task that never ran, as distinct from one that ran before any step.
    int stepsWhenRun = -1;

private:
    const ThreadDispatcher& m_Dispatcher;
};

// Four cloths, each with its own sphere to fall on, stepped a second by a
// scene whose tasks run on threads of their own and by one that runs them
// inline: the particles agree to the bit, and the completion runs once all
// four have stepped.
TEST_F(ClothTest, ClothsSteppedOnThreadsMatchTheInlineStepToTheBit)
{
    Build();
    auto makeCloths = [&](ClothScene& scene) {
        std::vector<Cloth*> cloths;
        for (int i = 0; i < 4; ++i)
        {
            Cloth* made = CreateCloth(*physics, Pose(), *fabric, grid.particles.data(), kClothSweptContact);
            // Sphere heights run from -0.3 to -0.6 and damping from 0 to 0.3, so the four cloths
            // move differently and a mix-up between them would show.
            const ClothSphere sphere{{0.45f, -0.3f - 0.1f * float(i), 0.45f}, 0.2f};
            made->setCollisionSpheres(&sphere, 1);
            made->setDampingCoefficient({0.1f * float(i), 0.1f * float(i), 0.1f * float(i)});
            scene.addActor(*made);
            cloths.push_back(made);
        }
        return cloths;
    };
    ThreadDispatcher threads;
    ClothScene* threaded = CreateClothScene(*physics, {0, -9.81f, 0}, &threads);
    // The fixture's own cloth is in this scene as well; it is stepped along but not compared.
    const std::vector<Cloth*> inlineCloths = makeCloths(*clothScene);
    const std::vector<Cloth*> threadCloths = makeCloths(*threaded);
    for (int frame = 0; frame < 60; ++frame)
    {
        ASSERT_TRUE(clothScene->simulate(1.0f / 60.0f));
        ASSERT_TRUE(clothScene->fetchResults(true));
        StepsDoneTask done(threads);
        ASSERT_TRUE(threaded->simulate(1.0f / 60.0f, &done));
        ASSERT_TRUE(threaded->fetchResults(true));
        // The completion task is local to this iteration, so its thread must finish before the
        // result is read and the task is destroyed.
        threads.join();
        EXPECT_EQ(4 * (frame + 1), done.stepsWhenRun);  // after this frame's four steps
    }
    // 240 steps and 60 completions, 300 tasks in all.
    EXPECT_EQ(60 * 4 + 60, threads.offThread.load());  // every step and completion on a thread of its own
    for (size_t i = 0; i < inlineCloths.size(); ++i)
    {
        EXPECT_EQ(0, std::memcmp(inlineCloths[i]->lockParticleData(), threadCloths[i]->lockParticleData(),
                                 sizeof(ClothParticle) * grid.particles.size()))
            << i;
        // Guards against a match that only holds because neither cloth moved.
        EXPECT_LT(threadCloths[i]->lockParticleData()[kSide * kSide - 1].pos.y, -0.2f);  // it fell
        inlineCloths[i]->release();
        threadCloths[i]->release();
    }
    threaded->release();
}
} // namespace
} // namespace physics3d::testing
