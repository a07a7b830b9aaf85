#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

void RegisterPhysicsClasses()
{
    RegisterClassCallbacks(PhysicsManager::kClassID, PhysicsManager::RegisterClass, InitializePhysics, nullptr,
                           CleanupPhysics);
    RegisterClassCallbacks(PhysicMaterial::kClassID, PhysicMaterial::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterPhysicsModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterPhysicsClasses);
}
