#pragma once
// WorldParticleCollider (class 76): lets the particles of the legacy
// emitter on its game object bounce off the 3D physics world. The emitter
// calls UpdateCollider once per frame after the animator: every particle
// that moved casts one ray along its last step through the physics raycast
// service; a hit mirrors and damps its velocity, puts it just in front of
// the surface, optionally sends "OnParticleCollision" to both game objects,
// takes energy away, and kills it when spent or too slow. Without a
// raycast service nothing collides.
//
// Threading: main thread (inside the emitter's update); the messages run
// scripts at once, inside the particle loop.
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

class WorldParticleCollider : public Kyvex::Component
{
public:
    static constexpr int kClassID = 76;

    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;

    void UpdateCollider(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info, float deltaTime);

    float m_MinKillVelocity = 0.0f;     // units per second
    float m_BounceFactor = 0.5f;        // share of the speed kept
    float m_CollisionEnergyLoss = 0.0f; // seconds of life per hit
    uint32_t m_CollidesWith = 0xFFFFFFFFu;
    bool m_SendCollisionMessage = false;
};
