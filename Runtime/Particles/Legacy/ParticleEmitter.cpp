/*
 * Keeps the list of active legacy emitters, updates them each frame and supplies the emission
 * steps that the derived emitters build on. UpdateLegacyParticleSystems walks the list and calls
 * UpdateEmitter, which emits, then lets the animator, the collider and the renderer on the same
 * game object take their turn over one shared particle vector and update info. Emission runs from
 * EmitForFrame, which decides how many, through EmitParticles, which makes room, to the
 * SetupParticles of the derived class. The random generators are shared by the whole process and
 * restart from fixed seeds after a scene is activated.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Foundation/Geometry/SegmentBatch.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace legacyparticles
{
constexpr UInt32 kHidden = 0x800;
constexpr float kMaxLife = 1e20f;
// Steps shorter than this count as paused; it also limits the inverse time step used during these
// updates to about 10000.
constexpr float kPausedDeltaTime = 0.0001f;

List<ParticleEmitter>& EmitterList()
{
    static List<ParticleEmitter> list;
    return list;
}

XorShiftRandom gGenerators[kLegacyGeneratorCount] = {XorShiftRandom(5), XorShiftRandom(3), XorShiftRandom(4),
                                                     XorShiftRandom(2)};
// Same order as gGenerators, since one LegacyGenerator value indexes both; a mismatch would make a
// reseeded generator continue with another one's sequence.
constexpr uint32_t kSeeds[kLegacyGeneratorCount] = {5, 3, 4, 2};

float ClampLife(float value)
{
    return std::clamp(value, 0.0f, kMaxLife);
}

void ReseedEmissionRate()
{
    ReseedLegacyRandom(kLegacyEmissionRateRandom);
}
} // namespace legacyparticles

XorShiftRandom& GetLegacyRandom(LegacyGenerator which)
{
    return legacyparticles::gGenerators[which];
}

void ReseedLegacyRandom(LegacyGenerator which)
{
    legacyparticles::gGenerators[which].Seed(legacyparticles::kSeeds[which]);
}

void AddLegacyReseedAfterSceneLoad(void (*reseed)())
{
    CallbackArray& afterActivated = GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterSceneActivated];
    // Removing the callback first leaves one entry even if the class is initialized repeatedly.
    afterActivated.Unregister(reseed);
    afterActivated.Register(reseed);
}

void RemoveLegacyReseedAfterSceneLoad(void (*reseed)())
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kAfterSceneActivated].Unregister(reseed);
}

ParticleEmitter::ParticleEmitter(MemLabelIdentifier label, int mode) : Component(label, mode), m_ListNode(this) {}

ParticleEmitter::~ParticleEmitter()
{
    // The list holds nodes that are members of the emitters, so a destroyed emitter must take its
    // node out or the list would point into freed memory.
    m_ListNode.RemoveFromList();
}

void ParticleEmitter::RegisterClass()
{
    RegisterClassAfterBase<ParticleEmitter, Kyvex::Component>("ParticleEmitter", true);
}

void ParticleEmitter::InitializeClass()
{
    AddLegacyReseedAfterSceneLoad(&legacyparticles::ReseedEmissionRate);
}

void ParticleEmitter::CleanupClass()
{
    RemoveLegacyReseedAfterSceneLoad(&legacyparticles::ReseedEmissionRate);
}

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    using legacyparticles::kHidden;
    Component::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_Emit, "m_Emit", kHidden);
    transfer.Align();
    transfer.Transfer(minSize, "minSize", kHidden);
    transfer.Transfer(maxSize, "maxSize", kHidden);
    transfer.Transfer(minEnergy, "minEnergy", kHidden);
    transfer.Transfer(maxEnergy, "maxEnergy", kHidden);
    transfer.Transfer(minEmission, "minEmission", kHidden);
    transfer.Transfer(maxEmission, "maxEmission", kHidden);
    transfer.Transfer(worldVelocity, "worldVelocity", kHidden);
    transfer.Transfer(localVelocity, "localVelocity", kHidden);
    transfer.Transfer(rndVelocity, "rndVelocity", kHidden);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", kHidden);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", kHidden);
    transfer.Transfer(rndRotation, "rndRotation", kHidden);
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Data of version 1 holds this scale 40 times larger: a stored 2 becomes 0.05. The
        // division has to follow the transfer of the field.
        if (transfer.IsVersionSmallerOrEqual(1))
            emitterVelocityScale /= 40.0f;
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleEmitter)

Transform* ParticleEmitter::GetTransform() const
{
    return GetGameObject() != nullptr ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr;
}

void ParticleEmitter::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    const bool active = GetGameObject() != nullptr && GetGameObject()->IsActive();
    // Starting from the present position keeps a move made while inactive from being read as one
    // frame of very fast motion.
    if (active)
        ResetEmitterPosition();
    // A one-shot emitter emits only while it has no particles, so clearing them lets it fire
    // again.
    if (m_OneShot)
        ClearParticles();
    SetListMembership(active);
}

void ParticleEmitter::Deactivate(int mode)
{
    Component::Deactivate(mode);
    // An armed autodestruct therefore waits for emission after the next activation. The particles
    // themselves are left in place.
    m_UpdateInfo.hasEverEmitted = false;
    SetListMembership(false);
}

void ParticleEmitter::SetListMembership(bool listed)
{
    // Calls that change nothing end here, so callers may repeat them freely and a node is not
    // pushed twice.
    if (listed == m_ListNode.IsInList())
        return;
    if (listed)
        legacyparticles::EmitterList().push_back(m_ListNode);
    else
        m_ListNode.RemoveFromList();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    SetListMembership(GetGameObject() != nullptr && GetGameObject()->IsActive());
}

void ParticleEmitter::ResetEmitterPosition()
{
    Transform* transform = GetTransform();
    m_CurrentPosition = useWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    m_PreviousPosition = m_CurrentPosition;
}

void ParticleEmitter::InitParticleEnergy(XorShiftRandom& random, LegacyParticle& particle, float deltaTime) const
{
    const float e = legacyparticles::ClampLife(LegacyRangedValue(random, minEnergy, maxEnergy));
    particle.startEnergy = e;
    // The animator takes deltaTime off in the same update, so it is added in advance. The extra
    // 0.001 lets even a particle with zero life survive that first step: with deltaTime 0.02 it
    // starts at 0.021 and is left with 0.001.
    particle.energy = e + deltaTime + 0.001f;
}

void ParticleEmitter::StartNewParticle(XorShiftRandom& random, LegacyParticle& particle, const Vector3f& velocity,
                                       float deltaTime) const
{
    InitParticleEnergy(random, particle, deltaTime);
    SpreadAlongPath(random, particle, velocity, deltaTime);
}

void ParticleEmitter::SpreadAlongPath(XorShiftRandom& random, LegacyParticle& particle, const Vector3f& velocity,
                                      float deltaTime) const
{
    // Places the particle as if it had been born at a random moment of the frame: some travel
    // along its velocity, plus a random point on the emitter's own path. Without this, a fast
    // emitter would leave one clump per frame.
    particle.position = m_PreviousPosition + velocity * LegacyRangedValue(random, 0.0f, deltaTime);
    particle.position += (m_CurrentPosition - m_PreviousPosition) * LegacyRandomUnit(random);
}

void ParticleEmitter::AddRandomVelocity(XorShiftRandom& random, LegacyParticle& particle,
                                        const Matrix3x3f& spawnRotation) const
{
    // Draws a point evenly from a unit ball and stretches it per axis by rndVelocity. The cube
    // root makes up for the small volume near the centre: a draw of 0.125 gives radius 0.5, and
    // the inner half of the radius holds one eighth of the volume.
    const float z = 1.0f - 2.0f * LegacyRandomUnit(random);
    const float angle = (1.0f - LegacyRandomUnit(random)) * 2.0f * float(M_PI);
    const float radius = std::cbrt(LegacyRandomUnit(random));
    // Rounding can push 1 - z * z slightly below zero, where the root would be NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3f offset(s * std::cos(angle) * radius * rndVelocity.x, s * std::sin(angle) * radius * rndVelocity.y,
                          z * radius * rndVelocity.z);
    particle.velocity += spawnRotation.MultiplyVector3(offset);
}

void ParticleEmitter::SetStartRotation(XorShiftRandom& random, LegacyParticle& particle) const
{
    // The draw happens only with rndRotation on, so this switch shifts the values that all later
    // draws receive.
    particle.rotation = rndRotation ? (1.0f - LegacyRandomUnit(random)) * 2.0f * float(M_PI) : 0.0f;
    const float r = LegacyRandomUnit(random);
    // Converts degrees per second to radians: 90 becomes about 1.571. The random part spans plus
    // to minus rndAngularVelocity.
    particle.angularVelocity =
        (angularVelocity + rndAngularVelocity * (1.0f - r) - rndAngularVelocity * r) / 360.0f * 2.0f * float(M_PI);
}

void ParticleEmitter::SetColorAndSize(XorShiftRandom& random, LegacyParticle& particle) const
{
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = LegacyRangedValue(random, minSize, maxSize);
}

void ParticleEmitter::UpdateEmitter(float deltaTime)
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // A disabled emitter skips the animator as well, so its particles stay as they are and do not
    // age.
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;
    m_FrameDeltaTime = deltaTime;
    // The emitter's own limit stands unless the animator replaces maxParticleSize with the grown
    // size below.
    m_UpdateInfo.maxEmitterParticleSize = m_UpdateInfo.maxParticleSize = maxSize;
    m_UpdateInfo.maxEnergy = legacyparticles::ClampLife(maxEnergy);
    m_UpdateInfo.useWorldSpace = useWorldSpace;
    if (m_Emit)
        m_UpdateInfo.hasEverEmitted = true;
    m_UpdateInfo.isEmitting = m_Emit;

    auto* animator = static_cast<ParticleAnimator*>(gameObject->QueryComponentOfClass(ParticleAnimator::kClassID));
    // Holds back a one-shot burst when autodestruct is already due, because the animator is about
    // to request the destruction of the game object and a new burst would fill the vector again.
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->IsAutodestructDue(m_UpdateInfo)))
        EmitForFrame(deltaTime);
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_UpdateInfo, deltaTime);
    if (auto* collider =
            static_cast<WorldParticleCollider*>(gameObject->QueryComponentOfClass(WorldParticleCollider::kClassID)))
    {
        // Collision messages run scripts, which may destroy this emitter.
        const int id = GetInstanceID();
        collider->UpdateCollider(m_Particles, m_UpdateInfo, deltaTime);
        if (FindLoadedObject(id) != this)
            return;
    }
    if (auto* renderer = static_cast<ParticleRenderer*>(gameObject->QueryComponentOfClass(ParticleRenderer::kClassID)))
        renderer->SetQueuedForUpdate(true);
}

// Estimates how many particles live at once: the burst size for a one-shot, otherwise rate times
// life. A one-shot rounds to nearest, so 10.4 gives 10 and 10.5 gives 11. With 2 per second living
// 1.5 seconds, the product 3 gives 4.
uint32_t LegacyEmitterCapacityTarget(float maxEmission, float maxEnergy, bool oneShot)
{
    const float limit = float(kMaxLegacyParticles);
    if (oneShot)
    {
        if (maxEmission > limit)
            return kMaxLegacyParticles;
        const float c = maxEmission + 0.5f;
        return c > 0.0f ? uint32_t(c) : 0u;
    }
    const float a = maxEmission * maxEnergy;
    if (a > limit)
        return kMaxLegacyParticles + 1;
    // Single precision on purpose: a whole a >= 1 rounds up to a + 1.
    const volatile float sum = a + 0.99999994f;
    return sum > 0.0f ? uint32_t(float(sum)) : 0u;
}

void ParticleEmitter::EmitForFrame(float deltaTime)
{
    const uint32_t capacityTarget = LegacyEmitterCapacityTarget(maxEmission, maxEnergy, m_OneShot);
    // Capacity doubles as the emission limit further down, and it only grows here. After the
    // settings are lowered it is the capped rate that follows them.
    if (m_Particles.capacity() < capacityTarget)
        m_Particles.reserve(capacityTarget);
    float rate = LegacyRangedValue(GetLegacyRandom(kLegacyEmissionRateRandom), minEmission, maxEmission);
    rate = std::min(rate, float(capacityTarget));

    int count = 0;
    if (m_OneShot)
    {
        // For a one-shot the rate is a particle count, not a count per second, and it fires again
        // only once all earlier particles are gone.
        if (m_Particles.empty())
            count = std::max(0, int(rate + 0.5f));
    }
    else
    {
        // Carries the fraction over to later frames. A rate of 5 with steps of 0.25 gives 1.25:
        // one particle now and 0.25 kept, so four frames emit 1, 1, 1 and 2.
        const float x = rate * deltaTime + m_EmissionAccumulator;
        count = int(x);
        m_EmissionAccumulator = x - float(count);
    }
    // Particles beyond the free room are dropped; the accumulator does not bring them back later.
    count = std::min<int64_t>(count, int64_t(m_Particles.capacity()) - int64_t(m_Particles.size()));

    Transform* transform = GetTransform();
    if (useWorldSpace)
    {
        // Moves on even when no particle is due this frame, so the path used for spreading covers
        // one step and not the whole time since the last birth.
        m_PreviousPosition = m_CurrentPosition;
        m_CurrentPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    }
    else
        m_PreviousPosition = m_CurrentPosition = Vector3f(0, 0, 0);

    if (count >= 1)
        EmitParticles(count, SafeReciprocal(deltaTime));
}

void ParticleEmitter::EmitParticles(int count, float inverseDeltaTime)
{
    // Makes both positions equal, so this batch inherits no speed from an outdated previous
    // position.
    if (m_NeedsPositionReset)
    {
        ResetEmitterPosition();
        m_NeedsPositionReset = false;
    }
    const size_t old = m_Particles.size();
    const size_t limit = kMaxLegacyParticles;
    const size_t wanted = old + size_t(std::max(count, 0));
    // Stops at the particle limit without ever shrinking the vector: with 5 places left, a count
    // of 8 adds 5. A negative count has already become zero.
    const size_t grown = std::max(old, std::min(wanted, limit));
    if (grown == old)
        return;
    // Only blank records are added here; SetupParticles gets the old size as the first index it
    // has to fill.
    m_Particles.resize(grown, LegacyParticle{});
    Vector3f velocity;
    Matrix3x3f spawnRotation;
    ComputeBaseVelocity(inverseDeltaTime, velocity, spawnRotation);
    SetupParticles(m_Particles, velocity, spawnRotation, old);
}

void ParticleEmitter::ComputeBaseVelocity(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& spawnRotation)
{
    Transform* transform = GetTransform();
    if (useWorldSpace)
    {
        if (transform != nullptr)
        {
            m_CurrentPosition = transform->GetPosition();
            QuaternionToMatrix3x3(transform->GetRotation(), spawnRotation);
        }
        else
            spawnRotation.SetIdentity();
        // Adds a share of the emitter's own speed: 0.5 units in 0.25 seconds at scale 0.1
        // contributes 0.5 x 4 x 0.1 = 0.2.
        velocity = spawnRotation.MultiplyVector3(localVelocity) + worldVelocity +
                   (m_CurrentPosition - m_PreviousPosition) * inverseDeltaTime * emitterVelocityScale;
    }
    else
    {
        // Local particles live in the emitter's space, so they need no rotation at birth, and
        // worldVelocity is turned into that space instead.
        spawnRotation.SetIdentity();
        velocity = localVelocity + (transform != nullptr ? transform->InverseTransformDirection(worldVelocity)
                                                         : worldVelocity);
    }
}

void UpdateLegacyParticles(float deltaTime)
{
    if (deltaTime < legacyparticles::kPausedDeltaTime)
        return;
    // Collision messages run scripts that may destroy or list emitters: the
    // walk goes over the emitters listed when it began, by instance ID, and
    // skips those gone or unlisted since.
    std::vector<int> emitters;
    List<ParticleEmitter>& list = legacyparticles::EmitterList();
    for (ListNode<ParticleEmitter>* node = list.front(); node != nullptr && node != list.end(); node = node->GetNext())
        emitters.push_back(node->GetData()->GetInstanceID());
    for (int id : emitters)
    {
        // The cast gives null both for an ID without a loaded object and for one whose object is
        // not an emitter.
        auto* emitter = dynamic_cast<ParticleEmitter*>(FindLoadedObject(id));
        if (emitter != nullptr && emitter->IsListed())
            emitter->UpdateEmitter(deltaTime);
    }
}

void UpdateLegacyParticleSystems()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0, which UpdateLegacyParticles treats as paused.
    UpdateLegacyParticles(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

size_t GetListedLegacyEmitterCount()
{
    // Membership follows whether the game object is active, not m_Enabled, so a disabled emitter
    // on an active object still counts.
    return legacyparticles::EmitterList().size_slow();
}
