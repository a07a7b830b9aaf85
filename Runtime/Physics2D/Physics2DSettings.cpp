#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr UInt32 kPlaneVectorMetaFlag = 0x200000;
constexpr UInt32 kLayerMatrixMetaFlag = kHideInEditorMask;
constexpr float kTunableMinimum = 1e-4f;
constexpr float kTunableMaximum = 1e6f;
constexpr float kPenetrationMaximum = 1.0f;

const Vector2f kDefaultGravity(0.0f, -9.81f);

// A solver tunable with its default and its limits.
struct Tunable
{
    float Physics2DSettings::*field;
    float fallback;
    float low = kTunableMinimum;
    float high = kTunableMaximum;
};

const Tunable kTunables[] = {
    {&Physics2DSettings::m_VelocityThreshold, 1.0f},
    {&Physics2DSettings::m_MaxLinearCorrection, 0.2f},
    {&Physics2DSettings::m_MaxAngularCorrection, 8.0f},
    {&Physics2DSettings::m_MaxTranslationSpeed, 100.0f},
    {&Physics2DSettings::m_MaxRotationSpeed, 360.0f},
    {&Physics2DSettings::m_MinPenetrationForPenalty, 0.01f, kTunableMinimum, kPenetrationMaximum},
    {&Physics2DSettings::m_BaumgarteScale, 0.2f},
    {&Physics2DSettings::m_BaumgarteTimeOfImpactScale, 0.75f},
    {&Physics2DSettings::m_TimeToSleep, 0.5f},
    {&Physics2DSettings::m_LinearSleepTolerance, 0.01f},
    {&Physics2DSettings::m_AngularSleepTolerance, 2.0f},
};

// A tunable clamped to its limits; a NaN takes its default, since a NaN
// solver setting poisons every body of the world.
float ClampTunable(float value, const Tunable& tunable)
{
    if (std::isnan(value))
        return tunable.fallback;
    return std::clamp(value, tunable.low, tunable.high);
}

float Squared(float value)
{
    return value * value;
}
} // namespace

void Physics2DSettings::RegisterClass()
{
    RegisterClassAfterBase<Physics2DSettings, GlobalGameManager>("Physics2DSettings", false);
}

void Physics2DSettings::InitializeClass()
{
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass()
{
    DestroyPhysics2DWorld();
}

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(GetManagerContext().GetManager(kPhysics2DSettingsSlot));
}

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kPlaneVectorMetaFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    const bool version1 = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_QueriesHitTriggers, version1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, version1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kLayerMatrixMetaFlag);
    // Every lookup reads 32 entries: a shorter stored matrix lets the
    // missing layers collide with everything.
    if (transfer.IsReading() && m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFF);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Physics2DSettings)

void Physics2DSettings::ResetToDefaults()
{
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    for (const Tunable& tunable : kTunables)
        this->*tunable.field = tunable.fallback;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFF);
    ApplyTunables();
}

void Physics2DSettings::CheckConsistency()
{
    m_VelocityIterations = std::max<SInt32>(m_VelocityIterations, 1);
    m_PositionIterations = std::max<SInt32>(m_PositionIterations, 1);
    for (const Tunable& tunable : kTunables)
        this->*tunable.field = ClampTunable(this->*tunable.field, tunable);
    if (std::isnan(m_Gravity.x) || std::isnan(m_Gravity.y))
        m_Gravity = kDefaultGravity;
}

void Physics2DSettings::AwakeAfterLoad(int)
{
    ApplyGravity();
    ApplyTunables();
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        char message[96];
        std::snprintf(message, sizeof(message),
                      "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        ObjectLogError(message, GetInstanceID());
        return false;
    }
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void Physics2DSettings::ApplyTunables() const
{
    b2PolygonRadius = m_MinPenetrationForPenalty;
    b2VelocityThreshold = m_VelocityThreshold;
    b2MaxLinearCorrection = m_MaxLinearCorrection;
    b2MaxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    b2MaxTranslation = m_MaxTranslationSpeed;
    b2MaxTranslationSquared = Squared(m_MaxTranslationSpeed);
    b2MaxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    b2MaxRotationSquared = Squared(b2MaxRotation);
    b2Baumgarte = m_BaumgarteScale;
    b2ToiBaumgarte = m_BaumgarteTimeOfImpactScale;
    b2TimeToSleep = m_TimeToSleep;
    b2LinearSleepTolerance = m_LinearSleepTolerance;
    b2AngularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
}

void Physics2DSettings::ApplyGravity() const
{
    Physics2DWorld* record = Physics2DWorld::Get();
    if (!record || !record->GetWorld())
        return;
    b2World& world = *record->GetWorld();
    world.SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
}
