#pragma once
// EllipsoidParticleEmitter (class 15): a legacy emitter whose particles are
// born uniformly in the volume between an inner ellipsoid (the outer one
// scaled by the cube root of m_MinEmitterRange) and the ellipsoid of half-
// axes m_Ellipsoid, in the emitter's axes; the transform's scale does not
// enter. tangentVelocity adds speed around and away from the centre. All
// ellipsoid emitters draw from one process-wide generator (seed 3).
//
// Threading: main thread. Ownership: see ParticleEmitter.
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    static constexpr int kClassID = 15;

    using ParticleEmitter::ParticleEmitter;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    void SetupParticles(std::vector<LegacyParticle>& particles, const Vector3f& velocity,
                        const Matrix3x3f& spawnRotation, size_t first) override;
    // One new particle (eleven draws, twelve with rndRotation).
    void SetupParticle(LegacyParticle& particle, const Vector3f& velocity, const Matrix3x3f& spawnRotation,
                       float deltaTime);

    Vector3f m_Ellipsoid = Vector3f(1, 1, 1); // half-axes
    float m_MinEmitterRange = 0.0f;           // 0 whole volume .. 1 surface only
};
