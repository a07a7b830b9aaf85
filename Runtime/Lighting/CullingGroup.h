#pragma once
// Script culling groups: bounding spheres that scripts ask the engine about
// instead of renderers. For its target camera every sphere gets a visible
// bit (inside the camera's culling planes, or visible in its occlusion
// buffer) and, with distance bands, the number of band thresholds its
// (distance² - radius²) from the reference point exceeds. After each cull
// of the target camera the spheres whose state changed are reported to the
// group's managed object, visible ones first.
//
// State byte per sphere: bit 7 visible, bits 0..6 the distance band (so at
// most kMaxCullingGroupBands thresholds).
//
// Threading: groups are made, changed and destroyed on the main thread,
// outside culling; the culling jobs write only the state bytes of their own
// sphere ranges, and events are sent on the main thread after the jobs.
// Ownership: the managed object owns its group; the manager lists groups
// without owning them; the spheres belong to whoever set them (the script
// layer pins its array).
#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"

class Transform;
struct JobFence;
struct SceneCullingParameters;
struct SceneCullingOutput;

constexpr int kMaxCullingGroupBands = 127;
constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

// One changed sphere as the managed "SendEvents" reads it (8 bytes).
struct CullingGroupEvent
{
    int32_t index = 0;
    uint8_t previousState = 0;
    uint8_t thisState = 0;
    uint8_t padding[2] = {};
};
static_assert(sizeof(CullingGroupEvent) == 8, "the script side reads 8-byte events");

// A 16-byte band threshold: (distance²) in four identical lanes.
struct alignas(16) CullingGroupBandThreshold
{
    float lanes[4];
};

class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Groups alive in the process (leak checks, diagnostics).
    static int GetLiveCount();

    // The spheres (not copied; they must stay until replaced) and how many
    // of them are in use; the state bytes grow to match, new ones zero.
    void SetBoundingSpheres(const Sphere* spheres, int capacity);
    void SetBoundingSphereCount(int count); // clamped to [0, capacity]
    // Band thresholds, ascending distances; false (with an error logged) for
    // more than kMaxCullingGroupBands, which leaves the bands as they were.
    bool SetBoundingDistances(const float* distances, int count);
    void SetDistanceReferencePoint(const Vector3f& point);
    void SetDistanceReferenceTransform(Transform* transform); // null: use the point

    bool IsVisible(int index) const;   // false outside [0, sphere count)
    int GetDistance(int index) const;  // the band; -1 outside [0, sphere count)

    uintptr_t managedObject = 0; // the script layer's handle of its object (0 none)
    uintptr_t eventHandler = 0;  // its handle of the delegate (0 none)
    uintptr_t spheresHandle = 0; // its handle pinning the spheres' array (0 none)
    int32_t managerIndex = -1;   // position in the manager's list; -1 when not in it
    int32_t targetCamera = 0;    // instance ID of the camera whose culls drive it
    const Sphere* spheres = nullptr;
    int32_t sphereCapacity = 0;
    int32_t sphereCount = 0;
    dynamic_array<uint8_t> state;
    dynamic_array<uint8_t> previousState;
    Vector3f referencePoint;
    PPtr<Transform> referenceTransform;
    dynamic_array<CullingGroupBandThreshold> bandThresholds;
    uint64_t bandCount = 0;
    uint8_t keepBeyondLastBand = 1;

private:
    static std::atomic<int> s_LiveCount;
};

// What the script layer gives the manager: how to report a group's events
// to its managed object, and how to release the group's handles.
struct CullingGroupHooks
{
    void (*sendEvents)(CullingGroup& group, const CullingGroupEvent* events, int count) = nullptr;
    void (*freeHandle)(uintptr_t handle) = nullptr;
};

class CullingGroupManager
{
public:
    // Appends the group (managerIndex = its position).
    void Add(CullingGroup& group);
    // Moves the last group into its place; its managerIndex becomes -1.
    void Remove(CullingGroup& group);
    const dynamic_array<CullingGroup*>& GetGroups() const { return m_Groups; }

    // Culls every group for the camera (after `dependsOn`, the occlusion
    // query), waits, then sends the target groups' events in list order.
    void CullForCamera(const SceneCullingParameters& parameters, int cameraInstanceID, SceneCullingOutput& output,
                       const JobFence& dependsOn);

private:
    dynamic_array<CullingGroup*> m_Groups;
};

// Installed by the script layer at start-up; kept for the process.
CullingGroupHooks& GetCullingGroupHooks();

// Schedules the group jobs into `fence` (nothing without spheres); run at
// once without a job scheduler.
void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, int cameraInstanceID,
                              SceneCullingOutput& output, CullingGroupManager& manager, const JobFence& dependsOn);
void SendVisibleChangedEvents(CullingGroup& group);
void SendOtherChangedEvents(CullingGroup& group);

// Made at initialisation, destroyed at clean-up.
CullingGroupManager& GetCullingGroupManager();
