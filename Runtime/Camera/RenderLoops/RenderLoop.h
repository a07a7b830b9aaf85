#pragma once
// RenderLoop: the per-camera object that turns a camera's cull results into
// the two lists of render objects every rendering path draws, and runs one
// camera frame in a fixed order: opaque objects with the camera's path,
// the skybox, the opaque-stage image effects, the transparent objects.
//
// A RenderObjectData is one visible (renderer, material slot) pair. Objects
// whose queue is 2500 or below go to the opaque list, the others to the
// transparent list; the loops sort them (the lists are never sorted here).
// The lists keep their storage from frame to frame; only the count resets.
//
// The render loop also holds, for one render, the cull results, the camera
// values the loops read (view matrix, viewport, position, whether the
// transparent order is by view depth) and the queue range being drawn (the
// loops draw the RenderManager's Renderables that fall into it), and up to
// 15 temporary render textures a loop keeps for the frame.
//
// Ownership: one per camera (created and freed with it); the lists point
// at materials, shaders and visible nodes owned elsewhere for one render.
// Threading: main thread, except the destructor: a camera unloaded in a
// batch is freed on the batch-delete thread, so freeing the loop touches
// nothing shared (the texture pool, the grab textures of the camera being
// rendered). The camera's clean-up before destruction, on the main thread,
// gives the textures back (Camera::CleanupBeforeDestroy).
#include <cstdint>

#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Camera;
class RenderTexture;
class Shader;
struct CullResults;
struct VisibleNode;
namespace Kyvex
{
class Material;
}

// Queue ranges of the two passes: [first, end).
constexpr int kOpaqueQueueFirst = 0, kOpaqueQueueEnd = 2501;
constexpr int kTransparentQueueFirst = 2501, kTransparentQueueEnd = 5000;
constexpr int kLastOpaqueQueue = 2500;
// Pass field: sub-shader index in bits 0-14 (this value before one is
// chosen), odd negative scale in bit 15.
constexpr uint16_t kNoSubShaderChosen = 0x7FFF;
constexpr uint16_t kOddNegativeScaleBit = 0x8000;
// A renderer that only casts shadows (m_CastShadows) is never listed.
constexpr uint8_t kShadowsOnly = 3;

struct RenderObjectData
{
    Kyvex::Material* material = nullptr;  // the default material for an empty slot
    int16_t queue = 0;
    uint16_t subMeshIndex = 0;
    uint16_t passField = kNoSubShaderChosen;
    uint16_t materialIndex = 0;
    uint32_t lightmapIndices = 0;  // static in the low half, dynamic in the high half
    int32_t staticBatchIndex = 0;  // 0: not statically batched
    float distance = 0.0f;         // sort key: view z (orthographic sort) or minus squared distance, minus fudge
    float depth = 0.0f;            // distance in front of the camera along its view axis
    const VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;      // the replacement shader, else the material's
    uint16_t canvasDepth = 0;
    uint32_t sortingKey = 0;
};
using RenderObjectDataList = dynamic_array<RenderObjectData>;

class RenderLoop
{
public:
    static constexpr int kTempTextureSlots = 15;
    static constexpr int kActiveTextureSlot = 1; // never stored: reads the active render texture

    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Copies the camera values for this render, empties the lists and the
    // temporary-texture slots.
    void PrepareForCamera(bool hasReplacementShader);

    // Runs the command buffers of event 12 or 18, the camera's image-filter
    // chain at that stage, then those of event 13 or 19.
    void RenderImageFilters(RenderTexture* targetTexture, bool opaqueStage);

    void SetTempTexture(int slot, RenderTexture* texture);
    RenderTexture* GetTempTexture(int slot) const;
    // Returns every stored texture and the frame's grab textures to the pool.
    void ReleaseTempTextures();

    Camera& GetCamera() const { return m_Camera; }
    // The cull results of the render in progress (DoRenderLoop sets them).
    const CullResults* GetCullResults() const { return m_CullResults; }
    CullResults* GetCullResults() { return m_CullResults; }
    void SetCullResults(CullResults* cullResults) { m_CullResults = cullResults; }
    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
    const Rectf& GetViewport() const { return m_Viewport; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool GetSortOrthographic() const { return m_SortOrthographic; }
    bool HasReplacementShader() const { return m_HasReplacementShader; }
    int GetQueueFirst() const { return m_QueueFirst; }
    int GetQueueEnd() const { return m_QueueEnd; }
    void SetQueueRange(int first, int end) { m_QueueFirst = first, m_QueueEnd = end; }
    RenderObjectDataList& GetOpaqueObjects() { return m_Opaque; }
    // The camera's post-processing chain.
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    RenderObjectDataList& GetTransparentObjects() { return m_Transparent; }

private:
    Camera& m_Camera;
    CullResults* m_CullResults = nullptr;  // during DoRenderLoop only
    Matrix4x4f m_WorldToCamera;
    Rectf m_Viewport;
    Vector3f m_CameraPosition;
    bool m_SortOrthographic = false;
    bool m_HasReplacementShader = false;
    int m_QueueFirst = kOpaqueQueueFirst, m_QueueEnd = kOpaqueQueueEnd;
    RenderObjectDataList m_Opaque, m_Transparent;
    RenderTexture* m_TempTextures[kTempTextureSlots] = {};
    ImageFilters m_ImageFilters;
};

// Builds the two lists from the cull results and draws them with the path
// (0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred): opaque list,
// skybox, opaque image effects, transparent list.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults);

// Appends the records of every visible node to the loop's lists (the first
// part of DoRenderLoop, exposed for the tests).
void BuildRenderObjectLists(RenderLoop& loop, const CullResults& cullResults);

// The sub-shader of `replacement` that draws objects of `shader`: without a
// replacement the shader's active one; with tag -1 the first; otherwise the
// first whose tag map holds `tagID` with the value `tagValue` (-1: the
// value the shader's active sub-shader gives the tag). -1 when none.
int FindReplacementSubShader(const Shader& shader, const Shader* replacement, int tagID, int tagValue);
