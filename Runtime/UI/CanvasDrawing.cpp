// Drawing and submission of a canvas's batches: overlay canvases through
// the device over the whole screen, camera and world canvases as one-frame
// renderers that the cameras sort and draw with the rest of the scene.
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
// Depth range of the overlay projection, on both sides of zero: what the root matrix moves to a z
// outside -1000..1000 is clipped.
constexpr float kOverlayNear = -1000.0f;
constexpr float kOverlayFar = 1000.0f;

// Tells the inverted box that nothing was merged into, its minimum at +infinity or its maximum at
// -infinity on all three axes. A flat or zero-size box, such as (0, 0, 0) to (0, 0, 0), is not
// empty.
bool IsEmpty(const MinMaxAABB& box)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Calls `draw(batch)` for each batch of the canvas and `nested(canvas)` at
// each placeholder for the next nested canvas; a placeholder without one
// left stands for nothing.
template<class Draw, class Nested>
void WalkBatches(const std::vector<CanvasBatch>& batches, const std::vector<Canvas*>& nestedCanvases, Draw draw,
                 Nested nested)
{
    // Pairs placeholders with nested canvases by position: batches A, placeholder, B, placeholder
    // with one nested canvas give A, that canvas, B, then nothing. A nested canvas beyond the last
    // placeholder is not visited.
    size_t next = 0;
    for (const CanvasBatch& batch : batches)
    {
        if (!batch.isNestedCanvas)
            draw(batch);
        else if (next < nestedCanvases.size())
            nested(*nestedCanvases[next++]);
    }
}
} // namespace

// The root's matrix, not this canvas's own, because the built vertices are already in root canvas
// space; nested canvases therefore share it. Identity when the root has no transform.
Matrix4x4f Canvas::GetRootLocalToWorld() const
{
    Matrix4x4f matrix;
    if (Transform* root = GetRootCanvas().GetTransform())
        return root->GetLocalToWorldMatrix();
    return matrix.SetIdentity();
}

// Puts the root matrix into the projection and leaves world and view at identity. Root world units
// count as pixels here: on a screen 1920 wide, x = 960 lands in the middle.
void Canvas::SetupOverlayMatrices()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    const Vector2f screen = GetScreenSizeInPixels();
    Matrix4x4f ortho, projection, identity;
    ortho.SetOrtho(0, screen.x, 0, screen.y, kOverlayNear, kOverlayFar);
    MultiplyMatrices4x4(ortho, GetRootLocalToWorld(), projection);
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(identity);
    device->SetViewMatrix(identity);
}

// The build's jobs must have been waited for. Passes are the outer loop, so two passes over three
// sub-batches make six draws, the first pass finishing all three before the second begins.
void Canvas::DrawBatch(const CanvasBatch& batch)
{
    // The batch holds only an instance ID, so a material that no longer resolves leaves its batch
    // undrawn.
    auto* material = InstanceIDToObjectOfClass<Kyvex::Material>(batch.materialID);
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (material == nullptr || device == nullptr)
        return;
    const Shader* shader = material->GetShader();
    const int subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
    const CanvasBatchData& data = m_BatchData;
    const VertexStreamSource stream{data.vertexBuffer, uint32_t(data.vertexStride), 0};
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const VertexChannelBindings* channels = material->SetPass(pass, GetGlobalShaderState(), subShader);
        if (channels == nullptr || data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
            continue;
        for (int32_t i = batch.firstSubBatch; i < batch.firstSubBatch + batch.subBatchCount; ++i)
        {
            const CanvasSubBatch& subBatch = data.subBatches[size_t(i)];
            // Set before the draw that needs it, since texture and clipping can differ between
            // sub-batches of one material.
            device->SetShaderPropertyBlock(*subBatch.properties);
            device->DrawBuffers(data.indexBuffer, &stream, 1, &subBatch.drawRange, 1, data.vertexDeclaration,
                                *channels);
        }
    }
}

void Canvas::DrawOverlayBatches()
{
    WaitForBatchJobs();
    WalkBatches(
        m_BatchData.batches, m_NestedCanvases,
        [this](const CanvasBatch& batch) {
            SetupOverlayMatrices();
            DrawBatch(batch);
        },
        [](Canvas& nested) { nested.DrawOverlayBatches(); });
}

// The counter runs by reference through the nested canvases, so it numbers batches in draw order:
// a batch, a nested canvas of one batch and another batch get 1, 2, 3 from a start of 0.
void Canvas::SubmitBatches(Camera* camera, uint16_t& counter)
{
    WaitForBatchJobs();
    if (camera && !camera->IsAddedToManager())
        return;
    Kyvex::GameObject* gameObject = GetGameObject();
    const int layer = gameObject ? int(gameObject->GetLayer()) : 0;
    const Matrix4x4f matrix = GetRootLocalToWorld();
    WalkBatches(
        m_BatchData.batches, m_NestedCanvases,
        [&](const CanvasBatch& batch) {
            // Rises even if SubmitBatch then adds nothing, so numbers can have gaps.
            ++counter;
            SubmitBatch(batch, matrix, layer, camera, counter);
        },
        [&](Canvas& nested) { nested.SubmitBatches(camera, counter); });
}

void Canvas::SubmitBatch(const CanvasBatch& batch, const Matrix4x4f& matrix, int layer, Camera* camera,
                         uint16_t canvasDepth)
{
    // These are the bounds of the whole canvas, so its batches all carry the same box.
    const MinMaxAABB& bounds = CalculateCanvasBounds();
    if (IsEmpty(bounds))
        return;
    const CanvasBatchData& data = m_BatchData;
    CanvasBatchIntermediateRenderer* renderer = AddCanvasBatchIntermediateRenderer(
        data.vertexBuffer, data.vertexDeclaration, uint32_t(data.vertexStride), data.indexBuffer, matrix, canvasDepth,
        bounds.ToAABB(), batch.materialID, layer, 0, false, camera);
    // The key comes from the sorting canvas, so canvases that share one get equal keys and differ
    // in canvasDepth.
    const Canvas& sorting = GetSortingCanvas();
    renderer->SetSortingKey(MakeSortingKey(sorting.m_CachedSortingLayerValue, sorting.m_SortingOrder));
    for (int32_t i = batch.firstSubBatch; i < batch.firstSubBatch + batch.subBatchCount; ++i)
        renderer->AddBatch(data.subBatches[size_t(i)].drawRange, data.subBatches[size_t(i)].properties.get());
}
}
