#include "Runtime/Physics/Joint.h"

#include "Runtime/Objects/ClassRegistration.h"

namespace Kyvex
{
void Joint::RegisterClass()
{
    RegisterClassAfterBase<Joint, Component>("Joint", true);
}

void Joint::GetConstraintForce(Vector3f& force, Vector3f& torque) const
{
    force = Vector3f::zero;
    torque = Vector3f::zero;
}
} // namespace Kyvex
