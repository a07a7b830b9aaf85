/*
 * Lets engine code add a TerrainCollider through the ITerrainPhysics interface, without naming the
 * class. Registration hooks the class callbacks and the create and destroy functions into the
 * module lifecycle; between those two calls gTerrainPhysics owns the object that the interface
 * pointer refers to.
 */
#include "Runtime/Physics/TerrainPhysicsModule.h"

#include <memory>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
class TerrainPhysicsModule : public ITerrainPhysics
{
public:
    void CreateTerrainCollider(Kyvex::GameObject& gameObject, Object& terrainData) override
    {
        auto* collider = static_cast<TerrainCollider*>(AddComponentByName(gameObject, "TerrainCollider", nullptr));
        // Adding by name can come back null; the game object then simply gets no terrain data.
        if (collider)
            collider->SetTerrainData(terrainData.GetInstanceID());
    }
};
std::unique_ptr<TerrainPhysicsModule> gTerrainPhysics;
} // namespace

void RegisterTerrainPhysicsModuleClasses()
{
    RegisterClassCallbacks(TerrainCollider::kClassID, TerrainCollider::RegisterClass, TerrainCollider::InitializeClass,
                           nullptr, nullptr);
}

void CreateTerrainPhysicsModule()
{
    gTerrainPhysics = std::make_unique<TerrainPhysicsModule>();
    SetITerrainPhysics(gTerrainPhysics.get());
}

void DestroyTerrainPhysicsModule()
{
    // The pointer is withdrawn before the object is destroyed, so the interface never refers to a
    // dead module.
    SetITerrainPhysics(nullptr);
    gTerrainPhysics.reset();
}

void RegisterTerrainPhysicsModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterTerrainPhysicsModuleClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleTerrainPhysics, CreateTerrainPhysicsModule,
                        DestroyTerrainPhysicsModule);
}
