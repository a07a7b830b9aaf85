#pragma once
// Legacy particle test fixture: the object model, Transform, Mesh and the
// legacy particle classes registered once for the run; each test gets a
// time manager and a delayed-call manager, makes game objects the way code
// does, and leaves nothing behind (game objects, the raycast fake and the
// generators' state are reset).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

class DelayedCallManager;
class TimeManager;
struct MessageData;

// A raycast service over analytic floors: planes y = height, each on one
// layer and standing for one game object.
class FakeFloorRaycast : public IRaycast
{
public:
    struct Floor
    {
        float height;
        int layer;
        Kyvex::GameObject* gameObject;
    };
    bool Raycast(const Ray& ray, uint32_t mask, int queryTriggerInteraction, RaycastHit& hit, float distance) override;
    Kyvex::GameObject* GetHitObjectGameObject(const RaycastHit& hit) const override;

    std::vector<Floor> floors;
    int casts = 0;
    std::vector<std::pair<Ray, float>> rays; // each cast and its length

private:
    mutable const Floor* m_LastHit = nullptr;
};

// Called for every "OnParticleCollision" a game object with a probe
// component receives: the receiver and the game object in the message.
using CollisionHook = std::function<void(Kyvex::GameObject& receiver, Kyvex::GameObject* other)>;
CollisionHook& LegacyCollisionHook();

// A component standing in for a script that hears collision messages.
class CollisionProbe : public Kyvex::Component
{
public:
    static constexpr int kClassID = 310;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

class LegacyParticleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform and the named components.
    Kyvex::GameObject& NewGameObject(const char* first, const char* second = nullptr, const char* third = nullptr,
                                     const char* fourth = nullptr);
    template<class T>
    static T& Get(Kyvex::GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentOfClass(T::kClassID));
    }
    static Transform& TransformOf(Kyvex::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryTransform());
    }
    // An ellipsoid emitter with a zero ellipsoid (particles born at the
    // emitter), constant rate and life, and the other named components.
    EllipsoidParticleEmitter& NewPointEmitter(float rate, float life, const char* second = nullptr,
                                              const char* third = nullptr);
    // Runs the frame's delayed calls (the delayed destroys among them).
    void RunDelayedCalls();

    TimeManager* timeManager = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    FakeFloorRaycast raycast;
    std::vector<int> gameObjects;

private:
    Object* m_SavedTime = nullptr;
    Object* m_SavedCalls = nullptr;
};

// A stored record of any layout: named floats and ints in stored order, at
// a chosen version, for reading older data.
struct StoredLegacyFields
{
    struct Field
    {
        const char* name;
        double value;
        bool isInt = false;
    };
    std::vector<Field> fields;
    int version = 1;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        for (Field& field : fields)
        {
            if (field.isInt)
            {
                int32_t value = int32_t(field.value);
                transfer.Transfer(value, field.name);
            }
            else
            {
                float value = float(field.value);
                transfer.Transfer(value, field.name);
            }
        }
    }
};
