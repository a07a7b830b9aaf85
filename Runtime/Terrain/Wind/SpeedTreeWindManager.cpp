/*
 * Steps the shared wind of each registered asset and the local winds of renderers near radial
 * zones, and writes their values to shader property blocks. GetRendererWind picks a wind through
 * AcquireWind, which flags it as used. The next UpdateWinds, run from a player loop hook,
 * retargets and advances the flagged winds and clears the flags; the others only take the time.
 * ApplyWindProperties combines a wind's table with the renderer's own phases. The manager time
 * links these steps: it keys the cached global sum and shows whether a renderer has already
 * received the last phase increments.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace SpeedTreeWindModule
{
SpeedTreeWindManager* gManager = nullptr;

// "_WindEnabled" and the table vectors, in table order.
struct WindPropertyNames
{
    int32_t enabled;
    int32_t vectors[kWindShaderVectorCount];
    WindPropertyNames()
    {
        static const char* const kVectorNames[kWindShaderVectorCount] = {
            "_ST_WindVector",       "_ST_WindGlobal",           "_ST_WindBranch",      "_ST_WindBranchTwitch",
            "_ST_WindBranchWhip",   "_ST_WindBranchAnchor",     "_ST_WindBranchAdherences",
            "_ST_WindTurbulences",  "_ST_WindLeaf1Ripple",      "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",
            "_ST_WindLeaf2Ripple",  "_ST_WindLeaf2Tumble",      "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple",
        };
        enabled = FastPropertyName::GetOrCreateIndex("_WindEnabled");
        for (int i = 0; i < kWindShaderVectorCount; ++i)
            vectors[i] = FastPropertyName::GetOrCreateIndex(kVectorNames[i]);
    }
};
// The indices are resolved on the first call, which CreateSpeedTreeWindManager makes; later calls
// return the same set.
const WindPropertyNames& Names()
{
    static const WindPropertyNames names;
    return names;
}

// Declaring, clearing and copying billboard blocks loop over this list, but ApplyWindProperties
// names the same three vectors by hand when there is wind, so the two must change together.
constexpr int kBillboardVectors[] = {kWindVector, kWindVectorGlobal, kWindVectorBranchAdherences};

void UpdateWindsHook()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (gManager != nullptr && time != nullptr)
        gManager->UpdateWinds(static_cast<float>(time->GetCurTime()));
}

// The target of a summed zone vector: its direction and length, or the
// wind's own target direction with strength 0 when there is no wind.
void SetTargetFrom(SpeedTreeWind& wind, const Vector3f& sum)
{
    // A sum of (0.3, 0, 0.4) has length 0.5 and becomes direction (0.6, 0, 0.8) with strength 0.5.
    // The threshold below keeps the division away from zero.
    const float length = Magnitude(sum);
    if (length > 1e-6f)
        wind.SetTargetVector(Vector4f(sum.x / length, sum.y / length, sum.z / length, length));
    else
    {
        // Keeping the old direction lets the wind die down without also starting a turn.
        const Vector3f& direction = wind.GetTargetDirection();
        wind.SetTargetVector(Vector4f(direction.x, direction.y, direction.z, 0.0f));
    }
}

// The initialiser runs for its side effect, registering the create and destroy functions before
// any of them is called.
int gRegistered = RegisterInitAndCleanupStatic(0, CreateSpeedTreeWindManager, DestroySpeedTreeWindManager, 0, nullptr);
} // namespace SpeedTreeWindModule

using SpeedTreeWindModule::gManager;

SpeedTreeWindManager* GetSpeedTreeWindManagerPtr() { return gManager; }
// Valid only between creation and destruction, since the pointer is not checked; other callers use
// the Ptr form and test it.
SpeedTreeWindManager& GetSpeedTreeWindManager() { return *gManager; }

void CreateSpeedTreeWindManager(void*)
{
    SpeedTreeWindModule::Names();
    // A repeated create replaces the manager, and the winds registered with the old one are not
    // carried over.
    delete gManager;
    gManager = new SpeedTreeWindManager;
    GetPlayerLoopHooks().slots[kHookWindUpdate] = SpeedTreeWindModule::UpdateWindsHook;
}

void DestroySpeedTreeWindManager(void*)
{
    // Clears the slot only while it still holds this hook, so a function installed by someone else
    // stays.
    if (GetPlayerLoopHooks().slots[kHookWindUpdate] == SpeedTreeWindModule::UpdateWindsHook)
        GetPlayerLoopHooks().slots[kHookWindUpdate] = nullptr;
    delete gManager;
    gManager = nullptr;
}

SpeedTreeWindManager::SpeedTreeWindManager()
    : m_Pool(false, "SpeedTreeLocalWind", sizeof(SpeedTreeLocalWind), sizeof(SpeedTreeLocalWind) * kLocalWindsPerBubble)
{
}

// The pool frees every block still handed out with itself.
SpeedTreeWindManager::~SpeedTreeWindManager() = default;

// Compares addresses, not contents. The returned pointer is good only until m_Shared next grows or
// shrinks.
SpeedTreeWindManager::SharedWindEntry* SpeedTreeWindManager::FindShared(const SpeedTreeWind& wind)
{
    for (SharedWindEntry& entry : m_Shared)
        if (entry.wind == &wind)
            return &entry;
    return nullptr;
}

// A second registration returns before StepTo, so a wind already running is not put back to its
// idle table.
void SpeedTreeWindManager::RegisterWind(SpeedTreeWind& wind)
{
    if (FindShared(wind) != nullptr)
        return;
    m_Shared.push_back({&wind, false});
    wind.StepTo(false, m_Time);
}

// Local winds made from this asset hold their own copy of the parameters and carry on.
void SpeedTreeWindManager::UnregisterWind(SpeedTreeWind& wind)
{
    if (SharedWindEntry* entry = FindShared(wind))
        m_Shared.erase(m_Shared.begin() + (entry - m_Shared.data()));
}

// Adds direction times strength over the zones of one shape, so two equal zones blowing in
// opposite directions cancel to zero. The outputs of GetDirectionAt are read only when it returns
// true.
Vector3f SpeedTreeWindManager::SumZoneDirections(const AABB& bounds, int shape) const
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    ForEachWindZone([&](const WindZone& zone) {
        Vector3f direction;
        float strength;
        if (zone.mode == shape && zone.GetDirectionAt(bounds, direction, strength))
            sum += direction * strength;
    });
    return sum;
}

// Sums the parallel zones once per manager time; zone changes made while that time stands still
// are not seen. The valid flag forces the first sum whatever the stored times are.
Vector3f SpeedTreeWindManager::GetGlobalWind()
{
    if (!m_GlobalWindValid || m_GlobalWindTime != m_Time)
    {
        m_GlobalWind = SumZoneDirections(AABB(), kWindZoneParallel);
        m_GlobalWindTime = m_Time;
        m_GlobalWindValid = true;
    }
    return m_GlobalWind;
}

void SpeedTreeWindManager::UpdateWinds(float time)
{
    const Vector3f global = GetGlobalWind(); // still keyed by the previous step's time
    for (SharedWindEntry& entry : m_Shared)
    {
        if (entry.used)
        {
            SpeedTreeWindModule::SetTargetFrom(*entry.wind, global);
            entry.wind->StepTo(true, time);
            // The flag covers one step: a wind not acquired again before the next update is
            // skipped, and its idle span never enters a later step.
            entry.used = false;
        }
        else
            entry.wind->SkipTo(time);
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (local->used)
        {
            const AABB bounds(local->center, local->extents);
            // Radial zones are sampled at the bounds stored by the last AcquireWind, so each local
            // wind gets its own sum on top of the global one.
            SpeedTreeWindModule::SetTargetFrom(local->wind, global + SumZoneDirections(bounds, kWindZoneRadial));
            local->wind.StepTo(true, time);
            local->used = false;
        }
        else
            local->wind.SkipTo(time);
    }
    // Set last, because GetGlobalWind above must still match the sum cached under the old time.
    m_Time = time;
}

// Returns the shared wind, a local wind, or null when nothing blows. The slot belongs to the
// renderer and keeps its local wind between calls; this method fills it when a radial zone first
// reaches the bounds and empties it once the wind has settled.
SpeedTreeWind* SpeedTreeWindManager::AcquireWind(const AABB& bounds, SpeedTreeLocalWind*& slot,
                                                 SpeedTreeWindAsset& asset)
{
    const Vector3f global = GetGlobalWind();
    SpeedTreeWind& assetWind = asset.GetWind();
    SpeedTreeWind* shared = nullptr;
    // A calm global sum alone does not drop the shared wind: it is still handed out while its
    // target is non-zero or it is easing down.
    if (SharedWindEntry* entry = FindShared(assetWind))
        if (assetWind.GetTargetStrength() != 0.0f || assetWind.IsInTransition() || global != Vector3f(0, 0, 0))
        {
            entry->used = true;
            shared = entry->wind;
        }

    const Vector3f radial = SumZoneDirections(bounds, kWindZoneRadial);
    if (slot == nullptr)
    {
        if (radial == Vector3f(0.0f, 0.0f, 0.0f))
            return shared;
        void* block = m_Pool.Allocate();
        if (block == nullptr)
            return shared;
        // Only the wind member is constructed below, so the other fields rely on this zeroing for
        // their start values.
        std::memset(block, 0, sizeof(SpeedTreeLocalWind));
        slot = static_cast<SpeedTreeLocalWind*>(block);
        new (&slot->wind) SpeedTreeWind;
        // Copying the whole running wind keeps its direction, strength and phases, so the switch
        // to a local wind shows no jump.
        if (shared != nullptr)
            slot->wind = *shared;
        else
        {
            slot->wind.CopyParameters(assetWind);
            // Takes the manager time before a target is set, because a change starts from the last
            // step time, which is still -1 in a new wind.
            slot->wind.StepTo(true, m_Time);
        }
        SpeedTreeWindModule::SetTargetFrom(slot->wind, global + radial);
        // The list stays sorted by address, which the binary search in ReleaseLocalWind depends
        // on.
        m_LocalWinds.insert(std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), slot), slot);
    }
    slot->center = bounds.m_Center;
    slot->extents = bounds.m_Extent;

    const SpeedTreeWind& local = slot->wind;
    // With a global wind of (0.5, 0, 0) and a local target of direction (1, 0, 0) at strength 0.5
    // the difference is zero, and the local wind is released once its easing has ended.
    const Vector3f difference = global - local.GetTargetDirection() * local.GetTargetStrength();
    if (local.IsInTransition() || SqrMagnitude(difference) > kReleaseTolerance * kReleaseTolerance)
    {
        slot->used = true;
        return &slot->wind;
    }
    // Back at the global wind: the renderer no longer needs a wind of its own.
    ReleaseLocalWind(slot);
    slot = nullptr;
    return shared;
}

// Accepts null. The pointer comes by value, so the caller has to clear its own copy, as
// AcquireWind does.
void SpeedTreeWindManager::ReleaseLocalWind(SpeedTreeLocalWind* localWind)
{
    if (localWind == nullptr)
        return;
    auto at = std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), localWind);
    if (at != m_LocalWinds.end() && *at == localWind)
        m_LocalWinds.erase(at);
    // The wind was built by placement new, so its destructor is called by hand before the block
    // returns to the pool.
    localWind->wind.~SpeedTreeWind();
    m_Pool.Deallocate(localWind);
}

SpeedTreeWind* SpeedTreeWindManager::GetRendererWind(WindPhaseRecord& record, SpeedTreeLocalWind*& slot,
                                                     const AABB& bounds, SpeedTreeWindAsset& asset)
{
    SpeedTreeWind* wind = AcquireWind(bounds, slot, asset);
    // Losing the wind resets time and phases, so a later wind starts this renderer from phase
    // zero.
    if (wind == nullptr)
        record = WindPhaseRecord();
    else if (record.time != m_Time)
    {
        // Storing the time makes further calls in the same step leave the phases alone; a renderer
        // asked for three times still advances once.
        record.time = m_Time;
        wind->AddPhaseIncrements(record);
    }
    return wind;
}

void SpeedTreeWindManager::DeclareWindProperties(ShaderPropertyBlock& block, bool billboard)
{
    const SpeedTreeWindModule::WindPropertyNames& names = SpeedTreeWindModule::Names();
    block.Clear(); // no entries, no values, the empty hash
    block.AddFloat(names.enabled, 0.0f);
    const float zero[4] = {};
    if (billboard)
        for (int vector : SpeedTreeWindModule::kBillboardVectors)
            block.AddVector(names.vectors[vector], zero);
    else
        for (int32_t name : names.vectors)
            block.AddVector(name, zero);
}

void SpeedTreeWindManager::ApplyWindProperties(ShaderPropertyBlock& block, bool declared, bool billboard,
                                               const SpeedTreeWind* wind, const WindPhaseRecord& record)
{
    const SpeedTreeWindModule::WindPropertyNames& names = SpeedTreeWindModule::Names();
    if (!declared)
        DeclareWindProperties(block, billboard);
    if (wind == nullptr)
    {
        // The empty hash marks a block already cleared, so repeated windless calls write nothing.
        if (block.GetHash() == ShaderPropertyBlock::EmptyHash())
            return;
        const float zero[4] = {};
        block.SetFloat(names.enabled, 0.0f);
        if (billboard)
            for (int vector : SpeedTreeWindModule::kBillboardVectors)
                block.SetVector(names.vectors[vector], zero);
        else
            for (int32_t name : names.vectors)
                block.SetVector(name, zero);
        block.SetHash(ShaderPropertyBlock::EmptyHash());
        return;
    }
    const Vector4f* table = wind->GetShaderTable();
    block.SetFloat(names.enabled, 1.0f);
    if (billboard)
    {
        Vector4f global = table[kWindVectorGlobal];
        global.x = 0.0f; // billboards never carry the global phase
        block.SetVector(names.vectors[kWindVector], &table[kWindVector].x);
        block.SetVector(names.vectors[kWindVectorGlobal], &global.x);
        block.SetVector(names.vectors[kWindVectorBranchAdherences], &table[kWindVectorBranchAdherences].x);
    }
    else
    {
        Vector4f vectors[kWindShaderVectorCount];
        // The table belongs to a wind that several renderers may share, so the phases are replaced
        // in a local copy. The indexing relies on x, y, z and w being four consecutive floats.
        std::copy(table, table + kWindShaderVectorCount, vectors);
        for (int i = 0; i < kWindPhaseCount; ++i)
            (&vectors[kWindPhaseSlots[i].vector].x)[kWindPhaseSlots[i].component] = record.phases[i];
        for (int i = 0; i < kWindShaderVectorCount; ++i)
            block.SetVector(names.vectors[i], &vectors[i].x);
    }
    block.ComputeHash();
}

// The destination is cleared first, so the source must be another block. Entries the source lacks
// stay at the declared zero.
void SpeedTreeWindManager::CopyBillboardWindProperties(ShaderPropertyBlock& destination,
                                                       const ShaderPropertyBlock& source)
{
    const SpeedTreeWindModule::WindPropertyNames& names = SpeedTreeWindModule::Names();
    DeclareWindProperties(destination, true);
    if (const float* enabled = source.GetFloat(names.enabled))
        destination.SetFloat(names.enabled, *enabled);
    for (int vector : SpeedTreeWindModule::kBillboardVectors)
        if (const float* values = source.GetVector(names.vectors[vector]))
        {
            float copy[4] = {values[0], values[1], values[2], values[3]};
            if (vector == kWindVectorGlobal)
                copy[0] = 0.0f;
            destination.SetVector(names.vectors[vector], copy);
        }
}
