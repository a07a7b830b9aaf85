#pragma once
// CollisionListener2D: folds the 2D world's fixture contacts into one record
// per pair of colliders while the world steps, and after the step sends the
// pair's "OnCollisionEnter2D" / "Stay2D" / "Exit2D" (or the trigger
// messages, when a fixture is a sensor) to the rigidbodies and colliders
// involved. Enter goes out in the step after the first touch, Stay once per
// following step (not while both bodies sleep), Exit in the step after the
// last fixture contact ended; a touch that begins and ends in one step sends
// nothing; a collider rebuilding its fixtures while touching continues with
// Stay. Disabling or deactivating a collider drops its pairs silently.
// Effectors of both colliders see every contact's begin, pre-solve (unless
// a one-way platform keeps it disabled) and end.
// ContactFilter2D decides whether two fixtures may touch at all.
// Both are owned by the world record (Physics2DWorld).
// Threading: main thread; the contact calls come from inside the step.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

class Collider2D;
class Rigidbody2D;

// One pair's contact state; also the parameter of a 2D collision message.
struct Collision2DRecord
{
    enum State : int
    {
        kNone = 0,        // dropped without a message
        kEnter = 1,       // touching began, not reported yet
        kExit = 2,        // touching ended after being reported
        kStay = 3,        // reported and still touching
        kRecreating = 4,  // a collider rebuilds its fixtures; a new touch continues as stay
    };

    Rigidbody2D* rigidbodyA = nullptr;  // attached rigidbodies when (re)initialised
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;  // of the contact that created or revived the record
    Collider2D* colliderB = nullptr;
    int pointCount = 0;     // of the last manifold seen, 0 to 2
    int touchingCount = 0;  // touching fixture contacts between the two colliders
    Vector2f normal = Vector2f(0.0f, 0.0f);  // world, from A to B
    Vector2f points[2] = {};                 // world
    float separations[2] = {};
    Vector2f relativeVelocity = Vector2f(0.0f, 0.0f);  // B's minus A's at the first point
    int state = kNone;
    bool reverse = false;   // while the record is sent to the A side
    bool trigger = false;   // a fixture of the creating contact is a sensor
    bool reported = false;  // queued at least once
    bool enabled = true;    // the contact's enabled flag after the last begin or pre-solve
};

// What one receiver of a collision record sees: the other side's rigidbody
// and collider, normals pointing towards itself and its own velocity
// relative to the other's.
struct Collision2DView
{
    Rigidbody2D* rigidbody = nullptr;  // the other side's
    Collider2D* collider = nullptr;    // the other side's
    Collider2D* own = nullptr;         // the receiving side's collider
    Vector2f normal = Vector2f(0.0f, 0.0f);
    Vector2f relativeVelocity = Vector2f(0.0f, 0.0f);
    int pointCount = 0;
    Vector2f points[2] = {};
    bool enabled = true;
};
Collision2DView ViewForReceiver(const Collision2DRecord& record);

class CollisionListener2D : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // After the step, with immediate destruction forbidden.
    void SendCollisionCallbacks();
    // state kNone or kRecreating, for every live pair of the collider; its
    // queued records drop to kNone.
    void SetColliderContactState(const Collider2D& collider, int state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);
    void Clear();

    size_t GetPairCount() const { return m_Contacts.size(); }

private:
    // The two colliders ordered by instance ID (the IDs are kept so that
    // hashing never reads a collider).
    struct Key
    {
        const Collider2D* first;
        const Collider2D* second;
        int firstID;
        int secondID;
        bool operator==(const Key& other) const { return first == other.first && second == other.second; }
        bool Contains(const Collider2D* collider) const { return first == collider || second == collider; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const;
    };
    using Table = std::unordered_map<Key, Collision2DRecord, KeyHash>;
    static Key MakeKey(const Collider2D* a, const Collider2D* b);
    // The contact's pair, or the table's end.
    Table::iterator FindEntry(b2Contact* contact);
    void SendRecord(Collision2DRecord& record, bool changeStopsCallbacks);
    template<class Predicate>
    void DropQueued(Predicate matches);

    Table m_Contacts;
    std::vector<Collision2DRecord> m_Queue;  // storage kept between steps
};

// No contact between two non-dynamic bodies unless one fixture is a sensor,
// none with a disabled collider; when an effector collider's effector uses
// its collider mask, the mask rule decides, else none between layers the
// 2D settings keep apart.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
