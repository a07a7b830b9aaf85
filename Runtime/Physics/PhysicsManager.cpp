#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace
{
constexpr UInt32 kSettingMetaFlag = 0x800;

physics3d::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

PhysicsManager::PhysicsManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    if (GetPhysicsSDK())
        ApplyDefaultMaterial();
}

void PhysicsManager::RegisterClass()
{
    RegisterClassAfterBase<PhysicsManager, GlobalGameManager>("PhysicsManager", false);
}

bool PhysicsManager::Exists()
{
    return GetManagerContext().GetManager(kPhysicsManagerSlot) != nullptr;
}

PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetManagerContext().GetManager(kPhysicsManagerSlot));
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kSettingMetaFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingMetaFlag);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kSettingMetaFlag);
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    SInt32 solverIterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    bool readsVersion1 = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        readsVersion1 = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_QueriesHitTriggers, readsVersion1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    std::vector<UInt32> rows = m_LayerCollisionMatrix.GetRows();
    transfer.Transfer(rows, "m_LayerCollisionMatrix");
    if (!transfer.IsReading())
        return;
    // Every lookup reads 32 rows: stored matrices of another size are
    // padded or trimmed.
    m_LayerCollisionMatrix.SetRows(std::move(rows));
    if (!GetPhysicsSDK())
        return;
    m_SleepThreshold = sleepThreshold;
    SetDefaultContactOffset(contactOffset);
    SetSolverIterationCount(solverIterations);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicsManager)

void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = std::clamp(count, kMinSolverIterations, kMaxSolverIterations);
}

void PhysicsManager::ResetToDefaults()
{
    if (!GetPhysicsSDK())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    std::vector<UInt32> rows = m_LayerCollisionMatrix.GetRows();
    m_LayerCollisionMatrix.SetRows(std::move(rows));
    m_SolverIterationCount = 6;
}

void PhysicsManager::AwakeAfterLoad(int)
{
    if (physics3d::Scene* scene = GetPhysicsScene())
    {
        scene->setGravity(ToKit(m_Gravity));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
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
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (physics3d::Scene* scene = GetPhysicsScene())
        scene->setGravity(ToKit(m_Gravity));
    WakeUpAllBodies();
}

void PhysicsManager::WakeUpAllBodies()
{
    physics3d::Scene* scene = GetPhysicsScene();
    if (!scene)
        return;
    std::vector<physics3d::RigidActor*> bodies(scene->getNbActors(physics3d::kActorTypeDynamic));
    scene->getActors(physics3d::kActorTypeDynamic, bodies.data(), uint32_t(bodies.size()));
    for (physics3d::RigidActor* body : bodies)
        static_cast<physics3d::RigidDynamic*>(body)->wakeUp();
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!GetPhysicsSDK())
        return;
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
    if (physics3d::Material* material0 = GetDefaultKitMaterial())
    {
        material0->setDynamicFriction(0.6f);
        material0->setStaticFriction(0.6f);
        material0->setRestitution(0.0f);
    }
}

void PhysicsManager::FixedUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time ? time->GetFixedDeltaTime() : 0.02f;
    if (SimulatePhysicsScene(dt))
        m_SimulationTime += dt;
}
