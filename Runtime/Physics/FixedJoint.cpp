/*
 * Builds the fixed kit joint through the shared steps of Joint, adding no settings of its own
 * between MakeKitJoint and FinalizeCreate.
 */
#include "Runtime/Physics/FixedJoint.h"

#include "Kits/Physics3D/FixedJoint.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics/Rigidbody.h"

namespace Kyvex
{
void FixedJoint::RegisterClass()
{
    RegisterClassAfterBase<FixedJoint, Joint>("FixedJoint", false);
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferTail(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(FixedJoint)

void FixedJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    // Must follow the base reset, which puts the anchor at the top of the renderer bounds.
    m_Anchor = Vector3f::zero;
}

void FixedJoint::Create()
{
    if (MakeKitJoint(&KitCreate<physics3d::FixedJointCreate>))
        FinalizeCreate(0);
}
} // namespace Kyvex
