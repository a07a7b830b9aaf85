#pragma once
// LoadOperation: loads a list of stored objects on the preload thread and
// integrates them on the main thread one at a time within a frame budget.
// The main thread gives up for the frame when the preload thread holds the
// persistent manager's integration lock, so a frame never waits for a load.
// Threading and ownership: see AsyncOperation.
#include <vector>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Loading/LoadProgress.h"

class LoadOperation : public AsyncOperation
{
public:
    explicit LoadOperation(std::vector<int> instanceIDs);

    void Perform() override;
    bool IntegrateMainThread(double budgetMs) override;

private:
    static void ObjectWasRead(Object* object, void* operation);

    std::vector<int> m_InstanceIDs;
    float m_LoadProgress = 0.0f;        // written by the preload thread only
    InstanceIDQueue m_IntegrationQueue;  // filled by the preload thread, drained by the main thread
};

// Integrates the queued instance IDs one at a time within the budget
// (milliseconds; < 0: no limit); false when time ran out or the loading
// thread holds the integration lock. True once the queue is empty.
bool IntegrateQueuedObjects(InstanceIDQueue& queue, double budgetMs);
