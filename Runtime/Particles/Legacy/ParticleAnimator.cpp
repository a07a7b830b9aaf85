/*
 * Ages, colours and moves the particles that ParticleEmitter::UpdateEmitter hands over, working
 * directly on the emitter's vector and update info. UpdateAnimator first settles autodestruct and
 * the stopSimulation switch, then lets AnimateParticles do the simulation, and finally derives the
 * largest size a particle can reach. The emitter must emit before it calls in here, because new
 * particles carry extra energy for the step taken off in the same update.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/LineBuilder.h"
#include "Runtime/Renderers/LineRenderer.h"

namespace legacyanimator
{
// Due at the next processing of delayed calls.
constexpr float kDestroyNow = -100.0f;
constexpr UInt32 kHidden = 0x800;

void Reseed()
{
    ReseedLegacyRandom(kLegacyAnimatorRandom);
}
} // namespace legacyanimator

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label, int mode) : Component(label, mode)
{
    // The default is white that fades in and out: nearly clear at both ends of the life and opaque
    // in the middle.
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; ++i)
        colorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

void ParticleAnimator::RegisterClass()
{
    RegisterClassAfterBase<ParticleAnimator, Kyvex::Component>("ParticleAnimator", false);
}

void ParticleAnimator::InitializeClass()
{
    AddLegacyReseedAfterSceneLoad(&legacyanimator::Reseed);
}

void ParticleAnimator::CleanupClass()
{
    RemoveLegacyReseedAfterSceneLoad(&legacyanimator::Reseed);
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    using legacyanimator::kHidden;
    Component::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                             "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
        TransferPackedColor(transfer, colorAnimation[i], kKeyNames[i], kHidden);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", kHidden);
    transfer.Transfer(rndForce, "rndForce", kHidden);
    transfer.Transfer(force, "force", kHidden);
    transfer.Transfer(m_Damping, "damping", kHidden);
    // Clamps what was just read, so a stored 1.5 becomes 1 and the damping cannot speed particles
    // up.
    SetDamping(m_Damping);
    transfer.Transfer(stopSimulation, "stopSimulation", 1);
    // Only on or off is stored, while the member has three states. Reading `true` arms a
    // switched-off animator but leaves kAutodestructSawParticles as it is, so a reload does not
    // forget that particles were seen.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleAnimator)

void ParticleAnimator::SetDamping(float damping)
{
    m_Damping = std::clamp(damping, 0.0f, 1.0f);
}

bool ParticleAnimator::IsAutodestructDue(const LegacyParticleUpdateInfo& info) const
{
    // Merely armed, it waits until the emitter has emitted and then stopped; once particles were
    // seen, that no longer matters. The particle count is not tested here, so callers check for an
    // empty vector themselves.
    return m_Autodestruct != kAutodestructOff && IsInPlayMode() &&
           (m_Autodestruct == kAutodestructSawParticles || (info.hasEverEmitted && !info.isEmitting));
}

void ParticleAnimator::UpdateAnimator(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info,
                                      float deltaTime)
{
    if (particles.empty())
    {
        if (IsAutodestructDue(info) && GetGameObject() != nullptr)
            DestroyObjectDelayed(GetGameObject(), legacyanimator::kDestroyNow);
        return;
    }
    // Comes before the stopSimulation exit, so frozen particles count as seen too.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructSawParticles;
    if (stopSimulation)
        return;
    info.bounds = MinMaxAABB();
    AnimateParticles(particles, info, deltaTime);
    // Bounds the size at the end of the longest life: size 0.5, sizeGrow 1 and maxEnergy 3 give
    // 0.5 x 2^3 = 4. With negative growth particles only shrink, so the emitter's own maximum
    // holds.
    info.maxParticleSize = sizeGrow >= 0.0f ? info.maxEmitterParticleSize * std::pow(sizeGrow + 1.0f, info.maxEnergy)
                                            : info.maxEmitterParticleSize;
}

void ParticleAnimator::AnimateParticles(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info,
                                        float deltaTime)
{
    Vector3f axis = worldRotationAxis + localRotationAxis;
    if (auto* transform = GetGameObject() != nullptr
                              ? static_cast<Transform*>(GetGameObject()->QueryTransform())
                              : nullptr)
        axis = info.useWorldSpace ? worldRotationAxis + transform->TransformDirection(localRotationAxis)
                                  : transform->InverseTransformDirection(worldRotationAxis) + localRotationAxis;
    axis = axis * deltaTime;
    // A power of the time step makes damping independent of the frame rate: 0.25 over half a
    // second gives 0.5, and two such steps give 0.25 again.
    const float damp = std::pow(m_Damping, deltaTime);
    const float grow = std::pow(sizeGrow + 1.0f, deltaTime);
    const Vector3f f = force * deltaTime;
    const Vector3f fr = rndForce * deltaTime;
    // Reversed because the lookup runs on remaining energy: key 4 is birth and key 0 is death.
    const ColorRGBA32 keys[5] = {colorAnimation[4], colorAnimation[3], colorAnimation[2], colorAnimation[1],
                                 colorAnimation[0]};
    XorShiftRandom& random = GetLegacyRandom(kLegacyAnimatorRandom);

    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        LegacyParticle& p = particles[i];
        p.energy -= deltaTime;
        if (!(p.energy > 0.0f))
        {
            // The last particle fills the gap and is handled next at the same index, so i must not
            // advance. The order of the particles is not kept.
            p = particles[count - 1];
            --count;
            continue;
        }
        if (doesAnimateColor)
        {
            // Example: startEnergy 2 and energy 1.25 give t = 2.5, so j = 2 and fraction = 128.
            // The cap keeps j at 3 or less, as a new particle's energy can exceed its startEnergy.
            const float t = std::min(p.energy * 4.0f / p.startEnergy, 3.99999f);
            const uint32_t j = uint32_t(t);
            const uint32_t fraction = uint32_t((t - float(j)) * 255.0f + 0.5f);
            p.color = SampleColorTable(keys, j << 16 | fraction << 8);
        }
        for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        {
            const float r = LegacyRandomUnit(random);
            // The random part runs from +fr at r = 0 through 0 at r = 0.5 to -fr at r = 1.
            p.velocity[axisIndex] = damp * p.velocity[axisIndex] + f[axisIndex] +
                                    (fr[axisIndex] * (1.0f - r) - fr[axisIndex] * r);
        }
        p.velocity = p.velocity + Cross(axis, p.velocity);
        p.position += p.velocity * deltaTime;
        p.size *= grow;
        info.bounds.Encapsulate(p.position);
        p.rotation += p.angularVelocity * deltaTime;
        ++i;
    }
    particles.resize(count);
}
