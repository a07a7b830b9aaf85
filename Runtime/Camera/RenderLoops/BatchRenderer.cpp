/*
 * Gathers draws that share channel bindings and renderer type into one pending run and submits it
 * as a whole. Built-in vectors set between draws flush that run first and then wait in a property
 * block until the next draw hands it to the device, so a non-empty block means that nothing is
 * pending. The lightmap scale/offset state uses this path, whereas the LOD fade, the transform
 * sign and the lightmap matrix go to the device at once, without a flush.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Managers/BuildSettings.h"

namespace
{
constexpr size_t kReservedInstances = 128;
constexpr uint16_t kLastLightmapIndex = 0xFFFD; // indices below 0xFFFE name a lightmap

// Without a build settings object, dynamic batching counts as enabled.
bool DynamicBatchingEnabledByBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->enableDynamicBatching;
}

bool IsLightmapped(const BaseRenderer& renderer)
{
    return renderer.GetLightmapIndex(kStaticLightmap) <= kLastLightmapIndex ||
           renderer.GetLightmapIndex(kDynamicLightmap) <= kLastLightmapIndex;
}
} // namespace

BatchRenderer::BatchRenderer(GfxDevice& device) : m_Device(device), m_Builtins(device.GetBuiltinParamValues())
{
    m_Instances.reserve(kReservedInstances);
}

void BatchRenderer::Add(BaseRenderer& renderer, const TransformInfo& transform, int subMesh,
                        const VertexChannelBindings& channels)
{
    if (!m_Properties.IsEmpty())
        ApplyPropertyBlock();
    const bool batchable = renderer.CanBatch() && (channels.sourceMask & 1u) != 0;
    if (&channels != m_Channels || renderer.GetRendererType() != m_RendererType || !batchable)
    {
        // The flush has to come before the two assignments, because it draws the pending run with
        // the old m_Channels. A draw that cannot be batched also gets here, which keeps the draw
        // order.
        Flush();
        m_Channels = &channels;
        m_RendererType = renderer.GetRendererType();
    }
    if (batchable)
        m_Instances.push_back({transform.worldMatrix, &renderer, subMesh, transform.transformType});
    else
    {
        m_Device.SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
        renderer.Render(m_Device, subMesh, channels);
    }
}

void BatchRenderer::Flush()
{
    if (m_Instances.empty())
        return;
    const BatchInstance& first = m_Instances.front();
    BaseRenderer& renderer = const_cast<BaseRenderer&>(*first.renderer);
    if (m_Instances.size() == 1)
    {
        m_Device.SetWorldMatrixAndType(first.worldMatrix, first.transformType);
        renderer.Render(m_Device, first.subMeshIndex, *m_Channels);
    }
    else
    {
        BatchRun run;
        run.instances = m_Instances.data();
        run.count = static_cast<uint32_t>(m_Instances.size());
        run.dynamicBatching = m_AllowDynamicBatching && DynamicBatchingEnabledByBuild() ? 1 : 0;
        renderer.RenderMultiple(m_Device, run, *m_Channels);
    }
    // Cleared only after the draw, because `first` and run.instances point into this vector.
    m_Instances.clear();
}

void BatchRenderer::RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subMesh,
                                 const VertexChannelBindings& channels)
{
    ApplyPropertyBlock();
    m_Device.SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
    renderer.Render(m_Device, subMesh, channels);
}

void BatchRenderer::ApplyPropertyBlock()
{
    if (m_Properties.IsEmpty())
        return;
    m_Device.SetShaderPropertyBlock(m_Properties);
    m_Properties.Clear();
}

void BatchRenderer::SetBuiltinVector(int builtinIndex, const float value[4])
{
    Flush();
    BuiltinVector& stored = m_Builtins.Vector(builtinIndex);
    stored = {value[0], value[1], value[2], value[3]};
    // The latest value of the name between two draws is the one they take.
    m_Properties.SetVector(builtinIndex | kBuiltinVectorPropertyBit, value);
}

void SetupLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade)
{
    static const int percentage = GetOrCreateShaderKeyword("LOD_FADE_PERCENTAGE");
    static const int crossFade = GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE");
    // The device gets the magnitude, and the sign survives only in the keyword: -0.25 is passed on
    // as 0.25 with the percentage keyword. Both keywords are cleared first so that the previous
    // object's choice does not linger.
    device.SetLODFade(std::fabs(fade));
    keywords.Disable(percentage);
    keywords.Disable(crossFade);
    if (fade > 0.0f)
        keywords.Enable(crossFade);
    else if (fade < 0.0f)
        keywords.Enable(percentage);
}

void SetWorldTransformSign(GfxDevice& device, bool oddNegativeScale)
{
    static const int index = BuiltinVectorIndexOf("kyvex_WorldTransformParams");
    device.GetBuiltinParamValues().Vector(index).w = oddNegativeScale ? -1.0f : 1.0f;
}

void LightmapSTState::Reset()
{
    static const int staticST = BuiltinVectorIndexOf("kyvex_LightmapST");
    static const int dynamicST = BuiltinVectorIndexOf("kyvex_DynamicLightmapST");
    const float identity[4] = {1, 1, 0, 0};
    m_Batches.SetBuiltinVector(staticST, identity);
    m_Batches.SetBuiltinVector(dynamicST, identity);
    // Lets Apply skip further resets. The flag starts out false, so the first object without
    // lightmaps still gets the identity written.
    m_AtDefault = true;
}

void LightmapSTState::Apply(const BaseRenderer& renderer, bool staticallyBatched)
{
    static const int staticST = BuiltinVectorIndexOf("kyvex_LightmapST");
    static const int dynamicST = BuiltinVectorIndexOf("kyvex_DynamicLightmapST");
    // Each write here flushes the batch renderer, so a lightmapped object that is not statically
    // batched never joins the run before it, while a row of objects without lightmaps costs at
    // most one reset and can stay in one run.
    if (!staticallyBatched && IsLightmapped(renderer))
    {
        m_Batches.SetBuiltinVector(staticST, renderer.GetLightmapST(kStaticLightmap).GetPtr());
        m_Batches.SetBuiltinVector(dynamicST, renderer.GetLightmapST(kDynamicLightmap).GetPtr());
        m_AtDefault = false;
    }
    else if (!m_AtDefault)
        Reset();
}

void LightmapSTState::ApplyLightmapMatrix(const BaseRenderer& renderer, bool staticallyBatched)
{
    static const int index = BuiltinMatrixIndexOf("kyvex_LightmapMatrix");
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (!staticallyBatched && IsLightmapped(renderer))
    {
        // The scale goes on the diagonal and the offset into the fourth column: (0.5, 0.5, 0.25,
        // 0) maps u = 1 to 0.5 + 0.25 = 0.75.
        const Vector4f& st = renderer.GetLightmapST(kStaticLightmap);
        matrix.Get(0, 0) = st.x;
        matrix.Get(1, 1) = st.y;
        matrix.Get(0, 3) = st.z;
        matrix.Get(1, 3) = st.w;
    }
    m_Batches.GetDevice().GetBuiltinParamValues().Matrix(index) = matrix;
}

// The pass and lights members take no part in this comparison.
bool PassStateKey::Differs(const PassStateKey& a, const PassStateKey& b)
{
    if (a.material != b.material || a.shader != b.shader || a.passField != b.passField ||
        a.propertiesHash != b.propertiesHash || a.lightmapIndices != b.lightmapIndices)
        return true;
    auto signClass = [](float fade) { return fade > 0.0f ? 1 : fade < 0.0f ? -1 : 0; };
    if (signClass(a.lodFade) != signClass(b.lodFade))
        return true;
    if (a.lodFade < 0.0f)
        return std::fabs(a.lodFade - b.lodFade) > 1e-6f;
    // Fades of 0.50 and 0.55 both fall into step 8 and count as equal, while 0.57 gives 9.12, step
    // 9, and needs a new set-up.
    return std::floor(16.0f * a.lodFade) != std::floor(16.0f * b.lodFade);
}
