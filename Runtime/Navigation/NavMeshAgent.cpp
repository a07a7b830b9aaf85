/*
 * Links a game object's transform with its crowd agent in both directions. Settings pass through
 * CheckConsistency and BuildCrowdParameters on their way to the crowd, whether the agent is
 * joining or already in it. Outside transform changes arrive in OnTransformChanged and warp the
 * agent, while UpdateTransform writes the simulated position and heading back without
 * notification, so the two paths do not feed each other. m_CrowdHandle decides whether any of this
 * reaches the crowd; at -1 the component only stores its settings.
 */
#include "Runtime/Navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

// Can be null while an agent still holds a handle, so callers test both.
dtAgentCrowd* ManagerCrowd()
{
    NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    return manager ? manager->GetCrowd() : nullptr;
}

Transform* TransformOfComponent(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// 0 unless greater than 0 (NaN included).
float PositiveOrZero(float value) { return value > 0.0f ? value : 0.0f; }
// Written so that NaN fails the comparison and becomes the minimum.
float AtLeastMinimum(float value) { return value > NavMeshAgent::kMinimumSize ? value : NavMeshAgent::kMinimumSize; }

// The signed smallest turn from `from` to `to`, in (-pi, pi].
float ShortestTurn(float from, float to)
{
    // Going from 3 to -3 gives d = -6; floor(-6 / 2pi) is -1, so one full turn is added and the
    // result is about 0.28, the short way across pi.
    float d = to - from;
    d -= std::floor(d / kTwoPi) * kTwoPi;
    return d > kPi ? d - kTwoPi : d;
}
}  // namespace

NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, int mode) : Behaviour(label, mode)
{
    ResetToDefaults();
}

void NavMeshAgent::RegisterClass()
{
    RegisterClassAfterBase<NavMeshAgent, Behaviour>("NavMeshAgent", false);
}

void NavMeshAgent::InitializeClass()
{
    RegisterMessageMethod<NavMeshAgent, &NavMeshAgent::OnTransformChanged>(kClassID, kOnTransformChanged,
                                                                          kMessageParameterInt);
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // Stored without the m_ prefix the other names have; the string is part of the data format.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools above take single bytes, so the stream is aligned again before the next
    // float.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshAgent)

void NavMeshAgent::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_YawCache = std::numeric_limits<float>::infinity();
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_UpdateFlags = kAgentUpdatePosition | kAgentUpdateRotation;
}

void NavMeshAgent::AwakeAfterLoad(int mode)
{
    // Loaded values are unchecked until UpdateParameters clamps them.
    Behaviour::AwakeAfterLoad(mode);
    UpdateParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // NaN fails the comparison and becomes 0; infinity becomes kMaximumSpeed.
    m_Speed = m_Speed > 0.0f ? std::min(m_Speed, kMaximumSpeed) : 0.0f;
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = AtLeastMinimum(m_Height);
    m_Radius = AtLeastMinimum(m_Radius);
    // A stored level outside 0-4 would select an avoidance set the crowd
    // does not have.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, 0, kMaximumAvoidanceType);
}

void NavMeshAgent::ResetUsingContext()
{
    AABB bounds;
    const bool fitted = GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds);
    // The box's upper corner measured from the pivot. For a box centred on the pivot with extents
    // (0.5, 1, 0.25) this yields radius 0.5, height 2 and base offset 1, which puts the feet on
    // its underside.
    const Vector3f top = bounds.m_Center + bounds.m_Extent;
    m_Radius = fitted ? std::max(top.x, top.z) : 0.5f;
    UpdateParameters();
    m_Height = fitted ? 2.0f * top.y : 2.0f;
    UpdateParameters();
    SetBaseOffset(fitted ? top.y : 0.0f);
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->RegisterAgent(*this, m_ManagerIndex);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    // Leaves the crowd while the manager still knows the agent, the reverse of AddToManager.
    RemoveFromCrowd();
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->UnregisterAgent(m_ManagerIndex);
}

// The offset goes through the whole transform, so scale and rotation apply: an offset of 1 on an
// upright object scaled by 2 puts the feet 2 units below the pivot.
Vector3f NavMeshAgent::FeetPoint() const
{
    const Transform* transform = TransformOfComponent(*this);
    return transform ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f::zero;
}

void NavMeshAgent::AddToCrowd()
{
    // Makes repeated calls harmless, so a retry after a data load can call this for agents already
    // in the crowd.
    if (InCrowd() || !IsInPlayMode() || !GetEnabled())
        return;
    NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    if (!manager || !manager->GetNavMesh() || !manager->GetCrowd())
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    dtAgentCrowd& crowd = *manager->GetCrowd();
    const Vector3f feet = FeetPoint();
    if (!crowd.registerAgent(m_CrowdHandle, &feet.x, BuildCrowdParameters()))
    {
        // InCrowd tests only for -1, so a failed registration must leave exactly that value.
        m_CrowdHandle = -1;
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    // The object may have been turned while outside the crowd; infinity makes UpdateTransform read
    // the heading afresh.
    m_YawCache = std::numeric_limits<float>::infinity();
    if (const NavMeshAreas* areas = GetNavMeshAreas())
    {
        float costs[kNavAreaCount];
        for (unsigned area = 0; area < kNavAreaCount; ++area)
            costs[area] = areas->GetAreaCost(area);
        crowd.setAreaCosts(m_CrowdHandle, costs, kNavAreaCount);
    }
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (!InCrowd())
        return;
    if (dtAgentCrowd* crowd = ManagerCrowd())
        crowd->unregisterAgent(m_CrowdHandle);
    // Reset even when the crowd no longer exists, otherwise the agent would count as a member and
    // AddToCrowd would refuse to add it again.
    m_CrowdHandle = -1;
}

void NavMeshAgent::UpdateParameters()
{
    // Clamping comes first and also happens outside the crowd, so the fields are in range when the
    // agent joins later.
    CheckConsistency();
    if (!InCrowd())
        return;
    if (dtAgentCrowd* crowd = ManagerCrowd())
        crowd->setAgentParams(m_CrowdHandle, BuildCrowdParameters());
}

dtCrowdMemberParams NavMeshAgent::BuildCrowdParameters() const
{
    const Transform* transform = TransformOfComponent(*this);
    const Vector3f scale = transform ? transform->GetWorldScaleLossy() : Vector3f::one;
    // The agent has a single radius, so the wider horizontal axis counts, and mirrored scales are
    // made positive: radius 0.5 under scale (2, 1, -3) becomes 1.5.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    dtCrowdMemberParams params;
    params.radius = AtLeastMinimum(m_Radius * horizontal);
    params.height = AtLeastMinimum(m_Height * std::fabs(scale.y));
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.walkableMask = m_WalkableMask;
    // Inverts the scale: a setting of 0 becomes 99, and 50 becomes 49. It relies on
    // CheckConsistency keeping the setting in 0-99, since a larger one would wrap in the uint8_t.
    params.priority = uint8_t(99 - m_AvoidancePriority);
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdUpdateAvoid : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdUpdateTraverse : 0) |
                                 (m_AutoBraking ? kCrowdUpdateBrake : 0) | (m_AutoRepath ? kCrowdUpdateReplan : 0));
    params.avoidanceType = uint8_t(m_ObstacleAvoidanceType);
    return params;
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    // The crowd parameters do not contain the offset, so nothing is sent to the crowd; only the
    // transform has to move.
    m_BaseOffset = offset;
    dtAgentCrowd* crowd = ManagerCrowd();
    Transform* transform = TransformOfComponent(*this);
    if (!InCrowd() || !crowd || !transform || !(m_UpdateFlags & kAgentUpdatePosition))
        return;
    const dtCrowdMember* member = crowd->agentAt(m_CrowdHandle);
    if (!member)
        return;
    // Holds the feet at the agent's position and shifts the pivot. m_BaseOffset is already new
    // here, so FeetPoint agrees with the moved transform.
    transform->SetPositionOfLocalPoint(Vector3f(member->npos[0], member->npos[1], member->npos[2]),
                                       Vector3f(0.0f, -offset, 0.0f));
}

dtPolygonRef NavMeshAgent::GetCurrentOffMeshLink() const
{
    dtAgentCrowd* crowd = ManagerCrowd();
    const dtLinkTraversal* traversal = InCrowd() && crowd ? crowd->traversalOf(m_CrowdHandle) : nullptr;
    // 0 stands for no link, both outside the crowd and when no traversal is under way.
    return traversal ? traversal->link : 0;
}

void NavMeshAgent::SetCurrentOffMeshLink(dtPolygonRef link)
{
    if (dtAgentCrowd* crowd = ManagerCrowd(); InCrowd() && crowd)
        crowd->setTraversalLink(m_CrowdHandle, link);
}

void NavMeshAgent::OnTransformChanged(MessageData& data)
{
    dtAgentCrowd* crowd = ManagerCrowd();
    if (!InCrowd() || !crowd)
        return;
    const unsigned mask = unsigned(data.data.intValue);
    // With position updates switched off, the transform and the agent move independently, so a
    // moved transform does not warp the agent.
    if ((mask & kPositionChanged) && (m_UpdateFlags & kAgentUpdatePosition))
    {
        const Vector3f feet = FeetPoint();
        crowd->warpAgent(m_CrowdHandle, &feet.x);
    }
    if ((mask & kRotationChanged) && (m_UpdateFlags & kAgentUpdateRotation))
        m_YawCache = std::numeric_limits<float>::infinity();
    // World scale enters the agent's radius and height, which must therefore be computed again.
    if (mask & kScaleChanged)
        UpdateParameters();
}

unsigned NavMeshAgent::UpdateTransform(Transform& transform, float dt)
{
    dtAgentCrowd* crowd = ManagerCrowd();
    const dtCrowdMember* member = InCrowd() && crowd ? crowd->agentAt(m_CrowdHandle) : nullptr;
    if (!member)
        return 0;
    unsigned written = 0;
    if (m_UpdateFlags & kAgentUpdatePosition)
    {
        const Vector3f position(member->npos[0], member->npos[1], member->npos[2]);
        // A notification here would reach OnTransformChanged and warp the agent to its own
        // position on each write-back.
        transform.SetPositionWithoutNotification(
            transform.CalculatePositionOfLocalPoint(position, Vector3f(0.0f, -m_BaseOffset, 0.0f)));
        written |= kAgentUpdatePosition;
    }
    if (m_UpdateFlags & kAgentUpdateRotation)
    {
        // Read once after each reset; from then on the cache carries the heading from frame to
        // frame.
        if (std::isinf(m_YawCache))
            m_YawCache = QuaternionToEuler(transform.GetRotation()).y;
        const float vx = member->vel[0], vz = member->vel[2];
        const float speedSquared = vx * vx + vz * vz;
        // Below roughly 0.03 units per second the direction of the velocity means little, so the
        // agent keeps its heading.
        if (speedSquared > kTurnSpeedThreshold)
        {
            // With x as the first argument, yaw 0 faces +z and pi/2 faces +x.
            const float turn = ShortestTurn(m_YawCache, std::atan2(vx, vz));
            // The turn slows as it nears its goal. At 120 degrees per second the cap is about 2.09
            // rad/s: a turn of 1.57 at speed 3.5 asks for 7.07 and gets the cap, while a turn of
            // 0.1 at speed 1 gets 0.2.
            const float rate =
                std::min(m_AngularSpeed * (kPi / 180.0f), std::fabs(turn) * (std::sqrt(speedSquared) + 1.0f));
            // Limited to the remaining turn, so a long frame cannot overshoot the goal.
            const float step = std::min(rate * dt, std::fabs(turn));
            m_YawCache += turn < 0.0f ? -step : step;
        }
        // Built from yaw alone, so pitch and roll are dropped, even while the agent stands still.
        // The cache may grow past pi, which the sine and cosine tolerate.
        transform.SetRotationWithoutNotification(
            Quaternionf(0.0f, std::sin(m_YawCache * 0.5f), 0.0f, std::cos(m_YawCache * 0.5f)));
        written |= kAgentUpdateRotation;
    }
    return written;
}
