/*
 * Copies into one structure what light culling needs from a camera, taking the frustum planes from
 * the same world-to-clip matrix that it stores.
 */
#include "Runtime/Camera/CameraLights.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/LightCulling.h"

void GetLightCullingCamera(Camera& camera, LightCullingCamera& out)
{
    out.worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(out.worldToClip, out.planes);
    out.planeCount = 6;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.position = cameraToWorld.GetPosition();
    // The camera looks down its negative Z axis, hence the sign.
    out.forward = NormalizeSafe(-cameraToWorld.GetAxis(2));
    out.nearClip = camera.GetNear();
    float farClip = 0.0f;
    camera.GetShadowDistanceAndFar(out.shadowDistance, farClip);
    out.farClip = farClip;
    out.cullingMask = camera.GetCullingMask();
}
