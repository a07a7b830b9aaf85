#include "Runtime/Camera/RenderLoops/OpaquePaths.h"

#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightPrePassLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Lighting/RenderSettings.h"

namespace
{
// The objects a deferred path handed back, drawn forward (not as the
// camera's first pass); deferred shading draws them without fog.
void RenderLeftovers(RenderLoop& loop, int renderingPath, DeferredOutputs& outputs)
{
    if (outputs.leftovers.empty())
        return;
    RenderSettings* settings = GetRenderSettings();
    const bool fogOff = renderingPath == kRenderPathDeferred && settings != nullptr && settings->GetUseFog();
    if (fogOff)
        settings->SetUseFog(false);
    ForwardRenderLoop(loop, outputs.leftovers, true, true, false);
    if (fogOff)
        settings->SetUseFog(true);
}
} // namespace

void RenderOpaqueObjects(RenderLoop& loop, int renderingPath)
{
    switch (renderingPath)
    {
    case kRenderPathVertexLit: VertexLitRenderLoop(loop, loop.GetOpaqueObjects(), true, true); break;
    case kRenderPathLightPrePass:
    case kRenderPathDeferred:
    {
        DeferredOutputs outputs;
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
