#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullResults.h"

void Camera::CleanupAfterRendering(const CullResults* cullResults)
{
    if (cullResults != nullptr)
        for (const ShadowCullData& shadows : cullResults->shadowCullData)
            if (shadows.lightCommandBuffers != nullptr)
                shadows.lightCommandBuffers->ReleaseTemporaries();
    m_RenderEvents.ReleaseTemporaries();
}

void Camera::CleanupBeforeDestroy()
{
    m_RenderEvents.RemoveAll();
    CleanupAfterRendering(nullptr);
}
