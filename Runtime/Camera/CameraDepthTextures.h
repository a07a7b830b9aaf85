#pragma once
// The camera's depth texture ("_CameraDepthTexture": every opaque object
// drawn with its shader's shadow-caster pass) and depth-normals texture
// ("_CameraDepthNormalsTexture": every object drawn with the built-in
// "Hidden/Camera-DepthNormalTexture" replacement, chosen by "RenderType"),
// rendered by separate passes before a forward or vertex-lit camera's main
// render. The deferred loops make them from their own buffers.
//
// Threading: main thread. The textures are temporaries of the pool, held by
// the camera until the end of its render.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class BaseRenderer;
class Camera;
struct DeferredOutputs;
struct GlobalShaderState;
class Shader;
struct VisibleNode;
namespace Kyvex
{
class Material;
}

// Depth-texture mode bits.
constexpr uint32_t kDepthTextureModeDepth = 1;
constexpr uint32_t kDepthTextureModeDepthNormals = 2;

// What decides which depth passes a camera draws itself.
struct DepthTextureModeInputs
{
    uint32_t mode = 0;                      // the camera's bits
    bool deferred = false;                  // path 2 or 3
    bool deferredMakesDepth = false;        // the device lets the deferred loop make the depth texture
    bool collectsScreenSpaceShadows = false;
};
// The bits of the passes to draw before the main render.
uint32_t CalculateDepthPassModes(const DepthTextureModeInputs& inputs);

// One (object, material slot) of a depth or depth-normals pass.
struct DepthPassObject
{
    uint32_t sortKey = 0;
    int32_t subShader = 0;
    Kyvex::Material* material = nullptr;
    const VisibleNode* node = nullptr;
    Shader* shader = nullptr;  // the drawing shader
    int32_t materialIndex = 0;
    uint32_t sortingKey = 0;   // the renderer's
    uint16_t canvasDepth = 0;
};

// (sub-shader, static batch, depth, material) packed so that an ascending
// sort groups equal state and draws near objects first.
uint32_t DepthPassSortKey(int subShader, int staticBatchIndex, float depth, int materialInstanceID);

// What a depth pass compares between consecutive objects.
struct DepthBatchState
{
    float lodFade = 0.0f;
    const Kyvex::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = 0;
    int pass = 0;
    uint32_t propertiesHash = 0;  // the renderer's own properties, 0 without
};
// Equal material, shader, sub-shader, pass and properties, and fades of one
// class: both 0, both negative within 1e-6, or both positive in the same
// sixteenth.
bool SameDepthBatch(const DepthBatchState& a, const DepthBatchState& b);

// The depth pass over a render-object list (the objects a deferred path
// leaves to the forward loop): each record's material slot, drawn with its
// shader's (or the replacement's, chosen by the tag; -1 for none) shadow-
// caster pass into the current target, the record's distance key as depth.
void RenderDepthObjectsFromList(const RenderObjectDataList& list, Shader* replacement, int replacementTagID,
                                bool flushPerObject, GlobalShaderState& state);
// The same for the depth-normals pass with the depth-normals shader.
void RenderDepthNormalsObjectsFromList(const RenderObjectDataList& list, Shader& shader, GlobalShaderState& state);

// Adds the objects a deferred path did not draw into its own buffers (its
// leftovers, or the transparent list) to the depth textures it made:
// depth (not for leftovers, whose depth the loop drew already) when the
// device samples depth and the camera asks for it, into the texture itself
// when the loop produced it, else into its colour with the target's depth;
// depth-normals when the camera asks for them. Sets the camera's render up
// again after each. Nothing without a depth texture.
void AddLeftoversToDepthTextures(Camera& camera, const DeferredOutputs& textures, const RenderObjectDataList& list,
                                 Shader* replacement, int replacementTagID, bool leftoverCall, GlobalShaderState& state);
