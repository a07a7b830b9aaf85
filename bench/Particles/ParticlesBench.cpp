// One particle system holding 100,000 particles (10 s lives, 10,000 born a
// second, pulled by gravity), one frame of 0.02 s at a time: the system's
// update (the initial module's gravity pass, ageing and killing, integration,
// rate emission with each new particle's share of the step) against plain
// struct-of-arrays loops doing the same arithmetic on the same arrays. And
// 100 systems of 1,000 particles through the manager's frame (one job per
// system, with 0 and 4 workers) against the same loops for 100 particle sets
// on one thread. And the 100,000 particles, emitted 1 m above a world floor,
// colliding with it at quality 1 through a batch cast that answers the floor
// analytically, against the direct loops with the same floor's plane test
// and response.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr int kParticles = 100000;
constexpr float kLifetime = 10.0f;
constexpr float kRate = kParticles / kLifetime;
constexpr float kFrame = 0.02f;
constexpr int kWarmFrames = int(kLifetime / kFrame) + 10;
const Vector3f kGravity(0.0f, -9.81f, 0.0f);

class Gravity : public IPhysics
{
public:
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    Vector3f GetGravity() override { return kGravity; }
};
Gravity gPhysics;

void StartEngineClasses()
{
    Kyvex::GameObject::RegisterClass();
    Transform::RegisterClass();
    Mesh::RegisterClass();
    RegisterObjectModelClasses();
    RegisterTransformClasses();
    RegisterManagerClassInfos();
    RegisterClassCallbacks(ParticleSystem::kClassID, ParticleSystem::RegisterClass, ParticleSystem::InitializeClass,
                           nullptr, ParticleSystem::CleanupClass);
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();
    SetIPhysics(&gPhysics);
}

void BM_ParticleSystemFrame(benchmark::State& state)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Emitter", "Transform", nullptr);
    auto& system = *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
    system.ResetToDefaults();
    gameObject.AppendComponentRaw(&system);
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().maxNumParticles = kParticles;
    system.GetInitialModule().startLifetime.SetScalar(kLifetime);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetEmissionModule().rate.SetScalar(kRate);
    system.GetSettings().lengthInSec = 100.0f;
    system.AwakeAfterLoad(kDidLoadFromFile);
    auto frame = [&system] {
        system.PreUpdate(false, kFrame);
        system.UpdateJob();
        system.PostUpdate(false);
    };
    system.jobDeltaTime = kFrame;
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize(system.GetParticles().position.data());
    }
    state.counters["particles"] = double(system.GetParticleCount());
    DestroyGameObjectHierarchy(gameObject);
}
BENCHMARK(BM_ParticleSystemFrame)->Unit(benchmark::kMicrosecond);

// The same particles in plain arrays, updated by direct loops.
struct DirectParticles
{
    std::vector<Vector3f> position, velocity, animatedVelocity;
    std::vector<float> rotation, size, agePercent, invStartLifetime;
    std::vector<ColorRGBA32> color;
    std::vector<uint32_t> randomSeed;
    XorShiftRandom random{1};
    float carry = 0.0f;
    float time = 0.0f;
    size_t capacity = kParticles;
    float rate = kRate;
    float lifetime = kLifetime;

    size_t Count() const { return position.size(); }
    void Resize(size_t n)
    {
        position.resize(n);
        velocity.resize(n);
        animatedVelocity.resize(n);
        rotation.resize(n);
        size.resize(n);
        agePercent.resize(n);
        invStartLifetime.resize(n);
        color.resize(n);
        randomSeed.resize(n);
    }
    void Copy(size_t to, size_t from)
    {
        position[to] = position[from];
        velocity[to] = velocity[from];
        animatedVelocity[to] = animatedVelocity[from];
        rotation[to] = rotation[from];
        size[to] = size[from];
        agePercent[to] = agePercent[from];
        invStartLifetime[to] = invStartLifetime[from];
        color[to] = color[from];
        randomSeed[to] = randomSeed[from];
    }

    // The floor y = 0 with bounce 1 and no damping, as the collision
    // module's response computes it for a plane.
    bool floor = false;

    void Collide(float dt)
    {
        const size_t count = Count();
        Vector3f* p = position.data();
        Vector3f* v = velocity.data();
        const Vector3f n(0.0f, 1.0f, 0.0f);
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f motion = v[i] * dt;
            const float along = Dot(n, motion);
            if (!(along < 0.0f))
                continue;
            const float t = -Dot(n, p[i] - motion) / along;
            if (t < 0.0f || t > 1.0f)
                continue;
            const Vector3f contact = (p[i] - motion) + motion * t + n * 0.00001f;
            const Vector3f rest = p[i] - contact;
            p[i] = contact + (rest - n * (2.0f * Dot(rest, n)));
            v[i] = v[i] - n * (2.0f * Dot(v[i], n));
        }
    }

    void Step(float dt)
    {
        size_t count = Count();
        const Vector3f pull = kGravity * dt;
        Vector3f* v = velocity.data();
        Vector3f* animated = animatedVelocity.data();
        for (size_t i = 0; i < count; ++i)
            v[i] += pull;
        for (size_t i = 0; i < count; ++i)
            animated[i] = Vector3f::zero;
        float* age = agePercent.data();
        const float* inverse = invStartLifetime.data();
        for (size_t i = 0; i < count;)
        {
            age[i] += dt * 100.0f * inverse[i];
            if (age[i] > 100.0f)
                Copy(i, --count);
            else
                ++i;
        }
        Resize(count);
        Vector3f* p = position.data();
        for (size_t i = 0; i < count; ++i)
            p[i] += (v[i] + animated[i]) * dt;
        if (floor)
            Collide(dt);
        Emit(dt);
    }

    void Emit(float dt)
    {
        time += dt;
        const float amount = rate * dt;
        const float spacing = 1.0f / amount;
        const float sum = amount + carry;
        const size_t born = size_t(std::trunc(sum));
        const float startCarry = carry;
        carry = sum - std::trunc(sum);
        const size_t first = Count();
        const size_t target = std::min<size_t>(capacity, first + born);
        Resize(target);
        for (size_t i = first; i < target; ++i)
        {
            // Colour, size, lifetime and rotation are constants here; their
            // draws still advance the generator before the seed's.
            for (int draw = 0; draw < 4; ++draw)
                random.Get();
            color[i] = ColorRGBA32(255, 255, 255, 255);
            size[i] = 1.0f;
            invStartLifetime[i] = 1.0f / lifetime;
            rotation[i] = 1.0f;
            randomSeed[i] = random.Get();
            position[i] = floor ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f::zero;
            velocity[i] = Vector3f::zAxis;
            animatedVelocity[i] = Vector3f::zero;
            agePercent[i] = 0.0f;
            // The new particle's share of the step.
            const float t = std::clamp((float(i - first) + startCarry) * spacing, 0.0f, 1.0f) * dt;
            velocity[i] += kGravity * t;
            agePercent[i] += t * 100.0f * invStartLifetime[i];
            position[i] += velocity[i] * t;
        }
    }
};

void BM_DirectLoopsFrame(benchmark::State& state)
{
    DirectParticles particles;
    for (int i = 0; i < kWarmFrames; ++i)
        particles.Step(kFrame);
    for (auto _ : state)
    {
        particles.Step(kFrame);
        benchmark::DoNotOptimize(particles.position.data());
    }
    state.counters["particles"] = double(particles.Count());
}
BENCHMARK(BM_DirectLoopsFrame)->Unit(benchmark::kMicrosecond);

constexpr int kSystems = 100;
constexpr int kSmallParticles = 1000;
constexpr float kSmallLifetime = 1.0f;

// 100 systems of 1,000 particles, a frame of the manager at a time; the
// argument is the number of workers.
void BM_ManagerFrame(benchmark::State& state)
{
    CreateJobScheduler(int32_t(state.range(0)));
    auto* time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    time->ResetToDefaults();
    time->ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, time);
    std::vector<Kyvex::GameObject*> objects;
    for (int i = 0; i < kSystems; ++i)
    {
        Kyvex::GameObject& gameObject = CreateGameObject("Emitter", "Transform", nullptr);
        auto& system =
            *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
        system.ResetToDefaults();
        gameObject.AppendComponentRaw(&system);
        system.GetShapeModule().enabled = false;
        system.GetInitialModule().maxNumParticles = kSmallParticles;
        system.GetInitialModule().startLifetime.SetScalar(kSmallLifetime);
        system.GetInitialModule().gravityModifier = 1.0f;
        system.GetEmissionModule().rate.SetScalar(kSmallParticles / kSmallLifetime);
        system.GetSettings().lengthInSec = 100.0f;
        system.AwakeAfterLoad(kDidLoadFromFile);
        system.Play();
        objects.push_back(&gameObject);
    }
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    auto frame = [&manager] {
        manager.BeginUpdateAll();
        manager.EndUpdateAll();
    };
    for (int i = 0; i < int(kSmallLifetime / kFrame) + 10; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["particles"] = double(manager.GetSystems().empty() ? 0 : manager.GetSystems()[0]->GetParticleCount());
    for (Kyvex::GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    DeleteSingleObject(time);
    DestroyJobScheduler();
}
BENCHMARK(BM_ManagerFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DirectLoopsHundredSystems(benchmark::State& state)
{
    std::vector<DirectParticles> sets(kSystems);
    for (DirectParticles& set : sets)
    {
        set.capacity = kSmallParticles;
        set.rate = kSmallParticles / kSmallLifetime;
        set.lifetime = kSmallLifetime;
        for (int i = 0; i < int(kSmallLifetime / kFrame) + 10; ++i)
            set.Step(kFrame);
    }
    for (auto _ : state)
    {
        for (DirectParticles& set : sets)
        {
            set.Step(kFrame);
            benchmark::DoNotOptimize(set.position.data());
        }
    }
    state.counters["particles"] = double(sets[0].Count());
}
BENCHMARK(BM_DirectLoopsHundredSystems)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor y = 0 of the physics world, one collider.
class FloorWorld : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<RaySegment>& segments, dynamic_array<RaySegmentHit>& hits, uint32_t,
                          bool, int) const override
    {
        size_t found = 0;
        for (size_t k = 0; k < segments.size(); ++k)
        {
            const RaySegment& s = segments[k];
            if (!(s.from.y > 0.0f && s.to.y <= 0.0f))
                continue;
            const float t = s.from.y / (s.from.y - s.to.y);
            const Vector3f point = s.from + (s.to - s.from) * t;
            hits.push_back(RaySegmentHit{int(k), Vector3f(point.x, 0.0f, point.z), Vector3f(0.0f, 1.0f, 0.0f), 1, 1});
            ++found;
        }
        return found;
    }
};
FloorWorld gFloor;

// The system simulates in world space, as the baseline does, and its cache
// cells (10 m wide, 40 m tall) hold the whole fountain, so that once the
// first rays have found the floor every particle bounces off it, as in the
// baseline ("belowFloor" counts those that fell through: 0). With the
// default 0.5 m cells, each bounce point of the fountain's one path needs a
// ray from its own cell before particles bounce there, and the window of
// 256 rays a frame reaches the cells late: about three quarters fell
// through. The work still differs: at quality 1 only the particles of the
// ray window cast a ray each frame and every other particle looks its
// plane up in the cache, which the baseline does not.
void BM_WorldCollisionFrame(benchmark::State& state)
{
    SetIRaycast(&gFloor);
    Kyvex::GameObject& gameObject = CreateGameObject("Emitter", "Transform", nullptr);
    static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    auto& system = *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
    system.ResetToDefaults();
    gameObject.AppendComponentRaw(&system);
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().maxNumParticles = kParticles;
    system.GetInitialModule().startLifetime.SetScalar(kLifetime);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetEmissionModule().rate.SetScalar(kRate);
    system.GetSettings().lengthInSec = 100.0f;
    system.GetSettings().moveWithTransform = false;
    system.GetCollisionModule().enabled = true;
    system.GetCollisionModule().type = 1;
    system.GetCollisionModule().quality = 1;
    system.GetCollisionModule().voxelSize = 10.0f;
    system.AwakeAfterLoad(kDidLoadFromFile);
    // The default quality level's budget.
    system.collisionBudget = 256;
    system.jobDeltaTime = kFrame;
    auto frame = [&system] {
        system.PreUpdate(false, kFrame);
        system.UpdateJob();
        system.PostUpdate(false);
    };
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize(system.GetParticles().position.data());
    }
    state.counters["particles"] = double(system.GetParticleCount());
    size_t below = 0;
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        below += system.GetParticles().position[i].y < -0.01f;
    state.counters["belowFloor"] = double(below);
    DestroyGameObjectHierarchy(gameObject);
    SetIRaycast(nullptr);
}
BENCHMARK(BM_WorldCollisionFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectPlaneCollisionFrame(benchmark::State& state)
{
    DirectParticles particles;
    particles.floor = true;
    for (int i = 0; i < kWarmFrames; ++i)
        particles.Step(kFrame);
    for (auto _ : state)
    {
        particles.Step(kFrame);
        benchmark::DoNotOptimize(particles.position.data());
    }
    state.counters["particles"] = double(particles.Count());
}
BENCHMARK(BM_DirectPlaneCollisionFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetIPhysics(nullptr);
    CallClassCleanupCallbacks();
    StopTestRuntime();
    return 0;
}
