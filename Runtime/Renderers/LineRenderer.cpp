/*
 * Keeps a polyline with its widths and colours and turns it into a strip at draw time. Loading,
 * resetting and SetPositions fill m_Positions and set the visibility to match; UpdateTransformInfo
 * then derives the local and world boxes from the same points. Render copies the points, in world
 * space, to scratch memory and hands them with m_Parameters to DrawLineStrip.
 */
#include "Runtime/Renderers/LineRenderer.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
constexpr UInt32 kHiddenInInspector = 0x800;
const DefaultVertexFormatRef kLineVertexFormat{kLineVertexChannels};

// The stored widths and colours of the parameters.
template<class TransferFunction>
struct StoredLineParameters
{
    // A reference, so a load writes straight into the renderer's own m_Parameters. The transient
    // pointers and view matrix of LineParameters stay out of the stored data.
    LineParameters& parameters;
    static const char* GetTypeString() { return "LineParameters"; }
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parameters.startWidth, "startWidth", kHiddenInInspector);
        transfer.Transfer(parameters.endWidth, "endWidth", kHiddenInInspector);
        TransferPackedColor(transfer, parameters.m_StartColor, "m_StartColor", kHiddenInInspector);
        TransferPackedColor(transfer, parameters.m_EndColor, "m_EndColor", kHiddenInInspector);
    }
};
} // namespace

LineRenderer::LineRenderer(MemLabelIdentifier label, int mode) : Renderer(kRendererLine, label, mode)
{
    // Hidden until two points are there: loading, resetting or SetPositions turns it on.
    SetVisible(false);
}

void LineRenderer::RegisterClass()
{
    RegisterClassAfterBase<LineRenderer, Renderer>("LineRenderer", false);
}

void LineRenderer::InitializeClass()
{
    // Data that stored the flag as m_WorldSpace still loads into the field Transfer calls
    // m_UseWorldSpace.
    RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kHiddenInInspector);
    StoredLineParameters<TransferFunction> parameters{m_Parameters};
    transfer.Transfer(parameters, "m_Parameters", kHiddenInInspector);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LineRenderer)

void LineRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    SetVisible(m_Positions.size() > 1);
    if (!(mode & 1))
        SetDirty();
}

void LineRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_UseWorldSpace = true;
    m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    m_Parameters.m_StartColor = m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransformForRendering();
    // Comes before the bounds test because the local-space branch below multiplies by worldMatrix.
    if (m_TransformDirty && transform != nullptr)
        m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& point : m_Positions)
        box.Encapsulate(point);
    // No points: the zero box, not an inverted one.
    const AABB bounds = m_Positions.empty() ? AABB::zero : box.ToAABB();
    // World points give the world box directly and the local box through the inverse matrix; local
    // points go the other way round. The default points (0, 0, 0) and (0, 0, 1) give a box centred
    // on (0, 0, 0.5).
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = bounds;
        const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f();
        TransformAABBByMatrix(bounds, worldToLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = bounds;
        TransformAABBByMatrix(bounds, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

void LineRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    // The scene re-reads bounds that changed while the renderer was queued.
    if (m_BoundsDirty)
        SetDirty();
}

void LineRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    const int count = static_cast<int>(m_Positions.size());
    if (count < 2)
        return;
    LinePointScratch scratch(count);
    Vector3f* points = scratch.Get();
    Transform* transform = GetGameObject() != nullptr ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr;
    // The strip builder expects world points, so local ones go through the transform here; with no
    // transform to be had they are used as they stand.
    for (int i = 0; i < count; ++i)
        points[i] = m_UseWorldSpace || transform == nullptr ? m_Positions[size_t(i)]
                                                              : transform->TransformPoint(m_Positions[size_t(i)]);
    MinMaxAABB unused;
    // The strip build grows a box through this pointer. The result is dropped here, and the
    // pointer is reset after the draw because it would otherwise outlive the local it points to.
    m_Parameters.outBounds = &unused;
    DrawLineStrip(device, m_Parameters, points, count, m_CustomProperties, channels, kLineVertexFormat);
    m_Parameters.outBounds = nullptr;
}

void LineRenderer::SetPositions(const Vector3f* points, int count)
{
    // The source must not lie inside m_Positions itself, for instance the data of GetPositions():
    // vector::assign forbids that. A count of 0 empties the line and hides it.
    m_Positions.assign(points, points + count);
    SetVisible(count > 1);
    SetDirty();
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    // The stored points are not converted: (0, 0, 1) keeps its numbers and is merely read in the
    // other space from now on.
    m_UseWorldSpace = world;
    SetDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    // Nothing is marked dirty: the bounds come from the points alone, and Render reads the widths
    // afresh at each draw.
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.m_StartColor = start;
    m_Parameters.m_EndColor = end;
}
