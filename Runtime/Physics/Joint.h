#pragma once
// Joint: the base of the 3D joint components, each of which ties the
// Rigidbody of its game object (kit actor 0) to a connected body (actor 1)
// or to the world through a kit joint. The joint owns its kit joint: made
// on awake while the game object is active, released on deactivation and
// destruction (both bodies woken). Frame 0 sits at m_Anchor on this body,
// turned so that its x axis is m_Axis; frame 1 is at the connected anchor
// (in the connected body, or a world position without one) with the same
// world orientation. When the kit breaks a joint, the physics step tells
// the joint's game object ("OnJointBreak" with the force the joint last
// held) and destroys the component.
// A joint whose game object has no Rigidbody (stored data can hold one)
// makes no kit joint and logs why.
// Threading: main thread, never while the scene simulates.
#include <limits>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

namespace physics3d
{
class Joint;
class Physics;
class RigidActor;
class RigidDynamic;
struct Pose;
}
class Rigidbody;
class Transform;

// Spring record of the hinge joint and the wheel collider.
struct JointSpring
{
    float spring = 0.0f;          // stiffness
    float damper = 0.0f;          // damping
    float targetPosition = 0.0f;  // degrees for the hinge
    static const char* GetTypeString() { return "JointSpring"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // spring and damper to [0, 3.4028233e38], targetPosition to [-180, 180].
    void Clamp();
};

namespace Kyvex
{
class Joint : public Component
{
public:
    static constexpr int kClassID = 57;
    // Frame flags of UpdateFrames and SetupLocalFrames.
    enum FrameFlags : int
    {
        kFrameRotations = 1,  // from the axes
        kFramePositions = 2,  // from the anchors
    };

    using Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // Drops a connected body that is this game object's own Rigidbody.
    void CheckConsistency() override;
    // m_Anchor at the top of the renderers' local bounds (or the origin).
    void ResetToDefaults() override;
    void Deactivate(int mode) override;

    void SetAxis(const Vector3f& axis);
    void SetAnchor(const Vector3f& anchor);
    void SetConnectedAnchor(const Vector3f& anchor);
    void SetAutoConfigureConnectedAnchor(bool value);
    void SetEnableCollision(bool value);
    void SetEnablePreprocessing(bool value);
    void SetConnectedBody(PPtr<Rigidbody> body) { m_ConnectedBody = body; }
    // The joint frame in world space: anchor point, axis and normal.
    virtual void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // The connected anchor in world space; with autoConfigure it is first
    // recomputed from m_Anchor.
    Vector3f CalculateConnectedAnchor(bool autoConfigure);
    // The force (N) and torque (N m) the kit joint applied in the last
    // step; zero while there is none.
    virtual void GetCurrentForces(Vector3f& force, Vector3f& torque) const;

    physics3d::Joint* GetKitJoint() const { return m_Joint; }
    Rigidbody* GetConnectedBody() const;

    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f::zero;           // this game object's local space (scaled)
    Vector3f m_ConnectedAnchor = Vector3f::zero;  // the connected body's local space, or world
    Vector3f m_Axis{1.0f, 0.0f, 0.0f};            // this game object's local space
    float m_BreakForce = std::numeric_limits<float>::infinity();   // N, +infinity for never
    float m_BreakTorque = std::numeric_limits<float>::infinity();  // N m, +infinity for never
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    PPtr<Rigidbody> m_ConnectedBody;

protected:
    // Makes the kit joint when there is none, applies the class settings,
    // then FinalizeCreate.
    virtual void Create() {}
    void UpdateFrames(int flags);
    void SetupLocalFrames(int flags);
    // Break limits, flags, actors and, once, the frames. ownIndex is the
    // kit index of this game object's body.
    void FinalizeCreate(int ownIndex = 0);
    void Cleanup();
    Transform& OwnTransform() const;
    // A kit joint creation function and its adapter for one of the kit's.
    using KitJointCreate = physics3d::Joint* (*)(physics3d::Physics&, physics3d::RigidActor*, const physics3d::Pose&,
                                                 physics3d::RigidActor*, const physics3d::Pose&);
    template<auto Create>
    static physics3d::Joint* KitCreate(physics3d::Physics& physics, physics3d::RigidActor* actor0,
                                       const physics3d::Pose& frame0, physics3d::RigidActor* actor1,
                                       const physics3d::Pose& frame1)
    {
        return Create(physics, actor0, frame0, actor1, frame1);
    }
    // Makes the kit joint when there is none: own actor (made and posed),
    // the connected actor (or the world) and identity frames. False (logged)
    // without an own body or a running kit.
    bool MakeKitJoint(KitJointCreate create);
    // This game object's body with an actor in the scene, or null (logged).
    Rigidbody* PrepareOwnBody();
    // The connected body's actor when its game object is active, else null.
    physics3d::RigidDynamic* ConnectedActor();

    template<class TransferFunction>
    void TransferConnectedBody(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferAnchors(TransferFunction& transfer, bool withAxis);
    template<class TransferFunction>
    void TransferTail(TransferFunction& transfer);

    physics3d::Joint* m_Joint = nullptr;
    bool m_FramesSetUp = false;
    // The kit index of this body's actor and frame (1 when the bodies are
    // swapped); the connected body's is the other.
    int m_OwnIndex = 0;
};

// Transfer groups shared by the subclasses; 0x800 marks a setting.
template<class TransferFunction>
inline void Joint::TransferConnectedBody(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
}

template<class TransferFunction>
inline void Joint::TransferAnchors(TransferFunction& transfer, bool withAxis)
{
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800 | kVectorNodeFlag);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800 | kVectorNodeFlag);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800 | kVectorNodeFlag);
}

template<class TransferFunction>
inline void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}

} // namespace Kyvex

template<class TransferFunction>
inline void JointSpring::Transfer(TransferFunction& transfer)
{
    constexpr UInt32 kSetting = 0x800;
    transfer.Transfer(spring, "spring", kSetting);
    transfer.Transfer(damper, "damper", kSetting);
    transfer.Transfer(targetPosition, "targetPosition", kSetting);
}
