/*
 * Keeps the physics classes in one ordered table and enters them with the class registry, either
 * whole or without the physics manager's row. RegisterPhysicsModule only hands over the function
 * that walks the table, so the classes are entered when the engine's class registration calls it,
 * not while the host is setting up. The two registering functions differ by a single flag and
 * share the same loop, which keeps their order identical.
 */
#include "Runtime/Physics/PhysicsClasses.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

// The table is a function-local static: the first call builds it and later calls return the same
// vector. A null third or fourth column means the row brings no initialisation or clean-up. A base
// class stands ahead of its kinds, as Collider does before MeshCollider and Joint before
// HingeJoint; keep that when adding rows.
const std::vector<PhysicsClassEntry>& GetPhysicsModuleClasses()
{
    // The joint kinds, the character controller, the wheel collider and
    // cloth take their places in this order as they are added.
    static const std::vector<PhysicsClassEntry> classes = {
        {Rigidbody::kClassID, Rigidbody::RegisterClass, Rigidbody::InitializeClass, nullptr},
        {PhysicsManager::kClassID, PhysicsManager::RegisterClass, InitializePhysics, CleanupPhysics},
        {Collider::kClassID, Collider::RegisterClass, Collider::InitializeClass, nullptr},
        {Kyvex::Joint::kClassID, Kyvex::Joint::RegisterClass, nullptr, nullptr},
        {Kyvex::HingeJoint::kClassID, Kyvex::HingeJoint::RegisterClass, nullptr, nullptr},
        {MeshCollider::kClassID, MeshCollider::RegisterClass, MeshCollider::InitializeClass, nullptr},
        {BoxCollider::kClassID, BoxCollider::RegisterClass, nullptr, nullptr},
        {ConstantForce::kClassID, ConstantForce::RegisterClass, nullptr, nullptr},
        {PhysicMaterial::kClassID, PhysicMaterial::RegisterClass, nullptr, nullptr},
        {SphereCollider::kClassID, SphereCollider::RegisterClass, nullptr, nullptr},
        {CapsuleCollider::kClassID, CapsuleCollider::RegisterClass, nullptr, nullptr},
        {Kyvex::FixedJoint::kClassID, Kyvex::FixedJoint::RegisterClass, nullptr, nullptr},
        {CharacterController::kClassID, CharacterController::RegisterClass, CharacterController::InitializeClass, nullptr},
        {Kyvex::CharacterJoint::kClassID, Kyvex::CharacterJoint::RegisterClass, nullptr, nullptr},
        {Kyvex::SpringJoint::kClassID, Kyvex::SpringJoint::RegisterClass, nullptr, nullptr},
        {WheelCollider::kClassID, WheelCollider::RegisterClass, WheelCollider::InitializeClass, nullptr},
        {Kyvex::ConfigurableJoint::kClassID, Kyvex::ConfigurableJoint::RegisterClass, nullptr, nullptr},
        {Kyvex::Cloth::kClassID, Kyvex::Cloth::RegisterClass, nullptr, nullptr},
    };
    return classes;
}

namespace
{
void RegisterEntries(bool withManager)
{
    // The manager is picked out by class ID and not by position, so rows can move or be added
    // without changing this test.
    for (const PhysicsClassEntry& entry : GetPhysicsModuleClasses())
        if (withManager || entry.classID != PhysicsManager::kClassID)
            RegisterClassCallbacks(entry.classID, entry.registerClass, entry.initialize, nullptr, entry.cleanup);
}
} // namespace

void RegisterPhysicsModuleClasses()
{
    RegisterEntries(true);
}

void RegisterPhysicsComponentClasses()
{
    // Leaving out the manager's row also leaves out InitializePhysics and CleanupPhysics, which
    // are entered nowhere else here. The other initialisers, such as Rigidbody's and Collider's,
    // are still entered.
    RegisterEntries(false);
}

void RegisterPhysicsModule()
{
    // Passes the function itself, so nothing is registered yet at this point.
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterPhysicsModuleClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModulePhysics, CreatePhysicsModule, DestroyPhysicsModule);
}
