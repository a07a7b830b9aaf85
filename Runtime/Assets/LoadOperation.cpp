#include "Runtime/Assets/LoadOperation.h"

#include <chrono>

#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Object.h"

LoadOperation::LoadOperation(std::vector<int> instanceIDs) : m_InstanceIDs(std::move(instanceIDs))
{
}

void LoadOperation::ObjectWasRead(Object* object, void* operation)
{
    static_cast<LoadOperation*>(operation)->m_IntegrationQueue.Push(object->GetInstanceID());
}

void LoadOperation::Perform()
{
    LoadProgress progress;
    progress.output = &m_LoadProgress;
    progress.scale = 0.9f;
    progress.total = float(m_InstanceIDs.size());
    progress.callbacks.push_back({ObjectWasRead, this});
    PersistentManager& manager = *GetPersistentManager();
    manager.Lock();
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), int(m_InstanceIDs.size()), &progress);
    // Placeholders pulled in by the objects are integrated with them.
    manager.PushPendingInstanceIDs(m_IntegrationQueue);
    manager.Unlock();
    SetProgress(1.0f);
}

bool IntegrateQueuedObjects(InstanceIDQueue& queue, double budgetMs)
{
    PersistentManager& manager = *GetPersistentManager();
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        if (budgetMs >= 0 &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > budgetMs)
            return false;
        if (!manager.TryLockIntegration())
            return false;
        SInt32 instanceID = 0;
        if (!queue.Pop(instanceID))
        {
            manager.UnlockIntegration();
            return true;
        }
        manager.IntegratePendingObject(instanceID);  // releases the integration lock
    }
}

bool LoadOperation::IntegrateMainThread(double budgetMs)
{
    if (!IntegrateQueuedObjects(m_IntegrationQueue, budgetMs))
        return false;
    SetDone();
    return true;
}
