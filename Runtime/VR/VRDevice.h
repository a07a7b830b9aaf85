#pragma once
// VRDevice: the base of the engine's VR devices, with the behaviour every
// device shares; VRDeviceNull: the only device of this build, which answers
// every query with an empty or negative result (never enabled, kind 0
// "none"), so no camera renders in stereo through it.
//
// A device owns its tracked input (none for VRDeviceNull). Threading: main
// thread, like the VR module.
#include <map>
#include <memory>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Player/ModuleInterfaces.h"

// What a device's tracking moved: the transforms it drove, with where they
// were before, and the tracked nodes.
class VRInput
{
public:
    struct Pose
    {
        Vector3f position = Vector3f(0, 0, 0);
        Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    };
    static constexpr int kTrackedNodeCount = 4;

    virtual ~VRInput() = default;
    // Puts every driven transform that still exists back to its saved local
    // pose, forgets them, and centres the tracked nodes.
    void ResetTrackedInput();

    std::map<int, Pose> savedTransforms;  // by the Transform's instance ID
    Pose nodes[kTrackedNodeCount];
};

class VRDevice : public IVRDevice
{
public:
    VRDevice() = default;
    ~VRDevice() override = default;

    void ReloadDevice() override;
    void BeginCameraRender(Camera& camera) override { m_Camera = &camera; }
    void OnLoadModeOther() override { ResetInput(); }
    void OnLoadMode3() override { ResetInput(); }
    void OnLoadMode0() override { ResetInput(); }
    bool IsStereoActive() override { return IsEnabled(); }
    bool IsEnabled() override { return m_Enabled; }
    void OnEnabledChanged() override;
    void ResetInput() override;

    // The flag SetVREnabled stores; IsEnabled may answer otherwise.
    bool GetEnabledFlag() const { return m_Enabled; }
    void SetEnabledFlag(bool enabled) { m_Enabled = enabled; }
    Camera* GetCamera() const { return m_Camera; }

protected:
    std::unique_ptr<VRInput> m_Input;
    Camera* m_Camera = nullptr;  // the camera being rendered in stereo
    bool m_Enabled = true;
    // Device settings that only a head-mounted device reads; VRDeviceNull
    // keeps their initial values.
    bool m_SecondFlag = true;
    float m_Scale = 1.0f;
};

class VRDeviceNull : public VRDevice
{
public:
    void GetEyeMatrices(int eye, VREyeMatrices& matrices) override;
    bool IsEnabled() override { return false; }
    int GetDeviceKind() override { return 0; }
};
