/*
 * Tests what joints share whatever their type: creation and linking into world and body lists,
 * collision filtering between the joined bodies, waking, destruction, refusal while the world is
 * stepping, and the text Dump prints. Small helpers count touching contacts and search a body's
 * joint list, and JointRig supplies a ready joint for the loops over types. Tests that are about
 * contacts first step the world so that contacts exist, then create or destroy a joint and look at
 * the lists or positions. The zero-mass test bypasses stepping and calls the solver phases through
 * SolverHarness.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/DistanceJoint.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"

namespace joint_base_test
{
using namespace physics2d_test;

class JointBaseTest : public SimulationTest
{
};

// Counts touching contacts only, since a contact exists as soon as the fixtures' bounding boxes
// overlap. Each contact is linked into the lists of both its bodies, so walking a's list is
// enough. The && binds tighter than ?:, so both conditions decide between 1 and 0.
int ContactsBetween(b2Body* a, b2Body* b)
{
    int count = 0;
    for (b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next)
        count += edge->other == b && edge->contact->IsTouching() ? 1 : 0;
    return count;
}

// Compares addresses and never reads through joint, so a caller may ask about a joint that has
// already been destroyed. An empty list gives false.
bool ListHas(b2JointEdge* edge, const b2Joint* joint)
{
    for (; edge; edge = edge->next)
        if (edge->joint == joint)
            return true;
    return false;
}

// A static box 10 deep whose top face is at y = 0.
b2Body* AddDeepGround(b2World& world)
{
    b2Body* ground = AddBareBody(world, b2Vec2(0.0f, -5.0f));
    // The shape is local, so the fixture has to hold its own copy by the time this function
    // returns.
    const b2PolygonShape box = MakeBox(10.0f, 5.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    ground->CreateFixture(&fixture);
    return ground;
}

TEST_F(JointBaseTest, AJointWithoutCollideConnectedStopsAndRestoresCollision)
{
    auto world = MakeWorld();
    Owners owners;
    // The depth matters: while collision is off the box falls into the ground, and it must still
    // be inside, near the top face, when collision comes back.
    b2Body* ground = AddDeepGround(*world);
    // The bottom face is at 0.49 - 0.5 = -0.01, so the box overlaps the ground at once and the
    // contact touches within the first steps.
    b2Body* box = AddBox(*world, owners, b2Vec2(0.0f, 0.49f), 0.5f, 0.5f);
    StepMany(*world, 5);
    ASSERT_EQ(1, ContactsBetween(box, ground));

    // A slack rope: it pulls on nothing, so only the filtering acts.
    b2RopeJointDef def;
    def.bodyA = ground;
    def.bodyB = box;
    def.maxLength = 100.0f;
    b2Joint* joint = world->CreateJoint(&def);
    ASSERT_NE(nullptr, joint);
    // Asked both ways round, because the answer comes from the joint list of the body that is
    // asked, and the joint has to be found in either.
    EXPECT_FALSE(box->ShouldCollide(ground));
    EXPECT_FALSE(ground->ShouldCollide(box));

    world->Step(1.0f / 60.0f, 8, 3);
    // One step is enough: creating the joint marks the existing contacts for filtering, and the
    // next collision pass removes them.
    EXPECT_EQ(0, ContactsBetween(box, ground));
    StepMany(*world, 10);
    EXPECT_LT(box->GetPosition().y, 0.4f); // sinking into the ground

    // Once the box's moving proxy meets the ground's again, they collide.
    world->DestroyJoint(joint);
    EXPECT_TRUE(box->ShouldCollide(ground));
    // A removed contact does not return by itself; the broad phase must report the pair again,
    // which can take several steps. The cap of 30 keeps the loop finite, and the check after it
    // fails if the contact has not come back.
    int steps = 0;
    while (ContactsBetween(box, ground) == 0 && steps < 30)
    {
        world->Step(1.0f / 60.0f, 8, 3);
        ++steps;
    }
    EXPECT_EQ(1, ContactsBetween(box, ground));
    // Taken after the contact is back, so a greater height later can only come from the contact
    // pushing the box up.
    const float sunk = box->GetPosition().y;
    StepMany(*world, 30);
    EXPECT_GT(box->GetPosition().y, sunk); // pushed back out
}

// The counterpart of the filtering test: the same slack rope, but with collideConnected set, so
// the contact survives.
TEST_F(JointBaseTest, CollideConnectedKeepsTheContact)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ground = AddGround(*world, 10.0f, 0.0f);
    b2Body* box = AddBox(*world, owners, b2Vec2(0.0f, 0.49f), 0.5f, 0.5f);
    StepMany(*world, 5);
    b2RopeJointDef def;
    def.bodyA = ground;
    def.bodyB = box;
    def.maxLength = 100.0f;
    def.collideConnected = true;
    world->CreateJoint(&def);
    StepMany(*world, 10);
    EXPECT_EQ(1, ContactsBetween(box, ground));
    // Resting height is the ground's top at 0 plus the half height of 0.5. Without the contact the
    // box would have fallen well below it.
    EXPECT_NEAR(0.5f, box->GetPosition().y, 0.02f);
}

TEST_F(JointBaseTest, CreatingDoesNotWakeAndDestroyingWakesBothBodies)
{
    auto world = MakeWorld();
    Owners owners;
    AddGround(*world, 10.0f, 0.0f);
    b2Body* left = AddBox(*world, owners, b2Vec2(-2.0f, 0.5f), 0.5f, 0.5f);
    b2Body* right = AddBox(*world, owners, b2Vec2(2.0f, 0.5f), 0.5f, 0.5f);
    // Two seconds at rest are well beyond the time a still body needs to fall asleep.
    StepMany(*world, 120);
    ASSERT_FALSE(left->IsAwake());
    ASSERT_FALSE(right->IsAwake());

    b2DistanceJointDef def;
    def.bodyA = left;
    def.bodyB = right;
    // The boxes stand 4 apart, so the joint starts unstrained and has no pull that could stir
    // them.
    def.length = 4.0f;
    b2Joint* joint = world->CreateJoint(&def);
    EXPECT_FALSE(left->IsAwake());
    EXPECT_FALSE(right->IsAwake());

    world->DestroyJoint(joint);
    EXPECT_TRUE(left->IsAwake());
    EXPECT_TRUE(right->IsAwake());
    // Waking also clears the sleep timer, so the bodies get the full time at rest again before
    // they may sleep.
    EXPECT_EQ(0.0f, left->GetSleepTime());
    EXPECT_EQ(0, world->GetJointCount());
}

// Every type between two bodies that cannot move: the effective masses are
// 0, so nothing moves and nothing turns NaN.
TEST_F(JointBaseTest, ZeroInverseMassSumGivesNoMotionForEveryType)
{
    // The joint type values are consecutive, so this loop reaches each of them.
    for (int type = e_revoluteJoint; type <= e_motorJoint; ++type)
    {
        SCOPED_TRACE(type);
        auto world = MakeWorld();
        JointRig rig(*world, type);
        ASSERT_NE(nullptr, rig.joint);
        std::vector<b2Body*> bodies;
        // Takes the bodies from the world and not from the rig, because the gear rig has two more
        // bodies that the gear solver also reads and writes.
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        {
            // A static body has zero inverse mass and inertia, and changing to this type also
            // clears its velocity, so the expected velocities are exactly 0.
            body->SetType(b2_staticBody);
            bodies.push_back(body);
        }
        SolverHarness harness(bodies);
        rig.joint->PrepareVelocitySolve(harness.Data());
        for (int i = 0; i < 8; ++i)
            rig.joint->SolveVelocity(harness.Data());
        for (int i = 0; i < 3; ++i)
            rig.joint->SolvePosition(harness.Data());
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const int index = static_cast<int>(i);
            EXPECT_EQ(0.0f, harness.Velocity(index).v.x);
            EXPECT_EQ(0.0f, harness.Velocity(index).v.y);
            EXPECT_EQ(0.0f, harness.Velocity(index).w);
            // Exact comparison is meant here: with zero inverse masses no correction may touch the
            // position, not even in its last bit. Index i in the harness is bodies[i], as the list
            // was handed over in that order.
            EXPECT_EQ(bodies[i]->GetWorldCenter().x, harness.Position(index).c.x);
            EXPECT_EQ(bodies[i]->GetWorldCenter().y, harness.Position(index).c.y);
            EXPECT_EQ(bodies[i]->GetAngle(), harness.Position(index).a);
        }
        const b2Vec2 force = rig.joint->ReactionForce(60.0f);
        EXPECT_EQ(0.0f, force.x);
        EXPECT_EQ(0.0f, force.y);
    }
}

// Tries the values just below and just above the valid range, a negative one and one far outside.
// CreateJoint goes by the type field and not by the C++ type of the definition, so a distance
// definition serves for all four. A refusal must leave the world's count and the body's list as
// they were.
TEST_F(JointBaseTest, TypesOutsideTheTableGiveNoJoint)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(2.0f, 0.0f), 0.5f);
    for (int type : {0, 12, -1, 100})
    {
        b2DistanceJointDef def;
        def.type = type;
        def.bodyA = a;
        def.bodyB = b;
        EXPECT_EQ(nullptr, world->CreateJoint(&def)) << type;
    }
    EXPECT_EQ(0, world->GetJointCount());
    EXPECT_EQ(nullptr, a->GetJointList());
}

// Tries to create and to destroy a joint from inside the step.
struct JointInStepListener : b2ContactListener
{
    // Runs within Step, while the world is locked: CreateJoint then returns null and DestroyJoint
    // leaves the joint alone. The |= keeps a single success from being hidden by later calls.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override
    {
        b2DistanceJointDef def;
        def.bodyA = contact->GetFixtureA()->GetBody();
        def.bodyB = contact->GetFixtureB()->GetBody();
        created |= world->CreateJoint(&def) != nullptr;
        world->DestroyJoint(existing);
        ++calls;
    }
    // The test must set world and existing before the first step, since PreSolve uses both without
    // a check.
    b2World* world = nullptr;
    b2Joint* existing = nullptr;
    bool created = false;
    int calls = 0;
};

TEST_F(JointBaseTest, CreateAndDestroyAreIgnoredWhileTheWorldIsLocked)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* ground = AddGround(*world, 10.0f, 0.0f);
    // The overlap of 0.01 with the ground gives a touching contact, and so the PreSolve calls the
    // listener depends on.
    b2Body* box = AddBox(*world, owners, b2Vec2(0.0f, 0.49f), 0.5f, 0.5f);
    b2Body* other = AddCircle(*world, owners, b2Vec2(5.0f, 3.0f), 0.5f);
    b2DistanceJointDef def;
    def.bodyA = other;
    def.bodyB = ground;
    def.length = 3.0f;
    def.collideConnected = true;
    JointInStepListener listener;
    listener.world = world.get();
    listener.existing = world->CreateJoint(&def);
    // The world keeps this address, so the listener has to live until the last step is done.
    world->SetContactListener(&listener);

    StepMany(*world, 3);
    // Proves the callback ran; without it the checks below would pass with nothing attempted.
    EXPECT_GT(listener.calls, 0);
    EXPECT_FALSE(listener.created);
    EXPECT_EQ(1, world->GetJointCount());
    EXPECT_EQ(listener.existing, world->GetJointList());
    EXPECT_NE(nullptr, box);
}

TEST_F(JointBaseTest, EveryTypeIsLinkedSolvedAndDestroyedCleanly)
{
    for (int type = e_revoluteJoint; type <= e_motorJoint; ++type)
    {
        SCOPED_TRACE(type);
        auto world = MakeWorld();
        JointRig rig(*world, type);
        ASSERT_NE(nullptr, rig.joint);
        EXPECT_EQ(type, rig.joint->GetType());
        EXPECT_EQ(rig.joint, world->GetJointList()); // newest first
        EXPECT_TRUE(ListHas(rig.joint->GetBodyA()->GetJointList(), rig.joint));
        EXPECT_TRUE(ListHas(rig.joint->GetBodyB()->GetJointList(), rig.joint));
        EXPECT_EQ(rig.bodyA, rig.joint->GetBodyA());
        EXPECT_EQ(rig.bodyB, rig.joint->GetBodyB());

        StepMany(*world, 60);
        EXPECT_TRUE(AllFinite(*world));

        // The difference is checked and not a count of zero, because the gear rig holds three
        // joints: the gear and the two it couples. The gear goes first there, as it refers to the
        // other two.
        const int before = world->GetJointCount();
        world->DestroyJoint(rig.joint);
        EXPECT_EQ(before - 1, world->GetJointCount());
        // The joint is gone by now, and only its old address is compared.
        EXPECT_FALSE(ListHas(rig.bodyA->GetJointList(), rig.joint));
        EXPECT_FALSE(ListHas(rig.bodyB->GetJointList(), rig.joint));
        // Further steps show that the solver no longer reaches the removed joint through any list.
        StepMany(*world, 10);
        EXPECT_TRUE(AllFinite(*world));
    }
}

// Three bodies in a ring, so a has two joints and one joint does not involve it. New joints go to
// the front of the world's list, which reads ca, bc, ab; destroying a removes the head and the
// tail, and bc must remain properly linked in the world and on b and c.
TEST_F(JointBaseTest, DestroyingABodyDestroysItsJoints)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(2.0f, 0.0f), 0.5f);
    b2Body* c = AddCircle(*world, owners, b2Vec2(4.0f, 0.0f), 0.5f);
    b2DistanceJointDef ab;
    ab.bodyA = a;
    ab.bodyB = b;
    world->CreateJoint(&ab);
    b2DistanceJointDef bc;
    bc.bodyA = b;
    bc.bodyB = c;
    b2Joint* kept = world->CreateJoint(&bc);
    b2DistanceJointDef ca;
    ca.bodyA = c;
    ca.bodyB = a;
    world->CreateJoint(&ca);

    world->DestroyBody(a);
    EXPECT_EQ(1, world->GetJointCount());
    EXPECT_EQ(kept, world->GetJointList());
    EXPECT_EQ(kept, b->GetJointList()->joint);
    EXPECT_EQ(nullptr, b->GetJointList()->next);
    EXPECT_EQ(kept, c->GetJointList()->joint);
    EXPECT_EQ(nullptr, c->GetJointList()->next);
}

TEST_F(JointBaseTest, DumpPrintsTheDefinitionAsSourceLines)
{
    auto world = MakeWorld();
    Owners owners;
    b2Body* a = AddCircle(*world, owners, b2Vec2(0.0f, 0.0f), 0.5f);
    b2Body* b = AddCircle(*world, owners, b2Vec2(2.0f, 0.0f), 0.5f);
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    // The numbers in this definition are exact in binary, so the long decimal output below has no
    // rounding digits.
    def.localAnchorA.Set(1.0f, 0.5f);
    def.localAnchorB.Set(-1.0f, 0.5f);
    def.referenceAngle = 0.25f;
    def.enableLimit = true;
    def.lowerAngle = -0.5f;
    def.upperAngle = 0.75f;
    def.enableMotor = true;
    def.motorSpeed = 2.0f;
    def.maxMotorTorque = 10.0f;
    b2Joint* joint = world->CreateJoint(&def);
    // The index becomes the number in the closing joints[4] line of the dump.
    joint->SetIndex(4);
    StepMany(*world, 1); // gives the bodies their island indices: b 0, a 1

    testing::internal::CaptureStdout();
    joint->Dump();
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ("  b2RevoluteJointDef jd;\n"
              "  jd.bodyA = bodies[1];\n"
              "  jd.bodyB = bodies[0];\n"
              "  jd.collideConnected = bool(0);\n"
              "  jd.localAnchorA.Set(1.000000000000000e+00f, 5.000000000000000e-01f);\n"
              "  jd.localAnchorB.Set(-1.000000000000000e+00f, 5.000000000000000e-01f);\n"
              "  jd.referenceAngle = 2.500000000000000e-01f;\n"
              "  jd.enableLimit = bool(1);\n"
              "  jd.lowerAngle = -5.000000000000000e-01f;\n"
              "  jd.upperAngle = 7.500000000000000e-01f;\n"
              "  jd.enableMotor = bool(1);\n"
              "  jd.motorSpeed = 2.000000000000000e+00f;\n"
              "  jd.maxMotorTorque = 1.000000000000000e+01f;\n"
              "  joints[4] = m_world->CreateJoint(&jd);\n",
              text);
}

// The header line, the field names in order, and the closing line of each
// type (the mouse joint prints one line only).
TEST_F(JointBaseTest, DumpOfEveryTypeNamesItsFieldsInOrder)
{
    // lines[0] is the complete header; the other entries are the beginnings of the field lines
    // that follow "  jd.".
    struct Case
    {
        int type;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {e_revoluteJoint, {"b2RevoluteJointDef jd;", "localAnchorA", "localAnchorB", "referenceAngle", "enableLimit",
                           "lowerAngle", "upperAngle", "enableMotor", "motorSpeed", "maxMotorTorque"}},
        {e_prismaticJoint, {"b2PrismaticJointDef jd;", "localAnchorA", "localAnchorB", "localAxisA",
                            "referenceAngle", "enableLimit", "lowerTranslation", "upperTranslation", "enableMotor",
                            "motorSpeed", "maxMotorForce"}},
        {e_distanceJoint, {"b2DistanceJointDef jd;", "localAnchorA", "localAnchorB", "length", "frequencyHz",
                           "dampingRatio"}},
        {e_pulleyJoint, {"b2PulleyJointDef jd;", "groundAnchorA", "groundAnchorB", "localAnchorA", "localAnchorB",
                         "lengthA", "lengthB", "ratio"}},
        {e_gearJoint, {"b2GearJointDef jd;", "joint1 = joints[", "joint2 = joints[", "ratio"}},
        {e_wheelJoint, {"b2WheelJointDef jd;", "localAnchorA", "localAnchorB", "localAxisA", "enableMotor",
                        "motorSpeed", "maxMotorTorque", "frequencyHz", "dampingRatio"}},
        {e_weldJoint, {"b2WeldJointDef jd;", "localAnchorA", "localAnchorB", "referenceAngle", "frequencyHz",
                       "dampingRatio"}},
        {e_frictionJoint, {"b2FrictionJointDef jd;", "localAnchorA", "localAnchorB", "maxForce", "maxTorque"}},
        {e_ropeJoint, {"b2RopeJointDef jd;", "localAnchorA", "localAnchorB", "maxLength"}},
        {e_motorJoint, {"b2MotorJointDef jd;", "linearOffset", "angularOffset", "maxForce", "maxTorque",
                        "correctionFactor"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto world = MakeWorld();
        JointRig rig(*world, c.type);
        testing::internal::CaptureStdout();
        rig.joint->Dump();
        const std::string text = testing::internal::GetCapturedStdout();

        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();)
        {
            // The split counts on the text ending with a newline: after the last line, start
            // equals the text's size and the loop ends.
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The four extra lines are bodyA, bodyB, collideConnected and the closing CreateJoint
        // line; the rope joint, with 4 entries, prints 8 lines. An assertion, because the indexing
        // below needs the right number of lines.
        ASSERT_EQ(c.lines.size() + 4, lines.size()) << text;
        EXPECT_EQ("  " + c.lines[0], lines[0]);
        EXPECT_EQ(0u, lines[1].find("  jd.bodyA = bodies["));
        EXPECT_EQ(0u, lines[2].find("  jd.bodyB = bodies["));
        EXPECT_EQ("  jd.collideConnected = bool(0);", lines[3]);
        for (size_t i = 1; i < c.lines.size(); ++i)
            EXPECT_EQ(0u, lines[i + 3].find("  jd." + c.lines[i])) << lines[i + 3];
        EXPECT_EQ("  joints[0] = m_world->CreateJoint(&jd);", lines.back());
    }

    auto world = MakeWorld();
    JointRig mouse(*world, e_mouseJoint);
    testing::internal::CaptureStdout();
    mouse.joint->Dump();
    EXPECT_EQ("Mouse joint dumping is not supported.\n", testing::internal::GetCapturedStdout());
}
} // namespace joint_base_test
