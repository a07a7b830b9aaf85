#pragma once
// ParticleEmitter (class 88, abstract): the owner of a legacy particle
// group's particles. Each frame the module-wide update visits the listed
// emitters in the order they joined; an emitter emits its frame's
// particles (how many from its rate or one-shot burst, where and how fast
// from the concrete emitter's SetupParticles), then hands its particle
// array and its LegacyParticleUpdateInfo to the ParticleAnimator, the
// WorldParticleCollider and the ParticleRenderer of its game object, in
// that order. An inactive or disabled emitter leaves its particles frozen.
//
// Threading: main thread. Ownership: the emitter owns its particle array;
// the emitter list only points at listed emitters (deactivation and
// destruction unlink them).
#include <vector>

#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

class Transform;

class ParticleEmitter : public Kyvex::Component
{
public:
    static constexpr int kClassID = 88;
    // The stored layout; version 1 kept emitterVelocityScale 40 times larger.
    static constexpr int kVersion = 2;

    ParticleEmitter(MemLabelIdentifier label, int mode);
    ~ParticleEmitter() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Adds and removes the emission-rate generator's reseed after scene loads.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    // Sets up particles [first, end) as new ones and grows the update
    // record's bounds by each position.
    virtual void SetupParticles(std::vector<LegacyParticle>& particles, const Vector3f& velocity,
                                const Matrix3x3f& spawnRotation, size_t first) = 0;

    // One frame of this emitter and its companions.
    void UpdateEmitter(float deltaTime);
    void EmitForFrame(float deltaTime);
    void EmitParticles(int count, float inverseDeltaTime);
    void ComputeBaseVelocity(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& spawnRotation);
    void ResetEmitterPosition();
    // Empties the array (capacity kept) and lists the emitter while active.
    void ClearParticles();
    void SetListMembership(bool listed);
    bool IsListed() const { return m_ListNode.IsInList(); }
    // Life of a new particle: e from [minEnergy, maxEnergy], clamped to
    // [0, 1e20]; energy e + deltaTime + 0.001 so that the animator's ageing
    // later in the frame leaves e + 0.001.
    void InitParticleEnergy(XorShiftRandom& random, LegacyParticle& particle, float deltaTime) const;

    std::vector<LegacyParticle>& GetParticles() { return m_Particles; }
    LegacyParticleUpdateInfo& GetUpdateInfo() { return m_UpdateInfo; }
    const Vector3f& GetCurrentPosition() const { return m_CurrentPosition; }
    const Vector3f& GetPreviousPosition() const { return m_PreviousPosition; }
    float GetEmissionAccumulator() const { return m_EmissionAccumulator; }
    // The deltaTime of the update running now (what SetupParticles uses).
    float GetFrameDeltaTime() const { return m_FrameDeltaTime; }
    Transform* GetTransform() const;

    // Settings (the stored fields).
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;          // seconds
    float minEmission = 50.0f, maxEmission = 50.0f;    // particles per second
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f(0, 0, 0);
    Vector3f localVelocity = Vector3f(0, 0, 0);
    Vector3f tangentVelocity = Vector3f(0, 0, 0);
    Vector3f rndVelocity = Vector3f(0, 0, 0);
    bool useWorldSpace = true;
    bool rndRotation = false;
    float rndAngularVelocity = 0.0f; // degrees per second
    float angularVelocity = 0.0f;    // degrees per second
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;

protected:
    // The steps every concrete emitter shares, each drawing from `random` in
    // a fixed order. Start: the life (one draw), then SpreadAlongPath.
    void StartNewParticle(XorShiftRandom& random, LegacyParticle& particle, const Vector3f& velocity,
                          float deltaTime) const;
    // The position on the emitter's path of this frame, moved by the base
    // velocity for a random share of the frame (two draws).
    void SpreadAlongPath(XorShiftRandom& random, LegacyParticle& particle, const Vector3f& velocity,
                         float deltaTime) const;
    // A uniform point of the unit ball stretched by rndVelocity and turned
    // by the spawn rotation, added to the velocity (three draws).
    void AddRandomVelocity(XorShiftRandom& random, LegacyParticle& particle, const Matrix3x3f& spawnRotation) const;
    // The start rotation (one draw with rndRotation) and the spin in
    // radians per second (one draw).
    void SetStartRotation(XorShiftRandom& random, LegacyParticle& particle) const;
    // White, and a size from [minSize, maxSize] (one draw).
    void SetColorAndSize(XorShiftRandom& random, LegacyParticle& particle) const;

    Vector3f m_CurrentPosition = Vector3f(0, 0, 0);
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    std::vector<LegacyParticle> m_Particles;
    LegacyParticleUpdateInfo m_UpdateInfo;
    float m_EmissionAccumulator = 0.0f;
    float m_FrameDeltaTime = 0.0f;
    bool m_NeedsPositionReset = true;
    ListNode<ParticleEmitter> m_ListNode;
};

// The capacity an emission frame asks for (one-shot burst, or rate × life
// rounded up plus room for the frame's births), at most 16250 or 16251.
uint32_t LegacyEmitterCapacityTarget(float maxEmission, float maxEnergy, bool oneShot);

// The module's frame: every listed emitter in the order it joined; nothing
// at all when deltaTime is below 0.0001. UpdateLegacyParticleSystems reads
// the time manager's frame delta; the player loop's legacy particle hook
// and the scene-load completion call it.
void UpdateLegacyParticles(float deltaTime);
void UpdateLegacyParticleSystems();
size_t GetListedLegacyEmitterCount();
