/*
 * Builds a kit distance joint with both distance limits and the spring switched on. The four
 * settings are loaded, reset and clamped as plain fields, and Create copies them to the kit joint,
 * so writing a field alone does not change a joint that already exists.
 */
#include "Runtime/Physics/SpringJoint.h"

#include <algorithm>

#include "Kits/Physics3D/DistanceJoint.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Physics/Rigidbody.h"

namespace Kyvex
{
void SpringJoint::RegisterClass()
{
    RegisterClassAfterBase<SpringJoint, Joint>("SpringJoint", false);
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    // Component's transfer is called directly and the joint's shared parts follow one by one,
    // which puts the spring's own values between the anchors and the tail.
    Component::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferAnchors(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    TransferTail(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SpringJoint)

void SpringJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    m_MinDistance = m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
}

void SpringJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    for (float* value : {&m_Spring, &m_Damper, &m_MinDistance, &m_MaxDistance})
        *value = std::clamp(*value, 0.0f, 3.4028233e38f);
}

void SpringJoint::Create()
{
    // Without a kit joint there is nothing to configure. The cast below relies on this creator
    // having made a distance joint.
    if (!MakeKitJoint(&KitCreate<physics3d::DistanceJointCreate>))
        return;
    auto* distance = static_cast<physics3d::DistanceJoint*>(m_Joint);
    distance->setStiffness(m_Spring);
    distance->setDamping(m_Damper);
    distance->setMinDistance(m_MinDistance);
    distance->setMaxDistance(m_MaxDistance);
    // With the default distances of 0 and 0, any separation of the anchors lies beyond the maximum
    // and the spring pulls them together.
    for (physics3d::DistanceJointFlag flag :
         {physics3d::kDistanceMaxEnabled, physics3d::kDistanceMinEnabled, physics3d::kDistanceSpringEnabled})
        distance->setDistanceJointFlag(flag, true);
    FinalizeCreate(0);
}
} // namespace Kyvex
