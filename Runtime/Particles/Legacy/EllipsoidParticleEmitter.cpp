/*
 * Places new particles inside an ellipsoid shell and gives them their starting velocity, rotation,
 * colour and size. SetupParticles runs SetupParticle on the new tail of the array and grows the
 * frame's bounds. The draws come from one shared generator, which the class callbacks arrange to
 * have reseeded after a scene load.
 */
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Objects/ClassRegistration.h"

namespace legacyellipsoid
{
void Reseed()
{
    ReseedLegacyRandom(kLegacyEllipsoidRandom);
}

// Unit direction of a, or zero when its length is not above 0.00001.
Vector3f DirectionOrZero(const Vector3f& a, float length)
{
    return length > 0.00001f ? a / length : Vector3f(0, 0, 0);
}
} // namespace legacyellipsoid

void EllipsoidParticleEmitter::RegisterClass()
{
    RegisterClassAfterBase<EllipsoidParticleEmitter, ParticleEmitter>("EllipsoidParticleEmitter", false);
}

void EllipsoidParticleEmitter::InitializeClass()
{
    AddLegacyReseedAfterSceneLoad(&legacyellipsoid::Reseed);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    // Must pass the same function that InitializeClass added, since the callback is identified by
    // its pointer.
    RemoveLegacyReseedAfterSceneLoad(&legacyellipsoid::Reseed);
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(std::vector<LegacyParticle>& particles, const Vector3f& velocity,
                                              const Matrix3x3f& spawnRotation, size_t first)
{
    // Particles before first are already alive and stay untouched; with first at the array's size
    // nothing happens.
    for (size_t i = first; i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocity, spawnRotation, m_FrameDeltaTime);
        m_UpdateInfo.bounds.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(LegacyParticle& particle, const Vector3f& velocity,
                                             const Matrix3x3f& spawnRotation, float deltaTime)
{
    using legacyellipsoid::DirectionOrZero;
    XorShiftRandom& random = GetLegacyRandom(kLegacyEllipsoidRandom);
    // All helpers draw from this one sequence, so changing the order of calls changes the
    // particles that follow.
    StartNewParticle(random, particle, velocity, deltaTime);

    // A uniform height z with a uniform angle gives directions spread evenly over the unit sphere.
    const float z = 1.0f - 2.0f * LegacyRandomUnit(random);
    const float angle = (1.0f - LegacyRandomUnit(random)) * 2.0f * float(M_PI);
    // The cube root spreads particles evenly by volume. With a minimum of 0, a draw of 0.875 gives
    // 0.125 and radius 0.5, and half the radius encloses an eighth of the volume.
    const float radius = std::cbrt(LegacyRangedValue(random, m_MinEmitterRange, 1.0f));
    // Rounding must not make the root's argument negative, which would give NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3f o = Vector3f(s * std::cos(angle) * m_Ellipsoid.x, s * std::sin(angle) * m_Ellipsoid.y,
                                z * m_Ellipsoid.z) * radius;
    particle.position += spawnRotation.MultiplyVector3(o);

    particle.velocity = velocity;
    AddRandomVelocity(random, particle, spawnRotation);
    SetStartRotation(random, particle);

    const Vector3f t1 = DirectionOrZero(Vector3f(o.z, 0, -o.x), std::sqrt(o.x * o.x + o.z * o.z));
    const Vector3f t2 = DirectionOrZero(Vector3f(o.x, 0, -o.y), std::sqrt(o.x * o.x + o.y * o.y));
    const Vector3f t3 = DirectionOrZero(o, Magnitude(o));
    particle.velocity += spawnRotation.MultiplyVector3(t1 * tangentVelocity.x);
    particle.velocity += spawnRotation.MultiplyVector3(t2 * tangentVelocity.y);
    particle.velocity += spawnRotation.MultiplyVector3(t3 * tangentVelocity.z);

    SetColorAndSize(random, particle);
}
