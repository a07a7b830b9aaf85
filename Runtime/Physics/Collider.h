#pragma once
// Collider: the base of every 3D collider component. While it is enabled and
// its game object is active it owns exactly one kit shape, placed on the
// dynamic actor of the nearest active Rigidbody at or above it (a compound
// body) or on a static actor it creates for that shape alone. A subclass
// builds the kit geometry and its own placement; the base creates and
// releases the shape and its static actor, sets the material, the trigger
// flag, the filter words (ShapeFilterData.h), the contact offset and the
// local pose, and follows enabling, activation, layer changes, the scripts'
// message handlers and re-parenting.
//
// Ownership: the shape's user data is the collider; a static actor (user
// data null) belongs to the collider and goes with its shape; a body's actor
// (user data its Rigidbody) belongs to the body.
// Threading: main thread, never while the scene simulates.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Physics3DTypes.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

namespace physics3d
{
class Material;
class RigidActor;
class Shape;
}
class PhysicMaterial;
class Rigidbody;
class Transform;

class Collider : public Kyvex::Component
{
public:
    static constexpr int kClassID = 56;
    // Change-mask bit the colliders set when one of their own size or
    // centre properties changed.
    static constexpr unsigned kOwnPropertyChanged = 0x80000000u;

    // Takes the physics settings' default contact offset (0 without them).
    Collider(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the layer, re-creation and transform message handlers.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void SupportedMessagesDidChange(unsigned mask) override;
    // Every mode: the shape goes, the ignore pairs and trigger pairs too.
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;

    // Equal values do nothing; otherwise the shape is rebuilt or removed.
    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The body whose actor holds the shape; null for a static collider or
    // without a shape.
    virtual Rigidbody* GetAttachedRigidbody() const;
    // World centre and extents: the zero box at the Transform's position
    // without a shape, the kit's bounds of the shape otherwise.
    virtual AABB GetBounds() const;
    // Builds the geometry from the current fields and scale and calls
    // FinalizeCreate; a body named `ignored` is passed over.
    virtual void Create(const Rigidbody* ignored) = 0;
    // Puts the geometry for the current world scale on the shape.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    // With a shape: Cleanup, then Create.
    virtual void ReCreate();
    // Creates the shape when there is none, the game object is active and
    // the collider enabled.
    virtual void CreateIfNeeded();
    // Translation and rotation (no scale) of the shape in the world; the
    // base gives the Transform's own pose.
    virtual void GetGlobalPoseMatrix(const Transform& transform, Matrix4x4f& out) const;
    // The base reacts to a parent change (0x20) alone: a shape whose body
    // is no longer the one found is re-created.
    virtual void TransformChanged(unsigned changeMask);
    // Moves a static collider's actor to the global pose, waking what it touches.
    virtual void UpdateStaticActorPose();

    // Setting the material of a collider that does not support one logs an
    // error ("Setting the Material property is not supported for Colliders
    // of type %s.") and still stores it.
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    physics3d::Shape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }
    // Sets or clears "collisions off" in the shape's simulation word2.
    void SetCollisionsOffBit(bool off);
    bool IsIgnoringCollisionWith(const Collider* other) const;
    void OnLayersChanged();
    void OnForceRecreate();
    void RecreateIgnoring(const Rigidbody* body);
    // The body recomputes its mass properties after a change of this shape.
    void UpdateBodyMassDistribution();
    // The shape pose relative to a Transform (the body's, or a tree
    // prefab's root); false (logged, the shape keeps its pose) when it is
    // not finite.
    bool CalculateLocalPose(const Transform& bodyTransform, Matrix4x4f& out) const;

protected:
    Transform& GetTransform() const;
    void FinalizeCreate(const physics3d::Geometry& geometry, const Rigidbody* ignored);
    // Moves the existing shape after its Transform changed: a static
    // actor to the global pose, a body's shape to its local pose; the
    // body's mass follows when the mask has one of massChangeBits or the
    // body sits on another game object.
    void PlaceShape(unsigned changeMask, unsigned massChangeBits);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignored) const;

    physics3d::Shape* m_Shape = nullptr;
    bool m_Enabled = true;

private:
    // Makes, sets up and attaches the shape (at localPose on a body; a
    // static actor's pose places it). False (logged, a static actor
    // released) when the kit refuses the geometry.
    bool CreateShape(const physics3d::Geometry& geometry, physics3d::RigidActor& actor, int collisionDetection,
                     bool collisionsOff, const Matrix4x4f* localPose);
    void LogCouldNotCreateActor() const;

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    std::vector<Collider*> m_IgnoredColliders;  // sorted by address
    float m_ContactOffset;                      // metres, >= 0
};

// The shape flags of a collider's shape: scene queries always; a trigger
// never simulates; a mesh or height field on a simulated (dynamic,
// non-kinematic) body does not either. Bits above the first three stay.
uint8_t ColliderShapeFlags(uint8_t current, bool trigger, int geometryType, bool onSimulatedBody);
// Sets the shape's local pose from a translation-rotation matrix and wakes a
// simulated body in a scene.
void SetShapeLocalPose(physics3d::Shape& shape, physics3d::RigidActor& actor, const Matrix4x4f& matrix);
// The kit material of a physic material reference; null when it does not resolve.
physics3d::Material* GetPhysicMaterialKitMaterial(PPtr<PhysicMaterial> material);
// A collider's address as the two 32-bit filter words (low, high), and back.
void SplitColliderPointer(const Collider* collider, uint32_t& low, uint32_t& high);
Collider* JoinColliderPointer(uint32_t low, uint32_t high);
