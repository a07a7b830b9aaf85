/*
 * Checks that ConstantForce2D adds its forces and torque to the rigidbody on the same game object.
 * The tests never step the world, so what was applied stays on the body and can be read back. One
 * test goes through the fixed behaviour manager to cover registration; the other calls FixedUpdate
 * directly with bad values and unsuitable bodies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/Body.h"

namespace constant_force2d_tests
{
using ConstantForce2DTest = Physics2DTest;

TEST_F(ConstantForce2DTest, FixedStepListPushesTheBodyWithWorldRelativeForcesAndTorque)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetRotation(AboutZ(90.0f));
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    auto& constant = Add<ConstantForce2D>(gameObject);
    EXPECT_TRUE(constant.GetEnabled());
    EXPECT_TRUE(constant.IsAddedToManager());
    constant.m_Force = Vector2f(2.0f, 0.0f);
    constant.m_RelativeForce = Vector2f(1.0f, 0.0f);
    constant.m_Torque = 180.0f;
    // Put to sleep first, to show that applying the force wakes the body.
    rigidbody.GetBody()->SetAwake(false);
    GetFixedBehaviourManager().Update();
    const b2Body& body = *rigidbody.GetBody();
    EXPECT_TRUE(body.IsAwake());
    EXPECT_NEAR(2.0f, body.GetForce().x, 1e-6f);
    EXPECT_NEAR(1.0f, body.GetForce().y, 1e-6f);  // (1, 0) in a frame turned 90°
    // The torque field is in degrees: 180 becomes pi on the body.
    EXPECT_FLOAT_EQ(3.1415927f, body.GetTorque());
    constant.SetEnabled(false);
    GetFixedBehaviourManager().Update();
    // A second push would have raised the total to two pi.
    EXPECT_FLOAT_EQ(3.1415927f, body.GetTorque());  // out of the list
}

TEST_F(ConstantForce2DTest, NonFiniteValuesActAsZeroAndKinematicOrMissingBodiesAreLeftAlone)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    auto& constant = Add<ConstantForce2D>(gameObject);
    constant.m_Force = Vector2f(NAN, 1.0f);
    constant.m_RelativeForce = Vector2f(1.0f, INFINITY);
    constant.m_Torque = std::numeric_limits<float>::quiet_NaN();
    constant.CheckConsistency();
    // The y component was valid; the NaN beside it clears the whole vector.
    EXPECT_EQ(0.0f, constant.m_Force.y);
    EXPECT_EQ(0.0f, constant.m_RelativeForce.x);
    constant.FixedUpdate();
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetTorque());

    // On a dynamic body this would give about 1.57, so the zero below comes from the body being
    // kinematic.
    constant.m_Torque = 90.0f;
    rigidbody.SetIsKinematic(true);
    constant.FixedUpdate();
    EXPECT_EQ(0.0f, rigidbody.GetBody()->GetTorque());

    Kyvex::GameObject& bare = NewGameObject("Bare");
    auto& alone = Add<ConstantForce2D>(bare);
    alone.m_Force = Vector2f(1.0f, 1.0f);
    // Has to exist before the call whose silence it checks.
    LogCapture log;
    alone.FixedUpdate();
    EXPECT_TRUE(log.messages.empty());
}
} // namespace constant_force2d_tests
