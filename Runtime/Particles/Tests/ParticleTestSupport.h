#pragma once
// Particle test fixture: the object model, the Transform, the time manager
// and the particle system classes registered once for the run. Each test
// gets a time manager (playing, in slot 7) and systems on game objects made
// the way a loaded scene makes them (configured, then woken), and leaves
// nothing behind: game objects destroyed, the time manager and any fake
// physics module removed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

// A physics module that answers only its gravity.
class FakeGravityPhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity{0.0f, -9.81f, 0.0f};
};

struct MessageData;
// Called for every "OnParticleCollision" a particle system's game object
// receives (the systems stand in for scripts here); cleared after each test.
std::function<void(ParticleSystem&, MessageData&)>& ParticleCollisionHook();

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    using Configure = std::function<void(ParticleSystem&)>;
    // A system on a new active game object, configured before it wakes as
    // loaded from a file (which plays it when playOnAwake is left set).
    ParticleSystem& NewSystem(const Configure& configure = {}, const Vector3f& position = Vector3f::zero);
    // A system that only emits: no shape, given rate, lifetime and speed.
    ParticleSystem& NewPlainSystem(float rate, float lifetime, float speed, const Configure& configure = {});
    // One frame of dt for the system, as the manager runs it.
    static void Frame(ParticleSystem& system, float dt);
    // Installs a physics module answering `gravity` until the test ends.
    FakeGravityPhysics& InstallPhysics(const Vector3f& gravity);

    TimeManager* timeManager = nullptr;
    std::vector<int> gameObjects;
    FakeGravityPhysics physics;
};

inline Transform& TransformOf(ParticleSystem& system)
{
    return *static_cast<Transform*>(system.GetGameObject()->QueryTransform());
}
