/*
 * Turns changes of an obstacle's shape and pose into a carve version, a moving flag and
 * world-space shapes. Messages only set change bits or store a velocity; the weighing waits for
 * UpdateMovement, which compares the pose with a snapshot and takes a new one when the change
 * counts. Loading, refitting and joining the manager set the shape bit, which forces a new version
 * whatever the distance. The carve shape is built from the live transform, not from the snapshot.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"

namespace
{
const Transform* ObstacleTransform(const NavMeshObstacle& obstacle)
{
    Kyvex::GameObject* gameObject = obstacle.GetGameObject();
    return gameObject ? static_cast<const Transform*>(gameObject->QueryTransform()) : nullptr;
}

// The nearest thousandth.
float RoundToThousandth(float value) { return std::floor(value / 0.001f + 0.5f) * 0.001f; }
Vector3f RoundToThousandth(const Vector3f& v)
{
    return Vector3f(RoundToThousandth(v.x), RoundToThousandth(v.y), RoundToThousandth(v.z));
}
}  // namespace

NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, int mode) : Behaviour(label, mode)
{
    ResetToDefaults();
}

void NavMeshObstacle::RegisterClass()
{
    RegisterClassAfterBase<NavMeshObstacle, Behaviour>("NavMeshObstacle", false);
}

void NavMeshObstacle::InitializeClass()
{
    // The parameter kinds must match what the handlers read: intValue for the transform message,
    // the record pointer for the velocity.
    RegisterMessageMethod<NavMeshObstacle, &NavMeshObstacle::OnTransformChanged>(kClassID, kOnTransformChanged,
                                                                                kMessageParameterInt);
    RegisterMessageMethod<NavMeshObstacle, &NavMeshObstacle::OnDidVelocityChange>(
        kClassID, kOnDidVelocityChange, kMessageParameterVelocityChange);
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSerializedVersion);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    // Has to come last: it starts from the fields read above, m_Shape among them, and overrides
    // some of them.
    ReadOldLayout(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshObstacle)

// Only a safe read of older data answers true to the version questions. A
// missing old field leaves the shape as it was.
template<class TransferFunction>
void NavMeshObstacle::ReadOldLayout(TransferFunction& transfer)
{
    if (transfer.IsVersion(1))
    {
        // The current extents serve as fallback for fields that are absent. A radius of 0.5 and a
        // height of 2 become extents (0.5, 1, 0.5) with the center at y = 1, which puts the
        // capsule's base at the local origin.
        float radius = m_Extents.x, height = m_Extents.y * 2.0f;
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        m_Shape = kNavMeshCarveShapeCapsule;
        m_Extents = Vector3f(radius, height * 0.5f, radius);
        m_Center.y = height * 0.5f;
        m_CarveOnlyStationary = false;
    }
    else if (transfer.IsVersion(2))
    {
        // The negative size marks "not stored": if it is still there after the read, extents and
        // center stay as they are.
        Vector3f size(-1.0f, -1.0f, -1.0f);
        transfer.Transfer(size, "m_Size");
        const bool stored = size.x >= 0.0f;
        if (stored && m_Shape == kNavMeshCarveShapeBox)
            m_Extents = size * 0.5f;
        else if (stored && m_Shape == kNavMeshCarveShapeCapsule)
        {
            // Here x and z are taken as radii and only the height is halved, unlike the box, where
            // all three are full sizes: (0.5, 2, 0.5) gives (0.5, 1, 0.5).
            m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
            m_Center.y = size.y * 0.5f;
        }
        m_CarveOnlyStationary = false;
    }
}

void NavMeshObstacle::ResetToDefaults()
{
    m_Shape = kNavMeshCarveShapeBox;
    m_Center = Vector3f::zero;
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

void NavMeshObstacle::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    m_ChangeFlags |= kObstacleShapeChanged;
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Any value but box becomes capsule, so the code after loading needs to test for box only.
    if (m_Shape != kNavMeshCarveShapeBox)
        m_Shape = kNavMeshCarveShapeCapsule;
    for (int axis = 0; axis < 3; ++axis)
        if (!(m_Extents[axis] > kMinimumExtent))
            m_Extents[axis] = kMinimumExtent;
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
    if (!(m_TimeToStationary > 0.0f))
        m_TimeToStationary = 0.0f;
}

void NavMeshObstacle::ResetUsingContext()
{
    if (m_Shape != kNavMeshCarveShapeBox && m_Shape != kNavMeshCarveShapeCapsule)
    {
        ErrorStringObject("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    AABB bounds;
    const bool fitted = GetGameObject() && GetRendererBoundsInLocalSpace(*GetGameObject(), bounds);
    m_Center = fitted ? RoundToThousandth(bounds.m_Center) : Vector3f::zero;
    if (m_Shape == kNavMeshCarveShapeBox)
        m_Extents = fitted ? RoundToThousandth(bounds.m_Extent) : Vector3f(0.5f, 0.5f, 0.5f);
    else if (fitted)
    {
        const Vector3f e = RoundToThousandth(bounds.m_Extent);
        // One radius serves both horizontal axes, so the wider one wins: half sizes (0.3, 1, 0.5)
        // give (0.5, 1, 0.5).
        const float radius = std::max(e.x, e.z);
        m_Extents = Vector3f(radius, e.y, radius);
    }
    else
        m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_ChangeFlags |= kObstacleShapeChanged;
}

unsigned NavMeshObstacle::GetSupportedMessages() { return Kyvex::kHasNavMeshObstacle; }

void NavMeshObstacle::AddToManager()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->RegisterObstacle(*this, m_ManagerIndex);
    // Makes the next UpdateMovement take a fresh snapshot, so that moves made while out of the
    // manager are not measured against an old pose.
    m_ChangeFlags |= kObstacleShapeChanged;
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->UnregisterObstacle(m_ManagerIndex);
}

void NavMeshObstacle::OnTransformChanged(MessageData& data)
{
    // One message can carry several bits. They pile up in m_ChangeFlags until TakeSnapshot clears
    // them.
    const unsigned mask = unsigned(data.data.intValue);
    if (mask & kPositionChanged)
        m_ChangeFlags |= kObstaclePositionChanged;
    if (mask & kRotationChanged)
        m_ChangeFlags |= kObstacleRotationChanged;
    if (mask & kScaleChanged)
        m_ChangeFlags |= kObstacleScaleChanged;
}

void NavMeshObstacle::OnDidVelocityChange(MessageData& data)
{
    if (data.data.record)
        m_Velocity = *static_cast<const Vector3f*>(data.data.record);
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = ObstacleTransform(*this);
    // Mirrored objects have negative scales; the absolute value keeps the extents positive.
    const Vector3f s = transform ? Abs(transform->GetWorldScaleLossy()) : Vector3f::one;
    if (m_Shape == kNavMeshCarveShapeBox)
        return Vector3f(s.x * m_Extents.x, s.y * m_Extents.y, s.z * m_Extents.z);
    // A capsule stays round under uneven scale by using the larger horizontal factor: radius 0.5
    // at scale (2, 1, 3) gives 1.5.
    const float radius = m_Extents.x * std::max(s.x, s.z);
    return Vector3f(radius, s.y * m_Extents.y, radius);
}

void NavMeshObstacle::GetWorldFrame(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    const Transform* transform = ObstacleTransform(*this);
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(transform ? transform->GetRotation() : Quaternionf::identity(), rotation);
    center = transform ? transform->TransformPoint(m_Center) : m_Center;
    // The axes carry rotation only. The scale is already in GetScaledExtents, and applying it here
    // too would count it twice.
    xAxis = rotation.GetColumn(0);
    yAxis = rotation.GetColumn(1);
    zAxis = rotation.GetColumn(2);
}

void NavMeshObstacle::GetCarveShape(NavMeshCarveShape& out) const
{
    out.shape = m_Shape;
    out.extents = GetScaledExtents();
    GetWorldFrame(out.center, out.xAxis, out.yAxis, out.zAxis);
    // Half sizes of the world-aligned box around the turned shape. A capsule is round about its y
    // axis, so that axis alone is enough.
    const Vector3f half = m_Shape == kNavMeshCarveShapeBox
                              ? CalcBoxWorldExtents(out.extents, out.xAxis, out.yAxis, out.zAxis)
                              : CalcCapsuleWorldExtents(out.extents, out.yAxis);
    out.bounds = MinMaxAABB(out.center - half, out.center + half);
}

bool NavMeshObstacle::HasMoved(float limit) const
{
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kObstacleShapeChanged)
        return true;
    const Transform* transform = ObstacleTransform(*this);
    if (!transform)
        return false;
    const float limitSquared = limit * limit;
    if ((m_ChangeFlags & kObstaclePositionChanged) &&
        SqrMagnitude(transform->GetPosition() - m_SnapshotPosition) > limitSquared)
        return true;
    if (m_ChangeFlags & kObstacleRotationChanged)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. Half the
        // angle is its arc cosine: a 90 degree turn gives 0.707, then 0.785, doubled 1.571
        // radians. The cap at 1 matters because rounding can go slightly above it, where acos
        // returns NaN.
        const float cosine = std::fabs(Dot(m_SnapshotRotation, transform->GetRotation()));
        const float angle = 2.0f * std::acos(std::min(cosine, 1.0f));
        if (angle * angle * m_SnapshotSizeSquared * SqrMagnitude(m_SnapshotScale) > limitSquared)
            return true;
    }
    if ((m_ChangeFlags & kObstacleScaleChanged) &&
        m_SnapshotSizeSquared * SqrMagnitude(transform->GetWorldScaleLossy() - m_SnapshotScale) > limitSquared)
        return true;
    // The change bits stay set, so small steps add up against the same snapshot: with a limit of
    // 0.1, steps of 0.04 count as movement at the third, 0.12.
    return false;
}

void NavMeshObstacle::TakeSnapshot()
{
    if (const Transform* transform = ObstacleTransform(*this))
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetWorldScaleLossy();
    }
    // The size comes from the live transform and so belongs to the pose just stored. Clearing the
    // bits makes HasMoved answer false until something changes again.
    m_SnapshotSizeSquared = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

void NavMeshObstacle::UpdateMovement(float dt)
{
    if (m_ChangeFlags & kObstacleShapeChanged)
    {
        ++m_CarveVersion;
        // This clears all change bits, so a new shape alone raises the version once and does not
        // set the obstacle moving below.
        TakeSnapshot();
    }
    // The floor keeps a threshold of 0 from taking rounding noise as movement.
    const float threshold = std::max(m_MoveThreshold, kMinimumThreshold);
    if (!m_CarveOnlyStationary)
    {
        if (HasMoved(threshold))
        {
            ++m_CarveVersion;
            TakeSnapshot();
        }
        // In this mode the obstacle never counts as moving, so ShouldCarve depends on m_Carve
        // alone and each move past the threshold is carved again.
        m_Moving = 0;
        m_StationaryTimer = 0.0f;
        return;
    }
    if (m_Moving)
    {
        // Coming to rest uses a stricter limit than setting off: a threshold of 0.1 gives 0.01
        // here. Exceeding it restarts the wait from the new pose.
        if (HasMoved(std::max(m_MoveThreshold * kStationaryDriftFraction, kMinimumThreshold)))
        {
            m_StationaryTimer = 0.0f;
            TakeSnapshot();
            return;
        }
        m_StationaryTimer += dt;
        // The time must be exceeded, not just reached: with 0.5 seconds and frames of 0.2 the
        // timer runs 0.2, 0.4, 0.6 and the third quiet frame ends the movement. The version then
        // rises because the resting place needs a new carve shape.
        if (m_StationaryTimer > m_TimeToStationary)
        {
            m_Moving = 0;
            ++m_CarveVersion;
        }
        return;
    }
    if (!HasMoved(threshold))
        return;
    // From here ShouldCarve is false, so in the same frame UpdateObstacles takes the obstacle from
    // the carver and lets the crowd avoid it.
    m_Moving = 1;
    m_StationaryTimer = 0.0f;
    ++m_CarveVersion;
    TakeSnapshot();
}
