/*
 * Renders one camera: visible nodes become one record per drawable material slot, split by queue
 * into an opaque and a transparent list, which the loops of the rendering path then draw.
 * DoRenderLoop fixes the order: camera state, lists, opaque objects, skybox, opaque image filters,
 * transparent objects. The lists, temporary textures and cull results are shared through
 * RenderLoop, so PrepareForCamera must empty the lists before they are filled. Slots that lack a
 * material or shader are reported in the log.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/OpaquePaths.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// Restores the device's wireframe state on every way out of a render.
struct WireframeRestorer
{
    GfxDevice& device;
    // Members are initialised in declaration order, so `device` must stay declared above `saved`,
    // whose initialiser reads it.
    bool saved = device.GetWireframe();
    ~WireframeRestorer() { device.SetWireframe(saved); }
};

int QueueOf(const Kyvex::Material& material, const Shader& shader, const Shader* replacement, int subShader)
{
    // A queue set on the material wins even under a replacement shader. Otherwise a replacement
    // gives the queue of the chosen sub-shader, so `subShader` must then be a valid index;
    // AppendNodeRecords skips negative ones first.
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    const Shader& source = replacement != nullptr ? *replacement : shader;
    const Quillform::RuntimeShader* runtime = source.GetRuntimeShader();
    if (runtime == nullptr)
        return 2000;
    return replacement != nullptr ? runtime->GetSubShaderQueue(subShader) : runtime->queue;
}

// A renderer component without any material slot draws nothing (an empty
// slot draws with the default material): said once a scene, naming its
// game object, since nothing on the screen shows why.
void ReportNoMaterial(const BaseRenderer& renderer)
{
    // This test must stay ahead of the static_cast, which is valid only for renderers that are
    // Renderer components.
    if (renderer.GetRendererType() == kRendererIntermediate)
        return;
    const Renderer& component = static_cast<const Renderer&>(renderer);
    const std::string text = std::string("The renderer of '") + component.GetName() + "' has no material: it draws nothing";
    LogMessageOnce(text.c_str(), kLogModeWarning, component.GetInstanceID());
}

// A material slot whose reference finds no loaded material (an empty slot,
// or one naming what is not there) draws with the default material, in the
// error shader's magenta: said once a scene, naming the game object and the
// slot, so that the colour is not blamed on a shader.
void ReportMissingMaterial(const BaseRenderer& renderer, int slot)
{
    if (renderer.GetRendererType() == kRendererIntermediate)
        return;
    const Renderer& component = static_cast<const Renderer&>(renderer);
    const std::string text = std::string("The renderer of '") + component.GetName() + "' has no material loaded in slot " +
                             std::to_string(slot) +
                             " (give it one of the data's or of the built-in resources): it draws in the error "
                             "shader's magenta";
    LogMessageOnce(text.c_str(), kLogModeWarning, component.GetInstanceID());
}

// A material whose shader reference finds no loaded shader draws with the
// error shader (magenta) if at all: said once a scene, naming the material
// and the game object, so that the colour has an explanation. `shader` is
// what the material draws with: its own, or the fallback.
void ReportMissingShader(const BaseRenderer& renderer, const Kyvex::Material& material, const Shader* shader)
{
    // A non-null shader may still be the fallback, so its id is compared with the one the material
    // refers to. Equal ids mean the reference was found and there is nothing to report.
    if ((shader != nullptr && shader->GetInstanceID() == material.GetShaderInstanceID()) ||
        renderer.GetRendererType() == kRendererIntermediate)
        return;
    const Renderer& component = static_cast<const Renderer&>(renderer);
    const std::string name = *material.GetName() != '\0' ? std::string("The material '") + material.GetName() + "'"
                                                          : std::string("A material");
    const std::string text = name + " of '" + component.GetName() +
                             "' has no shader that was loaded (give it one of the data's or of the built-in "
                             "resources): it draws in the error shader's magenta";
    LogMessageOnce(text.c_str(), kLogModeWarning, material.GetInstanceID());
}

// Appends the node's records, one for each slot that ends up with a shader and, under a
// replacement, a matching sub-shader. Slots of one node share distance, depth and lightmaps but
// may land in different lists, since the queue is found for each slot.
void AppendNodeRecords(RenderLoop& loop, const VisibleNode& node, const CullResults& cullResults)
{
    BaseRenderer& renderer = *node.renderer;
    if (renderer.GetMaterialCount() == 0)
        ReportNoMaterial(renderer);
    const Matrix4x4f& view = loop.GetWorldToCamera();
    const Vector3f& centre = node.transformInfo.worldAABB.m_Center;
    const float viewZ = view.Get(2, 0) * centre.x + view.Get(2, 1) * centre.y + view.Get(2, 2) * centre.z + view.Get(2, 3);
    // Both forms grow towards the camera, so ascending order is back to front. In perspective,
    // centres 10 and 5 units away give -100 and -25, and the farther one sorts first among
    // transparent objects. Squared length keeps the same order without a square root.
    const float baseKey = loop.GetSortOrthographic() ? viewZ : -SqrMagnitude(centre - loop.GetCameraPosition());
    const float fudge = renderer.GetSortingFudge();
    // Packs two indices into one value: static in the low 16 bits, dynamic in the high 16. Static
    // 2 and dynamic 1 give 0x00010002.
    const uint32_t lightmapIndices = uint32_t(renderer.GetLightmapIndex(kStaticLightmap)) |
                                     uint32_t(renderer.GetLightmapIndex(kDynamicLightmap)) << 16;
    const uint16_t oddNegative = (node.transformInfo.transformType & kTransformOddNegativeScale) != 0 ? kOddNegativeScaleBit : 0;
    const Shader* replacement = cullResults.replacementShader;
    const int tagID = cullResults.replacementTagID;

    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Kyvex::Material* material = InstanceIDToObjectOfClass<Kyvex::Material>(renderer.GetMaterial(slot));
        if (material == nullptr)
        {
            ReportMissingMaterial(renderer, slot);
            material = Kyvex::Material::GetDefaultMaterial();
        }
        else
        {
            ReportMissingShader(renderer, *material, material->GetShader());
        }
        // The default material can be null too, so the pointer is tested again; a slot without any
        // shader adds no record.
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader == nullptr)
            continue;
        // Without a replacement shader this value stays in the record, so no sub-shader is picked
        // here and QueueOf uses the shader's own queue.
        int subShader = kNoSubShaderChosen;
        if (replacement != nullptr)
        {
            // The material's tag value goes in first; the function falls back to the shader's tag
            // when it is -1. A negative result means the replacement has nothing for this object,
            // which is then not drawn.
            subShader = FindReplacementSubShader(*shader, replacement, tagID, material->GetTagValue(tagID));
            if (subShader < 0)
                continue;
        }
        RenderObjectData record;
        record.material = material;
        record.queue = int16_t(QueueOf(*material, *shader, replacement, subShader));
        record.subMeshIndex = uint16_t(renderer.GetSubsetIndex(slot));
        record.passField = uint16_t(subShader) | oddNegative;
        record.materialIndex = uint16_t(slot);
        record.lightmapIndices = lightmapIndices;
        record.staticBatchIndex = renderer.GetStaticBatchMeshID();
        // A positive fudge makes the object count as farther away, so it draws earlier among
        // transparent objects. In perspective it is in squared units: 8 units away with fudge 20
        // gives -64 - 20 = -84, level with an object about 9.2 units away.
        record.distance = baseKey - fudge;
        record.depth = -viewZ;
        // Points into cullResults.visibleNodes, so that array must stay unchanged for as long as
        // the lists are used.
        record.visibleNode = &node;
        record.shader = replacement != nullptr ? const_cast<Shader*>(replacement) : shader;
        record.canvasDepth = uint16_t(renderer.GetCanvasDepth());
        record.sortingKey = renderer.GetSortingKey();
        (record.queue <= kLastOpaqueQueue ? loop.GetOpaqueObjects() : loop.GetTransparentObjects()).push_back(record);
    }
}
} // namespace

void RenderLoop::PrepareForCamera(bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    Quaternionf rotation;
    m_Camera.GetWorldPose(m_CameraPosition, rotation);
    m_Viewport = m_Camera.GetRenderRectangle();
    const int sortMode = m_Camera.GetTransparencySortMode();
    // Mode 2 forces sorting by view depth and mode 0 follows the camera's projection; other modes
    // sort by distance from the camera position.
    m_SortOrthographic = sortMode == 2 || (sortMode == 0 && m_Camera.GetOrthographic());
    m_HasReplacementShader = hasReplacementShader;
    m_Opaque.resize_uninitialized(0);
    m_Transparent.resize_uninitialized(0);
    // Textures left from the previous render go back here. DoRenderLoop does not release its own
    // at the end, so they remain readable through GetTempTexture after it returns.
    ReleaseTempTextures();
}

void RenderLoop::SetTempTexture(int slot, RenderTexture* texture)
{
    // The active slot has no stored texture, because GetTempTexture answers it with the current
    // render target. Setting it, or a slot out of range, does nothing.
    if (slot >= 0 && slot < kTempTextureSlots && slot != kActiveTextureSlot)
        m_TempTextures[slot] = texture;
}

RenderTexture* RenderLoop::GetTempTexture(int slot) const
{
    if (slot == kActiveTextureSlot)
        return RenderTexture::GetActive();
    return slot >= 0 && slot < kTempTextureSlots ? m_TempTextures[slot] : nullptr;
}

void RenderLoop::ReleaseTempTextures()
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    for (RenderTexture*& texture : m_TempTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        // `texture` is a reference to the slot, so this empties the slot itself and a second call
        // cannot release the same texture twice. It happens even when there is no pool.
        texture = nullptr;
    }
    Quillform::ReleaseGrabPassTextures();
}

void RenderLoop::RenderImageFilters(RenderTexture* targetTexture, bool opaqueStage)
{
    // The image-filter chain runs between the two events; a camera without
    // filters keeps drawing into its current target.
    m_Camera.ExecuteCommandBuffers(opaqueStage ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    const bool usesIntermediate = m_Camera.HasImageEffectTarget();
    const bool needsIntermediate = m_Camera.NeedsIntermediateTarget(usesIntermediate);
    m_ImageFilters.DoRender(targetTexture, usesIntermediate, opaqueStage, needsIntermediate, m_Camera.GetUsingHDR());
    // The transparent objects draw into what the opaque chain produced, and
    // that is the camera target command buffers name from here on.
    if (opaqueStage && !needsIntermediate && m_ImageFilters.GetFirstTarget() != nullptr)
        m_Camera.SetCurrentTarget(m_ImageFilters.GetSourceTarget(usesIntermediate, false));
    m_Camera.ExecuteCommandBuffers(opaqueStage ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
}

void BuildRenderObjectLists(RenderLoop& loop, const CullResults& cullResults)
{
    // Shadows-only renderers are left out, as they must not appear in the camera's own image.
    // Records are appended in node and slot order; sorting is left to the loops.
    for (const VisibleNode& node : cullResults.visibleNodes)
        if (node.renderer != nullptr && node.renderer->GetCastShadows() != kShadowsOnly)
            AppendNodeRecords(loop, node, cullResults);
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults)
{
    GfxDevice& device = GetGfxDevice();
    WireframeRestorer wireframe{device};
    loop.SetCullResults(&cullResults);
    // Must precede BuildRenderObjectLists: it empties both lists and sets the view matrix, camera
    // position and sort mode from which the records' distances are computed.
    loop.PrepareForCamera(cullResults.replacementShader != nullptr);
    BuildRenderObjectLists(loop, cullResults);
    // In linear colour space shaders output linear values, so the device encodes them to sRGB on
    // writing; in gamma space that would encode them twice.
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);

    loop.SetQueueRange(kOpaqueQueueFirst, kOpaqueQueueEnd);
    // Lives until the end of the function because the transparent objects are also offered to the
    // depth textures it describes.
    DeferredOutputs deferred; // empty for the forward and vertex-lit paths
    RenderOpaqueObjects(loop, renderingPath, deferred);

    // Drawn before the transparent objects so that they blend over the sky, and before the opaque
    // filters so that their input includes it.
    loop.GetCamera().RenderSkybox();
    loop.RenderImageFilters(loop.GetCamera().GetTargetTexture(), true);

    loop.SetQueueRange(kTransparentQueueFirst, kTransparentQueueEnd);
    // Transparent objects of both deferred paths go through the forward loop as well; only the
    // vertex-lit path keeps its own.
    if (renderingPath == kRenderPathVertexLit)
        VertexLitRenderLoop(loop, loop.GetTransparentObjects(), false, false);
    else
        ForwardRenderLoop(loop, loop.GetTransparentObjects(), false, false, false);
    AddLeftoversToDepthTextures(loop, deferred, loop.GetTransparentObjects(), false);
    // Has to follow AddLeftoversToDepthTextures, which reads the replacement shader through this
    // pointer. The results belong to the caller, so the loop does not keep them.
    loop.SetCullResults(nullptr);
}

int FindReplacementSubShader(const Shader& shader, const Shader* replacement, int tagID, int tagValue)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    // A replacement without a tag applies to every object alike, with its first sub-shader.
    if (tagID == -1)
        return 0;
    if (tagValue == -1)
    {
        const Quillform::RuntimeShader* runtime = shader.GetRuntimeShader();
        tagValue = runtime != nullptr ? runtime->GetTag(tagID, true) : -1;
        // Neither the material nor its shader has the tag, so there is no value to match and the
        // object is rejected.
        if (tagValue == -1)
            return -1;
    }
    return replacement->GetSubShaderWithTagValue(tagID, tagValue);
}
