#pragma once
// Draws the RenderManager's Renderables of a render-loop call's queue range
// in queue order, interleaved with the loop's objects: each call to DrawUpTo
// draws those not drawn yet whose queue is at or below the given one.
//
// Threading: main thread. Ownership: iterators into the RenderManager's
// list, which must not change during the call.
#include <map>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Shaders/GlobalShaderState.h"

struct RenderableWalk
{
    RenderLoop& loop;
    std::multimap<int, Renderable*>::const_iterator next;
    std::multimap<int, Renderable*>::const_iterator end;

    explicit RenderableWalk(RenderLoop& renderLoop) : loop(renderLoop)
    {
        const auto& renderables = GetRenderManager().GetRenderables();
        next = renderables.lower_bound(loop.GetQueueFirst());
        end = renderables.lower_bound(loop.GetQueueEnd());
    }
    void DrawUpTo(int lastQueue)
    {
        for (; next != end && next->first <= lastQueue; ++next)
            next->second->RenderRenderable(*loop.GetCullResults(), GetGlobalShaderState());
    }
};
