#pragma once
// OffMeshLink: connects two points of the navigation mesh that the baked
// polygons do not join (a jump, a ladder, a gap), given by two transforms.
// While active it owns one run-time off-mesh link of the live mesh between
// the transforms' current positions, created through the runtime manager;
// its instance ID is the link's user ID. The link is created on awake,
// re-created at the next update after the component was enabled and,
// optionally, whenever an end transform moved farther than the link's radius
// from where the link was made.
//
// Areas: area 1 ("Not Walkable") and areas above 31 (no cost exists for
// them) make no connection.
//
// Threading: main thread only.
#include <cstdint>
#include <limits>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/NavMeshTypes.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Transform;

class OffMeshLink : public Behaviour
{
public:
    static constexpr int kClassID = 191;
    static constexpr int kSerializedVersion = 3;
    static constexpr uint32_t kNotWalkableArea = 1;

    OffMeshLink(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void UpdateConnection();
    void RemoveConnection();
    // The per-frame step, while navigation data is loaded.
    void Update() override;
    bool EndpointsMoved() const;

    dtPolygonRef GetConnection() const { return m_Connection; }
    float GetRadius() const { return m_Radius; }
    bool NeedsUpdate() const { return m_NeedsUpdate; }
    int& ManagerIndex() { return m_ManagerIndex; }

    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    float m_CostOverride = -1.0f;  // negative: the area's cost
    uint32_t m_AreaIndex = 0;      // 0-31
    bool m_AutoUpdatePositions = false;
    bool m_BiDirectional = true;
    bool m_Activated = true;       // false: the link exists with flags 0

private:
    void CreateConnection();

    dtPolygonRef m_Connection = 0;
    Vector3f m_CachedEnd;    // where the connection was asked for; +inf: never
    Vector3f m_CachedStart;
    float m_Radius = 0.5f;                           // read back from the mesh
    int m_ManagerIndex = -1;
    bool m_NeedsUpdate = false;
};
