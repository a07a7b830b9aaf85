/*
 * Keeps the list of active reflection probes and turns it into flat arrays, from which it picks
 * the two probes that light a renderer and how to mix them. RebuildProbeData fills the arrays and
 * gives each probe its index into them; the later lookups and single-entry updates depend on that
 * index, so a rebuild has to follow changes to the list. Selection gathers the boxes that overlap
 * the renderer, sorts them, writes the best two into a blend record and computes the share of the
 * first. The default reflection fills any slot left over. The free functions at the end serve
 * single renderers, for reflections and for light probes, with fallbacks when no probe applies.
 */
#include "Runtime/Lighting/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
ReflectionProbes* gReflectionProbes = nullptr;

// Floor for volumes. It keeps boxes that merely touch above zero and keeps the divisions in
// CalculateBlendFactor from dividing by zero.
constexpr float kMinimumOverlap = 0.00001f;

Texture* ResolveProbeTexture(int instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture.Resolve();
}

TextureID BlackCubeID()
{
    // Yields 0 when there is no builtin black cube, so callers that compare against it have to
    // rule out 0 first.
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

TextureID BlackTextureIDFor(int type) { return type == kReflectionProbeCube ? BlackCubeID() : GetBuiltinBlackTextureID(); }

// The volume of the overlap of two boxes, faces included; -1 when apart.
float OverlapVolume(const AABB& a, const AABB& b)
{
    const Vector3f lo = Max(a.GetMin(), b.GetMin()), hi = Min(a.GetMax(), b.GetMax());
    // Written as a negated test so that a NaN corner, for which every comparison fails, counts as
    // apart.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
        return -1.0f;
    // Two cubes of edge 2, centered at x = 0 and x = 1, share 1 * 2 * 2 = 4. Boxes that only touch
    // give 0, which is raised to the floor, so the caller can tell them from -1.
    return std::max(kMinimumOverlap, (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z));
}

AABB UnionOf(const AABB& a, const AABB& b)
{
    return MinMaxAABB(Min(a.GetMin(), b.GetMin()), Max(a.GetMax(), b.GetMax())).ToAABB();
}

// NaN weights and distances sort as the smallest values.
float SortKey(float value) { return std::isnan(value) ? -std::numeric_limits<float>::infinity() : value; }

// Higher importance, then the clearly larger overlap, then the nearer box.
// Overlaps within the tolerance fall through to the distance: used only by
// the bounded insertion sort below, which never walks off the array
// whatever the comparator answers.
bool ComesBefore(const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float wa = SortKey(a.weight), wb = SortKey(b.weight);
    // The square is compared, so the tolerance on the overlap itself is about 0.003. Overlaps of
    // 2.000 and 2.002 count as equal and the distance decides; 2.00 and 2.01 do not. Two NaN
    // weights give a NaN difference, which also falls through.
    const float difference = wa - wb;
    if (difference * difference > 0.00001f)
        return wa > wb;
    // A NaN distance counts as infinitely far, so it never beats a finite one.
    const float da = std::isnan(a.distance) ? std::numeric_limits<float>::infinity() : a.distance;
    const float db = std::isnan(b.distance) ? std::numeric_limits<float>::infinity() : b.distance;
    return da < db;
}

void FillSlot(ReflectionProbeBlendSlot& slot, const AABB& box, const ReflectionProbeCubeEntry& entry)
{
    slot.boxCenter = box.m_Center;
    slot.boxExtents = box.m_Extent;
    slot.texture = entry.texture;
    slot.decode = entry.decode;
    slot.position = entry.position;
    slot.boxProjection = entry.boxProjection;
}
} // namespace

// Insertion sort in place, best candidate first. An entry moves only past those it strictly beats,
// so two that compare equal are not swapped. Counts of 0 and 1 skip the loop.
void SortReflectionProbeCandidates(ReflectionProbeCandidate* candidates, size_t count)
{
    for (size_t i = 1; i < count; ++i)
    {
        const ReflectionProbeCandidate moving = candidates[i];
        size_t j = i;
        // The bound is tested before the comparison, so j - 1 is never taken at 0.
        while (j > 0 && ComesBefore(moving, candidates[j - 1]))
        {
            candidates[j] = candidates[j - 1];
            --j;
        }
        candidates[j] = moving;
    }
}

ReflectionProbes::~ReflectionProbes() { FreeRenderContexts(); }

void ReflectionProbes::CreateInstance()
{
    // Calling it again keeps the existing instance and its probes.
    if (gReflectionProbes == nullptr)
        gReflectionProbes = new ReflectionProbes;
}

void ReflectionProbes::DestroyInstance()
{
    // The global still points at the manager while its destructor frees the render contexts; it is
    // cleared afterwards, so a later CreateInstance starts anew.
    delete gReflectionProbes;
    gReflectionProbes = nullptr;
}

// May be null, for callers that must not bring the manager into being; GetReflectionProbes creates
// it on demand.
ReflectionProbes* GetReflectionProbesPtr() { return gReflectionProbes; }

ReflectionProbes& GetReflectionProbes()
{
    ReflectionProbes::CreateInstance();
    return *gReflectionProbes;
}

// The list holds plain pointers and does not check for duplicates. A probe must be added once and
// removed before it is destroyed. It takes part in selection only after the next rebuild.
void ReflectionProbes::AddProbe(ReflectionProbe& probe) { m_Probes.push_back(&probe); }

bool ReflectionProbes::IsListed(const ReflectionProbe* probe) const
{
    // Only addresses are compared and the probe is never read, so a pointer kept in a request can
    // be checked even if its probe has gone.
    return std::find(m_Probes.begin(), m_Probes.end(), probe) != m_Probes.end();
}

void ReflectionProbes::RemoveProbe(int probeInstanceID)
{
    const auto found = std::find_if(m_Probes.begin(), m_Probes.end(), [&](const ReflectionProbe* probe) {
        return probe->GetInstanceID() == probeInstanceID;
    });
    if (found == m_Probes.end())
        return;
    ReflectionProbe* probe = *found;
    // The last probe then takes the free place, so the list does not keep its order. The moved
    // probe's index stays right, because it refers to the box or card arrays and not to this list.
    probe->SetIndex(-1);
    *found = m_Probes.back();
    m_Probes.pop_back();
    // Its requests go; the others keep their order.
    const auto ofProbe = [probe](const ReflectionProbeRequest& request) { return request.probe == probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), ofProbe), m_Immediate.end());
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), ofProbe), m_Queue.end());
}

void ReflectionProbes::SetDefaultReflection(int textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    // The default texture and intensity reach renderers only through the default record, which the
    // rebuild writes.
    RebuildProbeData();
}

int ReflectionProbes::GetDefaultTextureInstanceID() const
{
    // The stored ID may name a texture that no longer exists; the builtin black cube then stands
    // in, or 0 if that is absent too.
    if (const Texture* texture = ResolveProbeTexture(m_DefaultTexture))
        return texture->GetInstanceID();
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : 0;
}

HDRDecodeValues ReflectionProbes::GetDefaultHDRDecodeValues() const
{
    return GetTextureHDRDecodeValues(ResolveProbeTexture(m_DefaultTexture), m_DefaultIntensity);
}

bool ReflectionProbes::AllReflectionsBlack() const
{
    const TextureID black = BlackCubeID();
    const auto isBlack = [black](const ReflectionProbeCubeEntry& entry) { return entry.texture == black; };
    // An ID of 0 would match entries that have no texture at all, so a missing black cube answers
    // false. With no cube probes the default alone decides. Card probes are not looked at.
    return black != 0 && m_DefaultRecord.slots[0].texture == black &&
           std::all_of(m_CubeEntries.begin(), m_CubeEntries.end(), isBlack);
}

// Starts from empty arrays each time, so indices handed out earlier are void. Boxes and cube
// entries run in parallel, as do card placements and card axes: one index must fit both arrays of
// a pair.
void ReflectionProbes::RebuildProbeData()
{
    m_Boxes.clear();
    m_CubeEntries.clear();
    m_CardPlacements.clear();
    m_CardAxes.clear();
    m_Boxes.reserve(m_Probes.size());
    m_CubeEntries.reserve(m_Probes.size());

    const Texture* defaultTexture = ResolveProbeTexture(m_DefaultTexture);
    ReflectionProbeBlendSlot slot;
    const float infinity = std::numeric_limits<float>::infinity();
    // The default reflection has no bounds, so its box reaches everywhere.
    slot.boxExtents = Vector3f(infinity, infinity, infinity);
    slot.texture = defaultTexture != nullptr ? defaultTexture->GetTextureID() : BlackCubeID();
    slot.decode = GetTextureHDRDecodeValues(defaultTexture, m_DefaultIntensity);
    // Both slots get the same content, so a renderer with no probe looks the same whatever its
    // blend factor.
    m_DefaultRecord.slots[0] = m_DefaultRecord.slots[1] = slot;
    m_DefaultRecord.blendFactor = 0.0f;

    // Cubes and cards are numbered separately. A list of cube, card, cube gets the indices 0, 0
    // and 1, so an index means something only together with the probe's type.
    for (ReflectionProbe* probe : m_Probes)
    {
        int index = 0;
        if (probe->GetType() == kReflectionProbeCube)
        {
            index = int(m_Boxes.size());
            m_Boxes.emplace_back();
            m_CubeEntries.emplace_back();
        }
        else if (probe->GetType() == kReflectionProbeCard)
        {
            index = int(m_CardPlacements.size());
            m_CardPlacements.emplace_back();
            m_CardAxes.emplace_back();
        }
        else
        {
            // Other types have no arrays; their 0 is never used for a lookup, since users check
            // the type as well.
            probe->SetIndex(0);
            continue;
        }
        UpdateProbeEntry(*probe, index);
    }
}

// Refreshes one entry in place from the probe's current state. The rebuild calls it for every
// probe, and CompleteRender for a single probe whose texture has just changed.
void ReflectionProbes::UpdateProbeEntry(ReflectionProbe& probe, int index)
{
    const Texture* texture = ResolveProbeTexture(probe.GetTextureInstanceID());
    const TextureID textureID = texture != nullptr ? texture->GetTextureID() : 0;
    probe.SetIndex(index);
    const HDRDecodeValues decode = GetTextureHDRDecodeValues(texture, probe.GetIntensityMultiplier());
    if (probe.GetType() == kReflectionProbeCube)
    {
        // A probe added since the last rebuild may still have an index that fits no entry. It is
        // passed over here and gets its entry with the next rebuild.
        if (index < 0 || size_t(index) >= m_Boxes.size())
            return;
        m_Boxes[index] = probe.GetWorldAABB();
        ReflectionProbeCubeEntry& entry = m_CubeEntries[index];
        entry.texture = textureID != 0 ? textureID : BlackCubeID();
        entry.decode = decode;
        entry.position = probe.GetPosition();
        entry.boxProjection = probe.GetBoxProjection() ? 1.0f : 0.0f;
        entry.importance = probe.GetImportance();
    }
    else if (probe.GetType() == kReflectionProbeCard)
    {
        if (index < 0 || size_t(index) >= m_CardPlacements.size())
            return;
        const Kyvex::GameObject* gameObject = probe.GetGameObject();
        const auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
        Matrix4x4f matrix;
        matrix.SetIdentity();
        // A probe without a transform is placed at the origin with unit scale.
        if (transform != nullptr)
            matrix = transform->GetLocalToWorldMatrixNoScale();
        const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        m_CardPlacements[index] = {matrix.GetPosition(), matrix.GetAxis(2)};
        ReflectionProbeCardAxes& axes = m_CardAxes[index];
        // Dividing by the scale makes a dot product with the axis give a position relative to the
        // card's size: with a scale of 4, a point 2 units along x gives 0.5. The floor keeps zero
        // and negative scales from spoiling the division.
        axes.axisX = matrix.GetAxis(0) / std::max(scale.x, 0.01f);
        axes.axisY = matrix.GetAxis(1) / std::max(scale.y, 0.01f);
        axes.texture = textureID != 0 ? textureID : GetBuiltinBlackTextureID();
        axes.decode = decode;
    }
}

// Swaps only texture and decode values and leaves box, position and index alone. A null texture
// means black of the matching kind, which is how RenderFaces hides all probes until its rebuild.
void ReflectionProbes::UpdateProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int index = probe.GetIndex();
    const int type = probe.GetType();
    const TextureID id = texture != nullptr ? texture->GetTextureID() : BlackTextureIDFor(type);
    const HDRDecodeValues decode = GetTextureHDRDecodeValues(texture, probe.GetIntensityMultiplier());
    if (type == kReflectionProbeCube && index >= 0 && size_t(index) < m_CubeEntries.size())
    {
        m_CubeEntries[index].texture = id;
        m_CubeEntries[index].decode = decode;
    }
    else if (type == kReflectionProbeCard && index >= 0 && size_t(index) < m_CardAxes.size())
    {
        m_CardAxes[index].texture = id;
        m_CardAxes[index].decode = decode;
    }
}

// Works on the arrays, not on the probes, so it sees the state of the last rebuild or entry
// update. The reference box is the renderer's own unless the anchor changes it, and both overlap
// and blending are measured against it.
void ReflectionProbes::SelectProbesForRenderer(const AABB& bounds, const Transform* anchor, int usage,
                                               ReflectionProbeBlendRecord& out) const
{
    AABB reference = bounds;
    dynamic_array<ReflectionProbeCandidate> candidates;
    candidates.reserve(m_Boxes.size());
    bool anchoredProbe = false;
    if (anchor != nullptr)
    {
        Kyvex::GameObject* gameObject = anchor->GetGameObject();
        const ReflectionProbe* probe = gameObject != nullptr ? gameObject->QueryComponent<ReflectionProbe>() : nullptr;
        AABB terrainBounds;
        ITerrainManager* terrains = GetITerrainManager();
        // An anchor that itself carries a cube probe picks that probe outright, whatever its
        // distance. The index check passes over a probe that has no entry yet.
        if (probe != nullptr && probe->GetType() == kReflectionProbeCube && probe->GetIndex() != -1 &&
            size_t(probe->GetIndex()) < m_Boxes.size())
        {
            // The weight of 1 is a placeholder: usage 3 below fixes the blend factor at 1 without
            // looking at it.
            candidates.push_back({probe->GetIndex(), 1.0f, probe->GetImportance(), 0.0f});
            anchoredProbe = true;
            usage = 3;
        }
        else if (gameObject != nullptr && terrains != nullptr && terrains->GetTerrainBounds(*gameObject, terrainBounds))
            reference = terrainBounds;
        else
            reference.m_Center = anchor->GetPosition();
    }
    if (!anchoredProbe)
    {
        for (size_t i = 0; i < m_Boxes.size(); ++i)
        {
            const float overlap = OverlapVolume(reference, m_Boxes[i]);
            if (overlap < 0.0f)
                continue;
            // The squared distance is enough for ordering and spares the root.
            const Vector3f offset = m_Boxes[i].m_Center - reference.m_Center;
            candidates.push_back({int(i), overlap, m_CubeEntries[i].importance, Dot(offset, offset)});
        }
        SortReflectionProbeCandidates(candidates.data(), candidates.size());
    }

    // Nothing overlaps, so both slots take the default reflection.
    if (candidates.empty())
    {
        out.slots[0] = m_DefaultRecord.slots[0];
        out.slots[1] = m_DefaultRecord.slots[1];
        out.blendFactor = 1.0f;
        return;
    }
    const ReflectionProbeCandidate& first = candidates[0];
    FillSlot(out.slots[0], m_Boxes[first.index], m_CubeEntries[first.index]);
    const bool second = candidates.size() > 1;
    if (second)
        FillSlot(out.slots[1], m_Boxes[candidates[1].index], m_CubeEntries[candidates[1].index]);
    else
        out.slots[1] = m_DefaultRecord.slots[1];

    // The factor is the share of slot 0; the rest goes to slot 1. Usage 3 therefore shows the
    // first probe alone, even when a second one overlaps.
    if (usage == 3)
        out.blendFactor = 1.0f;
    else if (second)
        out.blendFactor = CalculateBlendFactor(first.importance, m_Boxes[first.index], first.weight,
                                               candidates[1].importance, m_Boxes[candidates[1].index],
                                               candidates[1].weight, reference, usage);
    else
        out.blendFactor = CalculateBlendFactor(first.importance, m_Boxes[first.index], first.weight, -1, AABB::zero,
                                               0.0f, reference, usage);

    // Done last, so that the blend factor is computed from the probes' real boxes. Only the slots'
    // copies grow; the shared arrays stay as they are.
    for (ReflectionProbeBlendSlot& slot : out.slots)
    {
        if (!(slot.boxProjection > 0.0f))
            continue;
        // Box projection needs the renderer inside the box. If the box spans -5 to 5 on x and the
        // renderer reaches 6, the slot gets -5 to 6, which is center 0.5 and extent 5.5.
        const AABB grown = UnionOf(AABB(slot.boxCenter, slot.boxExtents), reference);
        slot.boxCenter = grown.m_Center;
        slot.boxExtents = grown.m_Extent;
    }
}

// Returns how much of the first probe to show, from the share of the renderer that each probe
// covers. A weight1 of 0 stands for no second probe; a real one is never below the overlap floor.
float ReflectionProbes::CalculateBlendFactor(int importance0, const AABB& box0, float weight0, int importance1,
                                             const AABB& box1, float weight1, const AABB& reference, int usage)
{
    const Vector3f e = reference.m_Extent;
    // A flat renderer of 2 by 2 by 0 would have no volume. Its overlap is raised to the same
    // floor, so full coverage still comes out as 1.
    const float volume = std::max(kMinimumOverlap, (2 * e.x) * (2 * e.y) * (2 * e.z));
    if (weight1 > 0.0f)
    {
        // The more important probe counts by its coverage alone, and the other fills the rest: an
        // overlap of 6 in a renderer of volume 8 gives 0.75.
        if (importance0 > importance1)
            return weight0 / volume;
        if (importance1 > importance0)
            return 1.0f - weight1 / volume;
        // At equal importance, a box inside the other is treated like the more important one, so a
        // small room wins over the hall around it.
        if (IsContainedInAABB(box0, box1))
            return weight0 / volume;
        if (IsContainedInAABB(box1, box0))
            return 1.0f - weight1 / volume;
        // Neither box stands out, so the overlaps are set against each other: 3 and 1 give 0.75.
        return weight0 / (weight0 + weight1);
    }
    // With a single probe, only usage 2 fades into the default in slot 1. An overlap of 2 in a
    // volume of 8 shows a quarter of the probe and three quarters of the default.
    if (usage == 2)
        return std::clamp(weight0 / volume, 0.0f, 1.0f);
    return 1.0f;
}

void GetReflectionProbeBlend(const BaseRenderer& renderer, const AABB& worldBounds,
                             const ReflectionProbeBlendRecord& defaults, ReflectionProbeBlendRecord& out)
{
    const ReflectionProbes* probes = GetReflectionProbesPtr();
    // The defaults come from the caller because there may be no manager to ask.
    if (renderer.GetReflectionProbeUsage() <= 0 || probes == nullptr)
    {
        out = defaults;
        return;
    }
    // If the anchor is unset or gone, the selection works from the renderer's own bounds.
    const Transform* anchor = InstanceIDToObjectOfClass<Transform>(renderer.GetProbeAnchor());
    probes->SelectProbesForRenderer(worldBounds, anchor, renderer.GetReflectionProbeUsage(), out);
}

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool blending, uint32_t singleProbeBits)
{
    // Two index values mean no lightmap. Any other, 0 included, means the renderer is lightmapped,
    // and one such index, static or dynamic, rules light probes out.
    const auto none = [](uint16_t index) { return index == 0xFFFE || index == 0xFFFF; };
    if (!none(renderer.GetLightmapIndex(kStaticLightmap)) || !none(renderer.GetLightmapIndex(kDynamicLightmap)))
        return false;
    const int usage = renderer.GetLightProbeUsage();
    // Usage 1 depends on the blending flag, usage 2 on the lowest of the single-probe bits; any
    // other usage takes no light probes.
    return (usage == 1 && blending) || (usage == 2 && (singleProbeBits & 1u) != 0);
}

// False means that no probe light applies and the caller must supply its own; GetProbeSH then
// falls back to the ambient probe. Usage 2 reads one fixed probe, usage 1 interpolates at the
// anchor or, without one, at the center of the bounds.
bool GetLightProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    const LightmapSettings& settings = GetLightmapSettings();
    switch (renderer.GetLightProbeUsage())
    {
    case 2: return settings.GetLightProbeCoefficients(renderer.GetLightProbeIndex(), out);
    case 1:
    {
        // A scene without probes lights its renderers with the ambient
        // probe, as if they used none: every renderer asks for probes by
        // default, and a scene that never placed any must not go black.
        if (!settings.HasLightProbeTetrahedra())
            return false;
        const Transform* anchor = InstanceIDToObjectOfClass<Transform>(renderer.GetProbeAnchor());
        const Vector3f position = anchor != nullptr ? anchor->GetPosition() : worldBounds.m_Center;
        // Cleared first because true is returned whatever the interpolation does, so the caller
        // relies on the contents of out.
        out.SetZero();
        settings.InterpolateLightProbes(position, renderer.ProbeCellHint(), out);
        return true;
    }
    default: return false;
    }
}

void GetProbeSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& ambient, bool allowed,
                SphericalHarmonicsL2& out)
{
    // When probes are not allowed, the renderer is not asked at all. After a failed lookup the
    // ambient value replaces out as a whole, so nothing partial remains.
    if (allowed && GetLightProbeSH(renderer, worldBounds, out))
        return;
    out = ambient;
}
