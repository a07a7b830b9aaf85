/*
 * Draws sprites through the device's dynamic vertex memory, either one at a time or merged into
 * batches. Loading or changing the sprite copies its texture values into the renderer's property
 * block. A draw then resolves the sprite, takes its geometry through one shared check, narrows the
 * pass's channels to what the sprite writer can produce, and writes tinted vertices. Single draws
 * keep vertices in the sprite's own space, while batched draws hand each instance's world matrix
 * to the device. Class start-up must run before graphics start-up, because the default material is
 * looked up by a callback registered there.
 */
#include "Runtime/Renderers/SpriteRenderer.h"

#include <cstring>
#include <string>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexTransform.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Sprites/Sprite.h"

namespace
{
constexpr const char* kDefaultMaterialName = "Sprites-Default.mat";
// Bit n of a channel mask stands for channel n, so these are the values 2 and 128.
constexpr uint32_t kNormalChannel = 1u << 1, kTangentChannel = 1u << 7;
// The first constant is a mask over the low three bits of a transform type, the second one value
// within them.
constexpr int32_t kTransformTypeBits = 7, kNonUniformScale = 2;
constexpr int kTexture2D = 2;

// Written by FindDefaultMaterial and put back to 0 by CleanupClass.
int gDefaultMaterialID = 0;

struct SpritePropertyNames
{
    int32_t mainTex = FastPropertyName::GetOrCreateIndex("_MainTex");
    int32_t alphaTex = FastPropertyName::GetOrCreateIndex("_AlphaTex");
    int32_t alphaSplitEnabled = FastPropertyName::GetOrCreateIndex("_AlphaSplitEnabled");
    int32_t mainTexTexelSize = FastPropertyName::GetOrCreateIndex("_MainTex_TexelSize");
};
// What a RectTransform added beside a sprite renderer sizes itself to: the
// sprite's rectangle in world units and the lower corner of its bounds.
bool ShownSpriteGeometry(Kyvex::Component& renderer, Vector2f& outSize, Vector2f& outBoundsMin)
{
    // The cast is unchecked, so the hook may only be called with a SpriteRenderer. With no sprite
    // the outputs are left untouched. A rectangle of 200 by 100 pixels at 100 pixels per unit
    // gives a size of 2 by 1.
    const Sprite* sprite = static_cast<SpriteRenderer&>(renderer).GetSpriteObject();
    if (!sprite)
        return false;
    const Rectf& rect = sprite->GetRect();
    outSize = Vector2f(rect.width / sprite->GetPixelsToUnits(), rect.height / sprite->GetPixelsToUnits());
    const Vector3f boundsMin = sprite->GetBounds().GetMin();
    outBoundsMin = Vector2f(boundsMin.x, boundsMin.y);
    return true;
}

const SpritePropertyNames& PropertyNames()
{
    // Built on the first call and kept, so the name lookups happen once. InitializeClass makes
    // that first call.
    static const SpritePropertyNames names;
    return names;
}

// Kept by instance ID: the material loads when a renderer first draws with
// it, so a player that never draws sprites never reads it.
void FindDefaultMaterial()
{
    gDefaultMaterialID =
        GetBuiltinResourceManager().GetResourceInstanceID(Kyvex::Material::kClassID, kDefaultMaterialName);
}

// A sprite's drawable geometry: vertices and at least 2 indices.
struct SpriteGeometry
{
    // Null means nothing to draw. Both counts are then 0, so RenderMultiple can add them without a
    // test.
    const SpriteRenderData* data = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};
// The result points into the sprite's render data and is valid only as long as that data is. Both
// draw paths use this check, so they agree on which sprites are drawable.
SpriteGeometry GeometryOf(const Sprite* sprite)
{
    SpriteGeometry geometry;
    if (sprite == nullptr)
        return geometry;
    const SpriteRenderData& data = sprite->GetRenderData();
    if (data.vertices.empty() || data.indices.size() < 2)
        return geometry;
    return {&data, static_cast<uint32_t>(data.vertices.size()), static_cast<uint32_t>(data.indices.size())};
}

VertexDeclaration* SpriteDeclaration(GfxDevice& device, uint32_t mask, const VertexChannelBindings& channels)
{
    return GetDefaultVertexFormat(mask).GetVertexDeclaration(device, channels.sourceMask);
}

// The static cast holds only because a run handed to RenderMultiple consists of sprite renderers.
const SpriteRenderer& SpriteRendererOf(const BatchInstance& instance)
{
    return *static_cast<const SpriteRenderer*>(static_cast<const Renderer*>(instance.renderer));
}

// Draws instances [first, end) of a run as one dynamic batch.
void DrawSpriteBatch(GfxDevice& device, const BatchInstance* instances, uint32_t first, uint32_t end,
                     uint32_t vertexCount, uint32_t indexCount, const VertexChannelBindings& channels)
{
    // A group made up only of instances without geometry ends here, before the device is touched.
    if (vertexCount == 0 || indexCount == 0)
        return;
    // One block serves the whole batch and comes from its first instance, so the instances of a
    // run must agree on their properties.
    if (const ShaderPropertyBlock* block = SpriteRendererOf(instances[first]).GetCustomProperties())
        device.SetShaderPropertyBlock(*block);
    const uint32_t mask = SpriteVertexChannels(channels);
    // The number of the coming fence is taken first, stored in the sprites as they are read, and
    // the fence itself is inserted after the batch ends. A sprite thus waits for the batch that
    // used its data.
    const int fence = device.GetNextCPUFence();
    device.BeginDynamicBatching(channels, mask, GetDefaultVertexStride(mask), SpriteDeclaration(device, mask, channels),
                                vertexCount, indexCount, kPrimitiveTriangles);
    for (uint32_t k = first; k < end; ++k)
    {
        const SpriteRenderer& renderer = SpriteRendererOf(instances[k]);
        Sprite* sprite = renderer.GetSpriteObject();
        const SpriteGeometry geometry = GeometryOf(sprite);
        // RenderMultiple counted 0 vertices and indices for this instance, so skipping it keeps
        // the submitted geometry equal to the totals given to BeginDynamicBatching.
        if (geometry.data == nullptr)
            continue;
        sprite->SetPendingFence(static_cast<uint32_t>(fence));
        device.DynamicBatchSprite(&instances[k].worldMatrix, geometry.data->vertices.data(), geometry.vertexCount,
                                  geometry.data->indices.data(), geometry.indexCount,
                                  renderer.GetVertexColor().GetPacked());
    }
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}
} // namespace

// A mask of 0x81 (tangent without normal) becomes 0x01, while 0x83 keeps both. Stride, declaration
// and vertex writer must all work from this reduced mask, or the written layout and the declared
// one would differ.
uint32_t SpriteVertexChannels(const VertexChannelBindings& channels)
{
    uint32_t mask = GetSpriteChannelMask(channels);
    // The sprite writer has no tangent-only record: a tangent comes with the normal.
    if (!(mask & kNormalChannel))
        mask &= ~kTangentChannel;
    return mask;
}

SpriteRenderer::SpriteRenderer(MemLabelIdentifier label, int mode) : Renderer(kRendererSprite, label, mode)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

void SpriteRenderer::RegisterClass()
{
    RegisterClassAfterBase<SpriteRenderer, Renderer>("SpriteRenderer", false);
}

void SpriteRenderer::InitializeClass()
{
    PropertyNames();
    // Registered as a callback instead of called, since built-in resources are looked up only once
    // graphics have started.
    GlobalCallbacks::Get().lists[GlobalCallbacks::kInitializedEngineGraphics].Register(FindDefaultMaterial);
    RegisterSpriteRendererAnimationBinding();
    UI::RectTransform::SetSpriteGeometryHook(ShownSpriteGeometry);
}

// Undoes the registrations of InitializeClass, so that neither the callback list nor RectTransform
// keeps a pointer to a function of this class.
void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kInitializedEngineGraphics].Unregister(FindDefaultMaterial);
    CleanupSpriteRendererAnimationBinding();
    UI::RectTransform::SetSpriteGeometryHook(nullptr);
    gDefaultMaterialID = 0;
}

int SpriteRenderer::GetDefaultMaterialID() { return gDefaultMaterialID; }

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The base fields go first, then the sprite, then the colour. This order is part of the stored
    // layout.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    StoredColorRGBAf color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SpriteRenderer)

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    SetDirty();
    // Loading fills m_Sprite without going through SetSprite, so the property block has to be
    // filled here.
    UpdateSpriteProperties();
}

void SpriteRenderer::ResetUsingContext()
{
    Renderer::ResetUsingContext();
    // The slot must exist before the unchecked setter writes to index 0.
    SetMaterialCount(1);
    SetMaterialUnchecked(gDefaultMaterialID, 0);
}

Sprite* SpriteRenderer::GetSpriteObject() const { return m_Sprite.Resolve(); }

void SpriteRenderer::SetSprite(int instanceID)
{
    // Setting the same ID again does no work. If the sprite's own textures change under an
    // unchanged ID, UpdateSpriteProperties has to be called directly.
    if (instanceID == m_Sprite.GetInstanceID())
        return;
    m_Sprite.SetInstanceID(instanceID);
    SetDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::UpdateSpriteProperties()
{
    const Sprite* sprite = GetSpriteObject();
    if (sprite == nullptr)
        return;
    const SpritePropertyNames& names = PropertyNames();
    const SpriteRenderData& data = sprite->GetRenderData();
    ShaderPropertyBlock& block = GetOrCreateCustomProperties();
    const Texture2D* texture = data.texture.Resolve();
    // With no texture loaded, the texel size, dimensions and texture ID are written as 0.
    const float texel[4] = {texture ? texture->GetTexelSizeX() : 0.0f, texture ? texture->GetTexelSizeY() : 0.0f,
                            texture ? float(texture->GetDataWidth()) : 0.0f,
                            texture ? float(texture->GetDataHeight()) : 0.0f};
    block.SetTexture(names.mainTex, kTexture2D, texture ? texture->GetUnscaledTextureID() : 0);
    block.SetVector(names.mainTexTexelSize, texel);
    if (data.alphaTexture.GetInstanceID() != 0)
    {
        const Texture2D* alpha = data.alphaTexture.Resolve();
        block.SetTexture(names.alphaTex, kTexture2D, alpha ? alpha->GetUnscaledTextureID() : 0);
        block.SetFloat(names.alphaSplitEnabled, 1.0f);
    }
    // The hash comes last so that it covers the values just written.
    block.ComputeHash();
}

ColorRGBA32 SpriteRenderer::GetVertexColor() const
{
    // Works on a copy, so the authored colour stays in gamma. Only the first three components are
    // converted: in linear space a red of 0.5 becomes about 0.21, while an alpha of 0.5 stays 0.5.
    ColorRGBAf color = m_Color;
    if (IsLinearColorSpace())
        for (int i = 0; i < 3; ++i)
            color[i] = GammaToLinear(color[i]);
    return color.ToColorRGBA32();
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = GetSpriteObject();
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty && transform != nullptr)
    {
        // A mirrored sprite keeps its winding: no odd-negative (or uniform) scale bit.
        const int type = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        // Clears the low three bits and sets the value 2 there, keeping the higher bits: a type of
        // 13 (binary 1101) becomes 10 (binary 1010).
        m_TransformInfo.transformType = (type & ~kTransformTypeBits) | kNonUniformScale;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // The world box depends on both the matrix and the local box, so it is recomputed whichever of
    // the two changed.
    TransformAABBByMatrixCorners(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void SpriteRenderer::Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels)
{
    const Sprite* sprite = GetSpriteObject();
    if (sprite == nullptr)
        return;
    // A sprite has a single mesh, so further material slots have nothing to draw. They log a
    // warning on each call.
    if (subMesh > 0)
    {
        const std::string text = std::string(GetGameObject() != nullptr ? GetGameObject()->GetName() : "") +
                                 " has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to "
                                 "reset the SpriteRenderer's material list.";
        LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    const SpriteGeometry geometry = GeometryOf(sprite);
    if (geometry.data == nullptr)
        return;
    const uint32_t mask = SpriteVertexChannels(channels);
    const uint32_t stride = GetDefaultVertexStride(mask);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(stride, geometry.vertexCount, geometry.indexCount, kPrimitiveTriangles, chunk))
        return;
    // The source length is in bytes, 20 per sprite vertex, so 4 vertices give 80. The default
    // matrix is the identity and leaves the positions unchanged.
    TransformSpriteVertices(static_cast<uint8_t*>(chunk.vertices), Matrix4x4f(), geometry.vertexCount * 20u,
                            reinterpret_cast<const uint8_t*>(geometry.data->vertices.data()),
                            GetVertexColor().GetPacked(), (mask & kNormalChannel) != 0,
                            (mask & kTangentChannel) != 0);
    std::memcpy(chunk.indices, geometry.data->indices.data(), geometry.indexCount * sizeof(uint16_t));
    // The chunk is closed with the counts written before it is drawn.
    vbo.ReleaseChunk(chunk, geometry.vertexCount, geometry.indexCount);
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    vbo.DrawChunk(chunk, channels, SpriteDeclaration(device, mask, channels), 0, 0, 0, 0, 0);
}

// Collects instances greedily until the next one would pass kMaxBatchIndices. With three sprites
// of 1200 indices, the second would make 2400, so [0, 1) is drawn and the second starts a new
// group; the third does the same to it, and [2, 3) is drawn after the loop.
void SpriteRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels)
{
    uint32_t first = 0, indices = 0, vertices = 0;
    for (uint32_t k = 0; k < run.count; ++k)
    {
        // Instances without a sprite stay in the group and add nothing.
        const SpriteGeometry geometry = GeometryOf(SpriteRendererOf(run.instances[k]).GetSpriteObject());
        if (indices + geometry.indexCount <= kMaxBatchIndices)
        {
            indices += geometry.indexCount;
            vertices += geometry.vertexCount;
            continue;
        }
        if (first == k)
        {
            // Too large for any group: a batch of its own.
            DrawSpriteBatch(device, run.instances, k, k + 1, geometry.vertexCount, geometry.indexCount, channels);
            first = k + 1;
        }
        else
        {
            DrawSpriteBatch(device, run.instances, first, k, vertices, indices, channels);
            // Steps back so that the loop's increment visits this instance again, now as the first
            // of an empty group. There it either fits or takes the branch above, so the loop moves
            // on. k is above first here, hence at least 1, and cannot wrap.
            first = k--;
        }
        indices = vertices = 0;
    }
    if (indices > 0)
        DrawSpriteBatch(device, run.instances, first, run.count, vertices, indices, channels);
}
