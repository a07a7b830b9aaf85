#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PlanarAngle.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Player/Transform/Transform.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Physics2D/World/World.h"

namespace
{
constexpr int kCollider2DClassID = 53;

bool IsFinitePose(const b2Body& body)
{
    return std::isfinite(body.GetPosition().x) && std::isfinite(body.GetPosition().y) && std::isfinite(body.GetAngle());
}

// The rotation with its turn about the world z axis replaced by `angle`
// (radians); any tilt out of the plane stays.
Quaternionf WithPlanarAngle(const Quaternionf& rotation, float angle)
{
    const float half = 0.5f * (angle - PlanarAngle(rotation));
    const Quaternionf turn(0.0f, 0.0f, std::sin(half), std::cos(half));
    return turn * rotation;
}

void SetRigidbodyTransformMessages(bool enabled)
{
    GetMessageHandler().SetMessageEnabled(Rigidbody2D::kClassID, kOnTransformChanged.messageID, enabled);
}

void WriteTransform(Rigidbody2D& rigidbody, Vector3f position, const Quaternionf& rotation)
{
    Transform& transform = rigidbody.GetTransform();
    position.z = transform.GetPosition().z;
    rigidbody.writingTransform = true;
    transform.SetPositionAndRotation(position, rotation);
    rigidbody.currentPose.position = position;
    rigidbody.currentPose.rotation = rotation;
    rigidbody.writingTransform = false;
}
} // namespace

Physics2DManager::Physics2DManager()
{
    FindAllDerivedClasses(kCollider2DClassID, m_ColliderClassIDs, true);
}

Physics2DManager* GetPhysics2DManager()
{
    return static_cast<Physics2DManager*>(GetIPhysics2D());
}

void Physics2DManager::FixedUpdate()
{
    Physics2DWorld* record = Physics2DWorld::Get();
    const TimeManager* time = GetTimeManagerPtr();
    if (!record || !record->GetWorld() || !time)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const int velocityIterations = settings ? settings->m_VelocityIterations : 8;
    const int positionIterations = settings ? settings->m_PositionIterations : 3;
    const float dt = time->GetFixedDeltaTime();
    for (ListNode<Effector2D>* node = m_Effectors.front(); node && node != m_Effectors.end(); node = node->GetNext())
        if (!node->GetData()->GetContacts().empty())
            node->GetData()->FixedStep(dt);
    for (ListNode<Rigidbody2D>* node = m_InterpolationList.front(); node && node != m_InterpolationList.end();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetData();
        if (!rigidbody.IsSimulated())
            continue;
        if (rigidbody.m_Interpolate != Rigidbody2D::kInterpolateNone)
            rigidbody.BeginInterpolationStep();
        else
            rigidbody.hasPreviousPose = false;
    }
    record->GetWorld()->Step(dt, velocityIterations, positionIterations);
    SetColliderTransformMessages(false);
    if (m_InterpolationListDirty)
        m_InterpolationList.clear();
    for (List<Rigidbody2D>& list : m_DepthLists)
        for (ListNode<Rigidbody2D>* node = list.front(); node && node != list.end(); node = node->GetNext())
            WriteBodyPose(*node->GetData());
    m_InterpolationListDirty = false;
    SetColliderTransformMessages(true);
    // Scripts may destroy objects in the callbacks, but only after them: the
    // queued records still name those objects.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    record->GetListener().SendCollisionCallbacks();
    SetDestroyImmediateForbidden(wasForbidden);
}

Physics2DScriptingServices& GetPhysics2DScriptingServices()
{
    static Physics2DScriptingServices services;
    return services;
}

void* Physics2DManager::ConvertCollisionToManaged(void* nativeCollision)
{
    Physics2DScriptingServices& services = GetPhysics2DScriptingServices();
    if (!nativeCollision || !services.createCollision2D)
        return nullptr;
    return services.createCollision2D(*static_cast<const Collision2DRecord*>(nativeCollision));
}

void Physics2DManager::SetColliderContactState(const Collider2D& collider, int state)
{
    if (Physics2DWorld* record = Physics2DWorld::Get())
        record->GetListener().SetColliderContactState(collider, state);
}

void Physics2DManager::RemoveColliderContacts(const Collider2D& collider)
{
    if (Physics2DWorld* record = Physics2DWorld::Get())
        record->GetListener().RemoveColliderContacts(collider);
}

void Physics2DManager::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody)
{
    if (Physics2DWorld* record = Physics2DWorld::Get())
        record->GetListener().RemoveRigidbodyContacts(rigidbody);
}

void Physics2DManager::WriteBodyPose(Rigidbody2D& rigidbody)
{
    if (!rigidbody.IsSimulated())
        return;
    rigidbody.ApplyDeferredSettings();
    if (m_InterpolationListDirty && rigidbody.m_Interpolate != Rigidbody2D::kInterpolateNone)
        m_InterpolationList.push_back(rigidbody.interpolationNode);
    b2Body& body = *rigidbody.GetBody();
    if (!body.IsAwake())
        return;
    if (!IsFinitePose(body))
        rigidbody.ResetBodyPose();
    const Quaternionf rotation = WithPlanarAngle(rigidbody.GetTransform().GetRotation(), body.GetAngle());
    WriteTransform(rigidbody, Vector3f(body.GetPosition().x, body.GetPosition().y, 0.0f), rotation);
    rigidbody.writtenPose = rigidbody.currentPose;
}

void Physics2DManager::InterpolateRigidbodies()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_InterpolationList.empty() || !time)
        return;
    SetColliderTransformMessages(false);
    SetRigidbodyTransformMessages(false);
    // Subtracted in double: float clocks lose milliseconds after hours of play.
    const float elapsed = float(time->GetCurTime() - time->GetFixedTime());
    const float dt = time->GetFixedDeltaTime();
    const float t = dt > 0.0f ? std::clamp(elapsed / dt, 0.0f, 1.0f) : 1.0f;
    for (ListNode<Rigidbody2D>* node = m_InterpolationList.front(); node && node != m_InterpolationList.end();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetData();
        if (!rigidbody.IsSimulated() || rigidbody.m_Interpolate == Rigidbody2D::kInterpolateNone ||
            !rigidbody.hasPreviousPose || rigidbody.IsSleeping())
            continue;
        const Pose2D& previous = rigidbody.previousPose;
        const Pose2D& written = rigidbody.writtenPose;
        if (rigidbody.m_Interpolate == Rigidbody2D::kInterpolate)
            WriteTransform(rigidbody, Lerp(previous.position, written.position, t),
                           Slerp(previous.rotation, written.rotation, t));
        else
        {
            const Vector2f velocity = rigidbody.GetVelocity();
            WriteTransform(rigidbody,
                           written.position + Vector3f(velocity.x * elapsed, velocity.y * elapsed, 0.0f),
                           written.rotation);
        }
    }
    SetRigidbodyTransformMessages(true);
    SetColliderTransformMessages(true);
}

void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody)
{
    const int depth = std::min(rigidbody.GetTransform().GetHierarchyDepth(), kDepthListCount - 1);
    m_DepthLists[depth].push_back(rigidbody.depthNode);
    m_InterpolationListDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.depthNode.RemoveFromList();
    rigidbody.interpolationNode.RemoveFromList();
    m_InterpolationListDirty = true;
}

void Physics2DManager::SetColliderTransformMessages(bool enabled)
{
    MessageHandler& handler = GetMessageHandler();
    for (int classID : m_ColliderClassIDs)
        handler.SetMessageEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_ColliderTransformMessages = enabled;
}

void Physics2DManager::AddEffector(Effector2D& effector)
{
    effector.managerNode.RemoveFromList();
    m_Effectors.push_back(effector.managerNode);
}

void Physics2DManager::RemoveEffector(Effector2D& effector)
{
    effector.managerNode.RemoveFromList();
}
