#pragma once
// Draws the RenderManager's Renderables of a render-loop call's queue range
// in queue order, interleaved with the loop's objects: each call to DrawUpTo
// draws those not drawn yet whose queue is at or below the given one;
// EnterQueue does so before the loop's first object of a later queue.
//
// Threading: main thread. Ownership: iterators into the RenderManager's
// list, which must not change during the call.
#include <map>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Shaders/GlobalShaderState.h"

struct RenderableWalk
{
    RenderLoop& loop;
    std::multimap<int, Renderable*>::const_iterator next;
    std::multimap<int, Renderable*>::const_iterator end;
    int lastQueue; // the queue of the loop's last object

    explicit RenderableWalk(RenderLoop& renderLoop) : loop(renderLoop), lastQueue(renderLoop.GetQueueFirst())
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
    // Before drawing an object of `queue`: when it is past the last object's
    // queue, flushes the pending batches and draws the Renderables up to it.
    void EnterQueue(BatchRenderer& batches, int queue)
    {
        if (queue <= lastQueue)
            return;
        batches.Flush();
        DrawUpTo(queue);
        lastQueue = queue;
    }
};
