#pragma once
// PhysicsMaterial2D: the asset that gives a 2D collider its friction and
// bounciness. Colliders read the two values when they build fixtures.
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
public:
    static constexpr int kClassID = 62;
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

    PhysicsMaterial2D(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;  // both values to [0, 100000]

    float friction = kDefaultFriction;
    float bounciness = kDefaultBounciness;
};
