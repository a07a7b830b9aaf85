/*
 * Runs one step for the cloths of a scene and tracks when it is over. simulate makes a task per
 * cloth and sets m_Pending to their number; each task's release counts it down in taskFinished,
 * and the last one starts the completion. fetchResults waits for zero and clears m_Simulating,
 * which lets the next simulate begin.
 */
#include "Kits/Physics3D/ClothScene.h"

#include <algorithm>

#include "Kits/Physics3D/Cloth.h"

namespace physics3d
{
void ClothScene::setGravity(const Vec3& gravity)
{
    if (!IsFinite(gravity))
    {
        PHYSICS3D_INVALID_PARAMETER("ClothScene::setGravity: gravity is not finite");
        return;
    }
    m_Gravity = gravity;
}

void ClothScene::addActor(Cloth& cloth)
{
    if (cloth.getScene())
    {
        PHYSICS3D_INVALID_OPERATION("ClothScene::addActor: the cloth is in a scene already");
        return;
    }
    cloth.setScene(this);
    m_Cloths.push_back(&cloth);
}

// A cloth that is not in this scene is ignored. Erasing keeps the others in the order they were
// added.
void ClothScene::removeActor(Cloth& cloth)
{
    const auto at = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
    if (at == m_Cloths.end())
        return;
    m_Cloths.erase(at);
    cloth.setScene(nullptr);
}

// With 5 cloths, a count of 3 and a start of 4 writes one pointer; a start past the end writes
// none and returns 0.
uint32_t ClothScene::getActors(Cloth** buffer, uint32_t count, uint32_t start) const
{
    uint32_t written = 0;
    for (size_t i = start; i < m_Cloths.size() && written < count; ++i)
        buffer[written++] = m_Cloths[i];
    return written;
}

void ClothScene::StepTask::run()
{
    m_Cloth.simulate(m_Scene.m_StepDt, m_Scene.m_Gravity);
}

void ClothScene::taskFinished()
{
    // Once the count is 0 the main thread may fetch and free the scene:
    // what the completion needs is taken while the lock holds it off.
    Task* completion;
    CpuDispatcher* dispatcher;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_Pending != 0)
            return;
        completion = m_Completion;
        dispatcher = m_Dispatcher;
        // Notifying under the lock keeps the waiter from returning and freeing m_Finished during
        // the call.
        m_Finished.notify_all();
    }
    if (completion)
        RunCompletion(dispatcher, *completion);
}

// Static, with its inputs passed in, because the scene may be gone by now.
void ClothScene::RunCompletion(CpuDispatcher* dispatcher, Task& completion)
{
    if (dispatcher)
        return dispatcher->submitTask(completion);
    completion.run();
    completion.release();
}

bool ClothScene::simulate(float dt, Task* completion)
{
    // Written as a negation so that NaN is refused too.
    if (!(dt > 0.0f) || !IsFinite(dt))
    {
        PHYSICS3D_INVALID_PARAMETER("ClothScene::simulate: the step must be positive and finite");
        return false;
    }
    if (m_Simulating)
    {
        PHYSICS3D_INVALID_OPERATION("ClothScene::simulate: a step is running");
        return false;
    }
    m_StepDt = dt;
    m_Simulating = true;
    m_Completion = completion;
    // The last step's tasks are kept until here, since a dispatcher holds only references to them.
    m_Tasks.clear();
    for (Cloth* cloth : m_Cloths)
        m_Tasks.push_back(std::make_unique<StepTask>(*this, *cloth));
    {
        // The full count must be set before the first task is submitted, or a quick worker could
        // reach zero while others are still to come.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending = uint32_t(m_Tasks.size());
    }
    // Without tasks nothing calls taskFinished, so the completion is started here.
    if (m_Tasks.empty() && completion)
        RunCompletion(m_Dispatcher, *completion);
    for (auto& task : m_Tasks)
    {
        if (m_Dispatcher)
            m_Dispatcher->submitTask(*task);
        else
        {
            task->run();
            task->release();
        }
    }
    return true;
}

// Returns true at once when no step was started. Without block it returns false while tasks
// remain, and the step stays open.
bool ClothScene::fetchResults(bool block)
{
    if (!m_Simulating)
        return true;
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Pending != 0 && !block)
        return false;
    m_Finished.wait(lock, [this] { return m_Pending == 0; });
    m_Simulating = false;
    return true;
}

void ClothScene::release()
{
    // The tasks refer to the scene and its cloths, so they must end before either is let go.
    fetchResults(true);
    for (Cloth* cloth : m_Cloths)
        cloth->setScene(nullptr);
    delete this;
}

ClothScene* CreateClothScene(Physics&, const Vec3& gravity, CpuDispatcher* dispatcher)
{
    if (!IsFinite(gravity))
    {
        PHYSICS3D_INVALID_PARAMETER("CreateClothScene: gravity is not finite");
        return nullptr;
    }
    return new ClothScene(gravity, dispatcher);
}
} // namespace physics3d
