#pragma once
// NavMeshAgent: the component that puts its game object into the crowd and
// moves the object's transform with its crowd agent. It holds the agent's
// size and motion settings, hands them to the crowd, follows transform
// changes made by other code (teleporting its crowd agent) and, once a
// frame, has the simulated position and a turned heading written back to its
// transform by the runtime manager's write-back jobs.
//
// The crowd agent stands at the feet point: the world position of the local
// point (0, -m_BaseOffset, 0). An enabled, active agent is registered with
// the runtime manager even when it cannot enter the crowd now (no mesh, or
// too far from it); it is retried after the next successful data load.
//
// Threading: main thread, except UpdateTransform, which runs on a worker and
// writes only its own transform's local position and rotation and its own
// yaw cache.
#include <cstdint>
#include <limits>

#include "Runtime/Navigation/Runtime/NavMeshTypes.h"
#include "Runtime/Objects/Behaviour.h"

class Transform;
struct dtCrowdMemberParams;
struct MessageData;

// Bits of NavMeshAgent::m_UpdateFlags and of UpdateTransform's answer.
enum NavMeshAgentUpdateFlags : uint8_t
{
    kAgentUpdatePosition = 1,
    kAgentUpdateRotation = 2,
};

class NavMeshAgent : public Behaviour
{
public:
    static constexpr int kClassID = 195;
    static constexpr float kMinimumSize = 1e-5f;        // radius and height floor
    static constexpr float kMaximumSpeed = 1e15f;
    static constexpr int kMaximumAvoidanceType = 4;     // the crowd holds five sets
    // Squared horizontal speed at which the heading starts to follow it.
    static constexpr float kTurnSpeedThreshold = 0.001f;

    NavMeshAgent(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetUsingContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateParameters();
    void SetBaseOffset(float offset);
    dtPolygonRef GetCurrentOffMeshLink() const;
    void SetCurrentOffMeshLink(dtPolygonRef link);
    dtCrowdMemberParams BuildCrowdParameters() const;
    // Worker side of the write-back: moves `transform` (this agent's) to the
    // crowd agent and turns it; answers the kAgentUpdate* bits written, 0 when
    // not in the crowd. dt in seconds.
    unsigned UpdateTransform(Transform& transform, float dt);

    bool InCrowd() const { return m_CrowdHandle != -1; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    int& ManagerIndex() { return m_ManagerIndex; }
    float GetYawCache() const { return m_YawCache; }

    float m_Radius;                // before scaling
    float m_Height;                // before scaling
    float m_BaseOffset;            // pivot above the feet, local units
    float m_Speed;                 // maximum speed
    float m_AngularSpeed;          // degrees per second
    float m_Acceleration;          // maximum acceleration
    float m_StoppingDistance;      // distance to the goal where the agent stops
    int32_t m_ObstacleAvoidanceType;  // quality 0-4; 0 = no avoidance
    uint32_t m_WalkableMask;       // bit i: area i may be walked
    int32_t m_AvoidancePriority;   // 0-99
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags = kAgentUpdatePosition | kAgentUpdateRotation;

private:
    void OnTransformChanged(MessageData& data);
    Vector3f FeetPoint() const;

    float m_YawCache = std::numeric_limits<float>::infinity();  // radians; +inf: read it from the transform
    int m_CrowdHandle = -1;
    int m_ManagerIndex = -1;
};
