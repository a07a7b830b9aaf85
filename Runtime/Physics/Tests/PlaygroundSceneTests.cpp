// Plain mechanics through the fixed step, as a playground shows it: balls
// dropped on the ground rebound to the height their combined bounciness
// gives (the square of it, of the fall), and a box on the default material
// holds on a slope gentler than its friction and slides down a steeper one
// with the acceleration of sliding friction, on a mesh's triangles as on
// one face, where a box sent along the ground stops after the distance its
// friction gives; a column of ten unit boxes
// stands still on a ground box or plane and falls asleep, and so do
// columns of twenty and pyramids of boxes; a dropped box rests on the
// ground, and one let go flat lands flat where it was let go, as does a
// convex hull (a cube or a wedge) on a mesh, where a convex cube slides
// down a slope as a box does, a ball rolls over the triangles' seams as
// over one face and a capsule on its side rolls straight; twenty boxes
// put in a column stand where they were put from the first step, and a
// thousand boxes let go in columns come to rest in a pile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>
#include <ostream>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace playground
{
constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;
constexpr float kDefaultFriction = 0.6f;

class PlaygroundSceneTest : public PhysicsSceneTest
{
protected:
    BoxCollider& StaticBox(const Vector3f& position, const Quaternionf& rotation, const Vector3f& size)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Ground");
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetRotation(rotation);
        BoxCollider& box = Add<BoxCollider>(gameObject);
        box.SetSize(size);
        return box;
    }
};

// A ball of radius 0.5 falls 5 m onto ground of the default material
// (bounciness 0): "maximum" keeps the ball's bounciness, "average" halves it.
TEST_F(PlaygroundSceneTest, BallsReboundToTheHeightTheirCombinedBouncinessGives)
{
    constexpr float kFall = 5.0f;
    struct Case
    {
        float bounciness;
        int combine;
        float reboundFraction;  // of the fall: the combined bounciness squared
    };
    const Case cases[] = {{1.0f, 3, 1.0f}, {0.5f, 3, 0.25f}, {0.5f, 0, 0.0625f}};
    StaticBox(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(40, 1, 40));
    std::vector<Rigidbody*> balls;
    for (const Case& c : cases)
    {
        PhysicMaterial& material = New<PhysicMaterial>();
        material.bounciness = c.bounciness;
        material.bounceCombine = c.combine;
        material.AwakeAfterLoad(0);
        Kyvex::GameObject& gameObject = NewGameObject("Ball");
        TransformOf(gameObject).SetPosition(Vector3f(3.0f * float(balls.size()), kFall + 0.5f, 0));
        SphereCollider& sphere = Add<SphereCollider>(gameObject);
        sphere.SetRadius(0.5f);
        sphere.SetMaterial(&material);
        balls.push_back(&Add<Rigidbody>(gameObject));
    }
    std::vector<float> peaks(balls.size(), 0.0f);
    std::vector<bool> rebounded(balls.size(), false);
    // The fall takes about 1 s, the highest rebound 1 s more.
    for (int step = 0; step < int(2.5f / kStep); ++step)
    {
        Step();
        for (size_t i = 0; i < balls.size(); ++i)
        {
            rebounded[i] = rebounded[i] || balls[i]->GetVelocity().y > 0.1f;
            if (rebounded[i])
                peaks[i] = std::max(peaks[i], balls[i]->GetPosition().y - 0.5f);
        }
    }
    for (size_t i = 0; i < balls.size(); ++i)
        EXPECT_NEAR(cases[i].reboundFraction * kFall, peaks[i], 0.1f * cases[i].reboundFraction * kFall)
            << "bounciness " << cases[i].bounciness << " combine " << cases[i].combine;
}

// A unit box resting on a tilted plank: at 20 degrees (tan 0.36, below the
// friction of 0.6) it stays; at 40 degrees it slides with
// g (sin a - 0.6 cos a).
TEST_F(PlaygroundSceneTest, ABoxHoldsOnAGentleSlopeAndSlidesDownASteepOne)
{
    const float degrees[] = {20.0f, 40.0f};
    for (int k = 0; k < 2; ++k)
    {
        const float angle = degrees[k] / 180.0f * 3.1415927f;
        const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), angle);
        const Vector3f plank(0, 0, 10.0f * float(k));
        StaticBox(plank, tilt, Vector3f(40, 1, 4));
        Kyvex::GameObject& gameObject = NewGameObject("Box");
        TransformOf(gameObject).SetRotation(tilt);
        TransformOf(gameObject).SetPosition(plank + RotateVectorByQuat(tilt, Vector3f(0, 1, 0)));
        Add<BoxCollider>(gameObject).SetSize(Vector3f(1, 1, 1));
        Rigidbody& body = Add<Rigidbody>(gameObject);

        constexpr int kSettle = 10, kWatched = 50;
        Step(kSettle);
        const Vector3f start = body.GetPosition();
        Step(kWatched);
        const float travelled = Magnitude(body.GetPosition() - start);
        const float acceleration =
            std::max(0.0f, kGravity * (std::sin(angle) - kDefaultFriction * std::cos(angle)));
        const float from = kSettle * kStep, to = (kSettle + kWatched) * kStep;
        const float expected = 0.5f * acceleration * (to * to - from * from);
        if (acceleration == 0.0f)
            EXPECT_LT(travelled, 0.001f) << degrees[k] << " degrees";
        else
            EXPECT_NEAR(expected, travelled, 0.05f * expected) << degrees[k] << " degrees";
    }
}

// A thousand half-metre boxes let go in a hundred columns of ten, with gaps
// between them, fall onto a ground box and come to rest: over 6 s no box
// rises above where the highest was let go. (A box resting on another by
// a corner, its centre of mass beyond its points, once started its first
// touch with far more than its weight on some points and flew off.)
TEST_F(PlaygroundSceneTest, BoxesLetGoInColumnsComeToRestInAPile)
{
    StaticBox(Vector3f(3.5f, -0.5f, 3.5f), Quaternionf::identity(), Vector3f(40, 1, 40));
    std::vector<Rigidbody*> boxes;
    float highest = 0.0f;  // metres: where the highest box was let go
    for (int i = 0; i < 1000; ++i)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Box");
        const Vector3f start(0.75f * float(i % 10), 1.0f + 0.6f * float(i / 100), 0.75f * float((i / 10) % 10));
        highest = std::max(highest, start.y);
        TransformOf(gameObject).SetPosition(start);
        Add<BoxCollider>(gameObject).SetSize(Vector3f(0.5f, 0.5f, 0.5f));
        boxes.push_back(&Add<Rigidbody>(gameObject));
    }
    float rose = 0.0f;  // metres: the highest any box got
    for (int step = 1; step <= int(6.0f / kStep); ++step)
    {
        Step();
        for (Rigidbody* box : boxes)
            rose = std::max(rose, box->GetPosition().y);
    }
    EXPECT_LE(rose, highest);
}

// A column's ground and place.
struct ColumnCase
{
    bool plane;      // a mesh plane, else a ground box
    Vector3f foot;   // the centre of the column's foot on the ground
};

void PrintTo(const ColumnCase& c, std::ostream* out)
{
    *out << (c.plane ? "plane" : "ground box") << " at " << c.foot.x << ", " << c.foot.z;
}

// With the physics module, through which a plane's mesh bakes its kit mesh.
class GroundTest : public PlaygroundSceneTest
{
protected:
    void SetUp() override
    {
        PlaygroundSceneTest::SetUp();
        CreatePhysicsModule();
    }
    void TearDown() override
    {
        PlaygroundSceneTest::TearDown();
        DestroyPhysicsModule();
    }
    // A flat mesh of 10 x 10 squares (200 triangles) 10 m a side, facing up
    // and centred, as the built-in plane is; scaled 2 under its Transform,
    // which stands at `position` turned by `tilt`.
    void Plane(const Vector3f& position = Vector3f::zero, const Quaternionf& tilt = Quaternionf::identity())
    {
        std::vector<Vector3f> corners;
        for (int row = 0; row <= 10; ++row)
            for (int column = 0; column <= 10; ++column)
                corners.emplace_back(float(column) - 5.0f, 0.0f, float(row) - 5.0f);
        std::vector<UInt32> triangles;
        for (UInt32 row = 0; row < 10; ++row)
            for (UInt32 column = 0; column < 10; ++column)
            {
                const UInt32 a = row * 11 + column, b = a + 1, c = a + 11, d = c + 1;
                triangles.insert(triangles.end(), {a, c, d, a, d, b});
            }
        Mesh& mesh = New<Mesh>();
        ASSERT_TRUE(mesh.SetVertices(corners.data(), UInt32(corners.size())));
        mesh.SetSubMeshCount(1);
        ASSERT_TRUE(mesh.SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles, 0));
        Kyvex::GameObject& plane = NewGameObject("Ground");
        TransformOf(plane).SetPosition(position);
        TransformOf(plane).SetRotation(tilt);
        TransformOf(plane).SetLocalScale(Vector3f(2, 1, 2));
        Add<MeshCollider>(plane).SetSharedMesh(mesh.GetInstanceID());
    }
    // A convex mesh collider of a unit cube, or of the wedge that cuts away its
    // edge at +X +Y: eight or six corners, centred on the cube's centre.
    Mesh& HullMesh(bool wedge)
    {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            if (!wedge || (i & 3) != 3)
                corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        // The hull is made of the points; any triangles over them will do.
        std::vector<UInt32> triangles;
        for (UInt32 i = 1; i + 1 < corners.size(); ++i)
            triangles.insert(triangles.end(), {0, i, i + 1});
        Mesh& mesh = New<Mesh>();
        EXPECT_TRUE(mesh.SetVertices(corners.data(), UInt32(corners.size())));
        mesh.SetSubMeshCount(1);
        EXPECT_TRUE(mesh.SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles, 0));
        return mesh;
    }

    Rigidbody& HullBody(bool wedge, const Vector3f& position, const Quaternionf& rotation)
    {
        Kyvex::GameObject& gameObject = NewGameObject(wedge ? "Wedge" : "Hull");
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetRotation(rotation);
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        collider.SetConvex(true);
        collider.SetSharedMesh(HullMesh(wedge).GetInstanceID());
        return Add<Rigidbody>(gameObject);
    }
};

// A unit box slides over a mesh's triangles as over one face: sent along
// flat ground at 3 m/s it stops after v^2 / (2 0.6 g), and down a slope of
// 40 degrees it slides with g (sin a - 0.6 cos a). (Points of the triangles
// under it that the solver's passes left with no push kept their friction:
// the box stopped short and slid down the slope at seven eighths of that
// pace.)
TEST_F(GroundTest, ABoxSlidesOverAMeshAsItsFrictionAllows)
{
    struct Case
    {
        float degrees;
        float speed;  // m/s along the ground, given once the box rests
    };
    const Case cases[] = {{0.0f, 3.0f}, {40.0f, 0.0f}};
    std::vector<Rigidbody*> bodies;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), cases[k].degrees / 180.0f * 3.1415927f);
        const Vector3f ground(0, 0, 30.0f * float(k));
        Plane(ground, tilt);
        Kyvex::GameObject& gameObject = NewGameObject("Box");
        TransformOf(gameObject).SetRotation(tilt);
        TransformOf(gameObject).SetPosition(ground + RotateVectorByQuat(tilt, Vector3f(-3.0f, 0.5f, 0)));
        Add<BoxCollider>(gameObject).SetSize(Vector3f(1, 1, 1));
        bodies.push_back(&Add<Rigidbody>(gameObject));
    }
    constexpr int kSettle = 10, kWatched = 75;
    Step(kSettle);
    std::vector<Vector3f> starts;
    for (size_t k = 0; k < bodies.size(); ++k)
    {
        starts.push_back(bodies[k]->GetPosition());
        if (cases[k].speed > 0.0f)
            bodies[k]->SetVelocity(Vector3f(cases[k].speed, 0, 0));
    }
    Step(kWatched);
    for (size_t k = 0; k < bodies.size(); ++k)
    {
        const float angle = cases[k].degrees / 180.0f * 3.1415927f;
        const float travelled = Magnitude(bodies[k]->GetPosition() - starts[k]);
        float expected;
        if (cases[k].speed > 0.0f)
            expected = cases[k].speed * cases[k].speed / (2.0f * kDefaultFriction * kGravity);
        else
        {
            const float acceleration = kGravity * (std::sin(angle) - kDefaultFriction * std::cos(angle));
            const float from = kSettle * kStep, to = (kSettle + kWatched) * kStep;
            expected = 0.5f * acceleration * (to * to - from * from);
        }
        EXPECT_NEAR(expected, travelled, 0.05f * expected) << cases[k].degrees << " degrees";
    }
}

// A column of unit boxes with bodies and colliders at their defaults, each
// resting exactly on the one below, on the case's ground (a ground box
// `groundSide` metres a side, or the mesh plane).
class ColumnFixture : public GroundTest, public ::testing::WithParamInterface<ColumnCase>
{
protected:
    std::vector<Rigidbody*> Column(int count, float groundSide, std::vector<Vector3f>& starts)
    {
        const ColumnCase& c = GetParam();
        if (c.plane)
            Plane();
        else
            StaticBox(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(groundSide, 1, groundSide));
        std::vector<Rigidbody*> boxes;
        for (int i = 0; i < count; ++i)
        {
            Kyvex::GameObject& gameObject = NewGameObject("Box");
            starts.push_back(c.foot + Vector3f(0, 0.5f + float(i), 0));
            TransformOf(gameObject).SetPosition(starts.back());
            Add<BoxCollider>(gameObject);
            boxes.push_back(&Add<Rigidbody>(gameObject));
        }
        return boxes;
    }
};

using ColumnTest = ColumnFixture;

// Ten unit boxes with bodies and colliders at their defaults, each resting
// exactly on the one below, watched for 15 s of fixed steps: the column
// settles within 5 s, standing straight (no box turned by 1.5 degrees, the
// foot box in place), and then sleeps and stays where it settled. (Each
// contact starting a step from less than the impulse it ended the last one
// with let such columns slide apart and topple in about 5 s; on a mesh the
// foot box's points, shared by the triangles below it, were replaced
// nearly every step and it rocked.) Columns off the world's centre are in
// the table: the settling differs from place to place.
TEST_P(ColumnTest, TenUnitBoxesStandStillAndFallAsleep)
{
    std::vector<Vector3f> starts;
    const std::vector<Rigidbody*> boxes = Column(10, 20, starts);
    float turned = 0.0f;  // degrees: the most of any box at any step
    std::vector<Vector3f> settled;
    for (int step = 1; step <= int(15.0f / kStep); ++step)
    {
        Step();
        for (Rigidbody* box : boxes)
        {
            const float w = std::min(1.0f, std::fabs(box->GetRotation().w));
            turned = std::max(turned, 2.0f * std::acos(w) * 180.0f / 3.1415927f);
        }
        if (step == int(5.0f / kStep))
        {
            for (Rigidbody* box : boxes)
                settled.push_back(box->GetPosition());
            EXPECT_EQ(10, std::count_if(boxes.begin(), boxes.end(), [](Rigidbody* box) { return box->IsSleeping(); }))
                << "asleep at 5 s";
        }
    }
    EXPECT_LT(turned, 1.5f);
    EXPECT_LT(Magnitude(boxes[0]->GetPosition() - starts[0]), 0.01f) << "the foot box";
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_LT(Magnitude(boxes[i]->GetPosition() - starts[i]), 0.15f) << "box " << i;
        EXPECT_EQ(settled[i], boxes[i]->GetPosition()) << "box " << i << " moved after 5 s";
    }
    EXPECT_EQ(10, std::count_if(boxes.begin(), boxes.end(), [](Rigidbody* box) { return box->IsSleeping(); }));
}

// Boxes at the builder's and the physics settings' defaults, stacked as a
// newcomer stacks them or let go above the ground.
struct StackCase
{
    const char* name;
    enum Layout
    {
        kColumn,         // count unit boxes, each resting on the one below
        kRowPyramid,     // count layers in a row, 0.1 m apart, each box on two below
        kSquarePyramid,  // count layers of count x count, (count - 1)^2, ..., 1 boxes
        kDropped,        // one box let go with its foot count m above the ground
    } layout;
    int count;
    bool plane;      // a mesh plane, else a ground box
    Vector3f place;  // the centre of the stack's foot on the ground
};

void PrintTo(const StackCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Vector3f> StartsOf(const StackCase& c)
{
    std::vector<Vector3f> starts;
    const int n = c.count;
    switch (c.layout)
    {
        case StackCase::kColumn:
            for (int i = 0; i < n; ++i)
                starts.push_back(c.place + Vector3f(0, 0.5f + float(i), 0));
            break;
        case StackCase::kRowPyramid:
            for (int layer = 0; layer < n; ++layer)
                for (int i = 0; i < n - layer; ++i)
                    starts.push_back(c.place + Vector3f(1.1f * (float(i) - 0.5f * float(n - layer - 1)), 0.5f + float(layer), 0));
            break;
        case StackCase::kSquarePyramid:
            for (int layer = 0; layer < n; ++layer)
                for (int i = 0; i < n - layer; ++i)
                    for (int j = 0; j < n - layer; ++j)
                        starts.push_back(c.place + Vector3f(float(i) - 0.5f * float(n - layer - 1), 0.5f + float(layer),
                                                            float(j) - 0.5f * float(n - layer - 1)));
            break;
        case StackCase::kDropped: starts.push_back(c.place + Vector3f(0, 0.5f + float(n), 0)); break;
    }
    return starts;
}

class StackTest : public GroundTest, public ::testing::WithParamInterface<StackCase>
{
};

// 20 s of fixed steps, reading every box's position, rotation and sleep at
// each: a stack stands straight (no box turned by 1.5 degrees, none more
// than 5 cm from where it was put) and is asleep by 5 s, and nothing moves
// after that; a dropped box comes to rest flat on the ground, neither sunk
// into it nor above it, and sleeps by then. (Ten solver passes a step, the most the
// default six iterations got, left the lower contacts of a column of twenty
// short of the weight above them: they sank unevenly, the column rocked on
// its corners and fell within ten seconds.)
TEST_P(StackTest, StandsStillAndSleepsAtTheDefaults)
{
    const StackCase& c = GetParam();
    if (c.plane)
        Plane();
    else
        StaticBox(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(40, 1, 40));
    const std::vector<Vector3f> starts = StartsOf(c);
    std::vector<Rigidbody*> boxes;
    for (const Vector3f& start : starts)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Box");
        TransformOf(gameObject).SetPosition(start);
        Add<BoxCollider>(gameObject);
        boxes.push_back(&Add<Rigidbody>(gameObject));
    }
    const bool dropped = c.layout == StackCase::kDropped;
    float turned = 0.0f;   // degrees: the most of any box at any step
    float strayed = 0.0f;  // metres: the farthest any stacked box got from its start
    std::vector<Vector3f> settled;
    for (int step = 1; step <= int(20.0f / kStep); ++step)
    {
        Step();
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const float w = std::min(1.0f, std::fabs(boxes[i]->GetRotation().w));
            turned = std::max(turned, 2.0f * std::acos(w) * 180.0f / 3.1415927f);
            if (!dropped)
                strayed = std::max(strayed, Magnitude(boxes[i]->GetPosition() - starts[i]));
        }
        if (step == int(5.0f / kStep))
        {
            for (Rigidbody* box : boxes)
                settled.push_back(box->GetPosition());
            EXPECT_EQ(boxes.size(), size_t(std::count_if(boxes.begin(), boxes.end(), [](Rigidbody* box) { return box->IsSleeping(); })))
                << "asleep at 5 s";
        }
    }
    if (!dropped)
    {
        EXPECT_LT(turned, 1.5f);
        EXPECT_LT(strayed, 0.05f);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(settled[i], boxes[i]->GetPosition()) << "box " << i << " moved after 5 s";
    EXPECT_EQ(boxes.size(), size_t(std::count_if(boxes.begin(), boxes.end(), [](Rigidbody* box) { return box->IsSleeping(); })));
    if (dropped)
    {
        EXPECT_NEAR(0.5f, boxes[0]->GetPosition().y, 0.002f) << "the dropped box's centre above the ground";
        const float up = std::min(1.0f, RotateVectorByQuat(boxes[0]->GetRotation(), Vector3f(0, 1, 0)).y);
        EXPECT_LT(std::acos(up) * 180.0f / 3.1415927f, 0.5f) << "degrees the dropped box rests tilted";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ColumnsPyramidsAndDrops, StackTest,
    ::testing::Values(StackCase{"20 boxes on a ground box", StackCase::kColumn, 20, false, Vector3f(0, 0, 0)},
                      StackCase{"20 boxes on a ground box off its centre", StackCase::kColumn, 20, false, Vector3f(3.3f, 0, 2.31f)},
                      StackCase{"20 boxes on a plane", StackCase::kColumn, 20, true, Vector3f(0, 0, 0)},
                      StackCase{"a row pyramid of 4 layers", StackCase::kRowPyramid, 4, false, Vector3f(0, 0, 0)},
                      StackCase{"a square pyramid of 3 layers", StackCase::kSquarePyramid, 3, false, Vector3f(0, 0, 0)},
                      StackCase{"a square pyramid of 4 layers on a plane", StackCase::kSquarePyramid, 4, true, Vector3f(0.5f, 0, 0.5f)},
                      StackCase{"a box dropped 2 m onto a ground box", StackCase::kDropped, 2, false, Vector3f(0, 0, 0)},
                      StackCase{"a box dropped 2 m onto a plane", StackCase::kDropped, 2, true, Vector3f(3.3f, 0, 2.31f)}),
    [](const ::testing::TestParamInfo<StackCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A unit box let go flat above the ground, at the builder's and the
// physics settings' defaults.
struct DropCase
{
    const char* name;
    bool plane;      // a mesh plane, else a ground box
    float height;    // metres from the ground to the box's foot when let go
    Vector3f place;  // where on the ground it falls
};

void PrintTo(const DropCase& c, std::ostream* out)
{
    *out << c.name;
}

class DropTest : public GroundTest, public ::testing::WithParamInterface<DropCase>
{
};

// 3 s of fixed steps, reading the box at each: it comes down where it was
// let go and stays there, flat. (Landing on a mesh's triangles it met them
// at one point a triangle per step, so it came down on a corner, turned
// about 3.5 degrees and slid 8 cm; let go a few millimetres above a box or
// a mesh it met nothing until the two overlapped, so it fell 7 mm into the
// ground for a step.) Once let go from low it never sinks into the ground.
TEST_P(DropTest, ABoxLetGoFlatLandsWhereItWasAndStaysFlat)
{
    const DropCase& c = GetParam();
    if (c.plane)
        Plane();
    else
        StaticBox(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(40, 1, 40));
    Kyvex::GameObject& gameObject = NewGameObject("Box");
    TransformOf(gameObject).SetPosition(c.place + Vector3f(0, 0.5f + c.height, 0));
    Add<BoxCollider>(gameObject);
    Rigidbody& box = Add<Rigidbody>(gameObject);
    float turned = 0.0f;   // degrees, the most at any step
    float slid = 0.0f;     // metres across the ground, the most at any step
    float lowest = 1e9f;   // metres: the box's centre
    for (int step = 1; step <= int(3.0f / kStep); ++step)
    {
        Step();
        const float w = std::min(1.0f, std::fabs(box.GetRotation().w));
        turned = std::max(turned, 2.0f * std::acos(w) * 180.0f / 3.1415927f);
        const Vector3f moved = box.GetPosition() - c.place;
        slid = std::max(slid, std::sqrt(moved.x * moved.x + moved.z * moved.z));
        lowest = std::min(lowest, box.GetPosition().y);
    }
    EXPECT_LT(turned, 0.1f);
    EXPECT_LT(slid, 0.002f);
    EXPECT_NEAR(0.5f, box.GetPosition().y, 0.001f) << "the box's centre at rest";
    if (c.height < 0.1f)
    {
        EXPECT_GT(lowest, 0.5f - 0.0005f) << "the box sank into the ground";
    }
    EXPECT_TRUE(box.IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    PlanesAndBoxes, DropTest,
    ::testing::Values(DropCase{"2 m onto a plane at its centre", true, 2.0f, Vector3f(0, 0, 0)},
                      DropCase{"2 m onto a plane off its centre", true, 2.0f, Vector3f(3.3f, 0, 2.31f)},
                      DropCase{"2 m onto a plane across a diagonal", true, 2.0f, Vector3f(-4.6f, 0, 1.7f)},
                      DropCase{"1 m onto a plane", true, 1.0f, Vector3f(7.1f, 0, -4.97f)},
                      DropCase{"2 m onto a ground box", false, 2.0f, Vector3f(3.3f, 0, 2.31f)},
                      DropCase{"5 mm above a plane", true, 0.005f, Vector3f(3.3f, 0, 2.31f)},
                      DropCase{"5 mm above a ground box", false, 0.005f, Vector3f(3.3f, 0, 2.31f)}),
    [](const ::testing::TestParamInfo<DropCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

using ColumnStartTest = ColumnFixture;

// Twenty unit boxes placed each resting on the one below stand where they
// were put from the first step: over 2 s no box moves 2 mm or turns a
// tenth of a degree. (Every contact started from nothing, so the passes of
// the first steps carried only part of the weight down the column: it sank
// 4.6 cm into itself within a tenth of a second, sprang back and swayed,
// and a column 8.8 m off the ground box's centre fell. On a mesh the foot
// box's points also changed from step to step.)
TEST_P(ColumnStartTest, TwentyBoxesStandFromTheirFirstStep)
{
    std::vector<Vector3f> starts;
    const std::vector<Rigidbody*> boxes = Column(20, 40, starts);
    float turned = 0.0f;   // degrees: the most of any box at any step
    float strayed = 0.0f;  // metres: the farthest any box got from its start
    for (int step = 1; step <= int(2.0f / kStep); ++step)
    {
        Step();
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const float w = std::min(1.0f, std::fabs(boxes[i]->GetRotation().w));
            turned = std::max(turned, 2.0f * std::acos(w) * 180.0f / 3.1415927f);
            strayed = std::max(strayed, Magnitude(boxes[i]->GetPosition() - starts[i]));
        }
    }
    EXPECT_LT(strayed, 0.002f);
    EXPECT_LT(turned, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(GroundsAndPlaces, ColumnStartTest,
                         ::testing::Values(ColumnCase{false, Vector3f(0, 0, 0)}, ColumnCase{false, Vector3f(8.8f, 0, -1.3f)},
                                           ColumnCase{true, Vector3f(0, 0, 0)}, ColumnCase{true, Vector3f(-4.4f, 0, 0.7f)},
                                           ColumnCase{true, Vector3f(0.37f, 0, 0.91f)}));

INSTANTIATE_TEST_SUITE_P(GroundsAndPlaces, ColumnTest,
                         ::testing::Values(ColumnCase{false, Vector3f(0, 0, 0)}, ColumnCase{false, Vector3f(3.3f, 0, 2.31f)},
                                           ColumnCase{false, Vector3f(-7.1f, 0, -4.97f)}, ColumnCase{true, Vector3f(0, 0, 0)},
                                           ColumnCase{true, Vector3f(3.3f, 0, 2.31f)}));

struct HullCase
{
    const char* name;
    bool wedge;
    Vector3f place;  // where on the plane it falls
};

void PrintTo(const HullCase& c, std::ostream* out)
{
    *out << c.name;
}

class HullDropTest : public GroundTest, public ::testing::WithParamInterface<HullCase>
{
};

// A convex hull let go flat 2 m above a mesh plane, watched for 3 s: it
// comes down where it was let go and rests flat on its face, touching the
// plane. (It met each triangle at one point a step, so it came down on a
// corner, turned up to 10 degrees and slid up to 18 cm, and it rested 5 mm
// above the plane on the hull's collision margin.)
TEST_P(HullDropTest, LandsFlatWhereItWasLetGo)
{
    const HullCase& c = GetParam();
    Plane();
    Rigidbody& body = HullBody(c.wedge, c.place + Vector3f(0, 2.5f, 0), Quaternionf::identity());
    float turned = 0.0f;  // degrees, the most at any step
    float slid = 0.0f;    // metres across the plane, the most at any step
    for (int step = 1; step <= int(3.0f / kStep); ++step)
    {
        Step();
        const float w = std::min(1.0f, std::fabs(body.GetRotation().w));
        turned = std::max(turned, 2.0f * std::acos(w) * 180.0f / 3.1415927f);
        const Vector3f moved = body.GetPosition() - c.place;
        slid = std::max(slid, std::sqrt(moved.x * moved.x + moved.z * moved.z));
    }
    EXPECT_LT(turned, 0.1f);
    EXPECT_LT(slid, 0.002f);
    EXPECT_NEAR(0.5f, body.GetPosition().y, 0.001f) << "the hull's centre at rest";
    EXPECT_TRUE(body.IsSleeping());
}

INSTANTIATE_TEST_SUITE_P(
    CubesAndWedges, HullDropTest,
    ::testing::Values(HullCase{"cube at the centre", false, Vector3f(0, 0, 0)},
                      HullCase{"cube off the centre", false, Vector3f(3.3f, 0, 2.31f)},
                      HullCase{"cube across a diagonal", false, Vector3f(-4.6f, 0, 1.7f)},
                      HullCase{"wedge off the centre", true, Vector3f(3.3f, 0, 2.31f)},
                      HullCase{"wedge at the centre", true, Vector3f(0, 0, 0)},
                      HullCase{"wedge across a diagonal", true, Vector3f(-4.6f, 0, 1.7f)}),
    [](const ::testing::TestParamInfo<HullCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Convex hulls (a cube, and a wedge on its broad face) slide down a mesh
// slope of 40 degrees with g (sin a - 0.6 cos a), staying on their face.
// (Meeting the triangles at one point a step they caught on a corner and
// tumbled, at seven tenths of that pace; a wedge pushed out of its
// triangles across their edges turned 19 degrees as it slid.)
TEST_F(GroundTest, AConvexHullSlidesDownAMeshSlopeAsItsFrictionAllows)
{
    const float angle = 40.0f / 180.0f * 3.1415927f;
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0, 0, 1), angle);
    std::vector<Rigidbody*> bodies;
    for (const bool wedge : {false, true})
    {
        const Vector3f ground(0, 0, wedge ? 30.0f : 0.0f);
        Plane(ground, tilt);
        bodies.push_back(&HullBody(wedge, ground + RotateVectorByQuat(tilt, Vector3f(3.0f, 0.5f, 0)), tilt));
    }
    constexpr int kSettle = 10, kWatched = 75;
    Step(kSettle);
    std::vector<Vector3f> starts;
    for (const Rigidbody* body : bodies)
        starts.push_back(body->GetPosition());
    Step(kWatched);
    const float acceleration = kGravity * (std::sin(angle) - kDefaultFriction * std::cos(angle));
    const float from = kSettle * kStep, to = (kSettle + kWatched) * kStep;
    const float expected = 0.5f * acceleration * (to * to - from * from);
    for (size_t k = 0; k < bodies.size(); ++k)
    {
        EXPECT_NEAR(expected, Magnitude(bodies[k]->GetPosition() - starts[k]), 0.05f * expected) << (k ? "wedge" : "cube");
        const Quaternionf turn = bodies[k]->GetRotation() * Conjugate(tilt);
        EXPECT_GT(std::fabs(turn.w), std::cos(0.5f * 1.0f / 180.0f * 3.1415927f))
            << (k ? "wedge" : "cube") << " turned more than a degree off the slope";
    }
}

// Balls of radius 0.5 sent at 4 m/s over a mesh plane's triangles, across
// the seams between its squares and along their diagonals, watched for 3 s
// beside a twin on a ground box: each rolls as straight and as far as its
// twin and never leaves the ground. (Bullet met each triangle alone, and a
// ball nearing a seam touched the next triangle's edge with a point leaning
// back at up to 15 degrees: it hopped by 3 mm at every seam, lost a tenth
// of its speed over 8 m and turned 11 cm aside.)
TEST_F(GroundTest, ABallRollsOverAMeshsSeamsAsOverOneFace)
{
    struct Case
    {
        Vector3f start;  // on the plane
        Vector3f velocity;
    };
    const Case cases[] = {{Vector3f(-8.0f, 0, 0.3f), Vector3f(4, 0, 0)}, {Vector3f(-3.7f, 0, -8.0f), Vector3f(0, 0, 4)}};
    constexpr float kTwins = 30.0f;  // metres from the plane's balls to their twins on the ground box
    StaticBox(Vector3f(kTwins, -0.5f, 0), Quaternionf::identity(), Vector3f(20, 1, 20));
    Plane();
    std::vector<Rigidbody*> balls;  // on the plane, then each one's twin
    for (const Vector3f offset : {Vector3f::zero, Vector3f(kTwins, 0, 0)})
        for (const Case& c : cases)
        {
            Kyvex::GameObject& gameObject = NewGameObject("Ball");
            TransformOf(gameObject).SetPosition(c.start + offset + Vector3f(0, 0.5f, 0));
            Add<SphereCollider>(gameObject);
            balls.push_back(&Add<Rigidbody>(gameObject));
        }
    Step(10);
    for (size_t k = 0; k < balls.size(); ++k)
        balls[k]->SetVelocity(cases[k % std::size(cases)].velocity);
    std::vector<float> highest(balls.size(), 0.0f), aside(balls.size(), 0.0f);  // metres
    for (int step = 1; step <= int(3.0f / kStep); ++step)
    {
        Step();
        for (size_t k = 0; k < balls.size(); ++k)
        {
            const Case& c = cases[k % std::size(cases)];
            const Vector3f start = c.start + (k < std::size(cases) ? Vector3f::zero : Vector3f(kTwins, 0, 0));
            const Vector3f moved = balls[k]->GetPosition() - start;
            const Vector3f across = Cross(NormalizeSafe(c.velocity), Vector3f(0, 1, 0));
            highest[k] = std::max(highest[k], balls[k]->GetPosition().y - 0.5f);
            aside[k] = std::max(aside[k], std::fabs(Dot(moved, across)));
        }
    }
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        const Rigidbody& twin = *balls[k + std::size(cases)];
        const Vector3f along = NormalizeSafe(c.velocity);
        const float rolled = Dot(balls[k]->GetPosition() - c.start, along);
        const float twinRolled = Dot(twin.GetPosition() - c.start - Vector3f(kTwins, 0, 0), along);
        EXPECT_NEAR(twinRolled, rolled, 0.01f * twinRolled) << "ball " << k;
        EXPECT_LT(highest[k], 0.0005f) << "ball " << k << " left the ground";
        EXPECT_LT(aside[k], 0.005f) << "ball " << k << " turned aside";
    }
}

// A capsule of radius 0.5 and height 2 lying on its side (its axis along
// z) on a mesh plane or a ground box.
struct CapsuleCase
{
    const char* name;
    bool plane;   // a mesh plane, else a ground box
    float lift;   // metres above the ground when let go
    float speed;  // m/s across its axis (along x), given once it rests
};

void PrintTo(const CapsuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class CapsuleTest : public GroundTest, public ::testing::WithParamInterface<CapsuleCase>
{
};

// Watched for 3 s: sent rolling, it rolls straight, its axis square to its
// way, without sinking into the ground; let go from above, it comes to
// rest where it landed. (It met the ground at one point a step, at either
// end in turn: rolling 8 m it wandered 14 cm along its axis on a plane and
// 1.5 cm on a box, turned by up to 1.3 degrees and sank 4 mm.)
TEST_P(CapsuleTest, LyingOnItsSideItRollsStraightAndRests)
{
    const CapsuleCase& c = GetParam();
    if (c.plane)
        Plane();
    else
        StaticBox(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(40, 1, 40));
    Kyvex::GameObject& gameObject = NewGameObject("Capsule");
    const Vector3f start(-6.3f, 0.5f + c.lift, 3.3f);
    TransformOf(gameObject).SetPosition(start);
    TransformOf(gameObject).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.1415927f / 2));
    Add<CapsuleCollider>(gameObject).SetHeight(2.0f);
    Rigidbody& capsule = Add<Rigidbody>(gameObject);
    Step(int(c.lift > 0.0f ? 1.0f / kStep : 10));
    const Vector3f rested = capsule.GetPosition();
    capsule.SetVelocity(Vector3f(c.speed, 0, 0));
    float lowest = 1e9f, aside = 0.0f, turned = 0.0f;  // metres, metres, degrees
    for (int step = 1; step <= int(3.0f / kStep); ++step)
    {
        Step();
        lowest = std::min(lowest, capsule.GetPosition().y);
        aside = std::max(aside, std::fabs(capsule.GetPosition().z - start.z));
        const Vector3f axis = RotateVectorByQuat(capsule.GetRotation(), Vector3f(0, 1, 0));
        turned = std::max(turned, std::atan2(std::fabs(axis.x), std::fabs(axis.z)) * 180.0f / 3.1415927f);
    }
    EXPECT_LT(aside, 0.01f);
    EXPECT_LT(turned, 0.2f);
    EXPECT_GT(lowest, 0.5f - 0.0025f) << "it sank into the ground";
    if (c.speed == 0.0f)
    {
        EXPECT_LT(Magnitude(capsule.GetPosition() - rested), 0.002f);
        EXPECT_TRUE(capsule.IsSleeping());
    }
    else
    {
        EXPECT_GT(capsule.GetPosition().x - rested.x, 8.0f) << "it rolls on as a ball does";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlanesAndBoxes, CapsuleTest,
    ::testing::Values(CapsuleCase{"rolling on a plane", true, 0.0f, 4.0f}, CapsuleCase{"rolling on a ground box", false, 0.0f, 4.0f},
                      CapsuleCase{"dropped 1 m onto a plane", true, 1.0f, 0.0f},
                      CapsuleCase{"dropped 1 m onto a ground box", false, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<CapsuleCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });
} // namespace playground
