#pragma once
// The light pre-pass loop: renders a camera's opaque objects (path 2) in
// three steps: a normals pass writes normals and specular power into
// "Deferred NormalsSpec" together with each object's stencil bits, a light
// pass adds every light into a light buffer, and a base pass draws the
// objects again into the camera target, combining their surfaces with the
// light buffer. Objects whose shader has no pre-pass sub-shader are handed
// back as leftovers for the forward loop. Neither pass merges objects
// dynamically (static batches still merge).
//
// Threading: main thread; the sort runs on jobs until the normals pass.
// Ownership: normals and light buffers are the frame's temporaries
// (render-loop slots 7 and 8); the light material is kept between frames.
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"

// The base-pass depth texture of devices of renderer type 8: every object
// with a pre-pass sub-shader drawn with its "PREPASSBASE" passes into
// "Deferred BasePassDepth" (slot 6), one by one.
RenderTexture* RenderBasePassDepthTexture(RenderLoop& loop, RenderObjectDataList& objects);

void LightPrePassLoop(RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out);
// Destroys the kept light material (engine clean-up; the next frame makes it again).
void DestroyLightPrePassMaterial();
