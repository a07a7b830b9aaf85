/*
 * Runs the per-particle arithmetic of a step over plain arrays, with a loop over blocks of four
 * and a scalar loop for the remainder. The index carries over from the first loop to the second,
 * so with 10 particles the blocks take 0 to 7 and the scalar loop takes 8 and 9.
 */
#include "Runtime/Particles/ParticleArrayKernels.h"

#include "Runtime/Particles/ParticleLanes.h"

namespace PK = ParticleLanes;

void AddToEachVector(Vector3f* vectors, size_t n, const Vector3f& step)
{
    // The components x y z x | y z x y | z x y z of four particles.
    const PK::Lanes s0 = {step.x, step.y, step.z, step.x};
    // Four vectors are 12 floats, so the second lane starts at the y of the second vector and the
    // third at the z of the third. Each step lane is rotated to match.
    const PK::Lanes s1 = {step.y, step.z, step.x, step.y};
    const PK::Lanes s2 = {step.z, step.x, step.y, step.z};
    size_t i = 0;
    for (; i + PK::kBlock <= n; i += PK::kBlock)
    {
        char* v = PK::Bytes(vectors + i);
        PK::Store(v, PK::Load(v) + s0);
        PK::Store(v + 16, PK::Load(v + 16) + s1);
        PK::Store(v + 32, PK::Load(v + 32) + s2);
    }
    for (; i < n; ++i)
        vectors[i] += step;
}

namespace ParticleLanes
{
// With AtRest the animated velocities are +0: adding a +0 lane turns a -0
// velocity into +0, as adding the stored +0 does.
template<bool AtRest>
void Integrate(Vector3f* position, const Vector3f* velocity, const Vector3f* animated, size_t n, float dt)
{
    const Lanes step = {dt, dt, dt, dt};
    const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
    {
        char* p = Bytes(position + i);
        const char* v = Bytes(velocity + i);
        // The offsets 0, 16 and 32 are bytes; together they cover the 48 bytes of four vectors.
        for (size_t lane = 0; lane < 48; lane += 16)
        {
            // Only the chosen side is evaluated, so a null animated array is never loaded from.
            const Lanes a = AtRest ? zero : Load(Bytes(animated + i) + lane);
            Store(p + lane, Load(p + lane) + (Load(v + lane) + a) * step);
        }
    }
    for (; i < n; ++i)
        position[i] += (velocity[i] + (AtRest ? Vector3f::zero : animated[i])) * dt;
}
} // namespace ParticleLanes

void IntegratePositions(Vector3f* position, const Vector3f* velocity, const Vector3f* animated, size_t n, float dt)
{
    if (animated == nullptr)
        PK::Integrate<true>(position, velocity, nullptr, n, dt);
    else
        PK::Integrate<false>(position, velocity, animated, n, dt);
}

void AgeParticles(float* age, const float* inverseLifetime, size_t n, float ageStep)
{
    const PK::Lanes step = {ageStep, ageStep, ageStep, ageStep};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        PK::Store(age + i, PK::Load(age + i) + step * PK::Load(inverseLifetime + i));
    for (; i < n; ++i)
        age[i] += ageStep * inverseLifetime[i];
}
