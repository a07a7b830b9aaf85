#pragma once
// LoadOperation: loads a list of stored objects on the loading thread and
// integrates them on the main thread within the frame budget. Textures,
// meshes and animation clips enter the integration queue as soon as they
// are read, so they are integrated while the thread still reads the rest;
// every other object still pending when Perform ends follows. The main
// thread gives up its step when the loading thread holds the persistent
// manager's integration lock, so a frame never waits for a load.
//
// Threading: see PreloadManagerOperation. The integration queue has exactly
// one writer (the loading thread) and one reader (the main thread).
// Ownership: see AsyncOperation.
#include <vector>

#include "Runtime/Assets/PreloadManagerOperation.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Loading/LoadProgress.h"

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(std::vector<SInt32> instanceIDs = {});

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

protected:
    // The progress record of a load (maximum 0.9) that feeds the
    // integration queue with the kinds integrated as soon as they are read.
    void InitProgress(LoadProgress& progress, size_t total);
    // Loads the IDs threaded, then queues every object still pending.
    void LoadThreaded(std::vector<SInt32>& instanceIDs, LoadProgress& progress);

    std::vector<SInt32> m_InstanceIDs;  // to load; filled before enqueueing
    InstanceIDQueue m_IntegrationQueue;

private:
    static void ObjectWasRead(Object* object, void* operation);

    float m_LoadProgress = 0.0f;  // the loader's output, loading thread only
};

// Whether objects of the class are integrated as soon as they are read.
bool IsIntegratedWhenRead(int classID);
