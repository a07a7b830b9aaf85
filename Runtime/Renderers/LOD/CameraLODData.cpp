/*
 * Keeps one camera's LOD masks and fades in two parallel arrays and limits how often they are
 * recomputed. BeginUpdate fills the view on every call, but returns true only when the interval
 * has passed.
 */
#include "Runtime/Renderers/LOD/CameraLODData.h"

#include "Runtime/Platform/PlatformTime.h"

namespace
{
CameraLODData::Clock gClock = GetTimeSinceStartup;

// The 32-bit float 0.001 widened: the minimum time between two due updates.
constexpr double kUpdateInterval = double(0.001f);
}

void CameraLODData::SetClock(Clock clock)
{
    gClock = clock ? clock : GetTimeSinceStartup;
}

CameraLODData::CameraLODData(Camera* camera, size_t groupSlotCount, MemLabelIdentifier label)
    : m_Camera(camera), m_Masks(groupSlotCount, uint16_t(0), label), m_Fades(groupSlotCount, 0.0f, label)
{
}

bool CameraLODData::IsExpired(float threshold) const
{
    // Subtracted in double and narrowed afterwards, so a long uptime does not cost precision.
    const float elapsed = float(gClock() - m_LastUpdateTime);
    return elapsed > threshold;
}

bool CameraLODData::BeginUpdate(LODDataView& view)
{
    view.masks = m_Masks.data();
    view.fades = m_Fades.data();
    view.count = m_Masks.size();
    const double now = gClock();
    if (now - m_LastUpdateTime <= kUpdateInterval)
        return false;
    m_LastUpdateTime = now;
    return true;
}

void CameraLODData::AddGroup()
{
    m_Masks.push_back(0);
    m_Fades.push_back(0.0f);
}

void CameraLODData::RemoveGroup(size_t index)
{
    // Removing the last entry copies it onto itself before the pop.
    m_Masks[index] = m_Masks.back();
    m_Fades[index] = m_Fades.back();
    m_Masks.pop_back();
    m_Fades.pop_back();
}

void CameraLODData::Reserve(size_t count)
{
    m_Masks.reserve(count);
    m_Fades.reserve(count);
}

void CameraLODData::ClearGroups()
{
    // Shrinking to one leaves entry 0 with its existing zeros.
    m_Masks.resize_uninitialized(1);
    m_Fades.resize_uninitialized(1);
}
