#pragma once
// The deferred shading loop: renders a camera's opaque objects (path 3)
// into a G-buffer of four targets sharing the camera target's depth and
// stencil (0 and 1: surface colours, 2: normals, 3: emission and ambient,
// then the lighting buffer: the camera target itself for an HDR camera),
// adds reflections and lights light by light, and for a camera without
// HDR decodes the lighting buffer into the camera target. Objects whose
// shader has no deferred sub-shader are handed back as leftovers for the
// forward loop. Also here: the passes both deferred paths share (the
// per-object stencil reference, the frame's shadow fade and ambient values,
// the depth and depth-normals textures they make from their own buffers).
//
// Threading: main thread; the sort runs on jobs until the G-buffer pass.
// Ownership: the G-buffer targets are the frame's temporaries (render-loop
// slots 10-13); the lighting material is kept between frames.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ActiveLights;
class GfxDevice;
struct LayerStencilMap;

// What a deferred path hands back to DoRenderLoop.
struct DeferredOutputs
{
    RenderObjectDataList leftovers;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthTextureProduced = false;
};

// The G-buffer and normals-pass order: sorting key, queue, coarse distance
// (when enabled), lightmap indices, static batch descending, material,
// distance descending; the light pre-pass adds canvas depth descending.
struct GBufferOrder
{
    bool coarseDistance;
    bool canvasDepth; // the light pre-pass order
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// The stencil reference of an object: 128, +64 unlightmapped, +32 beyond
// the shadow distance, + the stencil bit of its layer when mapped.
uint32_t GeometryStencilReference(bool lightmapped, bool withinShadowDistance, int layer, const LayerStencilMap& layers);
// Writes `reference` (with the device's global stencil bits) into the
// stencil of every fragment a geometry pass draws.
void SetGeometryStencil(GfxDevice& device, uint32_t reference);

// Whether the object's near side lies within the shadow distance along
// the camera's view direction.
bool IsWithinDeferredShadowDistance(const RenderObjectData& object, const Vector3f& viewDirection, float shadowDistance);
// A camera-sized temporary without depth, point filtered and created;
// none, with "Failed to create RenderTexture with format %d", when it cannot be made.
RenderTexture* TakeDeferredTarget(int format, int readWrite, const char* name);

// The camera's shadow fade for strength 1 (x, y, z, w); also writes
// "kyvex_ShadowFadeCenterAndType" and "kyvex_Ambient".
Vector4f SetupDeferredFrameValues(Camera& camera);

// The camera's current target: its colour and depth surfaces and owner
// (none: the back buffer).
struct CameraTargetSurfaces
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    RenderTexture* texture = nullptr;
};
CameraTargetSurfaces GetCameraTargetSurfaces(Camera& camera);
void MakeCameraTargetCurrent(const CameraTargetSurfaces& target);

// Resolves the current depth into a "Deferred Depth" texture (slot 5) on
// devices of renderer type 11 or 17; nothing elsewhere.
void ResolveDeferredDepthTexture(RenderLoop& loop, const CameraTargetSurfaces& target, DeferredOutputs& out);
// Whether the loop of `renderingPath` (2 or 3) makes the camera's depth
// texture itself on a device of `rendererType`: by resolving on types 11
// and 17, and for the light pre-pass by its base-pass depth on type 8.
// Elsewhere (Metal among them) the camera draws its own depth pass.
bool DeferredPathMakesDepthTexture(int renderingPath, int rendererType);
// Draws the depth of the objects the forward loop will draw later into the
// given target (colour surface with the owner's depth surface), so that the
// depth texture and the directional shadow collection see them: all of them
// when the camera wants a depth texture, else only the shadow receivers
// with a forward sub-shader.
void RenderLeftoverDepth(const RenderObjectDataList& leftovers, const CameraTargetSurfaces& target,
                         bool cameraWantsDepthTexture);
// Whether the loop draws the leftovers' depth: the device samples depth
// textures and the main light is a shadowed directional light or the camera
// asks for a depth texture.
bool NeedsLeftoverDepth(const Camera& camera, const ActiveLights& lights);
// "Camera DepthNormals" (slot 4) cleared to (0.5, 0.5, 1, 1) and drawn with
// "Hidden/Internal-CombineDepthNormals"; none without the shader.
RenderTexture* CombineDepthNormalsTexture(RenderLoop& loop);

void DeferredShadingLoop(RenderLoop& loop, RenderObjectDataList& objects, DeferredOutputs& out);
// Destroys the kept lighting, reflections and depth-normals materials
// (engine clean-up; the next frame makes them again).
void DestroyDeferredShadingMaterials();
