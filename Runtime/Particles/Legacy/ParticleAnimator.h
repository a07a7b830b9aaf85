#pragma once
// ParticleAnimator (class 12): ages, colours and moves the particles of the
// legacy emitter on its game object. It has no update of its own: the
// emitter calls UpdateAnimator once per frame after emitting. Each call
// removes the particles whose life ran out, colours the others along five
// keys from birth to death, applies force, random force (one process-wide
// generator, seed 2), damping per second and a turn of the velocity, moves
// and grows the particles, and rebuilds the emitter's bounds. With
// autodestruct the game object is destroyed once its particles are gone.
//
// Threading: main thread (inside the emitter's update).
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

class ParticleAnimator : public Kyvex::Component
{
public:
    static constexpr int kClassID = 12;
    enum Autodestruct : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructSawParticles = 2,
    };

    ParticleAnimator(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    void UpdateAnimator(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info, float deltaTime);
    void AnimateParticles(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info, float deltaTime);
    bool IsAutodestructDue(const LegacyParticleUpdateInfo& info) const;

    void SetAutodestruct(bool on) { m_Autodestruct = on ? kAutodestructArmed : kAutodestructOff; }
    int32_t GetAutodestructState() const { return m_Autodestruct; }
    // Keeps the value in [0, 1], as a read does.
    void SetDamping(float damping);
    float GetDamping() const { return m_Damping; }

    Vector3f worldRotationAxis = Vector3f(0, 0, 0); // radians per second about it
    Vector3f localRotationAxis = Vector3f(0, 0, 0);
    Vector3f rndForce = Vector3f(0, 0, 0);
    Vector3f force = Vector3f(0, 0, 0);
    float sizeGrow = 0.0f; // size x (1 + sizeGrow) per second
    ColorRGBA32 colorAnimation[5];
    bool doesAnimateColor = true;
    bool stopSimulation = false;

private:
    float m_Damping = 1.0f; // share of the velocity kept per second
    int32_t m_Autodestruct = kAutodestructOff;
};
