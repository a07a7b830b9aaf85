#pragma once
// PhysicMaterial: the asset that gives colliders friction and bounciness.
// Each awake material owns one kit material holding its values; the
// material named as the physics settings' default also copies its values
// onto kit material 0 each time it awakes. Values changed in memory reach
// the kit at the next awake. Bounciness is stored as given and applied
// clamped to [0, 1].
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"

namespace physics3d
{
class Material;
}

class PhysicMaterial : public NamedObject
{
public:
    static constexpr int kClassID = 134;

    PhysicMaterial(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // Creates the kit material when missing ("Could not create Material.
    // Maybe you have too many materials in your scene. Only 65535 are
    // allowed." when the kit refuses) and pushes the values.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // Sets the values on target, or on the own kit material when null.
    void ApplyToKitMaterial(physics3d::Material* target = nullptr) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();
    physics3d::Material* GetKitMaterial() const { return m_KitMaterial; }

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;   // applied clamped to [0, 1]
    SInt32 frictionCombine = 0;  // 0 average, 1 min, 2 multiply, 3 max
    SInt32 bounceCombine = 0;

private:
    physics3d::Material* m_KitMaterial = nullptr;  // owned
};
