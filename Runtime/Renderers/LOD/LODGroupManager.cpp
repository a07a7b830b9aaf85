/*
 * Keeps one record per LOD group and, for each camera, turns distance or orthographic size into a
 * mask of levels to show and a fade value. UpdateLODGroupData converts relative screen heights
 * into switch distances and fade codes, SelectLODs compares them with the camera, and
 * CalculateLODFade turns the outcome into one renderer's fade. Masks and fades carry over between
 * updates, which is what time-based cross-fades advance on. Records and per-camera arrays share
 * one index, so adding or removing a record is repeated in each camera state.
 */
#include "Runtime/Renderers/LOD/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr int kBillboardRendererClassID = 227;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

bool IsAnimated(uint32_t code) { return (code & 0x80000001u) == 0x80000001u; }
float AsFloat(uint32_t code) { return std::bit_cast<float>(code); }

bool LastLODIsBillboard(LODGroup& group)
{
    const LOD& last = group.GetLOD(group.GetLODCount() - 1);
    if (last.renderers.size() != 1)
        return false;
    Renderer* renderer = last.renderers[0].renderer.Resolve();
    return renderer != nullptr && renderer->IsDerivedFromClassID(kBillboardRendererClassID);
}

// True when it handled the case.
bool AnimateCrossFade(uint32_t code, uint16_t b, uint16_t& mask, float& fade, float step)
{
    if (step <= 0.0f)
        return false;
    // In a two-bit mask the fade is the weight of the finer level. Moving away therefore runs it
    // from 1 to 0 and approaching from 0 to 1. A camera that turns back during a fade continues
    // from the value reached, if the newly selected level's code allows that direction.
    const uint16_t finer = uint16_t(b >> 1), coarser = uint16_t(b << 1);
    if ((code & 2u) != 0)
    {
        if (mask == finer)
        {
            mask = uint16_t(b | finer);
            fade = 1.0f;
            return true;
        }
        if (mask == (b | finer))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = b;
                fade = 0.0f;
            }
            return true;
        }
    }
    if (mask == coarser)
    {
        mask = uint16_t(b | coarser);
        fade = 0.0f;
        return true;
    }
    if (mask == (b | coarser))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = b;
            fade = 0.0f;
        }
        return true;
    }
    // The old mask is no neighbour of b, for instance after a jump over several levels, so there
    // is no pair to blend and the caller switches at once.
    return false;
}

// LOD i is selected at `distance` (camera distance x camera factor, or the
// orthographic factor); `previous` is where its range begins.
void ApplySelected(const LODGroupData& r, int i, uint16_t b, float distance, float previous, uint16_t& mask,
                   float& fade, float step)
{
    const uint32_t code = r.fades[i];
    const float d = r.switchDistances[i];
    if (AsFloat(code) > 0.0f)
    {
        // The band ends at the switch distance and depends on distance alone. With d = 30 and a
        // band of 15, distance 24 leaves g = 6 and a fade of 0.4. For the last level the second
        // bit is the culled one, so it fades into nothing.
        const float g = d - distance;
        if (g >= AsFloat(code))
        {
            mask = b;
            fade = 0.0f;
        }
        else
        {
            mask = uint16_t(b | (b << 1));
            fade = g / AsFloat(code);
        }
        return;
    }
    if (code == kLODFadePercentage)
    {
        mask = b;
        // Progress through the level's range: from 10 to 20, distance 15 gives 0.5. Equal ends
        // would divide by zero and count as 0.
        fade = d != previous ? (distance - previous) / (d - previous) : 0.0f;
        return;
    }
    if (IsAnimated(code) && AnimateCrossFade(code, b, mask, fade, step))
        return;
    mask = b;
    fade = 0.0f;
}

// Beyond the last LOD: b is the bit after it; an animated last LOD fades out.
void FadeOutBeyondLast(const LODGroupData& r, uint16_t b, uint16_t& mask, float& fade, float step)
{
    const uint16_t last = uint16_t(b >> 1);
    if (r.lodCount > 0 && IsAnimated(r.fades[r.lodCount - 1]) && step > 0.0f)
    {
        if (mask == last)
        {
            mask = uint16_t(b | last);
            fade = 1.0f;
            return;
        }
        if (mask == (b | last))
        {
            fade -= step;
            if (fade > 0.0f)
                return;
        }
    }
    mask = b;
    fade = 0.0f;
}
// Manager indices are handles of this allocator minus 1; it is made before
// any manager (static initialisation) and outlives them all.
VersionedHandleAllocator gManagerIndices(kMemRenderer);
LODGroupManager* gLODGroupManager = nullptr;

void CreateLODGroupManager(void*)
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = new LODGroupManager(kMemRenderer);
}

void DestroyLODGroupManager(void*)
{
    delete gLODGroupManager;
    gLODGroupManager = nullptr;
}

int sRegistered = RegisterInitAndCleanupStatic(0, CreateLODGroupManager, DestroyLODGroupManager, 0, nullptr);
} // namespace

LODGroupManager::LODGroupManager(MemLabelIdentifier label)
    : m_Label(label), m_ManagerIndex(int(gManagerIndices.AllocateIndex()) - 1), m_Records(1)
{
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* camera : m_Cameras)
        delete camera;
    gManagerIndices.FreeIndex(uint32_t(m_ManagerIndex + 1));
}

LODGroupManager& GetLODGroupManager()
{
    CreateLODGroupManager(nullptr);
    return *gLODGroupManager;
}

size_t GetLODGroupManagerIndexCount() { return gManagerIndices.GetHandedOutCount(); }

void CollectLODGroupManagers(Camera& camera, std::vector<LODGroupManager*>& managers, int flags)
{
    // Taken first, because creating the manager hands out an index and the count below has to
    // include it.
    LODGroupManager& own = GetLODGroupManager();
    managers.resize(std::max<size_t>(GetLODGroupManagerIndexCount(), 1), nullptr);
    managers[size_t(own.GetManagerIndex())] = &own;
    ITerrainManager* terrain = GetITerrainManager();
    if ((flags & kCollectLODGroupManagersWithoutTerrain) == 0 && terrain != nullptr)
        terrain->CollectTreeLODData(camera, managers.data(), managers.size());
}

int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& referencePoint, float worldSize)
{
    const int index = int(m_Records.size());
    m_Records.emplace_back();
    UpdateLODGroupData(index, group, referencePoint, worldSize);
    for (CameraLODData* camera : m_Cameras)
        camera->AddGroup();
    return index;
}

void LODGroupManager::UpdateLODGroupData(int index, LODGroup& group, const Vector3f& referencePoint, float worldSize)
{
    LODGroupData& r = m_Records[size_t(index)];
    r = LODGroupData();
    r.referencePoint = referencePoint;
    r.worldSize = worldSize;
    r.group = &group;
    const int count = std::min(group.GetLODCount(), kMaximumLODLevels);
    r.lodCount = count;
    if (count == 0)
        return;
    const int mode = group.GetFadeMode();
    // Levels before k use the percentage fade, those from k on can cross-fade. Mode 2 with four
    // levels gives k = 3, or k = 2 when the last level is a single billboard.
    int k = 0;
    if (mode == 2)
        k = count < 2 ? 0 : LastLODIsBillboard(group) ? count - 2 : count - 1;
    // Level 0's range starts at height 1, the full screen height. A distance band covers
    // fadeTransitionWidth of a level's height range: size 6, heights 0.6 to 0.2 and width 0.5
    // start it at height 0.4, distance 15, so the code is 30 - 15 = 15.
    float largest = 0.0f, previousHeight = 1.0f;
    for (int i = 0; i < count; ++i)
    {
        const LOD& lod = group.GetLOD(i);
        const float h = lod.screenRelativeHeight;
        // The camera distance, scaled by the factor in SelectLODs, at which the object shrinks to
        // height h: size 6 and h = 0.2 give 30.
        r.switchDistances[i] = worldSize / h;
        if (std::fabs(worldSize) > 1e-6f)
        {
            if (i >= k && mode != 0)
            {
                // Level k has no cross-fading finer neighbour, so between levels it fades only
                // when approached from the coarser side.
                if (group.GetAnimateCrossFading())
                    r.fades[i] = i > k ? kLODFadeAnimatedBoth : kLODFadeAnimatedApproach;
                else if (lod.fadeTransitionWidth > 1e-5f)
                    r.fades[i] = std::bit_cast<uint32_t>(
                        r.switchDistances[i] - worldSize / (h + lod.fadeTransitionWidth * (previousHeight - h)));
            }
            else if (i < k && mode == 2)
                r.fades[i] = kLODFadePercentage;
        }
        largest = std::max(largest, r.switchDistances[i]);
        previousHeight = h;
    }
    r.cullDistance = largest * largest;
}

void LODGroupManager::UpdateLODGroupReferencePoint(int index, const Vector3f& referencePoint)
{
    m_Records[size_t(index)].referencePoint = referencePoint;
}

void LODGroupManager::RemoveLODGroup(int index)
{
    LODGroupData& last = m_Records.back();
    // The group that owns the last record learns its new index before the record moves. When
    // `index` is the last record itself, the copy changes nothing.
    if (last.group != nullptr)
        last.group->SetGroupIndex(index);
    m_Records[size_t(index)] = last;
    m_Records.pop_back();
    for (CameraLODData* camera : m_Cameras)
        camera->RemoveGroup(size_t(index));
}

void LODGroupManager::ReserveLODGroups(size_t count)
{
    m_Records.reserve(count);
    for (CameraLODData* camera : m_Cameras)
        camera->Reserve(count);
}

void LODGroupManager::ClearLODGroups()
{
    m_Records.resize(1);
    for (CameraLODData* camera : m_Cameras)
        camera->ClearGroups();
}

LODDataView LODGroupManager::GetLODDataForCamera(const CullingParameters& parameters, Camera* camera, float deltaTime)
{
    auto found = std::find_if(m_Cameras.begin(), m_Cameras.end(),
                              [camera](const CameraLODData* data) { return data->GetCamera() == camera; });
    CameraLODData* data = found != m_Cameras.end() ? *found : nullptr;
    if (data == nullptr)
    {
        data = new CameraLODData(camera, m_Records.size(), m_Label);
        m_Cameras.push_back(data);
    }
    LODDataView view;
    if (data->BeginUpdate(view))
        SelectLODs(parameters, view, deltaTime);
    return view;
}

void LODGroupManager::SelectLODs(const CullingParameters& parameters, LODDataView& view, float deltaTime) const
{
    // In perspective, factor times distance is the view height there divided by the bias; at 90
    // degrees and bias 1 it is 2 x distance. A bias of 2 halves the value, so each level lasts
    // twice as far.
    const float factor = parameters.isOrthographic
                             ? 2.0f * parameters.orthographicSize / m_LODBias
                             : 2.0f * std::tan(parameters.fieldOfView * kDegreesToRadians * 0.5f) / m_LODBias;
    const int first = m_MaximumLODLevel;
    const uint16_t m0 = uint16_t(1u << first);
    const float step = deltaTime / kCrossFadeDuration;
    view.fades[0] = 0.0f;
    for (size_t index = 1; index < view.count && index < m_Records.size(); ++index)
    {
        const LODGroupData& r = m_Records[index];
        uint16_t& mask = view.masks[index];
        float& fade = view.fades[index];
        // Beyond the last LOD: the bit after it (never shifted backwards).
        const uint16_t beyond = uint16_t(m0 << std::max(r.lodCount - first, 0));
        if (parameters.isOrthographic)
        {
            // An orthographic view has the same height at any depth, so the groups are all
            // compared with one value and their positions do not matter.
            int i = first;
            while (i < r.lodCount && !(r.switchDistances[i] > factor))
                ++i;
            if (i < r.lodCount)
                ApplySelected(r, i, uint16_t(m0 << (i - first)), factor, i == 0 ? 0.0f : r.switchDistances[i - 1],
                              mask, fade, step);
            else
                FadeOutBeyondLast(r, beyond, mask, fade, step);
            continue;
        }
        const Vector3f offset = parameters.lodPosition - r.referencePoint;
        const float x = Dot(offset, offset) * factor * factor;
        if (x > r.cullDistance)
        {
            FadeOutBeyondLast(r, beyond, mask, fade, step);
            continue;
        }
        int i = first;
        while (i < r.lodCount && !(x < r.switchDistances[i] * r.switchDistances[i]))
            ++i;
        if (i >= r.lodCount)
        {
            // Within the cull distance, yet no level matched, as when x equals it exactly or
            // `first` lies past the last level. Mask 0 shows no level and drops a running fade.
            mask = 0;
            fade = 0.0f;
            continue;
        }
        // Level 0 starts at worldSize, where the object fills the screen height. A closer camera
        // makes a percentage fade negative, which CalculateLODFade returns as 0.
        ApplySelected(r, i, uint16_t(m0 << (i - first)), std::sqrt(x),
                      i == 0 ? r.worldSize : r.switchDistances[i - 1], mask, fade, step);
    }
}

void LODGroupManager::RemoveCamera(Camera* camera)
{
    auto found = std::find_if(m_Cameras.begin(), m_Cameras.end(),
                              [camera](const CameraLODData* data) { return data->GetCamera() == camera; });
    if (found == m_Cameras.end())
        return;
    delete *found;
    m_Cameras.erase(found);
}

void LODGroupManager::RemoveExpiredCameraData()
{
    auto expired = [](CameraLODData* data) {
        if (!data->IsExpired(kCrossFadeDuration))
            return false;
        // remove_if calls this once per element, so an expired state is deleted once and the
        // erased tail is not dereferenced again.
        delete data;
        return true;
    };
    m_Cameras.erase(std::remove_if(m_Cameras.begin(), m_Cameras.end(), expired), m_Cameras.end());
}

float LODGroupManager::CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint16_t* masks,
                                        const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t b = masks[groupIndex];
    float f = fades[groupIndex];
    // With one level showing, only a percentage fade can be non-zero; it is returned negated, so
    // 0.5 becomes -0.5.
    if (std::popcount(b) == 1)
        return f < 0.0f ? 0.0f : -f;
    if ((b & rendererMask) == b)
        return 0.0f;
    // With b = 6 the finer level is bit 1. A renderer with bit 2 alone takes the complement, 0.7
    // when the finer one has 0.3.
    const uint32_t finer = b & (~b + 1); // lowest set bit
    if ((rendererMask & finer) == 0)
        f = 1.0f - f;
    // Clamping keeps 0, 0.5 and 1 out of the result: 1.0 becomes 0.9999 and 0.5 becomes 0.4999.
    return f <= 0.5f ? std::clamp(f, 0.0001f, 0.4999f) : std::clamp(f, 0.5001f, 0.9999f);
}
