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

// The bodies right after the one the write-back is at, along its depth
// list, and the hints that ask the memory for what the write-back reads of
// each, in stages a few bodies apart so that each stage reads only lines
// an earlier one asked for: the body (its list link, reached by walking
// on), then its actor and Transform, then the actor's Bullet pose and
// sleep state. The bodies are visited in an order of their own, which
// the memory cannot foresee. Only the write-back of a body that told
// nobody may keep it: a message handler may unlink or destroy any body.
class WriteBackLookahead
{
public:
    explicit WriteBackLookahead(ListNode<Rigidbody>* end) : m_End(end) {}
    // The write-back moves on to the body before `next`.
    void MoveTo(ListNode<Rigidbody>* next)
    {
        if (m_Count > 0 && m_Ahead[m_First] == next)
        {
            m_First = (m_First + 1) % kRing;
            --m_Count;
        }
        else
            m_First = m_Count = 0;
        // Two more a body while filling up, one once full.
        for (int added = 0; added < 2 && m_Count < kDepth; ++added)
        {
            ListNode<Rigidbody>* last = m_Count > 0 ? At(m_Count - 1)->GetNext() : next;
            if (!last || last == m_End)
                break;
            m_Ahead[(m_First + m_Count++) % kRing] = last;
        }
        if (m_Count > kActorStage)
            PrefetchActorAndTransform(*At(kActorStage)->GetData());
        if (m_Count > kSimulatedStage)
            if (const physics3d::RigidDynamic* actor = At(kSimulatedStage)->GetData()->GetActor())
                actor->prefetchPoseAndSleepState();
    }
    void Forget() { m_Count = 0; }

private:
    static constexpr unsigned kRing = 8;            // a power of two above kDepth
    static constexpr unsigned kDepth = 6;           // bodies ahead
    static constexpr unsigned kActorStage = 3;      // bodies ahead of the next one
    static constexpr unsigned kSimulatedStage = 1;  // the same
    static constexpr int kTransformPoseBytes = 40;
    ListNode<Rigidbody>* At(unsigned distance) const { return m_Ahead[(m_First + distance) % kRing]; }
    static void PrefetchActorAndTransform(const Rigidbody& body)
    {
        if (const physics3d::RigidDynamic* actor = body.GetActor())
            actor->prefetchActor();
        if (const Transform* transform = body.GetCurrentWriteBackTransform())
        {
            // A pose write reads and writes the local rotation, position and
            // flags and the parent pointer: the 40 bytes from the rotation on.
            const char* pose = reinterpret_cast<const char*>(&transform->GetLocalRotation());
            __builtin_prefetch(pose, 1);
            __builtin_prefetch(pose + kTransformPoseBytes - 1, 1);
        }
    }

    ListNode<Rigidbody>* m_End;
    ListNode<Rigidbody>* m_Ahead[kRing] = {};
    unsigned m_First = 0;  // m_Ahead's slot of the next body
    unsigned m_Count = 0;
};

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
        const std::string context = entry.collider ? FormatSceneHierarchyPath(*entry.collider) : std::string();
        const std::string separator = !entry.message.empty() && !context.empty() ? " " : "";
        const std::string detail = entry.detail.empty() ? "" : " " + entry.detail;
        ObjectLogError(entry.message + separator + context + detail, entry.collider ? entry.collider->GetInstanceID() : 0);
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

void PhysicsManager::FixedUpdate()
{
    const float dt = FixedDeltaTime();
    PrintDeferredColliderMessages();
    if (!GetPhysicsSDK())
        return;
    SaveInterpolationPoses();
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
    for (List<Rigidbody>& list : m_DepthLists)
    {
        WriteBackLookahead lookahead(list.end());
        ListNode<Rigidbody>* node = list.front();
        while (node && node != list.end())
        {
            // The next body is taken first: a message handler may unlink this one.
            ListNode<Rigidbody>* next = node->GetNext();
            lookahead.MoveTo(next);
            if (!WriteBackPose(*node->GetData()))
                lookahead.Forget();
            node = next;
        }
    }
}

bool PhysicsManager::WriteBackPose(Rigidbody& body)
{
    physics3d::RigidDynamic* actor = AwakeActor(body);
    if (!actor || !body.GetGameObject())
        return true;
    bool toldNobody = true;
    if (body.GetConstraints() != 0)
    {
        body.ApplyConstraints();
        toldNobody = false;
    }
    if (body.GetPoseFollowsTransform())
        return toldNobody;
    const physics3d::Pose pose = actor->getGlobalPose();
    // An awake dynamic body ignores the change it made itself while the
    // step writes poses back, so it is not told; a kinematic one takes the
    // written pose as its target. When nothing else on the game object
    // would hear of it, its components are not asked at all.
    const bool kinematic = body.GetIsKinematic();
    Transform& transform = body.GetWriteBackTransform();
    if (kinematic || body.GetWriteBackListeners().transformChanged)
    {
        transform.SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q), kinematic ? nullptr : &body);
        toldNobody = false;
    }
    else
        transform.SetPositionAndRotationUnheard(FromKit(pose.p), FromKit(pose.q));
    // Asked after the pose went out: a listener told of it may have
    // changed the game object's components.
    if (body.GetWriteBackListeners().velocityChanged)
    {
        Vector3f velocity = FromKit(actor->getLinearVelocity());
        MessageData data;
        data.type = kMessageParameterVelocityChange;
        data.data.record = &velocity;
        body.GetGameObject()->SendMessage(kOnDidVelocityChange, data);
        toldNobody = false;
    }
    return toldNobody;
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
        scene->simulate(frameDelta);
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
