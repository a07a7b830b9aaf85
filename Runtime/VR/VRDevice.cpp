/*
 * Implements what VR devices share: resetting tracked input and asking the module for a reload.
 * Turning a device off also resets its input, while the null device answers eye queries with
 * zeros.
 */
#include "Runtime/VR/VRDevice.h"

#include <cstring>

#include "Runtime/Objects/Object.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/VR/VRModule.h"

void VRInput::ResetTrackedInput()
{
    // Transforms destroyed since they were saved fail the lookup and are skipped.
    for (const auto& [instanceID, pose] : savedTransforms)
        if (auto* transform = dynamic_cast<Transform*>(InstanceIDToObject(instanceID)))
        {
            transform->SetLocalPosition(pose.position);
            transform->SetLocalRotation(pose.rotation);
        }
    savedTransforms.clear();
    for (Pose& node : nodes)
        node = Pose();
}

void VRDevice::ReloadDevice()
{
    // Force is needed because a request for the current kind is otherwise ignored.
    RequestVRDeviceType(GetDeviceKind(), true);
}

void VRDevice::OnEnabledChanged()
{
    if (!m_Enabled)
        ResetInput();
}

void VRDevice::ResetInput()
{
    if (m_Input != nullptr)
        m_Input->ResetTrackedInput();
}

void VRDeviceNull::GetEyeMatrices(int, VREyeMatrices& matrices)
{
    std::memset(static_cast<void*>(&matrices), 0, sizeof matrices);
}
