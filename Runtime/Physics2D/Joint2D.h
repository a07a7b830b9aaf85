#pragma once
// Joint2D and AnchoredJoint2D: the abstract components behind the 2D joint
// components. A joint component ties the body of the Rigidbody2D on its own
// game object to the body of its connected Rigidbody2D or, without one, to
// the world's static ground body. It owns at most one world joint (whose
// user data is the component), built from the serialized fields while the
// component is enabled and both game objects are active, destroyed when it
// is disabled or deactivated, and rebuilt whenever anything its definition
// depends on changes (the rigidbodies call DestroyWorldJoint and
// RecreateWorldJoint when their bodies go away or move).
// Ownership: the world joint is the component's (created and destroyed
// through the world). Threading: main thread, never while the world steps.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/World/Math.h"

class Rigidbody2D;
class b2Body;
class b2Joint;
struct b2JointDef;

class Joint2D : public Behaviour
{
public:
    static constexpr int kClassID = 230;

    Joint2D(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the world joint from the fields (nothing when a body or an
    // active game object is missing).
    virtual void CreateWorldJoint() = 0;
    // Destroys the world joint if there is one; `forgetState` drops what
    // hinges and sliders keep across rebuilds (their reference angle).
    virtual void DestroyWorldJoint(bool forgetState);
    // Destroys, then builds again when enabled on an active game object.
    void RecreateWorldJoint(bool forgetState);

    b2Joint* GetWorldJoint() const { return m_WorldJoint; }

    PPtr<Rigidbody2D> m_ConnectedRigidBody;  // none: the ground body
    bool m_EnableCollision = false;          // whether the joined bodies' colliders touch

protected:
    // The connected rigidbody when the reference resolves, else null.
    Rigidbody2D* GetConnectedRigidbody() const;
    // Whether the component's and the connected body's game objects are
    // active (a reference that does not resolve counts as none).
    bool CanCreateWorldJoint() const;
    // Completes a definition whose type-specific part is filled: the two
    // bodies, collideConnected and the user data; then creates the joint
    // and wakes both bodies. Nothing without the own Rigidbody2D or when
    // the joint would join a body to itself (a warning).
    void CreateWorldJointWithDef(b2JointDef& def);
    // The own rigidbody's body (created on demand), or null without one.
    b2Body* GetOwnBody() const;
    // The connected rigidbody's body (created on demand), else the ground body.
    b2Body* GetConnectedBody() const;
    // The connected (or ground) body's angle minus the own body's, radians;
    // 0 without the own body.
    float GetRelativeAngle() const;

private:
    b2Joint* m_WorldJoint = nullptr;  // owned (through the world)
};

class AnchoredJoint2D : public Joint2D
{
public:
    static constexpr int kClassID = 229;

    AnchoredJoint2D(MemLabelIdentifier label, int mode) : Joint2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // A non-finite anchor becomes (0, 0).
    void CheckConsistency() override;

    // Store the anchor and rebuild the world joint if there is one.
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

    Vector2f m_Anchor = Vector2f(0.0f, 0.0f);           // in the own body's space, before scaling
    Vector2f m_ConnectedAnchor = Vector2f(0.0f, 0.0f);  // in the connected body's space (world for the ground)

protected:
    // The shared first steps of every CreateWorldJoint: false when the game
    // objects are not active; else the anchors scaled by the lossy world
    // scales of the two Transforms (the ground's scale is 1).
    bool GetScaledAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const;
};
