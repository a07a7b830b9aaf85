#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr UInt32 kHiddenInInspector = 0x800;
// Due at the next processing of delayed calls.
constexpr float kDestroyNow = -100.0f;
const DefaultVertexFormatRef kTrailVertexFormat{kLineVertexChannels};
const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

void OnTransformChanged(Object* receiver, int, MessageData&) { static_cast<TrailRenderer*>(receiver)->TransformMoved(); }

double GameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

Transform* TransformOf(const Renderer& renderer)
{
    return renderer.GetGameObject() != nullptr ? static_cast<Transform*>(renderer.GetGameObject()->QueryTransform())
                                               : nullptr;
}

// The five keys as stored: a "Gradient" of "m_Color[0]" .. "m_Color[4]".
template<class TransferFunction>
struct StoredColorKeys
{
    ColorRGBA32* keys;
    static const char* GetTypeString() { return "Gradient"; }
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kLineColorKeyCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                                               "m_Color[4]"};
        for (int i = 0; i < kLineColorKeyCount; ++i)
            TransferPackedColor(transfer, keys[i], kNames[i], 0);
    }
};

void SetDefaultKeys(ColorRGBA32* keys)
{
    std::fill(keys, keys + kLineColorKeyCount - 1, kOpaqueWhite);
    keys[kLineColorKeyCount - 1] = ColorRGBA32(255, 255, 255, 0);
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelIdentifier label, int mode) : Renderer(kRendererTrail, label, mode)
{
    SetDefaultKeys(m_Colors);
}

void TrailRenderer::RegisterClass()
{
    RegisterClassAfterBase<TrailRenderer, Renderer>("TrailRenderer", false);
}

void TrailRenderer::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, OnTransformChanged, kMessageParameterInt);
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kHiddenInInspector);
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth", kHiddenInInspector);
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth", kHiddenInInspector);
    StoredColorKeys<TransferFunction> keys{m_Colors};
    transfer.Transfer(keys, "m_Colors", kHiddenInInspector);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadPoints = false;
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TrailRenderer)

void TrailRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    SetDefaultKeys(m_Colors);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_WasMoved = true;
    m_Points.clear();
    m_PointTimes.clear();
}

void TrailRenderer::TransformMoved()
{
    TransformChanged();
    m_WasMoved = true;
}

void TrailRenderer::SetWidth(float start, float end)
{
    m_LineParameters.startWidth = start;
    m_LineParameters.endWidth = end;
}

float TrailRenderer::HalfWidth() const { return std::max(m_LineParameters.startWidth, m_LineParameters.endWidth) * 0.5f; }

void TrailRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    const double now = GameTime();
    while (!m_PointTimes.empty() && now > m_PointTimes.back() + m_Time)
    {
        m_PointTimes.pop_back();
        m_Points.pop_back();
    }
    Transform* transform = TransformOf(*this);
    if (m_WasMoved && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        if (m_Points.empty() || SqrMagnitude(m_Points.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_PointTimes.push_front(now);
        }
        const float h = HalfWidth();
        m_TrailBounds.Encapsulate(m_Points.front() - Vector3f(h, h, h));
        m_TrailBounds.Encapsulate(m_Points.front() + Vector3f(h, h, h));
        SetDirty();
    }
    if (m_Points.size() > 1)
        m_HadPoints = true;
    else if (m_Autodestruct && m_HadPoints && IsInPlayMode() && GetGameObject() != nullptr)
        DestroyObjectDelayed(GetGameObject(), kDestroyNow);
    SetQueuedForUpdate(true);
    m_WasMoved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    m_TransformInfo.worldAABB = m_TrailBounds.ToAABB();
    InverseTransformAABB(m_TransformInfo.worldAABB, transform->GetPosition(), transform->GetRotation(),
                         m_TransformInfo.localAABB);
}

void TrailRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    const int count = static_cast<int>(m_Points.size());
    Transform* transform = TransformOf(*this);
    if (count < 2 || transform == nullptr)
        return;
    LinePointScratch scratch(count);
    Vector3f* points = scratch.Get();
    std::copy(m_Points.begin(), m_Points.end(), points);
    // The ribbon starts exactly at the object.
    points[0] = transform->GetPosition();
    MinMaxAABB bounds;
    m_LineParameters.colorKeys = m_Colors;
    m_LineParameters.outBounds = &bounds;
    const bool drawn =
        DrawLineStrip(device, m_LineParameters, points, count, m_CustomProperties, channels, kTrailVertexFormat);
    m_LineParameters.colorKeys = nullptr;
    m_LineParameters.outBounds = nullptr;
    if (!drawn)
        return;
    const float h = HalfWidth();
    bounds.m_Min = bounds.m_Min - Vector3f(h, h, h);
    bounds.m_Max = bounds.m_Max + Vector3f(h, h, h);
    // Bounds follow the expiring points one draw later.
    if (std::memcmp(&bounds, &m_TrailBounds, sizeof(MinMaxAABB)) != 0)
    {
        m_TrailBounds = bounds;
        SetDirty();
    }
}
