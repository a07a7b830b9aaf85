/*
 * Steps small scenes and checks how pairs are filtered, how actors are counted and how a step runs
 * on a dispatcher, then checks creation of the foundation itself. Most tests use the shared
 * fixture's scene; those that need another shader or dispatcher release it and put a new scene in
 * the same member, so the fixture's helpers act on the new one. The dispatcher test polls an
 * atomic flag that its completion task sets on another thread.
 */
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
using SceneTest = KitTest;

TEST_F(SceneTest, SuppressedPairsPassThroughAndTriggerPairsNeverPush)
{
    struct Case
    {
        uint32_t word0;
        uint8_t flags;
        bool restsOnGround;
        // Zero stands for a suppressed pair, for which the scene is expected to have no flags to
        // give.
        uint16_t expectedFlags;
    };
    // A solid pair the shader leaves unsolved passes through; from then on
    // the scene answers each touching pair by its flags, and a solved pair
    // still pushes.
    const Case cases[] = {
        {0, kShapeSimulation, true, kPairSolveContact | kPairDetectDiscreteContact},
        {1, kShapeSimulation, false, 0},
        {0, kShapeTrigger, false, kPairNotifyTouchFound | kPairNotifyTouchLost},
        {2, kShapeSimulation, false, kPairNotifyTouchFound | kPairNotifyTouchLost},
        {0, kShapeSimulation, true, kPairSolveContact | kPairDetectDiscreteContact},
    };
    RigidStatic* ground = Ground();
    Shape* groundShape;
    ground->getShapes(&groundShape, 1);
    for (const Case& c : cases)
    {
        RigidDynamic* body = Box(At(0, 0.5f, 0), 0.5f, c.word0, c.flags);
        Step(50);
        // A half-metre box resting on the ground keeps its centre near 0.5, so 0.4 separates
        // resting from falling through.
        EXPECT_EQ(c.restsOnGround, body->getGlobalPose().p.y > 0.4f) << c.word0 << " " << int(c.flags);
        Shape* shape;
        body->getShapes(&shape, 1);
        // Starts at zero because the suppressed case expects getPairFlags to return false and
        // leave the value at zero.
        uint16_t flags = 0;
        EXPECT_EQ(c.expectedFlags != 0, scene->getPairFlags(*shape, *groundShape, flags));
        EXPECT_EQ(c.expectedFlags, flags);
        // Clears the spot, as the next case puts its body at the same place.
        scene->removeActor(*body);
    }
}

TEST_F(SceneTest, FilterShaderRunsOncePerNewPair)
{
    // Static so that the lambda can count without a capture; one with captures would not convert
    // to a plain function pointer.
    static int calls;
    // Reset because a static keeps its value if the test is run again in the same process.
    calls = 0;
    SceneDesc desc;
    desc.filterShader = [](uint32_t a0, const FilterData& d0, uint32_t a1, const FilterData& d1, uint16_t& flags,
                           const void* block, uint32_t size) -> uint16_t {
        ++calls;
        return TestShader(a0, d0, a1, d1, flags, block, size);
    };
    desc.gravity = {0, -9.81f, 0};
    scene->release();
    scene = physics->createScene(desc);
    Ground();
    Box(At(0, 0.5f, 0));
    Step(20);
    // The box rests on the ground for all 20 steps, so the pair stays and the shader's first
    // answer is kept.
    EXPECT_EQ(1, calls);
}

TEST_F(SceneTest, NewFilterDataFiltersThePairsAgain)
{
    Ground();
    RigidDynamic* body = Box(At(0, 0.5f, 0), 0.5f, 1);  // suppressed: falls through
    Step(30);
    EXPECT_LT(body->getGlobalPose().p.y, 0.0f);
    body->setGlobalPose(At(0, 0.5f, 0));
    // Drops the speed gained in the fall, so that the second half starts from rest.
    body->setLinearVelocity({0, 0, 0});
    Shape* shape;
    body->getShapes(&shape, 1);
    // The body stays in the scene, so new data alone must make the standing pair go through the
    // shader again.
    shape->setSimulationFilterData(FilterData());
    Step(10);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.02f);
}

TEST_F(SceneTest, ActorCountsByType)
{
    Ground();
    Box(At(0, 3, 0));
    Box(At(0, 5, 0));
    EXPECT_EQ(1u, scene->getNbActors(kActorTypeStatic));
    EXPECT_EQ(2u, scene->getNbActors(kActorTypeDynamic));
    EXPECT_EQ(3u, scene->getNbActors(kActorTypeStatic | kActorTypeDynamic));
    RigidActor* found[4] = {};
    // The start index counts within the requested type: skipping one of two dynamic actors leaves
    // the second box, which is actors[2] after the ground and the first box.
    EXPECT_EQ(1u, scene->getActors(kActorTypeDynamic, found, 4, 1));
    EXPECT_EQ(actors[2], found[0]);
}

// Runs each task on a thread of its own, as a job system would. A task may
// submit the next one from its own thread, so submissions take the lock and
// the destructor joins until no thread is left.
class ThreadDispatcher : public CpuDispatcher
{
public:
    ~ThreadDispatcher() override
    {
        for (;;)
        {
            std::thread thread;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (threads.empty())
                    return;
                thread = std::move(threads.back());
                threads.pop_back();
            }
            // Joined with the lock released, since the running task may call submitTask, which
            // takes it. A task submits before its thread ends, so the next pass finds the new
            // thread in the list.
            thread.join();
        }
    }
    void submitTask(Task& task) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded under the lock at submission, so the order of names is the order of submitting,
        // not of finishing.
        names.push_back(task.getName());
        threads.emplace_back([&task] {
            task.run();
            task.release();
        });
    }
    uint32_t getWorkerCount() const override { return 1; }
    std::vector<std::string> names;

private:
    std::mutex mutex;
    std::vector<std::thread> threads;
};

class DoneTask : public Task
{
public:
    void run() override { done.store(true); }
    const char* getName() const override { return "Done"; }
    // Atomic because the dispatcher's thread writes it while the test's thread polls it.
    std::atomic<bool> done{false};
};

TEST_F(SceneTest, DispatcherRunsTheStepThenTheCompletionTask)
{
    ThreadDispatcher dispatcher;
    SceneDesc desc;
    desc.filterShader = &TestShader;
    desc.cpuDispatcher = &dispatcher;
    scene->release();
    scene = physics->createScene(desc);
    DoneTask completion;
    ASSERT_TRUE(scene->simulate(0.02f, &completion));
    // The first step's results have not been fetched yet, so a second step is refused; this is the
    // one error expected at the end.
    EXPECT_FALSE(scene->simulate(0.02f));
    while (!completion.done.load())
        std::this_thread::yield();
    // Does not block, so it must succeed straight away once the completion task has run.
    EXPECT_TRUE(scene->fetchResults(false));
    // The step is a single task, and the completion task is submitted after it.
    ASSERT_EQ(2u, dispatcher.names.size());
    EXPECT_EQ("Done", dispatcher.names[1]);
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidOperation}, errors.codes);
}

TEST_F(SceneTest, BounceThresholdAndGravity)
{
    scene->setBounceThresholdVelocity(2.0f);
    EXPECT_EQ(2.0f, scene->getBounceThresholdVelocity());
    // A negative threshold is ignored and the earlier 2 stays.
    scene->setBounceThresholdVelocity(-1.0f);
    EXPECT_EQ(2.0f, scene->getBounceThresholdVelocity());
    scene->setGravity({0, -1, 0});
    EXPECT_EQ(-1.0f, scene->getGravity().y);
}

TEST(FoundationTest, OnlyOneFoundationAndTheRightVersion)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    // A version that does not match is refused with a null result and an error code.
    EXPECT_EQ(nullptr, CreateFoundation(kKitVersion + 1, allocator, errors));
    Foundation* first = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(nullptr, first);
    // Refused while the first foundation is alive, even with the right version.
    EXPECT_EQ(nullptr, CreateFoundation(kKitVersion, allocator, errors));
    first->release();
    // Covers the refused attempts too: neither may leave an allocation behind.
    EXPECT_EQ(0, allocator.live);
    EXPECT_EQ(2u, errors.codes.size());
}
} // namespace
} // namespace physics3d::testing
