/*
 * Sends a camera's opaque objects to the loop of its rendering path and finishes what the two
 * deferred paths hand back. Those loops fill `outputs`; its leftovers are then drawn forward and
 * added to the depth textures. The global fog setting is changed only around that forward draw.
 */
#include "Runtime/Camera/RenderLoops/OpaquePaths.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightPrePassLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
// The objects a deferred path handed back, drawn forward (not as the
// camera's first pass); deferred shading draws them without fog.
void RenderLeftovers(RenderLoop& loop, int renderingPath, DeferredOutputs& outputs)
{
    if (outputs.leftovers.empty())
        return;
    RenderSettings* settings = GetRenderSettings();
    // True only if fog is on at this moment, so the restore below cannot turn on fog that was off
    // before the call.
    const bool fogOff = renderingPath == kRenderPathDeferred && settings != nullptr && settings->GetUseFog();
    if (fogOff)
        settings->SetUseFog(false);
    // A return added between the two SetUseFog calls would leave fog off for later draws, such as
    // the transparent objects.
    ForwardRenderLoop(loop, outputs.leftovers, true, true, false);
    AddLeftoversToDepthTextures(loop, outputs, outputs.leftovers, true);
    if (fogOff)
        settings->SetUseFog(true);
}
} // namespace

void AddLeftoversToDepthTextures(RenderLoop& loop, const DeferredOutputs& outputs, const RenderObjectDataList& list,
                                 bool leftoverCall)
{
    const CullResults* cull = loop.GetCullResults();
    // DoRenderLoop clears the loop's cull results when it ends; a call without them passes a null
    // shader and tag -1, meaning no replacement.
    AddLeftoversToDepthTextures(loop.GetCamera(), outputs, list, cull != nullptr ? cull->replacementShader : nullptr,
                                cull != nullptr ? cull->replacementTagID : -1, leftoverCall, GetGlobalShaderState());
}

void RenderOpaqueObjects(RenderLoop& loop, int renderingPath, DeferredOutputs& outputs)
{
    switch (renderingPath)
    {
    case kRenderPathVertexLit: VertexLitRenderLoop(loop, loop.GetOpaqueObjects(), true, true); break;
    case kRenderPathLightPrePass:
    case kRenderPathDeferred:
    {
        if (renderingPath == kRenderPathDeferred)
            DeferredShadingLoop(loop, loop.GetOpaqueObjects(), outputs);
        else
            LightPrePassLoop(loop, loop.GetOpaqueObjects(), outputs);
        RenderLeftovers(loop, renderingPath, outputs);
        break;
    }
    default: ForwardRenderLoop(loop, loop.GetOpaqueObjects(), true, false, true); break;
    }
}
