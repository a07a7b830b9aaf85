/*
 * Gathers what both deferred paths need from the camera and quality settings; after ReadCamera the
 * passes' own stencil state stays off until the calling path turns it on again.
 */
#include "Runtime/Camera/RenderLoops/DeferredPassState.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"

void DeferredPassState::ReadCamera(Camera& camera)
{
    float farClip = 0.0f;
    camera.GetShadowDistanceAndFar(shadowDistance, farClip);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // The view matrix's third row points behind the camera, hence the negation.
    viewDirection = Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    target = GetCameraTargetSurfaces(camera);
    layers = BuildLayerStencilMap(GetLayersExcludedByLights());
    Quillform::SetPassStencilEnabled(false);
}

int DeferredQualityShadows()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadows : 0;
}
