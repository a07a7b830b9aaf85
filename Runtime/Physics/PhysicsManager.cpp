/*
 * Keeps the physics settings and passes them on to the kit: gravity and the bounce threshold go to
 * the scene on awake, and a later gravity change goes there at once. It also lists rigid bodies by
 * hierarchy depth, each body remembering its list and slot, so that an entry can be found without
 * a search. The trigger pair sets are shared with the event code: quiet pairs are copied to the
 * stay set when a collider or body is to get stay messages.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Kits/Physics3D/ClothScene.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;
constexpr UInt32 kMatrixMetaFlag = 0x1;
} // namespace

PhysicsManager::PhysicsManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    constexpr size_t kReservedHits = 128;
    m_RaycastAllHits.reserve(kReservedHits);
    // Without the kit the manager still exists and holds settings; what follows needs the kit.
    if (!GetPhysicsSDK())
        return;
    ApplyDefaultMaterial();
    if (physics3d::Scene* scene = GetPhysicsScene())
    {
        scene->setSimulationEventCallback(nullptr);
        scene->setSimulationEventCallback(this);
    }
    // Takes the collider kinds registered at this moment, so the class registration has to come
    // before the manager is made.
    FindAllDerivedClasses(Collider::kClassID, m_ColliderClassIDs, true);
    m_RigidbodyClassRegistered = FindClassInfo(Rigidbody::kClassID) != nullptr;
}

void PhysicsManager::RegisterClass()
{
    RegisterClassAfterBase<PhysicsManager, GlobalGameManager>("PhysicsManager", false);
}

bool PhysicsManager::Exists()
{
    return GetManagerContext().GetManager(kPhysicsManagerSlot) != nullptr;
}

// Follows the slot without a check; call Exists() first wherever the manager may be absent.
PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetManagerContext().GetManager(kPhysicsManagerSlot));
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kSettingMetaFlag | kVectorNodeFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingMetaFlag);
    // The default material is the last object reference among the fields, so a pass that only
    // remaps references can stop here.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kSettingMetaFlag);
    // These three go through local copies, so values read from data are checked by the setters
    // below before they reach the fields. When writing, the copies simply carry the current
    // values.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    SInt32 solverIterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    bool readsVersion1 = false;
    // Version 1 data stores this setting as m_RaycastsHitTriggers. Only SafeReadTransfer is asked
    // for the version; other transfers use the current name.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        readsVersion1 = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_QueriesHitTriggers, readsVersion1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    std::vector<UInt32> rows = m_LayerCollisionMatrix.GetRows();
    transfer.Transfer(rows, "m_LayerCollisionMatrix", kMatrixMetaFlag);
    if (!transfer.IsReading())
        return;
    // Every lookup reads 32 rows: stored matrices of another size are
    // padded or trimmed.
    m_LayerCollisionMatrix.SetRows(std::move(rows));
    // Without the kit the three values just read are dropped and the fields keep what they had.
    if (!GetPhysicsSDK())
        return;
    m_SleepThreshold = sleepThreshold;
    // A stored offset that is not above zero is logged and the former one stays; an iteration
    // count out of range is clamped instead.
    SetDefaultContactOffset(contactOffset);
    SetSolverIterationCount(solverIterations);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicsManager)

void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = std::clamp(count, kMinSolverIterations, kMaxSolverIterations);
}

// Changes the fields only; the scene sees the gravity and the bounce threshold at the next
// AwakeAfterLoad.
void PhysicsManager::ResetToDefaults()
{
    if (!GetPhysicsSDK())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    std::vector<UInt32> rows = m_LayerCollisionMatrix.GetRows();
    m_LayerCollisionMatrix.SetRows(std::move(rows));
    m_SolverIterationCount = 6;
    ClearTriggerPairs();
}

void PhysicsManager::ClearTriggerPairs()
{
    m_TriggerStayPairs.clear();
    m_TriggerQuietPairs.clear();
}

void PhysicsManager::CleanupBeforeDestroy()
{
    m_InterpolatedBodies.clear();
    // Resets the place each listed body remembers, so no body is left pointing at this manager
    // once it is gone.
    ForgetDepthLists();
    m_DeferredColliderMessages.clear();
    physics3d::Scene* scene = GetPhysicsScene();
    // Another manager may have made itself the callback since, and that one must stay in place.
    if (scene && scene->getSimulationEventCallback() == this)
        scene->setSimulationEventCallback(nullptr);
    GlobalGameManager::CleanupBeforeDestroy();
}

void PhysicsManager::AwakeAfterLoad(int)
{
    if (physics3d::Scene* scene = GetPhysicsScene())
    {
        scene->setGravity(ToKit(m_Gravity));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    // Kit material 0 is shared, so only the manager in the slot may write it. Exists() has to come
    // first because GetPhysicsManager follows the slot.
    if (Exists() && &GetPhysicsManager() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
    {
        ObjectLogError("Physics gravity must be finite", GetInstanceID());
        return;
    }
    // Setting the same gravity again ends here, so it does not wake every sleeping body.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (physics3d::Scene* scene = GetPhysicsScene())
        scene->setGravity(ToKit(m_Gravity));
    // Sleeping bodies are not simulated and would stay put under the new gravity until something
    // else woke them.
    WakeUpAllBodies();
    if (physics3d::ClothScene* clothScene = GetClothScene())
        clothScene->setGravity(ToKit(m_Gravity));
}

void PhysicsManager::WakeUpAllBodies()
{
    physics3d::Scene* scene = GetPhysicsScene();
    if (!scene)
        return;
    std::vector<physics3d::RigidActor*> bodies(scene->getNbActors(physics3d::kActorTypeDynamic));
    scene->getActors(physics3d::kActorTypeDynamic, bodies.data(), uint32_t(bodies.size()));
    // The cast holds because only dynamic actors were asked for.
    for (physics3d::RigidActor* body : bodies)
        static_cast<physics3d::RigidDynamic*>(body)->wakeUp();
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!GetPhysicsSDK())
        return;
    // Written as a negation so that NaN, for which every comparison is false, is refused too.
    if (!(offset > 0.0f))
    {
        ObjectLogError("The default contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::ApplyDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (m_CachedDefaultMaterial)
        return m_CachedDefaultMaterial->ApplyToDefaultKitMaterial();
    // With no default material, kit material 0 is set to the values a new PhysicMaterial has,
    // which also clears what an earlier default left there.
    if (physics3d::Material* material0 = GetDefaultKitMaterial())
    {
        material0->setDynamicFriction(0.6f);
        material0->setStaticFriction(0.6f);
        material0->setRestitution(0.0f);
    }
}

void PhysicsManager::ForgetDepthLists()
{
    for (int depth = 0; depth < kRigidbodyDepthCount; ++depth)
    {
        for (const DepthEntry& entry : m_DepthLists[depth])
            if (entry.body)
                entry.body->GetDepthPlace() = Rigidbody::DepthPlace();
        m_DepthLists[depth].clear();
        m_DepthListLeft[depth] = 0;
    }
}

void PhysicsManager::SetRigidbodyDepth(Rigidbody& body, int depth)
{
    // The last list takes its own depth and everything deeper, so order among those bodies is not
    // kept.
    if (depth >= kRigidbodyDepthCount - 1)
    {
        ObjectLogError("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kRigidbodyDepthCount - 1;
    }
    // Must come before the slot is worked out: the removal may pack the very list the body is
    // about to join and change its size.
    if (PhysicsManager* listing = body.GetDepthPlace().manager)
        listing->RemoveRigidbodyDepth(body);
    // The slot is the size before the push: in a list of three the body gets slot 3. The entry
    // keeps the address of the actor's object, so the body needs an actor now and must be listed
    // again if it gets another.
    body.GetDepthPlace() = {this, depth, uint32_t(m_DepthLists[depth].size())};
    m_DepthLists[depth].push_back({&body, &body.GetActor()->bulletObject(), body.GetWriteBackState()});
}

void PhysicsManager::UpdateRigidbodyDepthEntry(const Rigidbody& body)
{
    const Rigidbody::DepthPlace& place = body.GetDepthPlace();
    // A body listed by another manager, or by none, is left alone; its slot would mean nothing in
    // these lists.
    if (place.manager == this)
        m_DepthLists[place.depth][place.slot].writeBack = body.GetWriteBackState();
}

void PhysicsManager::RemoveRigidbodyDepth(Rigidbody& body)
{
    Rigidbody::DepthPlace& place = body.GetDepthPlace();
    if (place.manager != this)
        return;
    std::vector<DepthEntry>& list = m_DepthLists[place.depth];
    // The entry becomes a gap and the other slots stay valid. In a list of four, the first two
    // removals leave gaps (2 and 4 are not above 4) and the third packs it (6 is).
    list[place.slot].body = nullptr;
    // Removing at once would move the entries after it; a list with many
    // left is packed now unless the write-back is walking it.
    if (++m_DepthListLeft[place.depth] * 2 > list.size() && !m_WritingBackPoses)
        PackDepthList(place.depth);
    // Reset last, since the depth and slot are still read above. Packing skips the gap and so does
    // not touch this place.
    place = Rigidbody::DepthPlace();
}

void PhysicsManager::PackDepthList(int depth)
{
    // Only the bodies behind the first gap move.
    std::vector<DepthEntry>& list = m_DepthLists[depth];
    // The next slot to fill. For A, gap, C, gap, E: A stays, C moves to 1 and E to 2, each body is
    // told its new slot, and the list shrinks to three. The order is kept.
    size_t kept = 0;
    for (size_t slot = 0; slot < list.size(); ++slot)
    {
        if (!list[slot].body)
            continue;
        if (kept != slot)
        {
            list[kept] = list[slot];
            list[kept].body->GetDepthPlace().slot = uint32_t(kept);
        }
        ++kept;
    }
    list.resize(kept);
    m_DepthListLeft[depth] = 0;
}

namespace
{
auto Involving(const Collider& collider)
{
    return [&collider](const TriggerPair& pair) { return pair.trigger == &collider || pair.other == &collider; };
}

auto InvolvingBody(const Rigidbody& body)
{
    // A pair may hold a null collider, which counts as belonging to no body.
    auto attached = [&body](const Collider* collider) { return collider && collider->GetAttachedRigidbody() == &body; };
    return [attached](const TriggerPair& pair) { return attached(pair.trigger) || attached(pair.other); };
}

// Copies the pairs and leaves the quiet set as it is; removing them there is Forget's work. A pair
// already in the stay set is overwritten under the same key, not doubled.
template<class Involves>
void Promote(const TriggerPairSet& quiet, TriggerPairSet& stay, Involves involves)
{
    for (const auto& [key, pair] : quiet)
        if (involves(pair))
            stay[key] = TriggerPair{1, pair.trigger, pair.other};
}

template<class Involves>
void Forget(TriggerPairSet& quiet, Involves involves)
{
    std::erase_if(quiet, [&involves](const auto& entry) { return involves(entry.second); });
}
} // namespace

void PhysicsManager::PromoteTriggerPairsOf(const Collider& collider)
{
    // Pairs copied here get their first stay message at the next SendTriggerStay, with no second
    // enter message.
    Promote(m_TriggerQuietPairs, m_TriggerStayPairs, Involving(collider));
}

void PhysicsManager::PromoteTriggerPairsOfBody(const Rigidbody& body)
{
    Promote(m_TriggerQuietPairs, m_TriggerStayPairs, InvolvingBody(body));
}

void PhysicsManager::ForgetTriggerPairsOf(const Collider& collider)
{
    // Only the quiet set is searched; pairs in the stay set remain.
    Forget(m_TriggerQuietPairs, Involving(collider));
}

void PhysicsManager::ForgetTriggerPairsOfBody(const Rigidbody& body)
{
    Forget(m_TriggerQuietPairs, InvolvingBody(body));
}

bool PhysicsManager::IsPairIgnored(const physics3d::FilterData& first, const physics3d::FilterData& second)
{
    // Each collider's address is split over two words of its shape's filter data and is put
    // together again here. If either comes out null, the pair is not ignored.
    const Collider* a = JoinColliderPointer(first.word1, first.word3);
    const Collider* b = JoinColliderPointer(second.word1, second.word3);
    return a && b && a->IsIgnoringCollisionWith(b);
}
