#pragma once
// Physics2DManager: the 2D physics module object, reached as IPhysics2D.
// It keeps the rigidbodies in 64 lists by hierarchy depth (deeper ones
// share the last), so that each fixed step, after stepping the one 2D world
// with the settings' iteration counts and the fixed time step, writes the
// poses of awake bodies back to parents' Transforms before children's.
// After the fixed-step loop it moves interpolating and extrapolating
// rigidbodies between physics poses. While it writes Transforms the
// colliders' and rigidbodies' "OnTransformChanged" handling is off.
// Threading: main thread.
#include <cstddef>
#include <vector>

#include "Runtime/Objects/ListNode.h"
#include "Runtime/Player/ModuleInterfaces.h"

class Rigidbody2D;

class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();

    static constexpr int kDepthListCount = 64;

    void FixedUpdate() override;
    void InterpolateRigidbodies() override;

    // Puts the rigidbody at the end of the list of its hierarchy depth
    // (when it creates its body or its Transform changes parent).
    void AddRigidbody(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);

    // Enables or disables "OnTransformChanged" for every concrete 2D
    // collider class and remembers the state.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

private:
    void WriteBodyPose(Rigidbody2D& rigidbody);

    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    List<Rigidbody2D> m_InterpolationList;
    bool m_InterpolationListDirty = true;
    std::vector<int> m_ColliderClassIDs;  // non-abstract classes below Collider2D
    bool m_ColliderTransformMessages = true;
};

// The module's manager; null outside the module's life.
Physics2DManager* GetPhysics2DManager();
