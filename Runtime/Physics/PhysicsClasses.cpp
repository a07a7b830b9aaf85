#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

void RegisterPhysicsClasses()
{
    RegisterClassCallbacks(PhysicsManager::kClassID, PhysicsManager::RegisterClass, InitializePhysics, nullptr,
                           CleanupPhysics);
    RegisterPhysicsComponentClasses();
}

void RegisterPhysicsComponentClasses()
{
    RegisterClassCallbacks(PhysicMaterial::kClassID, PhysicMaterial::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Collider::kClassID, Collider::RegisterClass, Collider::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(Rigidbody::kClassID, Rigidbody::RegisterClass, Rigidbody::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(BoxCollider::kClassID, BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SphereCollider::kClassID, SphereCollider::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(CapsuleCollider::kClassID, CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ConstantForce::kClassID, ConstantForce::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Kyvex::Joint::kClassID, Kyvex::Joint::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterPhysicsModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterPhysicsClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModulePhysics, CreatePhysicsModule, DestroyPhysicsModule);
}
