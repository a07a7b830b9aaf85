// The camera's image filters and the command buffers it runs at its events.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/GlobalShaderState.h"

void Camera::AddImageFilter(const ImageFilter& filter) { m_RenderLoop->GetImageFilters().AddImageFilter(filter); }

void Camera::RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(behaviour, callback);
}

void ExecuteCameraCommandBuffers(Camera& camera, int event)
{
    ExecuteCommandBuffers(camera.GetCommandBuffers(), event, GetGlobalShaderState());
}
