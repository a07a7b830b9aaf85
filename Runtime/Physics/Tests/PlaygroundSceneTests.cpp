// Plain mechanics through the fixed step, as a playground shows it: balls
// dropped on the ground rebound to the height their combined bounciness
// gives (the square of it, of the fall), and a box on the default material
// holds on a slope gentler than its friction and slides down a steeper one
// with the acceleration of sliding friction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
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
} // namespace playground
