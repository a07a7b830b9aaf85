#pragma once
// What the passes of both deferred paths (deferred shading and the light
// pre-pass) share for one call: the objects and outputs, the camera's shadow
// distance and view direction (which decide the geometry stencil), the
// layers lights exclude, the shadow receivers, the camera's target and the
// fence of the objects' sort. Each path's state adds its own buffers.
//
// Threading: main thread. Ownership: one value per call; the loop, objects
// and outputs are the caller's.
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredReceivers.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"

struct DeferredPassState
{
    DeferredPassState(RenderLoop& l, RenderObjectDataList& o, DeferredOutputs& d) : loop(l), objects(o), out(d) {}
    RenderLoop& loop;
    RenderObjectDataList& objects;
    DeferredOutputs& out;
    bool hdr = false;
    float shadowDistance = 0.0f;
    Vector3f viewDirection;
    LayerStencilMap layers;
    DeferredReceivers receivers;
    CameraTargetSurfaces target;
    JobFence sortFence;

    // Reads the camera's shadow distance, view direction and target and the
    // layers lights exclude, and turns the passes' own stencil state off
    // (the geometry passes write the stencil themselves).
    void ReadCamera(Camera& camera);
};

// The current quality level's shadows setting; 0 without quality levels.
int DeferredQualityShadows();
