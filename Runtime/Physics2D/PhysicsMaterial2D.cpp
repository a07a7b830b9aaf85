/*
 * Stores, resets and clamps the two surface values of a 2D material; the serialized names and
 * their order are set in Transfer.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"

namespace
{
constexpr UInt32 kMaterialValueMetaFlag = 0x800;
constexpr float kMaterialValueMaximum = 100000.0f;
} // namespace

void PhysicsMaterial2D::RegisterClass()
{
    RegisterClassAfterBase<PhysicsMaterial2D, NamedObject>("PhysicsMaterial2D", false);
}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(friction, "friction", kMaterialValueMetaFlag);
    transfer.Transfer(bounciness, "bounciness", kMaterialValueMetaFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicsMaterial2D)

void PhysicsMaterial2D::ResetToDefaults()
{
    friction = kDefaultFriction;
    bounciness = kDefaultBounciness;
}

void PhysicsMaterial2D::CheckConsistency()
{
    // Negative values must not get through: PlatformEffector2D takes the square root of the
    // product of two frictions, which is NaN when just one is negative.
    friction = std::clamp(friction, 0.0f, kMaterialValueMaximum);
    bounciness = std::clamp(bounciness, 0.0f, kMaterialValueMaximum);
}
