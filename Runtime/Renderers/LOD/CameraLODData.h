#pragma once
// CameraLODData: what a LOD-group manager keeps for one camera that renders:
// per group slot the LOD selection mask computed for that camera and its
// fade value, and the time of the camera's last due update. The two arrays
// always have the manager's number of group slots as their size; entry i
// belongs to slot i. Entry 0 is the manager's reserved slot: mask 0, fade 0,
// never written after construction. The manager recomputes the entries from
// slot 1 upward at most once per millisecond per camera, drops a record that
// has gone unused for its expiry time, and forwards every change of its
// group list so the entries stay parallel to the slots.
//
// Threading: none; the manager makes, updates and destroys records on the
// thread that culls cameras and changes LOD groups (the main thread).
// Ownership: the record owns its two arrays; the camera is not owned.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Camera;

// A view into a record's storage, handed to the camera's culling. Stale after
// the next AddGroup, RemoveGroup, Reserve or ClearGroups of its record.
struct LODDataView
{
    uint16_t* masks = nullptr; // bit i: LOD i shown (bit 8: beyond the eighth LOD)
    float* fades = nullptr;
    uint64_t count = 0;
};

class CameraLODData
{
public:
    // groupSlotCount: the manager's number of group slots, at least 1.
    CameraLODData(Camera* camera, size_t groupSlotCount, MemLabelIdentifier label);

    Camera* GetCamera() const { return m_Camera; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }  // seconds
    const dynamic_array<uint16_t, 2>& GetMasks() const { return m_Masks; }
    const dynamic_array<float, 4>& GetFades() const { return m_Fades; }

    // More than `threshold` seconds since the last due update (equal is not).
    bool IsExpired(float threshold) const;
    // Fills `view`; true when over a millisecond has passed since the last
    // due update, which then becomes now: the caller recomputes the entries.
    bool BeginUpdate(LODDataView& view);
    // A new group slot at the end: mask 0, fade 0.
    void AddGroup();
    // The last entry moves to `index` (1 or more, below the count), as the
    // manager moves its last slot there.
    void RemoveGroup(size_t index);
    void Reserve(size_t count);
    // Back to the reserved entry 0 only; the storage is kept.
    void ClearGroups();

    // The clock records read (seconds); null restores GetTimeSinceStartup.
    typedef double (*Clock)();
    static void SetClock(Clock clock);

private:
    Camera* m_Camera;
    double m_LastUpdateTime = 0.0;       // seconds on the clock
    dynamic_array<uint16_t, 2> m_Masks;  // one selection mask per group slot
    dynamic_array<float, 4> m_Fades;     // one fade value per group slot
};
