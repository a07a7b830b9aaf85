#pragma once
// The camera's render-side state: the command buffers it runs at its 23
// events (CameraEvent) and the clean-up at the end of every render, which
// gives the temporary render textures those buffers (and the buffers of the
// lights it rendered) took back to the pool.
//
// Ownership: the camera owns its event lists and one-frame renderers. Threading: main thread.
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"

struct CullResults;

class Camera
{
public:
    Camera() : m_RenderEvents(kCameraEventCount) {}

    // Takes a reference to `buffer` for event `event` (0..22).
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer) { m_RenderEvents.AddCommandBuffer(event, buffer); }
    const CommandBufferEventLists& GetCommandBuffers() const { return m_RenderEvents; }
    // The one-frame renderers only this camera draws (cleared after its render).
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // End of a camera render: first the command buffers of the light of each
    // shadow-culling record of `cullResults` (when given), then the camera's
    // own, release their temporary render textures.
    void CleanupAfterRendering(const CullResults* cullResults);
    // Before the camera is destroyed: gives up every command buffer, then
    // cleans up as after a render without cull results.
    void CleanupBeforeDestroy();

private:
    CommandBufferEventLists m_RenderEvents;
    IntermediateRenderers m_IntermediateRenderers;
};
