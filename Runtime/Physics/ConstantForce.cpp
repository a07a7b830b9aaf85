/*
 * Applies four stored vectors to a Rigidbody each time FixedUpdate runs. AddToManager and
 * RemoveFromManager link and unlink the list node through which the fixed-step manager reaches
 * this behaviour, and Transfer stores the vectors under their field names.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/Rigidbody.h"

void ConstantForce::RegisterClass()
{
    RegisterClassAfterBase<ConstantForce, Behaviour>("ConstantForce", false);
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force", kVectorNodeFlag);
    transfer.Transfer(m_RelativeForce, "m_RelativeForce", kVectorNodeFlag);
    transfer.Transfer(m_Torque, "m_Torque", kVectorNodeFlag);
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", kVectorNodeFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ConstantForce)

void ConstantForce::ResetToDefaults()
{
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::zero;
}

void ConstantForce::FixedUpdate()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // The body is looked up on every call and no pointer is kept, so a Rigidbody added or removed
    // between steps needs no handling here.
    auto* body = gameObject ? static_cast<Rigidbody*>(gameObject->QueryComponentExact(Rigidbody::kClassID)) : nullptr;
    if (!body)
    {
        ObjectLogError("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, Rigidbody::kForce);
    body->AddRelativeForce(m_RelativeForce, Rigidbody::kForce);
    body->AddTorque(m_Torque, Rigidbody::kForce);
    body->AddRelativeTorque(m_RelativeTorque, Rigidbody::kForce);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
}

void ConstantForce::RemoveFromManager()
{
    // Takes out the same node that AddToManager put in, so the two calls must stay paired on
    // m_FixedUpdateNode.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}
