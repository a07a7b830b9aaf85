#pragma once
// A position-based cloth: particles in the frame of the cloth's global pose,
// simulated by its cloth scene. Each step runs solver-frequency x dt
// iterations (at least one); an iteration integrates (gravity of the scene
// turned into the cloth's frame, external acceleration, inertia of the
// frame's motion, damping), then enforces in order motion constraints,
// tethers, the fabric's phases, separation constraints and collision with
// spheres and tapered capsules (swept when kSweptContact is set; virtual
// particles at weighted triangle points collide too). Constraint and sphere
// sets are interpolated from the previous step's to the current over the
// iterations unless clearInterpolation was called.
// Inertia: the frame's linear acceleration times the linear inertia scale
// acts against the particles; the frame's rotation turns the particles back
// by the angular inertia scale (1: they keep their world orientation).
// Damping d removes the fraction d of the particle velocity per 1/60 s.
// Sleep: after 1 s with every particle slower than the sleep velocity the
// cloth sleeps; new particles, a moved target pose, changed motion
// constraints or a changed external acceleration wake it.
// Threading: main thread, except that the scene's step task runs simulate.
#include <cstdint>
#include <utility>
#include <vector>

#include "Kits/Physics3D/ClothFabric.h"

namespace physics3d
{
class ClothScene;

enum ClothFlag : uint32_t
{
    kClothSweptContact = 2,
};

struct ClothSphere  // also a motion or separation constraint: position and radius
{
    Vec3 pos;
    float radius = 0.0f;
};

struct ClothStretchConfig
{
    float stiffness = 1.0f;            // per iteration, [0, 1]
    float stiffnessMultiplier = 1.0f;  // applied between the limits
    float compressionLimit = 1.0f;     // of the rest length
    float stretchLimit = 1.0f;
};

struct ClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;  // of the tether length
};

struct ClothBounds
{
    Vec3 minimum, maximum;
};

class Cloth : public KitObject
{
public:
    ClothFabric* getFabric() const { return m_Fabric; }
    ClothScene* getScene() const { return m_Scene; }
    uint32_t getNbParticles() const { return uint32_t(m_Particles.size()); }

    // The simulated particles (local frame), valid until unlockParticleData
    // or the next step.
    const ClothParticle* lockParticleData() const { return m_Particles.data(); }
    void unlockParticleData() const {}
    // Particle-count entries each; previous null: the same as current.
    void setParticles(const ClothParticle* current, const ClothParticle* previous);

    const Pose& getGlobalPose() const { return m_GlobalPose; }
    void setGlobalPose(const Pose& pose);  // a teleport: no inertia, target pose too
    void setTargetPose(const Pose& pose);  // where the next step moves the frame to
    void clearInterpolation();

    // Null or count 0 removes the set; else count must be the particle
    // count (refused, reported). A motion radius of 0 or less pins the
    // particle to the position.
    void setMotionConstraints(const ClothSphere* constraints, uint32_t count);
    uint32_t getNbMotionConstraints() const { return uint32_t(m_Motion.size()); }
    const ClothSphere* getMotionConstraints() const { return m_Motion.data(); }
    void setSeparationConstraints(const ClothSphere* constraints, uint32_t count);
    uint32_t getNbSeparationConstraints() const { return uint32_t(m_Separation.size()); }
    const ClothSphere* getSeparationConstraints() const { return m_Separation.data(); }

    // Up to 32 spheres; capsules index them in pairs and are kept when the
    // sphere count does not change.
    void setCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const { return uint32_t(m_Spheres.size()); }
    const ClothSphere* getCollisionSpheres() const { return m_Spheres.data(); }
    bool addCollisionCapsule(uint32_t first, uint32_t second);  // false (reported) when out of range
    uint32_t getNbCollisionCapsules() const { return uint32_t(m_Capsules.size() / 2); }
    const uint32_t* getCollisionCapsules() const { return m_Capsules.data(); }

    ClothStretchConfig getStretchConfig(ClothPhaseType type) const;
    void setStretchConfig(ClothPhaseType type, const ClothStretchConfig& config);
    ClothTetherConfig getTetherConfig() const { return m_Tether; }
    void setTetherConfig(const ClothTetherConfig& config) { m_Tether = config; }

    void setDampingCoefficient(const Vec3& damping) { m_Damping = damping; }
    Vec3 getDampingCoefficient() const { return m_Damping; }
    void setLinearInertiaScale(const Vec3& scale) { m_LinearInertia = scale; }
    void setAngularInertiaScale(const Vec3& scale) { m_AngularInertia = scale; }
    Vec3 getLinearInertiaScale() const { return m_LinearInertia; }
    Vec3 getAngularInertiaScale() const { return m_AngularInertia; }
    void setFrictionCoefficient(float friction) { m_Friction = friction; }
    float getFrictionCoefficient() const { return m_Friction; }
    // Stored for the host; the solver treats every collider as immovable.
    void setCollisionMassScale(float scale) { m_CollisionMassScale = scale; }
    float getCollisionMassScale() const { return m_CollisionMassScale; }
    void setClothFlag(ClothFlag flag, bool value);
    uint32_t getClothFlags() const { return m_Flags; }
    void setActorFlag(ActorFlag flag, bool value);
    uint8_t getActorFlags() const { return m_ActorFlags; }

    // Four indices per virtual particle (three particles, a weight-table
    // index); each weight a Vec3 of barycentric weights. Refused (reported)
    // for an index out of range.
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights);
    uint32_t getNbVirtualParticles() const { return uint32_t(m_Virtual.size() / 4); }
    uint32_t getNbVirtualParticleWeights() const { return uint32_t(m_VirtualWeights.size()); }

    void setSolverFrequency(float frequency) { m_SolverFrequency = frequency; }  // iterations per second
    float getSolverFrequency() const { return m_SolverFrequency; }
    void setSleepLinearVelocity(float velocity) { m_SleepVelocity = velocity; }
    float getSleepLinearVelocity() const { return m_SleepVelocity; }
    // World frame, metres per second squared.
    void setExternalAcceleration(const Vec3& acceleration);
    Vec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    bool isSleeping() const { return m_Sleeping; }
    void putToSleep() { m_Sleeping = true; }
    void wakeUp();

    // The particles' world box, its extents scaled by inflation.
    ClothBounds getWorldBounds(float inflation = 1.01f) const;

    void* userData = nullptr;

    // Leaves the scene and drops the fabric (which stays alive).
    void release();

    // The scene's step (kit internal).
    void simulate(float dt, const Vec3& gravity);
    void setScene(ClothScene* scene) { m_Scene = scene; }

private:
    friend Cloth* CreateCloth(Physics&, const Pose&, ClothFabric&, const ClothParticle*, uint32_t);
    Cloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags);
    ~Cloth();

    struct Frame;
    bool setConstraintSet(std::vector<ClothSphere>& set, const ClothSphere* constraints, uint32_t count);
    void iterate(const Frame& frame, float t);
    void integrate(const Frame& frame);
    void applyMotionConstraints(float t);
    void applyTethers();
    void applyPhases();
    void applySeparation(float t);
    // Colliders as (start, end) sphere indices, a lone sphere both; the
    // spheres interpolated to t of the step.
    std::vector<std::pair<uint32_t, uint32_t>> colliderShapes() const;
    std::vector<ClothSphere> spheresAt(float t) const;
    void collide(float t);
    void collideVirtual(float t);
    void updateSleep(float dt);

    ClothFabric* m_Fabric;
    ClothScene* m_Scene = nullptr;
    std::vector<ClothParticle> m_Particles, m_Previous;
    Pose m_GlobalPose, m_TargetPose;
    Vec3 m_FrameVelocity;       // world, of the last step
    bool m_FrameVelocityKnown = false;
    std::vector<ClothSphere> m_Motion, m_MotionStart;
    std::vector<ClothSphere> m_Separation, m_SeparationStart;
    std::vector<ClothSphere> m_Spheres, m_SpheresStart;
    std::vector<uint32_t> m_Capsules;  // two sphere indices each
    ClothStretchConfig m_Stretch[4];   // by phase type; 0 unused
    ClothTetherConfig m_Tether;
    Vec3 m_Damping;
    Vec3 m_LinearInertia{1.0f, 1.0f, 1.0f}, m_AngularInertia{1.0f, 1.0f, 1.0f};
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    uint32_t m_Flags;
    uint8_t m_ActorFlags = 0;
    std::vector<uint32_t> m_Virtual;
    std::vector<Vec3> m_VirtualWeights;
    float m_SolverFrequency = 60.0f;
    float m_SleepVelocity = 0.0f;
    Vec3 m_ExternalAcceleration;
    bool m_Sleeping = false;
    float m_StepDt = 0.0f;     // seconds, of the step running
    float m_QuietTime = 0.0f;  // seconds every particle has been slower than the sleep velocity
};

// A cloth over the fabric with the fabric's particle count of particles
// (positions in the pose's frame). Null (reported) for an invalid pose,
// null particles or a non-finite particle.
Cloth* CreateCloth(Physics& physics, const Pose& globalPose, ClothFabric& fabric, const ClothParticle* particles,
                   uint32_t flags);
} // namespace physics3d
