#pragma once
// Physics2DWorld: the one record holding the process's 2D world, its
// static ground body, which every collider without a rigidbody and every
// joint without a connected body uses, and the world's contact listener and
// filter. Created by the 2D settings class's
// init callback (which also installs the two 2D player-loop hooks and the
// reset after scene loads), destroyed by its cleanup callback.
// Threading: main thread.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Physics2D/CollisionListener2D.h"

class IPhysics2D;
class b2Body;
class b2World;

class Physics2DWorld
{
public:
    // Null before the settings class is initialised and after its cleanup.
    static Physics2DWorld* Get();

    b2World* GetWorld() const { return m_World; }
    b2Body* GetGroundBody() const { return m_GroundBody; }
    IPhysics2D* GetManager() const { return m_Manager; }
    CollisionListener2D& GetListener() { return m_Listener; }

    void CreateWorld(const Vector2f& gravity);
    void DestroyWorld();
    // After a scene load destroyed the previous scene's objects: a world
    // holding nothing but a bare ground body is replaced by a fresh one with
    // the current settings' gravity; any other world stays.
    static void ResetIfEmpty();

private:
    friend void CreatePhysics2DWorld();
    friend void DestroyPhysics2DWorld();

    IPhysics2D* m_Manager = nullptr;  // not owned
    b2World* m_World = nullptr;       // owned
    b2Body* m_GroundBody = nullptr;   // owned by the world
    CollisionListener2D m_Listener;
    ContactFilter2D m_Filter;
};

// Allocates the record with gravity (0, -9.81) and fills the two 2D
// player-loop hooks; DestroyPhysics2DWorld undoes both.
void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();
