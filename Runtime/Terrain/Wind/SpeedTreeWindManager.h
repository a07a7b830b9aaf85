#pragma once
// SpeedTreeWindManager: the wind module's one object. It keeps the shared
// wind of every loaded SpeedTreeWindAsset, gives a renderer that stands
// inside a radial wind zone a wind of its own (a local wind), feeds both
// with the wind of the zones, steps them once per frame (player-loop hook
// 32, before Update) and writes their results into a renderer's property
// block under "_WindEnabled" and the "_ST_Wind..." names. Each renderer keeps
// its own phases (WindPhaseRecord), so switching between the shared and a
// local wind never makes its leaves jump.
//
// Per renderer at render preparation: GetRendererWind, then
// ApplyWindProperties; ReleaseLocalWind when the renderer goes away.
//
// Threading: main thread only; nothing is locked. Ownership: the manager is
// made at runtime start-up and freed at clean-up; it points at the assets'
// winds without owning them; local winds are blocks of its pool, and the
// renderer that asked for one holds the only other pointer to it.
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class ShaderPropertyBlock;
class SpeedTreeWindAsset;

// A renderer's wind of its own, one pool block.
struct SpeedTreeLocalWind
{
    Vector3f center, extents; // the asking renderer's world bounds
    SpeedTreeWind wind;
    bool used;                // asked for since the last step
};

class SpeedTreeWindManager
{
public:
    static constexpr int kLocalWindsPerBubble = 20;
    static constexpr float kReleaseTolerance = 0.00001f; // of the target against the global wind

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // Asset life cycle: a registered wind is stepped once, disabled, at the
    // manager's time; registering again or unregistering an unknown wind does nothing.
    void RegisterWind(SpeedTreeWind& wind);
    void UnregisterWind(SpeedTreeWind& wind);
    int GetSharedWindCount() const { return static_cast<int>(m_Shared.size()); }
    const SpeedTreeWind* GetSharedWind(int index) const { return m_Shared[size_t(index)].wind; }

    // The per-frame step at `time` (the time manager's current time).
    void UpdateWinds(float time);
    float GetTime() const { return m_Time; }

    // The wind a renderer draws with (null: none) after advancing its phase
    // record at most once per manager time. `slot` is the renderer's local wind.
    SpeedTreeWind* GetRendererWind(WindPhaseRecord& record, SpeedTreeLocalWind*& slot, const AABB& bounds,
                                   SpeedTreeWindAsset& asset);
    // The choice behind GetRendererWind: creates, keeps or releases the local wind.
    SpeedTreeWind* AcquireWind(const AABB& bounds, SpeedTreeLocalWind*& slot, SpeedTreeWindAsset& asset);
    // Back to the pool; null is ignored. The caller clears its slot.
    void ReleaseLocalWind(SpeedTreeLocalWind* localWind);
    int GetLocalWindCount() const { return static_cast<int>(m_LocalWinds.size()); }

    // The sum of the parallel zones, computed at most once per manager time.
    Vector3f GetGlobalWind();
    // Direction times main strength over the zones whose stored mode is exactly `shape`.
    Vector3f SumZoneDirections(const AABB& bounds, int shape) const;

    // Property blocks. Full form: "_WindEnabled" then the 15 table vectors
    // (61 floats); billboard form: "_WindEnabled", "_ST_WindVector",
    // "_ST_WindGlobal", "_ST_WindBranchAdherences" (13 floats).
    static void DeclareWindProperties(ShaderPropertyBlock& block, bool billboard);
    static void ApplyWindProperties(ShaderPropertyBlock& block, bool declared, bool billboard,
                                    const SpeedTreeWind* wind, const WindPhaseRecord& record);
    static void CopyBillboardWindProperties(ShaderPropertyBlock& destination, const ShaderPropertyBlock& source);

private:
    struct SharedWindEntry
    {
        SpeedTreeWind* wind; // inside an asset, not owned
        bool used;           // asked for since the last step
    };
    SharedWindEntry* FindShared(const SpeedTreeWind& wind);

    std::vector<SharedWindEntry> m_Shared;           // registration order
    std::vector<SpeedTreeLocalWind*> m_LocalWinds;   // sorted by address
    MemoryPool m_Pool;
    Vector3f m_GlobalWind{0.0f, 0.0f, 0.0f};
    float m_GlobalWindTime = 0.0f;
    bool m_GlobalWindValid = false;
    float m_Time = 0.0f; // seconds, the last step's
};

// Null before runtime start-up and after clean-up.
SpeedTreeWindManager* GetSpeedTreeWindManagerPtr();
SpeedTreeWindManager& GetSpeedTreeWindManager();
// Runtime start-up and clean-up of the module (registered statically; tests
// may call them to start from a fresh manager).
void CreateSpeedTreeWindManager(void* = nullptr);
void DestroySpeedTreeWindManager(void* = nullptr);
