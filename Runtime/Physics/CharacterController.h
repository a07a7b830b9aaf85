#pragma once
// CharacterController (class 143): a collider that is not simulated but
// moved by sweeps. It owns one capsule controller of the physics kit (upright,
// of m_Radius and full height m_Height around m_Center, in the Transform's
// lossy scale) whose kinematic capsule is the collider's shape, so queries
// and other bodies meet it like any collider. The Animator's root motion
// ("OnAnimatorMoveBuiltin") moves it: the animation's displacement with the
// fall under gravity blended in by the record's gravity weight, then the
// position is written back into the Transform and every collider touched
// during the move is reported to the game object's scripts with
// "OnControllerColliderHit" (only when one of its components handles it).
//
// A controller ignores colliders on its own game object and its children,
// pairs of layers the layer matrix excludes and pairs ignored by the
// physics manager; two controllers meet only when their layers do.
//
// Ownership: the kit controller (with its actor and shape) belongs to the
// component; the kit's controller manager (one for the physics scene) to
// the physics module. Threading: main thread, never while the scene simulates.
#include <vector>

#include "Kits/Physics3D/SceneQuery.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

namespace physics3d
{
class CapsuleController;
class ControllerManager;
}
struct AnimatorMoveData;
class CharacterController;

// Decides which shapes a controller's moves collide with (see the header).
class ControllerContactFilter : public physics3d::QueryFilterCallback
{
public:
    explicit ControllerContactFilter(const CharacterController& owner) : m_Owner(owner) {}
    int32_t preFilter(const physics3d::FilterData& queryData, const physics3d::Shape& shape,
                      const physics3d::RigidActor& actor) override;
    int32_t postFilter(const physics3d::FilterData&, const physics3d::RaycastHit&) override
    {
        return physics3d::kQueryHitBlock;
    }
    const physics3d::Shape* ownShape = nullptr;  // the controller's own kit shape; null without one

private:
    const CharacterController& m_Owner;
};

// One collider touched by a move, as the kit reported it.
struct ControllerColliderHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;          // world
    Vector3f normal;         // world, unit
    Vector3f moveDirection;  // unit
    float moveLength = 0.0f; // metres
};

class CharacterController : public Collider
{
public:
    static constexpr int kClassID = 143;
    // The kit's collision flags of a move.
    enum CollisionFlags : unsigned
    {
        kCollidedSides = 1,
        kCollidedAbove = 2,
        kCollidedBelow = 4,
    };

    CharacterController(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Registers the root-motion handler.
    static void InitializeClass();

    // Creates the kit controller first when the game object is active.
    void AwakeAfterLoad(int mode) override;
    // Height 2, radius 0.3, slope limit 45, step offset 0.3, skin 0.08,
    // minimum move 0.001, centre (0, 0, 0).
    void ResetToDefaults() override;
    // Fits the capsule to the game object's renderer (radius 0.5 and height
    // 2 without one).
    void ResetUsingContext() override;
    // Never a trigger: true logs "A Character Controller cannot be a trigger.".
    void SetIsTrigger(bool trigger) override;
    // The capsule's world box; without a kit shape, the base's.
    AABB GetBounds() const override;
    // Builds the kit controller (any previous one released first), or logs
    // why the settings do not allow one.
    void Create(const Rigidbody* ignored) override;
    void ScaleChanged() override;
    void Cleanup() override;
    // Scale (8) resizes the kit controller; position (1) teleports it to
    // the Transform and zeroes the fall speed. Other changes do nothing.
    void TransformChanged(unsigned changeMask) override;

    // Moves by a world displacement; answers the collision flags (0 without
    // a kit controller, which changes nothing).
    unsigned Move(const Vector3f& displacement);
    // Handler of "OnAnimatorMoveBuiltin". A disabled controller leaves the
    // record unhandled (the Animator then moves the Transform itself); an
    // enabled one handles it, also without a kit controller (nothing moves,
    // the rotation is applied).
    void AnimatorMoveBuiltin(AnimatorMoveData& record);
    // Log why the kit controller could not be made; false when a reason was found.
    bool ValidateSettings();

    // The radius and cylinder height (between the caps) handed to the kit,
    // each at least 0.00001.
    void GetScaledRadiusAndHeight(float& radius, float& cylinderHeight) const;
    // Store the unscaled value, then resize a kit controller.
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetCenter() const { return m_Center; }

    physics3d::CapsuleController* GetKitController() const { return m_Controller; }
    float GetFallSpeed() const { return m_FallSpeed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    unsigned GetCollisionFlags() const { return m_CollisionFlags; }

private:
    Vector3f WorldCenter() const;
    void ApplyScaledSize();
    // Sends the taken hits; false when a script took the kit controller away.
    bool SendHits(const std::vector<ControllerColliderHitRecord>& hits);

    physics3d::CapsuleController* m_Controller = nullptr;
    ControllerContactFilter m_ContactFilter{*this};
    float m_MinMoveDistance = 0.001f;  // metres
    float m_SkinWidth = 0.08f;         // metres, the kit's contact offset
    float m_SlopeLimit = 45.0f;        // degrees
    float m_StepOffset = 0.3f;         // metres
    float m_Height = 2.0f;             // metres, caps included, unscaled
    float m_Radius = 0.3f;             // metres, unscaled
    Vector3f m_Center;                 // local
    bool m_DetectCollisions = true;
    float m_FallSpeed = 0.0f;          // metres per second, vertical
    Vector3f m_Velocity;               // metres per second, of the last move
    unsigned m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;       // simulation seconds at the previous move; 0: none yet
};

// The kit's controller manager of the physics scene (null without one),
// made after the scene and released before it.
physics3d::ControllerManager* GetControllerManager();
void CreateControllerManager();
void ReleaseControllerManager();
