#pragma once
// The scene cloths simulate in: its gravity and its cloths, nothing else
// (cloths meet only their own collision spheres and capsules). simulate
// hands one step task per cloth to the CPU dispatcher, whose workers run
// them side by side (or runs them inline without one); when the last has
// run, the completion task goes the same way; fetchResults ends the step.
// A cloth's step reads only its own state, the scene's gravity and the
// step: the result is the same to the bit whoever runs it, in any order.
// Threading: main thread; between simulate and fetchResults only
// fetchResults may be called, and no cloth of the scene is touched.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DCallbacks.h"

namespace physics3d
{
class Cloth;
class Physics;

class ClothScene : public KitObject
{
public:
    Vec3 getGravity() const { return m_Gravity; }
    void setGravity(const Vec3& gravity);  // refused (reported) when not finite

    void addActor(Cloth& cloth);  // refused (reported) when in a scene already
    void removeActor(Cloth& cloth);
    uint32_t getNbActors() const { return uint32_t(m_Cloths.size()); }
    // Copies up to count cloths from index start, in the order they were added.
    uint32_t getActors(Cloth** buffer, uint32_t count, uint32_t start = 0) const;

    // dt > 0 and finite, else refused (reported) and false; completion,
    // when given, is run (through the dispatcher) once every cloth's step
    // has run, also for a scene without cloths.
    bool simulate(float dt, Task* completion = nullptr);
    bool fetchResults(bool block);
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    bool isSimulating() const { return m_Simulating; }

    // Removes the cloths (they stay alive) and frees the scene.
    void release();

private:
    friend ClothScene* CreateClothScene(Physics&, const Vec3&, CpuDispatcher*);
    ClothScene(const Vec3& gravity, CpuDispatcher* dispatcher) : m_Gravity(gravity), m_Dispatcher(dispatcher) {}
    ~ClothScene() = default;

    class StepTask : public Task
    {
    public:
        StepTask(ClothScene& scene, Cloth& cloth) : m_Scene(scene), m_Cloth(cloth) {}
        void run() override;
        const char* getName() const override { return "Physics3D Cloth Step"; }
        void release() override { m_Scene.taskFinished(); }

    private:
        ClothScene& m_Scene;
        Cloth& m_Cloth;
    };
    void taskFinished();
    static void RunCompletion(CpuDispatcher* dispatcher, Task& completion);

    Vec3 m_Gravity;
    CpuDispatcher* m_Dispatcher;
    std::vector<Cloth*> m_Cloths;
    std::vector<std::unique_ptr<StepTask>> m_Tasks;
    float m_StepDt = 0.0f;
    Task* m_Completion = nullptr;
    bool m_Simulating = false;
    uint32_t m_Pending = 0;  // guarded by m_Mutex
    std::mutex m_Mutex;
    std::condition_variable m_Finished;
};

// Null (reported) for a non-finite gravity.
ClothScene* CreateClothScene(Physics& physics, const Vec3& gravity, CpuDispatcher* dispatcher);
} // namespace physics3d
