#pragma once
// Collider2D: the abstract base of the 2D collider components. A collider
// turns its shape parameters into fixtures of one world body, chosen anew
// at every build: the body of an active Rigidbody2D on its own game object,
// else on the nearest ancestor with one, else the world's ground body. The
// shapes are expressed in that body's space; the collider keeps the matrix
// from its own space to the body's (the relative transform) and rebuilds
// when a Transform change alters it. Subclasses supply CreateShapes only.
// Ownership: the fixtures are the collider's; they live on a body it does
// not own.
// Threading: main thread, never while the world steps.
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/World/Fixture.h"

class PhysicsMaterial2D;
class Rigidbody2D;
class b2Body;
namespace Kyvex { class GameObject; }

class Collider2D : public Behaviour
{
public:
    static constexpr int kClassID = 53;
    static constexpr int kEffector2DClassID = 248;
    enum ShapeStatus : int
    {
        kShapesMade = 0,
        kNoShape = 1,
        kSomePiecesDropped = 2,  // a polygon decomposition lost a piece
    };

    Collider2D(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;       // builds the fixtures when there are none
    void RemoveFromManager() override;  // removes them

    // Builds the shapes on the body ComputeBodyRelativeTransform picks,
    // ignoring `excluded` (may be null).
    virtual void CreateShapes(Rigidbody2D* excluded) = 0;

    // keepContacts asks the collision listener to keep the pairs touching
    // across the rebuild (a new touch continues with Stay, no Enter).
    void Recreate(bool keepContacts, Rigidbody2D* excluded);
    void DestroyFixtures(bool keepContacts);
    void RefilterFixtures();
    // The rigidbody of the body holding the fixtures; null on the ground
    // body or without fixtures.
    Rigidbody2D* GetAttachedRigidbody() const;
    b2Body* GetAttachedBody() const;
    bool OverlapPoint(const Vector2f& worldPoint) const;
    // The Rigidbody2D of the game object, else of the nearest ancestor, that
    // is not `excluded` and whose game object is active; it need not have a
    // body.
    static Rigidbody2D* FindAttachedRigidbody(Kyvex::GameObject& gameObject, Rigidbody2D* excluded);
    // Of the material, else the settings' default material, else 0.4 and 0.
    void GetMaterialValues(float& friction, float& bounciness) const;
    // "OnTransformChanged": rebuilds when the pose relative to the body or
    // the body's scale changed, or the attached rigidbody did.
    void OnTransformChanged(int changeMask);

    int GetShapeStatus() const { return m_ShapeStatus; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetRelativeTransform() const { return m_RelativeTransform; }
    Kyvex::Component* GetCachedEffector() const { return m_Effector; }

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);  // collider space

protected:
    // The body to build on and the matrix from collider space to its space.
    b2Body* ComputeBodyRelativeTransform(Rigidbody2D* excluded, Matrix4x4f& relative) const;
    // The definition every subclass starts from, holding `shape`.
    static b2FixtureDef DefaultFixtureDef(const b2Shape& shape);
    // One fixture from def's shape, or one per entry of `shapes`.
    void CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body,
                        const std::vector<const b2Shape*>* shapes = nullptr);
    void SetShapeStatus(int status) { m_ShapeStatus = status; }
    bool IsBuildable() const;

public:
    // "OnDidAddComponent" / "OnDidRemoveComponent": the effector cache.
    void OnDidAddComponent(Object* component);
    void OnDidRemoveComponent(Object* component);

private:
    void CacheEffector();

    int m_ShapeStatus = kShapesMade;
    std::vector<b2Fixture*> m_Fixtures;
    Matrix4x4f m_RelativeTransform;  // identity without fixtures
    Vector3f m_BodyScale = Vector3f(1.0f, 1.0f, 1.0f);
    Kyvex::Component* m_Effector = nullptr;  // not owned
};
