/*
 * Splits a load into two halves joined by m_IntegrationQueue. Perform fills the queue on the
 * loading thread, first through the ObjectWasRead callback and then with whatever the manager
 * still holds pending, while IntegrateTimeSliced drains it on the main thread. Once the queue is
 * drained, IntegrateMainThread uploads the textures and clears it.
 */
#include "Runtime/Assets/LoadOperation.h"

#include <chrono>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

bool IsIntegratedWhenRead(int classID)
{
    return IsDerivedFrom(classID, kClassID_Texture) || IsDerivedFrom(classID, kClassID_Mesh) ||
           IsDerivedFrom(classID, kClassID_AnimationClip);
}

LoadOperation::LoadOperation(std::vector<SInt32> instanceIDs) : m_InstanceIDs(std::move(instanceIDs))
{
}

void LoadOperation::ObjectWasRead(Object* object, void* operation)
{
    auto& self = *static_cast<LoadOperation*>(operation);
    if (IsIntegratedWhenRead(object->GetClassID()))
        self.m_IntegrationQueue.Push(object->GetInstanceID());
    self.SetProgress(self.m_LoadProgress);
}

void LoadOperation::InitProgress(LoadProgress& progress, size_t total)
{
    progress.output = &m_LoadProgress;
    progress.scale = 0.9f;
    progress.total = float(total);
    progress.callbacks.push_back({ObjectWasRead, this});
}

void LoadOperation::LoadThreaded(std::vector<SInt32>& instanceIDs, LoadProgress& progress)
{
    PersistentManager& manager = *GetPersistentManager();
    // The lock spans the load and the push, so both work on the same set of pending objects.
    manager.Lock();
    manager.LoadObjectsThreaded(instanceIDs.data(), int(instanceIDs.size()), &progress);
    // Placeholders pulled in by the objects are integrated with them.
    manager.PushPendingInstanceIDs(m_IntegrationQueue);
    manager.Unlock();
}

void LoadOperation::Perform()
{
    LoadProgress progress;
    InitProgress(progress, m_InstanceIDs.size());
    LoadThreaded(m_InstanceIDs, progress);
    // The swap frees the list's storage, which clear() would keep.
    std::vector<SInt32>().swap(m_InstanceIDs);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    PersistentManager& manager = *GetPersistentManager();
    if (m_IntegrationQueue.GetPendingBytes() != 0)
    {
        const auto start = std::chrono::steady_clock::now();
        auto elapsedMs = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        };
        // The time is tested before each object, so the last one may overrun the budget, and a
        // budget of 0 integrates nothing.
        while (elapsedMs() < budgetMs && m_IntegrationQueue.HasReadable())
        {
            // The lock comes before the pop: an ID popped without it would be lost when the step
            // gives up.
            if (!manager.TryLockIntegration())
                return false;
            SInt32 instanceID = 0;
            m_IntegrationQueue.Pop(instanceID);
            manager.IntegratePendingObject(instanceID);  // releases the integration lock
        }
    }
    // An empty queue does not mean that Perform has ended, so the caller has to check the status
    // as well.
    return m_IntegrationQueue.GetPendingBytes() == 0;
}

void LoadOperation::IntegrateMainThread()
{
    UploadTexturesReadByLoading();
    m_IntegrationQueue.Clear();
}
