#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"

#include <cmath>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
class LegacyParticleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        CollisionProbe::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterManagerClassInfos();
        RegisterLegacyParticlesModuleClasses();
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CreateMessageHandler();
        CallClassInitCallbacks();
        MeshFilter::InitializeClass();
        CallClassPostInitCallbacks();
        RegisterMessageCallback(
            CollisionProbe::kClassID, kOnParticleCollision,
            [](Object* receiver, int, MessageData& data) {
                if (LegacyCollisionHook())
                    LegacyCollisionHook()(*static_cast<CollisionProbe*>(receiver)->GetGameObject(),
                                          dynamic_cast<Kyvex::GameObject*>(data.data.object));
            },
            0);
        InitializeMessageForwarders();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LegacyParticleEnvironment);
} // namespace

void CollisionProbe::RegisterClass()
{
    RegisterClassAfterBase<CollisionProbe, Kyvex::Component>("CollisionProbe", false);
}

CollisionHook& LegacyCollisionHook()
{
    static CollisionHook hook;
    return hook;
}

bool FakeFloorRaycast::Raycast(const Ray& ray, uint32_t mask, int, RaycastHit& hit, float distance)
{
    ++casts;
    rays.emplace_back(ray, distance);
    const Floor* best = nullptr;
    float bestT = distance;
    for (const Floor& floor : floors)
    {
        if ((mask & (1u << floor.layer)) == 0 || ray.direction.y >= 0.0f || ray.origin.y < floor.height)
            continue;
        const float t = (floor.height - ray.origin.y) / ray.direction.y;
        if (t <= bestT)
        {
            bestT = t;
            best = &floor;
        }
    }
    if (best == nullptr)
        return false;
    hit.point = ray.GetPoint(bestT);
    hit.normal = Vector3f(0, 1, 0);
    hit.distance = bestT;
    m_LastHit = best;
    return true;
}

Kyvex::GameObject* FakeFloorRaycast::GetHitObjectGameObject(const RaycastHit&) const
{
    return m_LastHit != nullptr ? m_LastHit->gameObject : nullptr;
}

void LegacyParticleTest::SetUp()
{
    ManagerContext& context = GetManagerContext();
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_SavedCalls = context.GetManager(kDelayedCallManagerSlot);
    timeManager = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    timeManager->ResetToDefaults();
    timeManager->ResetTime(true);
    context.SetManager(kTimeManagerSlot, timeManager);
    delayedCalls =
        static_cast<DelayedCallManager*>(Object::CreateByClassID(DelayedCallManager::kClassID, 0, kMemBaseObject));
    context.SetManager(kDelayedCallManagerSlot, delayedCalls);
    for (int g = 0; g < kLegacyGeneratorCount; ++g)
        ReseedLegacyRandom(LegacyGenerator(g));
}

void LegacyParticleTest::TearDown()
{
    for (int id : gameObjects)
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(id)))
            DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    LegacyCollisionHook() = nullptr;
    if (GetIRaycast() == &raycast)
        SetIRaycast(nullptr);
    ManagerContext& context = GetManagerContext();
    context.SetManager(kTimeManagerSlot, m_SavedTime);
    context.SetManager(kDelayedCallManagerSlot, m_SavedCalls);
    DeleteSingleObject(timeManager);
    DeleteSingleObject(delayedCalls);
}

Kyvex::GameObject& LegacyParticleTest::NewGameObject(const char* first, const char* second, const char* third,
                                                     const char* fourth)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Legacy", "Transform", first, second, third, fourth, nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

EllipsoidParticleEmitter& LegacyParticleTest::NewPointEmitter(float rate, float life, const char* second,
                                                              const char* third)
{
    auto& emitter = Get<EllipsoidParticleEmitter>(NewGameObject("EllipsoidParticleEmitter", second, third));
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.minEmission = emitter.maxEmission = rate;
    emitter.minEnergy = emitter.maxEnergy = life;
    return emitter;
}

void LegacyParticleTest::RunDelayedCalls()
{
    delayedCalls->Update(kDelayedCallFrame);
}
