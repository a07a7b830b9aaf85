/*
 * Keeps one 2D world record alive between CreatePhysics2DWorld and DestroyPhysics2DWorld. Creation
 * builds the world, then points two player-loop slots at small forwarders and registers
 * ResetIfEmpty with the scene-unloaded list. From then on the forwarders hand each call to the
 * manager stored in the record, and do nothing when the record or its manager is null. Teardown
 * detaches these entry points before it deletes the record.
 */
#include "Runtime/Physics2D/Physics2DWorld.h"

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
Physics2DWorld* gPhysics2DWorld = nullptr;

void Physics2DFixedUpdateHook()
{
    if (gPhysics2DWorld && gPhysics2DWorld->GetManager())
        gPhysics2DWorld->GetManager()->FixedUpdate();
}

void Physics2DInterpolateHook()
{
    if (gPhysics2DWorld && gPhysics2DWorld->GetManager())
        gPhysics2DWorld->GetManager()->InterpolateRigidbodies();
}
} // namespace

Physics2DWorld* Physics2DWorld::Get()
{
    return gPhysics2DWorld;
}

void Physics2DWorld::CreateWorld(const Vector2f& gravity)
{
    m_World = new b2World(b2Vec2(gravity.x, gravity.y));
    // Filter and listener are members of the record, so they outlive the world that points to them
    // and serve the next one after a reset.
    m_World->SetContactFilter(&m_Filter);
    m_World->SetContactListener(&m_Listener);
    b2BodyDef ground;  // static at the origin, awake, no user data
    m_GroundBody = m_World->CreateBody(&ground);
}

void Physics2DWorld::DestroyWorld()
{
    // The world owns the ground body, so the body has to go while the world still exists.
    if (m_World && m_GroundBody)
        m_World->DestroyBody(m_GroundBody);
    delete m_World;
    m_World = nullptr;
    m_Listener.Clear();
    m_GroundBody = nullptr;
}

void Physics2DWorld::ResetIfEmpty()
{
    Physics2DWorld* record = gPhysics2DWorld;
    if (!record || !record->m_World)
        return;
    b2World& world = *record->m_World;
    b2Body* ground = record->m_GroundBody;
    // The ground body counts as one, so a count of 1 means no other body.
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0)
        return;
    // Colliders without a rigidbody put their fixtures on the ground body, which the body count
    // cannot show.
    if (ground && (ground->GetFixtureList() || ground->GetJointList()))
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings ? settings->m_Gravity : Vector2f(0.0f, -9.81f);
    // Pointers to the old world and ground body dangle after this; fetch them again through the
    // record.
    record->DestroyWorld();
    record->CreateWorld(gravity);
}

void CreatePhysics2DWorld()
{
    if (gPhysics2DWorld)
        return;
    gPhysics2DWorld = new Physics2DWorld();
    gPhysics2DWorld->m_Manager = GetIPhysics2D();
    gPhysics2DWorld->CreateWorld(Vector2f(0.0f, -9.81f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookPhysics2DFixedUpdate] = &Physics2DFixedUpdateHook;
    hooks.slots[kHookPhysics2DInterpolate] = &Physics2DInterpolateHook;
    GlobalCallbacks::Get().lists[GlobalCallbacks::kSceneUnloaded].Register(&Physics2DWorld::ResetIfEmpty);
}

void DestroyPhysics2DWorld()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kSceneUnloaded].Unregister(&Physics2DWorld::ResetIfEmpty);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookPhysics2DFixedUpdate] = nullptr;
    hooks.slots[kHookPhysics2DInterpolate] = nullptr;
    if (!gPhysics2DWorld)
        return;
    gPhysics2DWorld->DestroyWorld();
    gPhysics2DWorld->m_Manager = nullptr;
    delete gPhysics2DWorld;
    gPhysics2DWorld = nullptr;
}
