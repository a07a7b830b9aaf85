/*
 * Turns three stored values into pushes on a Rigidbody2D. Transfer moves the force, the relative
 * force and the torque to or from storage, CheckConsistency replaces numbers that are not finite,
 * and FixedUpdate hands the values to the body. The base behaviour links its list node into the
 * fixed-step manager and takes it out again, which decides whether FixedUpdate runs.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace constant_force2d
{
constexpr UInt32 kVectorMetaFlag = 0x200000;
constexpr float kDegreesToRadians = 0.017453292f;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace constant_force2d

void PhysicsUpdateBehaviour2D::RegisterClass()
{
    RegisterClassAfterBase<PhysicsUpdateBehaviour2D, Behaviour>("PhysicsUpdateBehaviour2D", true);
}

void PhysicsUpdateBehaviour2D::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce2D::RegisterClass()
{
    RegisterClassAfterBase<ConstantForce2D, PhysicsUpdateBehaviour2D>("ConstantForce2D", false);
}

template<class TransferFunction>
void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    PhysicsUpdateBehaviour2D::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", constant_force2d::kVectorMetaFlag);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", constant_force2d::kVectorMetaFlag);
    transfer.Transfer(m_Torque, "m_Torque");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ConstantForce2D)

void ConstantForce2D::ResetToDefaults()
{
    m_Force = m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::CheckConsistency()
{
    PhysicsUpdateBehaviour2D::CheckConsistency();
    // A vector is judged as a whole: (NaN, 3) becomes (0, 0), so the finite 3 is lost too.
    for (Vector2f* force : {&m_Force, &m_RelativeForce})
        if (!constant_force2d::IsFinite(*force))
            *force = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    // The body is looked up again on every call and no pointer is kept, so one that is added or
    // removed later is noticed at the next fixed step.
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* rigidbody =
        gameObject ? static_cast<Rigidbody2D*>(gameObject->QueryComponentExact(Rigidbody2D::kClassID)) : nullptr;
    if (!rigidbody)
        return;
    rigidbody->AddForce(m_Force, Rigidbody2D::kForce);
    rigidbody->AddRelativeForce(m_RelativeForce, Rigidbody2D::kForce);
    // Stored degrees become radians here: 90 is applied as about 1.5708.
    rigidbody->AddTorque(m_Torque * constant_force2d::kDegreesToRadians, Rigidbody2D::kForce);
}
