#pragma once
// Physics2DManager: the 2D physics module object, reached as IPhysics2D.
// Each fixed step it first lets the listed effectors that hold contacts
// act, then steps the world. It keeps the rigidbodies in 64 lists by hierarchy depth (deeper ones
// share the last), so that each fixed step, after stepping the one 2D world
// with the settings' iteration counts and the fixed time step, writes the
// poses of awake bodies back to parents' Transforms before children's.
// After the fixed-step loop it moves interpolating and extrapolating
// rigidbodies between physics poses. While it writes Transforms the
// colliders' and rigidbodies' "OnTransformChanged" handling is off.
// Threading: main thread.
#include <cstddef>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Player/ModuleInterfaces.h"

class Collider2D;
class Effector2D;
class Rigidbody2D;
struct Collision2DRecord;

// What the 2D module asks of the scripting layer, filled when the scripting
// layer registers its 2D bindings: the managed Collision2D of one receiver
// of a collision record (null without a runtime).
struct Physics2DScriptingServices
{
    void* (*createCollision2D)(const Collision2DRecord& record) = nullptr;
};
Physics2DScriptingServices& GetPhysics2DScriptingServices();

class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();

    static constexpr int kDepthListCount = 64;

    void FixedUpdate() override;
    void InterpolateRigidbodies() override;
    // A new managed Collision2D for one receiver of a Collision2DRecord.
    void* ConvertCollisionToManaged(void* nativeCollision) override;

    // The collision listener's bookkeeping, for colliders that rebuild or
    // lose their fixtures and rigidbodies that lose their body.
    void SetColliderContactState(const Collider2D& collider, int state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);

    // Queries against the colliders of the 2D world, between steps. Only
    // colliders on layers of `layerMask` whose Transform's world z lies in
    // [minDepth, maxDepth] count (a range given the wrong way round is
    // swapped); sensors count when the settings' m_QueriesHitTriggers says
    // so. A ray of infinite distance is cast over 100000 units and reports
    // fractions times 100000. Each collider is reported once, at its
    // smallest fraction, nearest first; with m_QueriesStartInColliders the
    // colliders containing the start come first with fraction 0 and the
    // normal pointing back along the ray.
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                float maxDepth, RaycastHit2D* hits, int maxCount);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, std::vector<RaycastHit2D>& hits);
    // The colliders containing the point, lowest depth first.
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& colliders);
    // Where a 3D ray (a camera's) passes through the colliders at their
    // depths, nearest along the ray first; a ray parallel to the plane finds
    // nothing. Distances and fractions are of the ray's distance.
    int GetRayIntersectionAll(const Ray& ray, int layerMask, float distance, std::vector<RaycastHit2D>& hits);
    int GetRayIntersectionHits(const Ray& ray, int layerMask, float distance, RaycastHit2D* hits, int maxCount);
    // The first hit's rigidbody's game object, else its collider's.
    Kyvex::GameObject* PickGameObject(const Ray& ray, float distance, uint32_t mask) override;
    static Kyvex::GameObject* GetHitGameObject(const RaycastHit2D& hit);

    // Puts the rigidbody at the end of the list of its hierarchy depth
    // (when it creates its body or its Transform changes parent).
    void AddRigidbody(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);
    // Appends the effector to the effector list (moving it to the end when
    // listed); removing unlinks it.
    void AddEffector(Effector2D& effector);
    void RemoveEffector(Effector2D& effector);

    // Enables or disables "OnTransformChanged" for every concrete 2D
    // collider class and remembers the state.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

private:
    void WriteBodyPose(Rigidbody2D& rigidbody);

    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    List<Rigidbody2D> m_InterpolationList;
    List<Effector2D> m_Effectors;
    bool m_InterpolationListDirty = true;
    std::vector<int> m_ColliderClassIDs;  // non-abstract classes below Collider2D
    bool m_ColliderTransformMessages = true;
};

// The module's manager; null outside the module's life.
Physics2DManager* GetPhysics2DManager();
