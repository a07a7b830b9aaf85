#pragma once
// NavMeshObstacle: makes its game object an obstacle for navigation agents,
// as a box or a capsule along its local y axis. While it moves it is an
// avoidance obstacle of the crowd; with carving on it is cut out of the mesh
// instead, always or only once it has stood still long enough.
//
// Movement tracking: a snapshot of the world pose is taken whenever the
// carve shape is taken again; transform changes since then are weighed
// against the move threshold (a rotation by the angle times the shape's
// size, a scale change by the size). The carve version rises whenever the
// carve shape must be taken again; the carving scheduler compares it.
//
// Threading: main thread only; carving jobs read copies of the carve shape.
#include <cstdint>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/NavMeshCarveShape.h"
#include "Runtime/Objects/Behaviour.h"

struct MessageData;

// Bits of the obstacle's change flags.
enum NavMeshObstacleChange : uint32_t
{
    kObstaclePositionChanged = 1,
    kObstacleRotationChanged = 2,
    kObstacleScaleChanged = 4,
    kObstacleShapeChanged = 8,
};

class NavMeshObstacle : public Behaviour
{
public:
    static constexpr int kClassID = 208;
    static constexpr int kSerializedVersion = 3;
    static constexpr float kMinimumExtent = 1e-5f;
    static constexpr float kMinimumThreshold = 1e-5f;
    // While moving, drift below this fraction of the threshold counts as standing.
    static constexpr float kStationaryDriftFraction = 0.1f;

    NavMeshObstacle(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetUsingContext() override;
    unsigned GetSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Once a frame, dt in seconds.
    void UpdateMovement(float dt);
    bool HasMoved(float limit) const;
    void GetCarveShape(NavMeshCarveShape& out) const;
    Vector3f GetScaledExtents() const;
    void GetWorldFrame(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;

    bool IsMoving() const { return m_Moving != 0; }
    bool ShouldCarve() const { return m_Carve && !IsMoving(); }
    int GetCarveVersion() const { return m_CarveVersion; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    int& ManagerIndex() { return m_ManagerIndex; }

    int32_t m_Shape;                // NavMeshCarveShapeKind: 0 capsule, 1 box
    Vector3f m_Center;              // local space
    Vector3f m_Extents;             // half sizes, local units; capsule: radius x (and z), half height y
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;          // distance below which a change is no movement
    float m_TimeToStationary;       // seconds without movement before it counts as standing

private:
    void OnTransformChanged(MessageData& data);
    void OnDidVelocityChange(MessageData& data);
    void TakeSnapshot();
    template<class TransferFunction>
    void ReadOldLayout(TransferFunction& transfer);

    int m_ManagerIndex = -1;
    Vector3f m_Velocity;                  // last reported by physics
    Vector3f m_SnapshotPosition;
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale = Vector3f::one;
    float m_SnapshotSizeSquared = 0.0f;   // |scaled extents|^2 at the snapshot
    uint32_t m_ChangeFlags = kObstacleShapeChanged;
    int32_t m_Moving = 0;
    float m_StationaryTimer = 0.0f;       // seconds
    int32_t m_CarveVersion = 0;
};
