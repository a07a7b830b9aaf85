/*
 * Checks the physics world record through the manager, the scene-unloaded callbacks and the player
 * loop hooks. The fixture supplies the manager, settings and clock that the tests change before
 * they trigger a callback or hook and read the world back. A world that holds only its ground
 * body, with no fixture on it, counts as empty.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
using Physics2DWorldTest = Physics2DTest;

void RunSceneUnloaded()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kSceneUnloaded].Invoke();
}

// Puts a ball straight into the world, with no game object behind it, so the caller must destroy
// the body itself. CreateFixture clones the shape, so the local circle may end with this call.
b2Body* AddDynamicBall(float y)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = b2Vec2(0.0f, y);
    b2Body* body = Physics2DWorld::Get()->GetWorld()->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

TEST_F(Physics2DWorldTest, RecordHoldsAStaticGroundBodyAndTheManager)
{
    Physics2DWorld* record = Physics2DWorld::Get();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(manager, record->GetManager());
    b2Body* ground = record->GetGroundBody();
    ASSERT_NE(nullptr, ground);
    EXPECT_EQ(b2_staticBody, ground->GetType());
    EXPECT_EQ(0.0f, ground->GetPosition().x);
    EXPECT_EQ(0.0f, ground->GetAngle());
    EXPECT_EQ(nullptr, ground->GetUserData());
    EXPECT_EQ(1, World().GetBodyCount());
    EXPECT_NE(nullptr, GetPlayerLoopHooks().slots[kHookPhysics2DFixedUpdate]);
    EXPECT_NE(nullptr, GetPlayerLoopHooks().slots[kHookPhysics2DInterpolate]);
}

TEST_F(Physics2DWorldTest, SceneLoadRenewsOnlyAnEmptyWorld)
{
    // The running world keeps its old gravity until it is renewed, so gravity shows below whether
    // a renewal took place.
    settings->m_Gravity = Vector2f(1.0f, -3.0f);
    b2World* before = &World();
    // A collider surviving the load keeps its fixture on the ground body.
    Kyvex::GameObject& survivor = NewGameObject("Survivor");
    CircleCollider2D& circle = Add<CircleCollider2D>(survivor);
    ASSERT_EQ(1u, circle.GetFixtures().size());
    RunSceneUnloaded();
    EXPECT_EQ(before, &World());
    EXPECT_EQ(-9.81f, World().GetGravity().y);

    // With the collider off, the ball alone must now keep the world from being renewed.
    circle.SetEnabled(false);
    b2Body* body = AddDynamicBall(0.0f);
    RunSceneUnloaded();
    EXPECT_EQ(before, &World());
    World().DestroyBody(body);

    RunSceneUnloaded();
    EXPECT_EQ(1.0f, World().GetGravity().x);
    EXPECT_EQ(-3.0f, World().GetGravity().y);
    EXPECT_EQ(1, World().GetBodyCount());
    EXPECT_NE(nullptr, Physics2DWorld::Get()->GetGroundBody());
}

TEST_F(Physics2DWorldTest, FixedStepHookStepsTheWorldByTheFixedTimeStep)
{
    time->SetFixedDeltaTime(0.1f);
    b2Body* body = AddDynamicBall(10.0f);
    GetPlayerLoopHooks().slots[kHookPhysics2DFixedUpdate]();
    // Semi-implicit Euler: one step of dt falls g * dt^2.
    EXPECT_FLOAT_EQ(-0.981f, body->GetLinearVelocity().y);
    // The speed after the step is -9.81 * 0.1 = -0.981, and the fall is 0.981 * 0.1 = 0.0981.
    EXPECT_FLOAT_EQ(10.0f - 0.0981f, body->GetPosition().y);
    EXPECT_TRUE(manager->GetColliderTransformMessages());
    World().DestroyBody(body);
}
} // namespace
