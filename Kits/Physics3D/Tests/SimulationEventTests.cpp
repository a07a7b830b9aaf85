#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "BulletCollision/CollisionDispatch/btCollisionObject.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "Kits/Physics3D/ContactReporter.h"
#include "Kits/Physics3D/SimulationEvents.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
// Records one line per reported pair: "contact found", "trigger lost removed=2", ...
class EventLog : public SimulationEventCallback
{
public:
    void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // A removed shape or actor is not to be read.
            if (!(pairs[i].flags & (kContactRemovedShape0 | kContactRemovedShape1)) && !header.flags)
                CheckPair(header, pairs[i]);
            lines.push_back("contact " + Event(pairs[i].events) + Removed(pairs[i].flags & 3) +
                            (header.flags ? " actor" : ""));
            if (pairs[i].events == kPairNotifyTouchFound)
                pointsAtFound = pairs[i].pointCount, normalY = pairs[i].points[0].normal.y,
                firstUserData = pairs[i].shapeUserData[0];
        }
    }
    // Side 0 of the pair must be the header's actor 0; touching the ground
    // the normals are vertical, else along x.
    void CheckPair(const ContactPairHeader& header, const ContactPair& pair)
    {
        pairsOffTheirHeader += pair.shapes[0]->getActor() != header.actors[0] || pair.shapes[1]->getActor() != header.actors[1];
        const bool onGround = header.actors[0]->getType() == kActorTypeStatic || header.actors[1]->getType() == kActorTypeStatic;
        float lowestX = INFINITY, highestX = -INFINITY;
        for (uint32_t p = 0; p < pair.pointCount; ++p)
        {
            pointsAligned += std::fabs(onGround ? pair.points[p].normal.y : pair.points[p].normal.x) > 0.999f;
            lowestX = std::min(lowestX, pair.points[p].position.x);
            highestX = std::max(highestX, pair.points[p].position.x);
        }
        pointsSeen += pair.pointCount;
        if (pair.pointCount)
            widestPairAlongX = std::max(widestPairAlongX, highestX - lowestX);
    }
    void onTrigger(TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            lines.push_back("trigger " + Event(pairs[i].status) + Removed(pairs[i].flags));
    }
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t count) override { wakes += count; }
    void onSleep(RigidActor**, uint32_t count) override { sleeps += count; }

    static std::string Event(uint16_t event)
    {
        return event == kPairNotifyTouchFound ? "found" : event == kPairNotifyTouchPersists ? "persists" : "lost";
    }
    static std::string Removed(uint32_t flags) { return flags ? " removed=" + std::to_string(flags) : ""; }
    // The lines with runs of equal lines counted: "contact persists x5".
    std::vector<std::string> Runs() const
    {
        std::vector<std::string> runs;
        for (size_t i = 0; i < lines.size();)
        {
            size_t j = i;
            while (j < lines.size() && lines[j] == lines[i])
                ++j;
            runs.push_back(j - i > 1 ? lines[i] + " x" + std::to_string(j - i) : lines[i]);
            i = j;
        }
        return runs;
    }

    std::vector<std::string> lines;
    uint32_t pointsAtFound = 0;
    float normalY = 0.0f;
    void* firstUserData = nullptr;
    int wakes = 0, sleeps = 0;
    int pairsOffTheirHeader = 0;
    uint32_t pointsSeen = 0, pointsAligned = 0;  // aligned: a normal along y on the ground, else along x
    float widestPairAlongX = 0.0f;                // metres between a pair's outermost points
};

// Asks for every contact report (found, persists, lost, contact points).
uint16_t ReportingShader(uint32_t a0, const FilterData& d0, uint32_t a1, const FilterData& d1, uint16_t& flags,
                         const void* block, uint32_t size)
{
    const uint16_t result = TestShader(a0, d0, a1, d1, flags, block, size);
    if (!((a0 | a1) & kFilterObjectTrigger) && !(d0.word0 & 4) && !(d1.word0 & 4))
        flags |= kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;
    return result;
}

class SimulationEventTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        scene->release();
        SceneDesc desc;
        desc.gravity = {0, -9.81f, 0};
        desc.filterShader = &ReportingShader;
        scene = physics->createScene(desc);
        scene->setSimulationEventCallback(&log);
    }
    EventLog log;
};

TEST_F(SimulationEventTest, ContactFoundOncePersistsEachStepLostOnce)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    Step(6);
    box->setLinearVelocity({0, 20, 0});
    Step(5);
    // Contacts come from the narrow phase at the start of a step: the step
    // that lifts the box still finds it touching.
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists x6", "contact lost"}), log.Runs());
    EXPECT_GT(log.pointsAtFound, 0u);
    EXPECT_NEAR(1.0f, std::fabs(log.normalY), 1e-4f);
}

// A box on a flat field touches several of its triangles at once: still
// one pair, found once, persisting and lost once, its points all with
// upward normals and reaching further along x than the half metre of the
// box that any one triangle lies under.
TEST_F(SimulationEventTest, ATouchOfAFieldsTrianglesIsOnePairFoundOnceAndLostOnce)
{
    HeightField* field = FlatHeightField();
    ASSERT_NE(nullptr, field);
    Add(physics->createRigidStatic(Pose()), Geometry::Heights(field, 0.002f, 1.0f, 1.0f));
    field->release();
    RigidDynamic* box = Box(At(4, 2.5f, 4));
    Step(6);
    box->setLinearVelocity({0, 20, 0});
    Step(5);
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists x6", "contact lost"}), log.Runs());
    EXPECT_GT(log.pointsSeen, 0u);
    EXPECT_EQ(log.pointsSeen, log.pointsAligned);
    EXPECT_GT(log.widestPairAlongX, 0.6f);
}

// A pair whose bounds parted, or whose body left the scene, is read again
// once the two meet again.
TEST_F(SimulationEventTest, APairThatPartedIsFoundAgainWhenItMeetsAgain)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    auto putBack = [&] {
        box->setGlobalPose(At(0, 0.5f, 0));
        box->setLinearVelocity({0, 0, 0});
    };
    Step(3);
    box->setGlobalPose(At(0, 5, 0));
    Step(3);
    putBack();
    Step(3);
    scene->removeActor(*box);
    Step(2);
    putBack();
    scene->addActor(*box);
    Step(3);
    std::vector<std::string> runs = log.Runs();
    ASSERT_EQ(8u, runs.size()) << ::testing::PrintToString(runs);
    // The removed side is the box's, first or second by the shapes' addresses.
    EXPECT_TRUE(runs[5] == "contact lost removed=1 actor" || runs[5] == "contact lost removed=2 actor") << runs[5];
    runs[5] = "contact lost (box removed)";
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists x2", "contact lost", "contact found",
                                        "contact persists x2", "contact lost (box removed)", "contact found",
                                        "contact persists x2"}),
              runs);
}

// A pair that parted is not read through what its objects had: another
// pair that meets afterwards may be given the same memory for its contacts.
TEST_F(SimulationEventTest, APairThatPartedReadsNothingOfAPairMetLater)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    Step(3);
    // High enough above the ground that the bounds part for good.
    box->setGlobalPose(At(0, 20, 0));
    box->setLinearVelocity({0, 0, 0});
    Step(5);
    // A box whose contacts are not reported lands beside where it was.
    Box(At(3, 0.5f, 0), 0.5f, 4);
    Step(3);
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists x2", "contact lost"}), log.Runs());
}

// A gap too wide for contact points (beyond the two shapes' contact
// offsets of 0.01 m each) but within the bounds' margins: the broadphase
// keeps the pair while its manifold empties and fills again.
TEST_F(SimulationEventTest, APairWhoseBoundsStayTogetherIsLostAndFoundByItsPoints)
{
    Shape* shapes[2] = {};
    Ground()->getShapes(&shapes[0], 1);
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    box->getShapes(&shapes[1], 1);
    for (Shape* shape : shapes)
        shape->setContactOffset(0.01f);
    box->setActorFlag(kActorDisableGravity, true);
    auto place = [&](float height) {
        box->setGlobalPose(At(0, height, 0));
        box->setLinearVelocity({0, 0, 0});
        box->setAngularVelocity({0, 0, 0});
    };
    Step(3);
    place(0.53f);
    Step(3);
    place(0.5f);
    Step(2);
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists x2", "contact lost", "contact found",
                                        "contact persists"}),
              log.Runs());
}

// Two scenes stepping at once on two threads: each hears of its own
// manifolds only, and neither's step puts Bullet's callbacks back under the
// other's.
TEST_F(SimulationEventTest, TwoScenesSteppingAtOnceEachHearOfTheirOwnContacts)
{
    Ground();
    Box(At(0, 0.5f, 0));
    Scene* first = scene;
    SceneDesc desc;
    desc.gravity = {0, -9.81f, 0};
    desc.filterShader = &ReportingShader;
    Scene* second = physics->createScene(desc);
    EventLog secondLog;
    second->setSimulationEventCallback(&secondLog);
    const size_t firstActors = actors.size();
    scene = second;
    Ground();
    Box(At(3, 0.5f, 0));
    scene = first;
    const auto stepSix = [](Scene* stepped) {
        bool ok = true;
        for (int i = 0; i < 6; ++i)
            ok = stepped->simulate(0.02f) && stepped->fetchResults(true) && ok;
        return ok;
    };
    for (int round = 0; round < 20; ++round)
    {
        log.lines.clear();
        secondLog.lines.clear();
        bool secondOk = false;
        std::thread other([&] { secondOk = stepSix(second); });
        const bool firstOk = stepSix(first);
        other.join();
        ASSERT_TRUE(firstOk && secondOk);
        const std::vector<std::string> expected =
            round == 0 ? std::vector<std::string>{"contact found", "contact persists x5"}
                       : std::vector<std::string>{"contact persists x6"};
        EXPECT_EQ(expected, log.Runs()) << round;
        EXPECT_EQ(log.Runs(), secondLog.Runs()) << round;
    }
    for (size_t i = firstActors; i < actors.size(); ++i)
        actors[i]->release();
    actors.resize(firstActors);
    second->release();
}

TEST_F(SimulationEventTest, UnrequestedContactsReportNothing)
{
    Ground();
    Box(At(0, 0.5f, 0), 0.5f, 4);
    Step(5);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SimulationEventTest, TriggerFoundAndLostOnlyAlsoAsACompoundChild)
{
    for (bool compound : {false, true})
    {
        log.lines.clear();
        RigidStatic* zone = physics->createRigidStatic(At(0, 0, 0));
        if (compound)
        {
            Shape* solid = physics->createShape(Geometry::Box({0.1f, 0.1f, 0.1f}), *material, kShapeSimulation);
            solid->setLocalPose(At(0, -20, 0));
            zone->attachShape(*solid);
        }
        Add(zone, Geometry::Box({1, 1, 1}), 0, kShapeTrigger);
        RigidDynamic* ball = Add(physics->createRigidDynamic(At(0, 3, 0)), Geometry::Sphere(0.25f));
        ball->setActorFlag(kActorDisableGravity, true);
        ball->setLinearVelocity({0, -5, 0});
        Step(60);
        EXPECT_LT(ball->getGlobalPose().p.y, -1.0f) << compound;
        EXPECT_EQ((std::vector<std::string>{"trigger found", "trigger lost"}), log.Runs()) << compound;
        scene->removeActor(*ball);
        scene->removeActor(*zone);
    }
}

TEST_F(SimulationEventTest, KinematicBodiesMeetStaticTriggersButNotStaticSolids)
{
    Add(physics->createRigidStatic(At(0, 0, 0)), Geometry::Box({1, 1, 1}), 0, kShapeTrigger);
    Add(physics->createRigidStatic(At(0, -3, 0)), Geometry::Box({5, 0.5f, 5}));
    RigidDynamic* cube = Box(At(-3, -2.5f, 0), 0.5f);
    cube->setRigidBodyFlag(kRigidBodyKinematic, true);
    for (int step = 1; step <= 30; ++step)
    {
        cube->setKinematicTarget(At(-3 + 0.2f * step, -2.5f + 0.1f * step, 0));
        Step(1);
    }
    EXPECT_EQ((std::vector<std::string>{"trigger found", "trigger lost"}), log.Runs());
}

TEST_F(SimulationEventTest, TouchesOfTwoCompoundBodiesAreReportedPerShapePair)
{
    Ground();
    // Two bodies of two boxes each, side by side: their inner boxes touch.
    auto twoBoxes = [&](float x) {
        RigidDynamic* body = physics->createRigidDynamic(At(x, 0.25f, 0));
        for (float offset : {-0.5f, 0.5f})
        {
            Shape* shape = physics->createShape(Geometry::Box({0.25f, 0.25f, 0.25f}), *material, kShapeSimulation);
            shape->setLocalPose(At(offset, 0, 0));
            body->attachShape(*shape);
        }
        scene->addActor(*body);
        actors.push_back(body);
        return body;
    };
    twoBoxes(0.0f);
    twoBoxes(1.5f)->setLinearVelocity({-1, 0, 0});
    Step(1);
    // Each box found the ground, and the two inner boxes each other; every
    // pair came under its own actors' header, every point with a normal of
    // its own touch (the boxes rest square on the ground and face each
    // other along x).
    EXPECT_EQ(std::vector<std::string>{"contact found x5"}, log.Runs());
    EXPECT_EQ(0, log.pairsOffTheirHeader);
    EXPECT_GT(log.pointsSeen, 5u);
    EXPECT_EQ(log.pointsSeen, log.pointsAligned);
}

// A body touching the ground takes a second box beside its first: it is a
// compound from then on, and each box's touch has its own points only.
TEST_F(SimulationEventTest, ABodyThatBecomesACompoundMidTouchReportsEachShapesOwnPoints)
{
    Ground();
    RigidDynamic* body = Box(At(0, 0.5f, 0));
    Step(2);
    Shape* second = physics->createShape(Geometry::Box({0.5f, 0.5f, 0.5f}), *material, kShapeSimulation);
    second->setLocalPose(At(2, 0, 0));
    body->attachShape(*second);
    Step(1);
    // The first box's touch persists, the second's is found, in either order.
    ASSERT_EQ(4u, log.lines.size()) << ::testing::PrintToString(log.lines);
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists"}),
              std::vector<std::string>(log.lines.begin(), log.lines.begin() + 2));
    std::vector<std::string> afterwards(log.lines.begin() + 2, log.lines.end());
    std::sort(afterwards.begin(), afterwards.end());
    EXPECT_EQ((std::vector<std::string>{"contact found", "contact persists"}), afterwards);
    EXPECT_EQ(0, log.pairsOffTheirHeader);
    EXPECT_EQ(log.pointsSeen, log.pointsAligned);
    // A box is 1 m wide; the two boxes' points together span 3 m.
    EXPECT_LT(log.widestPairAlongX, 1.1f);
}

TEST_F(SimulationEventTest, ReleasedShapeOrActorGivesLostWithItsRemovedBits)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    Step(2);
    Shape* shape;
    box->getShapes(&shape, 1);
    box->detachShape(*shape);
    Step(1);
    RigidDynamic* other = Box(At(3, 0.5f, 0));
    Step(2);
    actors.erase(std::find(actors.begin(), actors.end(), other));
    other->release();
    Step(1);
    const std::vector<std::string> runs = log.Runs();
    ASSERT_EQ(6u, runs.size());
    EXPECT_EQ("contact found", runs[0]);
    EXPECT_EQ("contact persists", runs[1]);
    EXPECT_TRUE(runs[2] == "contact lost removed=1" || runs[2] == "contact lost removed=2") << runs[2];
    EXPECT_EQ("contact found", runs[3]);
    EXPECT_EQ("contact persists", runs[4]);
    EXPECT_NE(std::string::npos, runs[5].find(" actor")) << runs[5];
}

// Boxes resting side by side; one in the middle leaves: only its touch is
// lost (with its actor's removed bits), the others persist, then and after.
TEST_F(SimulationEventTest, AnActorLeavingAmongTouchingOnesLosesOnlyItsOwnTouch)
{
    Ground();
    std::vector<RigidDynamic*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(Box(At(3.0f * float(i), 0.5f, 0)));
    Step(2);
    actors.erase(std::find(actors.begin(), actors.end(), boxes[2]));
    boxes[2]->release();
    log.lines.clear();
    Step(1);
    // The box's side of the pair is whichever its shape's address gives.
    std::vector<std::string> lines = log.lines;
    for (std::string& line : lines)
        if (line == "contact lost removed=1 actor" || line == "contact lost removed=2 actor")
            line = "contact lost removed actor";
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::string>{"contact lost removed actor", "contact persists", "contact persists", "contact persists",
                                        "contact persists"}),
              lines)
        << ::testing::PrintToString(log.lines);
    log.lines.clear();
    Step(1);
    EXPECT_EQ(std::vector<std::string>{"contact persists x4"}, log.Runs());
}

// Only actors that ask for it: the other box falls asleep and wakes unseen
// until it takes the flag in the scene.
TEST_F(SimulationEventTest, WakeAndSleepAreReportedForActorsWithTheFlag)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    RigidDynamic* unwatched = Box(At(3, 0.5f, 0));
    box->setActorFlag(kActorSendSleepNotifies, true);
    Step(200);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_TRUE(unwatched->isSleeping());
    EXPECT_EQ(1, log.sleeps);
    box->addForce({0, 1, 0}, kImpulse);
    unwatched->addForce({0, 1, 0}, kImpulse);
    Step(1);
    EXPECT_EQ(1, log.wakes);
    Step(300);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_EQ(2, log.sleeps);
    unwatched->setActorFlag(kActorSendSleepNotifies, true);
    box->setActorFlag(kActorSendSleepNotifies, false);
    box->addForce({0, 1, 0}, kImpulse);
    unwatched->addForce({0, 1, 0}, kImpulse);
    Step(1);
    EXPECT_EQ(2, log.wakes);
}

// One step's contact calls flattened: each pair with its call's header actors.
class ContactCallOrder : public SimulationEventCallback
{
public:
    using Actors = std::pair<const RigidActor*, const RigidActor*>;
    using Shapes = std::pair<const Shape*, const Shape*>;
    struct Reported
    {
        size_t call;
        Actors actors;
        Shapes shapes;
        uint16_t events;
    };
    void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            reported.push_back({calls, Actors(header.actors[0], header.actors[1]), Shapes(pairs[i].shapes[0], pairs[i].shapes[1]),
                                pairs[i].events});
        ++calls;
    }
    void onTrigger(TriggerPair*, uint32_t) override {}
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t) override {}
    void onSleep(RigidActor**, uint32_t) override {}

    // Whether every actor pair came in one call, the calls by actor pair and
    // each call's pairs by shape pair.
    bool ByActorThenShapePair() const
    {
        for (size_t i = 1; i < reported.size(); ++i)
        {
            const Reported& before = reported[i - 1];
            const Reported& after = reported[i];
            if ((before.call == after.call) != (before.actors == after.actors) || after.actors < before.actors ||
                (after.actors == before.actors && !(before.shapes < after.shapes)))
                return false;
        }
        return true;
    }
    std::vector<Reported> reported;
    size_t calls = 0;
};

// Bodies of two boxes each resting on the ground, their shapes made in the
// order of their actors or in the reverse order (the touches are collected
// by shape pair and go out by actor pair): every step, whatever the order,
// each actor pair's pairs come together, the calls by actor pair.
TEST_F(SimulationEventTest, ContactsComeOnceAnActorPairInTheOrderOfTheirActorsThenShapes)
{
    for (const bool shapesInReverse : {false, true})
    {
        SCOPED_TRACE(shapesInReverse ? "shapes made in reverse" : "shapes made in order");
        ContactCallOrder order;
        scene->setSimulationEventCallback(&order);
        Ground();
        constexpr int kBodies = 6;
        std::vector<RigidDynamic*> bodies;
        for (int b = 0; b < kBodies; ++b)
            bodies.push_back(physics->createRigidDynamic(At(3.0f * float(b), 0.25f, 0)));
        for (int k = 0; k < kBodies; ++k)
        {
            RigidDynamic* body = bodies[shapesInReverse ? kBodies - 1 - k : k];
            for (float offset : {-0.5f, 0.5f})
            {
                Shape* shape = physics->createShape(Geometry::Box({0.25f, 0.25f, 0.25f}), *material, kShapeSimulation);
                shape->setLocalPose(At(offset, 0, 0));
                body->attachShape(*shape);
            }
        }
        for (RigidDynamic* body : bodies)
        {
            scene->addActor(*body);
            actors.push_back(body);
        }
        for (int step = 0; step < 4; ++step)
        {
            order.reported.clear();
            Step(1);
            EXPECT_EQ(size_t(2 * kBodies), order.reported.size()) << "step " << step;
            EXPECT_TRUE(order.ByActorThenShapePair()) << "step " << step;
        }
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
        Step(1);
    }
}

// Forgetting a pair moves the last one into its place: that one must still
// be found, by key, when it goes in turn.
TEST(ReportingPairsTest, PairsAreForgottenByKeyWhateverTheirPlace)
{
    // Keys are only compared and hashed: three distinct addresses do.
    static const char cells[3] = {};
    auto shape = [](int i) { return reinterpret_cast<const Shape*>(&cells[i]); };
    const ContactReporter::Key a(shape(0), shape(1)), b(shape(0), shape(2)), c(shape(1), shape(2));
    ContactReporter::ReportingPairs pairs;
    pairs.add({a, 1});
    pairs.add({b, 2});
    pairs.add({c, 3});
    pairs.add({a, 9});  // a pair already there keeps its flags
    pairs.erase(a);
    pairs.erase(c);
    pairs.erase(a);  // gone already: nothing happens
    ASSERT_EQ(1u, pairs.entries().size());
    EXPECT_EQ(b, pairs.entries()[0].key);
    EXPECT_EQ(2, pairs.entries()[0].pairFlags);
    pairs.add({a, 4});
    pairs.erase(b);
    ASSERT_EQ(1u, pairs.entries().size());
    EXPECT_EQ(a, pairs.entries()[0].key);
    EXPECT_EQ(4, pairs.entries()[0].pairFlags);
}

// The touching pairs and the pairs with a compound are kept by place: when
// a pair goes and the last one takes its place, both lists follow it.
TEST(ReportingPairsTest, TouchingAndCompoundPairsFollowTheirPlaces)
{
    using Pairs = ContactReporter::ReportingPairs;
    static const char cells[4] = {};
    auto shape = [](int i) { return reinterpret_cast<const Shape*>(&cells[i]); };
    btCollisionObject objects[4];
    auto entry = [&](int a, int b, bool compound) {
        return Pairs::Entry{.key = {shape(a), shape(b)}, .objects = {&objects[a], &objects[b]}, .compound = {compound, false}};
    };
    auto keysOf = [](const Pairs& pairs, const std::vector<uint32_t>& places) {
        std::vector<ContactReporter::Key> keys;
        for (uint32_t place : places)
            keys.push_back(pairs.entries()[place].key);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const ContactReporter::Key a(shape(0), shape(1)), b(shape(0), shape(2)), c(shape(1), shape(2)), d(shape(2), shape(3));
    Pairs pairs;
    pairs.add(entry(0, 1, false));
    pairs.add(entry(0, 2, false));
    pairs.add(entry(1, 2, false));
    pairs.add(entry(2, 3, true));
    EXPECT_EQ(Pairs::Kind::kSingleShapes, pairs.kindOf(objects[1], objects[0]));
    EXPECT_EQ(Pairs::Kind::kCompound, pairs.kindOf(objects[2], objects[3]));
    EXPECT_EQ(Pairs::Kind::kNone, pairs.kindOf(objects[0], objects[3]));
    // Bullet names a pair's objects in either order.
    btPersistentManifold manifoldA(&objects[1], &objects[0], 0, 0.02f, 0.02f);
    btPersistentManifold manifoldC(&objects[1], &objects[2], 0, 0.02f, 0.02f);
    btPersistentManifold notReported(&objects[0], &objects[3], 0, 0.02f, 0.02f);
    pairs.manifoldTouched(manifoldA);
    pairs.manifoldTouched(manifoldC);
    pairs.manifoldTouched(notReported);
    EXPECT_EQ((std::vector{a, c}), keysOf(pairs, pairs.touchingPairs()));
    pairs.erase(a);  // d takes its place
    EXPECT_EQ((std::vector{c}), keysOf(pairs, pairs.touchingPairs()));
    EXPECT_EQ((std::vector{d}), keysOf(pairs, pairs.compoundPairs()));
    pairs.erase(b);  // c takes its place
    EXPECT_EQ((std::vector{c}), keysOf(pairs, pairs.touchingPairs()));
    EXPECT_EQ(&manifoldC, pairs.entries()[pairs.touchingPairs()[0]].touching);
    pairs.manifoldEmptied(manifoldA);  // not c's manifold
    EXPECT_EQ(1u, pairs.touchingPairs().size());
    pairs.manifoldEmptied(manifoldC);
    EXPECT_TRUE(pairs.touchingPairs().empty());
    pairs.manifoldTouched(manifoldC);
    pairs.objectsParted(objects[2], objects[1]);
    EXPECT_TRUE(pairs.touchingPairs().empty());
    pairs.erase(d);
    EXPECT_TRUE(pairs.compoundPairs().empty());
    EXPECT_EQ((std::vector{c}), keysOf(pairs, {0}));
}

// Whether two objects have a reporting pair holds through many pairs coming
// and going, whichever slots of the count table they share.
TEST(ReportingPairsTest, ObjectsKeepTheirKindThroughManyPairs)
{
    using Pairs = ContactReporter::ReportingPairs;
    constexpr int kObjects = 40;
    static const char cells[kObjects] = {};
    auto shape = [](int i) { return reinterpret_cast<const Shape*>(&cells[i]); };
    static btCollisionObject objects[kObjects];
    Pairs pairs;
    for (int i = 0; i < kObjects; ++i)
        for (int j = i + 1; j < kObjects; ++j)
            pairs.add({.key = {shape(i), shape(j)}, .objects = {&objects[i], &objects[j]}, .compound = {j % 3 == 0, false}});
    for (int i = 0; i < kObjects; ++i)
        for (int j = i + 1; j < kObjects; ++j)
            if ((i + j) % 2)
                pairs.erase({shape(i), shape(j)});
    int wrong = 0;
    for (int i = 0; i < kObjects; ++i)
        for (int j = i + 1; j < kObjects; ++j)
        {
            const Pairs::Kind expected = (i + j) % 2 ? Pairs::Kind::kNone
                                         : j % 3 == 0 ? Pairs::Kind::kCompound
                                                      : Pairs::Kind::kSingleShapes;
            wrong += pairs.kindOf(objects[j], objects[i]) != expected;
        }
    EXPECT_EQ(0, wrong);
}
// The points of the last contact event it heard, as reported.
class LastPoints : public SimulationEventCallback
{
public:
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            points.assign(pairs[i].points, pairs[i].points + pairs[i].pointCount);
    }
    void onTrigger(TriggerPair*, uint32_t) override {}
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t) override {}
    void onSleep(RigidActor**, uint32_t) override {}
    std::vector<ContactPoint> points;
};

// A flat mesh of 4 x 4 squares 2 m a side (32 triangles) over x and z in
// [0, 8] at y = 2; the caller releases it.
TriangleMesh* GridMesh()
{
    std::vector<Vec3> points;
    for (int row = 0; row <= 4; ++row)
        for (int column = 0; column <= 4; ++column)
            points.push_back({2.0f * float(column), 2.0f, 2.0f * float(row)});
    std::vector<uint32_t> triangles;
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column)
        {
            const uint32_t a = row * 5 + column, b = a + 1, c = a + 5, d = c + 1;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    CookingMeshDesc desc;
    desc.points = points.data();
    desc.pointCount = uint32_t(points.size());
    desc.triangles = triangles.data();
    desc.triangleCount = uint32_t(triangles.size() / 3);
    Bytes bytes;
    return CookTriangleMesh(CookingParams(), desc, bytes) ? ReadTriangleMesh(bytes) : nullptr;
}

// A unit box resting on a mesh's or a height field's triangles reports the
// contact as it does on a ground box: four points, one at each corner of
// its foot, that carry its weight between them. (Each triangle under the
// box or beside it gave its own points: up to 25 a step, several at one
// place.) Places across the triangles' seams and diagonals are in the table.
TEST_F(SimulationEventTest, ABoxRestingOnTrianglesReportsTheCornersOfItsFoot)
{
    struct Case
    {
        const char* ground;
        float x, z;  // the box's centre across the ground
    };
    const Case cases[] = {{"ground box", 4.3f, 4.6f}, {"height field", 4.0f, 4.0f}, {"height field", 4.3f, 4.6f},
                          {"height field", 4.5f, 3.5f}, {"mesh", 4.0f, 4.0f}, {"mesh", 4.3f, 4.6f}, {"mesh", 2.5f, 3.1f}};
    for (const Case& c : cases)
    {
        LastPoints last;
        scene->setSimulationEventCallback(&last);
        // Every ground's surface is at y = 2 over x and z in [0, 8].
        const std::string ground = c.ground;
        if (ground == "ground box")
            Add(physics->createRigidStatic(At(4, 1, 4)), Geometry::Box({4, 1, 4}));
        else if (ground == "height field")
        {
            HeightField* field = FlatHeightField();
            ASSERT_NE(nullptr, field);
            Add(physics->createRigidStatic(Pose()), Geometry::Heights(field, 0.002f, 1.0f, 1.0f));
            field->release();
        }
        else
        {
            TriangleMesh* mesh = GridMesh();
            ASSERT_NE(nullptr, mesh);
            Add(physics->createRigidStatic(Pose()), Geometry::Triangles(mesh, {1, 1, 1}));
            mesh->release();
        }
        RigidDynamic* box = Box(At(c.x, 2.5f, c.z));
        Step(20);
        const std::string name = ground + " at " + std::to_string(c.x) + ", " + std::to_string(c.z);
        ASSERT_EQ(4u, last.points.size()) << name;
        bool corners[4] = {};
        float carried = 0.0f;  // N s over the last step, along the normals (up or down by the pair's order)
        for (const ContactPoint& point : last.points)
        {
            const int corner = (point.position.x > c.x ? 1 : 0) + (point.position.z > c.z ? 2 : 0);
            EXPECT_NEAR(0.5f, std::fabs(point.position.x - c.x), 0.001f) << name;
            EXPECT_NEAR(0.5f, std::fabs(point.position.z - c.z), 0.001f) << name;
            EXPECT_FALSE(corners[corner]) << name << ": two points at one corner";
            corners[corner] = true;
            carried += point.impulse.y;
        }
        EXPECT_NEAR(9.81f * 0.02f * box->getMass(), std::fabs(carried), 0.02f * 9.81f * 0.02f * box->getMass()) << name;
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
    }
}

} // namespace
} // namespace physics3d::testing
