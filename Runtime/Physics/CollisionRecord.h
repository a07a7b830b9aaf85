#pragma once
// What the physics manager buffers from the kit's event callbacks during a
// step and hands to the scripts afterwards: trigger events, and collision
// records with their contact points (a record is the data of the
// OnCollisionEnter/Exit/Stay messages, read through its side byte).
// Ownership: the manager's buffers own them; they are gone when the step's
// messages have been sent. The colliders and bodies are not owned, and are
// null for a side whose actor left the scene.
// Threading: main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"

class Collider;
class Rigidbody;

struct TriggerEvent
{
    int status;          // 4 touch found, 16 touch lost
    Collider* trigger;   // the trigger shape's collider
    Collider* other;
};

struct ContactPointRecord
{
    Collider* collider0;
    Collider* collider1;
    Vector3f point;   // world
    Vector3f normal;  // world, from object 1 towards object 0
};

struct CollisionRecord
{
    int events = 0;    // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t side = 0;  // 0 while the message goes to object 0, 1 to object 1
    Rigidbody* rigidbody0 = nullptr;
    Rigidbody* rigidbody1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f totalImpulse;      // N s, the sum of the points' normal impulses
    Vector3f relativeVelocity;  // m/s, object 0's velocity minus object 1's as the step began
    std::vector<ContactPointRecord> points;  // in the kit's order
};
