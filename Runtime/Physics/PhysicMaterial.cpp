/*
 * Keeps a kit material in step with the serialized friction and bounce values. AwakeAfterLoad
 * creates the kit material on first use and pushes the fields into it; later calls reuse the same
 * one. ApplyToKitMaterial does the copying for both this material's kit object and the kit's
 * default material.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <algorithm>

#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;

float AppliedRestitution(float bounciness)
{
    // Only the value given to the kit is limited: a bounciness of 1.5 stays in the field and is
    // applied as 1.
    return std::clamp(bounciness, 0.0f, 1.0f);
}
} // namespace

void PhysicMaterial::RegisterClass()
{
    RegisterClassAfterBase<PhysicMaterial, NamedObject>("PhysicMaterial", false);
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kSettingMetaFlag);
    transfer.Transfer(staticFriction, "staticFriction", kSettingMetaFlag);
    transfer.Transfer(bounciness, "bounciness", kSettingMetaFlag);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicMaterial)

void PhysicMaterial::ResetToDefaults()
{
    // Only the fields change here; the kit material follows at the next ApplyToKitMaterial.
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.6f;
    staticFriction = 0.6f;
    bounciness = 0.0f;
}

void PhysicMaterial::AwakeAfterLoad(int)
{
    physics3d::Physics* physics = GetPhysicsSDK();
    // Without the SDK the fields stay loaded and no kit material is made.
    if (!physics)
        return;
    if (!m_KitMaterial)
    {
        m_KitMaterial = physics->createMaterial(staticFriction, dynamicFriction, AppliedRestitution(bounciness));
        if (!m_KitMaterial)
            ObjectLogError("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                           GetInstanceID());
    }
    // Also sets the combine modes, which createMaterial does not take. After a failed creation
    // this does nothing.
    ApplyToKitMaterial();
    // The manager's default material is mirrored into the kit's default one too, so both must be
    // updated.
    if (PhysicsManager::Exists() && GetPhysicsManager().GetCachedDefaultMaterial() == this)
        ApplyToDefaultKitMaterial();
}

void PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    NamedObject::CleanupBeforeDestroy();
}

void PhysicMaterial::ApplyToKitMaterial(physics3d::Material* target) const
{
    // A null target means this material's own kit object, which may itself be null.
    if (!target)
        target = m_KitMaterial;
    if (!target)
        return;
    target->setDynamicFriction(dynamicFriction);
    target->setStaticFriction(staticFriction);
    target->setRestitution(AppliedRestitution(bounciness));
    target->setFrictionCombineMode(frictionCombine);
    target->setRestitutionCombineMode(bounceCombine);
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (physics3d::Material* material0 = GetDefaultKitMaterial())
        ApplyToKitMaterial(material0);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial)
        m_KitMaterial->release();
    // Cleared so that a second call releases nothing and AwakeAfterLoad can create a new one.
    m_KitMaterial = nullptr;
}
