// The physics manager's fixed step and what runs around it in a frame:
// the deferred collider messages, the simulation, the write-back of body
// poses by hierarchy depth, the restore and the interpolation of smoothed
// bodies, and the late-frame cloth step.
#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/ClothScene.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"

namespace
{
constexpr UInt8 kInterpolate = 1;
constexpr UInt8 kExtrapolate = 2;

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetFixedDeltaTime() : 0.02f;
}

physics3d::RigidDynamic* AwakeActor(const Rigidbody& body)
{
    physics3d::RigidDynamic* actor = body.GetActor();
    return actor && !actor->isSleeping() ? actor : nullptr;
}

// The rotation `angularVelocity` turns through in `seconds`.
Quaternionf TurnBy(const Vector3f& angularVelocity, float seconds)
{
    const float length = Magnitude(angularVelocity);
    if (!(length > 1e-5f))
        return Quaternionf::identity();
    const float half = seconds * length * 0.5f;
    const Vector3f axis = angularVelocity / length * std::sin(half);
    const Quaternionf turn(axis.x, axis.y, axis.z, std::cos(half));
    const float turnLength = Magnitude(turn);
    return turnLength < 1e-5f ? Quaternionf::identity() : turn * (1.0f / turnLength);
}

// A listed body's write-back state: the entry's copy, or the body's own
// worked out again once a component list changed somewhere.
RigidbodyWriteBackState CurrentWriteBackState(const PhysicsManager::DepthEntry& entry)
{
    return entry.writeBack.IsCurrent() ? entry.writeBack : entry.body->CurrentWriteBackState();
}
} // namespace

void PhysicsManager::SetTransformMessagesEnabled(bool enabled)
{
    for (int classID : m_ColliderClassIDs)
        GetMessageHandler().SetMessageEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_TransformMessagesEnabled = enabled;
}

void PhysicsManager::SetRigidbodyTransformMessagesEnabled(bool enabled)
{
    GetMessageHandler().SetMessageEnabled(Rigidbody::kClassID, kOnTransformChanged.messageID, enabled);
}

void PhysicsManager::PrintDeferredColliderMessages()
{
    while (ListNode<DeferredColliderMessage>* node = m_DeferredColliderMessages.front())
    {
        const DeferredColliderMessage& entry = *node->GetData();
        // The collider's hierarchy path, then the mesh's description after
        // ", "; each separator only between parts that are not empty.
        std::string context = entry.collider ? FormatSceneHierarchyPath(*entry.collider) : std::string();
        if (!entry.detail.empty())
            context += (context.empty() ? "" : ", ") + entry.detail;
        const std::string separator = !entry.message.empty() && !context.empty() ? " " : "";
        ObjectLogError(entry.message + separator + context, entry.collider ? entry.collider->GetInstanceID() : 0);
        node->RemoveFromList();
    }
}

void PhysicsManager::SaveInterpolationPoses()
{
    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolatedBodies.front(); node && node != m_InterpolatedBodies.end();
         node = node->GetNext())
    {
        RigidbodyInterpolationRecord& record = *node->GetData();
        record.skip = 0;
        if (record.body->GetInterpolation() != kInterpolate || !record.body->GetActor())
            continue;
        const physics3d::Pose pose = record.body->GetActor()->getGlobalPose();
        record.position = FromKit(pose.p);
        record.rotation = FromKit(pose.q);
    }
}

void PhysicsManager::SaveStepStartVelocities()
{
    for (const std::vector<DepthEntry>& list : m_DepthLists)
        for (const DepthEntry& entry : list)
            if (entry.body && entry.body->GetActor())
                entry.body->SetVelocityAtStepStart(FromKit(entry.body->GetActor()->getLinearVelocity()));
}

void PhysicsManager::FixedUpdate()
{
    const float dt = FixedDeltaTime();
    PrintDeferredColliderMessages();
    if (!GetPhysicsSDK())
        return;
    SaveInterpolationPoses();
    SaveStepStartVelocities();
    UpdateVehicles();
    // A refused step (a time step that is not finite and above 0, a kit
    // error) has nothing to fetch, write back or report.
    if (!SimulatePhysicsScene(dt))
        return;
    m_SimulationTime += dt;
    SetTransformMessagesEnabled(false);
    WriteBackPoses();
    SetTransformMessagesEnabled(true);
    SendCollisionCallbacks();
}

void PhysicsManager::WriteBackPoses()
{
    m_WritingBackPoses = true;
    for (int depth = 0; depth < kRigidbodyDepthCount; ++depth)
    {
        if (m_DepthListLeft[depth] != 0)
            PackDepthList(depth);
        // A message handler may take bodies out (their entries become null)
        // or add some: those wait for the next step. An entry is read in
        // place only until the first message may go out, as the list may
        // grow meanwhile.
        const std::vector<DepthEntry>& list = m_DepthLists[depth];
        const size_t count = list.size();
        for (size_t slot = 0; slot < count; ++slot)
        {
            const DepthEntry& entry = list[slot];
            Rigidbody* body = entry.body;
            if (!body || physics3d::RigidDynamic::objectSleeps(*entry.object))
                continue;
            if (entry.writeBack.hasConstraints)
                body->ApplyConstraints();
            if (entry.writeBack.poseFollowsTransform)
                continue;
            const physics3d::Pose pose = physics3d::RigidDynamic::poseOfObject(*entry.object);
            const RigidbodyWriteBackState state = CurrentWriteBackState(entry);
            // An awake dynamic body ignores the change it made itself while
            // the step writes poses back, so it is not told; a kinematic one
            // takes the written pose as its target. When nothing else on the
            // game object would hear of it, its components are not asked at
            // all.
            if (state.kinematic || state.listeners.transformChanged)
                state.transform->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q), state.kinematic ? nullptr : body);
            else
                state.transform->SetPositionAndRotationUnheard(FromKit(pose.p), FromKit(pose.q));
            // Asked after the pose went out: a listener told of it (or of its
            // children's move) may have changed the game object's components,
            // or taken the body out.
            const DepthEntry& after = list[slot];
            if (!after.body)
                continue;
            if (CurrentWriteBackState(after).listeners.velocityChanged)
            {
                Vector3f velocity = FromKit(body->GetActor()->getLinearVelocity());
                MessageData data;
                data.type = kMessageParameterVelocityChange;
                data.data.record = &velocity;
                body->GetGameObject()->SendMessage(kOnDidVelocityChange, data);
            }
        }
    }
    m_WritingBackPoses = false;
}

void PhysicsManager::RestoreInterpolatedPoses()
{
    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolatedBodies.front(); node && node != m_InterpolatedBodies.end();
         node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        physics3d::RigidDynamic* actor = AwakeActor(body);
        if (!actor || !body.GetGameObject())
            continue;
        const physics3d::Pose pose = actor->getGlobalPose();
        Transform& transform = body.GetTransform();
        transform.SetPositionWithoutNotification(FromKit(pose.p));
        transform.SetRotationWithoutNotification(FromKit(pose.q));
        transform.InvalidateCacheRecursive();
    }
}

void PhysicsManager::InterpolateRigidbodies()
{
    if (!m_RigidbodyClassRegistered)
        return;
    SetTransformMessagesEnabled(false);
    SetRigidbodyTransformMessagesEnabled(false);
    const TimeManager* time = GetTimeManagerPtr();
    const float fixedDelta = FixedDeltaTime();
    const float diff = time ? float(time->GetCurTime() - time->GetFixedTime()) : 0.0f;
    const float t = std::clamp(fixedDelta > 0.0f ? diff / fixedDelta : 0.0f, 0.0f, 1.0f);
    for (ListNode<RigidbodyInterpolationRecord>* node = m_InterpolatedBodies.front(); node && node != m_InterpolatedBodies.end();
         node = node->GetNext())
    {
        const RigidbodyInterpolationRecord& record = *node->GetData();
        Rigidbody& body = *record.body;
        physics3d::RigidDynamic* actor = record.skip == 0 ? AwakeActor(body) : nullptr;
        if (!actor || !body.GetGameObject())
            continue;
        const physics3d::Pose pose = actor->getGlobalPose();
        const Vector3f current = FromKit(pose.p);
        const Quaternionf currentRotation = FromKit(pose.q);
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == kInterpolate)
        {
            position = current * t + record.position * (1.0f - t);
            rotation = Slerp(record.rotation, currentRotation, t);
        }
        else if (body.GetInterpolation() == kExtrapolate)
        {
            position = current + FromKit(actor->getLinearVelocity()) * diff;
            rotation = TurnBy(FromKit(actor->getAngularVelocity()), diff) * currentRotation;
        }
        else
            continue;
        body.GetTransform().SetPositionAndRotation(position, rotation);
    }
    SetTransformMessagesEnabled(true);
    SetRigidbodyTransformMessagesEnabled(true);
}

void PhysicsManager::BeginClothSimulation()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float frameDelta = time ? time->GetDeltaTime() : 0.0f;
    m_SmoothedDeltaTime = m_SmoothedDeltaTime == 0.0f ? frameDelta : 0.99f * m_SmoothedDeltaTime + 0.01f * frameDelta;
    // Cloth runs in a scene of its own, which only cloth components make;
    // without one there is nothing to skin or step.
    physics3d::ClothScene* scene = GetClothScene();
    if (!scene)
        return;
    // Components first: skinning may rebuild a cloth, replacing its actor.
    for (Kyvex::Cloth* cloth : Kyvex::Cloth::InScene(*scene))
    {
        SkinnedMeshRenderer* renderer = cloth->GetRenderer();
        if (!renderer || renderer->GetCloth() != cloth || !IsGfxDevice())
            continue;
        SkinForCloth(GetGfxDevice(), *renderer);
        m_ClothSkinnedMeshes.push_back(renderer);
    }
    if (scene->getNbActors() != 0)
        SimulateClothScene();
    else
        ReleaseClothScene();
}

void PhysicsManager::SimulateClothScene()
{
    physics3d::ClothScene* scene = GetClothScene();
    const TimeManager* time = GetTimeManagerPtr();
    const float frameDelta = time ? time->GetDeltaTime() : 0.0f;
    if (IsInPlayMode() && frameDelta > 0.0f)
        SimulateClothSceneOnWorkers(frameDelta);
    scene->fetchResults(true);
    for (Kyvex::Cloth* cloth : Kyvex::Cloth::InScene(*scene))
        cloth->WriteSimulatedVertices();
}

void PhysicsManager::EndClothSimulation()
{
    if (m_ClothJobFence.HasGroup())
        SyncJobFence(m_ClothJobFence);
    if (!m_ClothSkinnedMeshes.empty())
        FinishClothSkinning(GetGfxDevice(), m_ClothSkinnedMeshes);
    m_ClothSkinnedMeshes.clear();
}
