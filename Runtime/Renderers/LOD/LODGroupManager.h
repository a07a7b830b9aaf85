#pragma once
// LODGroupManager: a compact record per registered LOD group (world
// reference point, world size, switch distances, fade set-up) and, per
// camera, which LOD of each group shows and how far a cross-fade has come.
// Camera culling asks for a camera's selection once per frame; culling
// compares each renderer's LOD mask with it, and the render loops take each
// renderer's fade from CalculateLODFade.
//
// Selection masks are 16 bits wide: bit i shows LOD i; two adjacent bits
// cross-fade between them; the bit after a group's last LOD (bit 8 for
// eight LODs) means the group is culled, so the last LOD can still fade out.
//
// Threading: main thread; culling jobs read a selection while the main
// thread waits for them. Ownership: the manager owns its records and
// per-camera states; groups and cameras are referenced, not owned.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Renderers/LOD/CameraLODData.h"

class LODGroup;
struct CullingParameters;

constexpr int kMaximumLODLevels = 8;

// Fade codes held as the bit pattern of a float of at most zero; a
// positive float is the width of a distance fade band.
constexpr uint32_t kLODFadePercentage = 0x80000000u;       // negative zero
constexpr uint32_t kLODFadeAnimatedApproach = 0x80000001u; // cross-fade when approaching
constexpr uint32_t kLODFadeAnimatedBoth = 0x80000003u;     // in both directions

struct LODGroupData
{
    Vector3f referencePoint = Vector3f::zero; // world
    float worldSize = 0.0f;
    float cullDistance = 0.0f;                // squared largest switch distance
    int lodCount = 0;                         // at most kMaximumLODLevels used
    float switchDistances[kMaximumLODLevels] = {};
    uint32_t fades[kMaximumLODLevels] = {};
    LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    static constexpr float kCrossFadeDuration = 0.5f; // seconds; also the expiry of unused camera states

    // Takes the next free manager index; destruction gives it back.
    explicit LODGroupManager(MemLabelIdentifier label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    int AddLODGroup(LODGroup& group, const Vector3f& referencePoint, float worldSize);
    void UpdateLODGroupData(int index, LODGroup& group, const Vector3f& referencePoint, float worldSize);
    void UpdateLODGroupReferencePoint(int index, const Vector3f& referencePoint);
    // The last record moves into `index` (its group is told).
    void RemoveLODGroup(int index);
    void ReserveLODGroups(size_t count);
    void ClearLODGroups();
    size_t GetRecordCount() const { return m_Records.size(); }
    const LODGroupData& GetRecord(int index) const { return m_Records[size_t(index)]; }

    // The camera's selection, recomputed at most once per millisecond.
    LODDataView GetLODDataForCamera(const CullingParameters& parameters, Camera* camera, float deltaTime);
    void RemoveCamera(Camera* camera);
    void RemoveExpiredCameraData();

    // This manager's number, which scene nodes name it by (0: the engine's own).
    int GetManagerIndex() const { return m_ManagerIndex; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

    // A renderer's fade: 0 without LOD, negative for a percentage fade,
    // (0, 1) exclusive of 0.5 for a cross-fade.
    static float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint16_t* masks, const float* fades);

private:
    void SelectLODs(const CullingParameters& parameters, LODDataView& view, float deltaTime) const;

    MemLabelIdentifier m_Label;
    int m_ManagerIndex;                  // its handle of the manager indices, minus 1
    std::vector<LODGroupData> m_Records; // record 0 never selects anything
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
    std::vector<CameraLODData*> m_Cameras;
};

// The engine's own manager (manager index 0): made at engine start-up (or
// on first use before it), destroyed at engine clean-up.
LODGroupManager& GetLODGroupManager();

// The number of manager indices handed out so far (live or given back).
size_t GetLODGroupManagerIndexCount();

// The managers whose selections `camera` culls with, each at its manager
// index: `managers` is sized to every index handed out (new entries null),
// the engine's own goes to 0 and, unless `flags` bit 0 is set, the terrain
// module adds the managers of the trees this camera sees.
constexpr int kCollectLODGroupManagersWithoutTerrain = 1 << 0;
void CollectLODGroupManagers(Camera& camera, std::vector<LODGroupManager*>& managers, int flags);
