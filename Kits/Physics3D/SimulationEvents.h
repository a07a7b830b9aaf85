#pragma once
// What a scene reports after a step, through the host's event callback,
// inside fetchResults on the thread that calls it. Contacts and triggers
// are reported per shape pair by comparing the step's touching pairs with
// the previous step's: found once, persists each step after (contacts
// only), lost once. Which of these a pair reports is what the filter
// shader asked for (found 0x4, persists 0x8, lost 0x10); trigger pairs
// always report found and lost. A shape or actor released while touching
// reports lost at the next fetch with its removed bit set: its pointer must
// then not be used, only the user data copied with it.
// Threading: values only; the arrays live for the callback's duration.
#include <cstdint>

#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class RigidActor;
class Shape;

enum ContactPairFlag : uint16_t
{
    kContactRemovedShape0 = 1,
    kContactRemovedShape1 = 2,
    kContactHasImpulses = 1 << 5,
};

enum ContactHeaderFlag : uint16_t
{
    kContactRemovedActor0 = 1,
    kContactRemovedActor1 = 2,
};

enum TriggerPairFlag : uint8_t
{
    kTriggerRemovedShapeTrigger = 1,
    kTriggerRemovedShapeOther = 2,
};

struct ContactPoint
{
    Vec3 position;      // world, on the second shape's surface
    Vec3 normal;        // world, from the second shape towards the first
    Vec3 impulse;       // the solver's impulse along the normal, N s
    float separation;   // metres, negative when penetrating
};

struct ContactPairHeader
{
    RigidActor* actors[2];
    void* actorUserData[2];
    uint16_t flags;  // ContactHeaderFlag bits
};

struct ContactPair
{
    Shape* shapes[2];
    void* shapeUserData[2];
    uint16_t events;  // kPairNotifyTouchFound, ...Persists or ...Lost
    uint16_t flags;   // ContactPairFlag bits
    const ContactPoint* points;
    uint32_t pointCount;
};

struct TriggerPair
{
    Shape* triggerShape;
    void* triggerUserData;
    Shape* otherShape;
    void* otherUserData;
    uint16_t status;  // kPairNotifyTouchFound or kPairNotifyTouchLost
    uint8_t flags;    // TriggerPairFlag bits
};

// A joint the solver broke: the kit joint and that joint's user data.
struct ConstraintInfo
{
    void* externalReference;
    void* userData;
};

class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    // Joints that broke in the step, before the step's contacts.
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    // One call per actor pair, with each of its shape pairs that reports.
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
    // Dynamic actors with kActorSendSleepNotifies that woke or fell asleep
    // in the last step.
    virtual void onWake(RigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(RigidActor** actors, uint32_t count) = 0;
};
} // namespace physics3d
