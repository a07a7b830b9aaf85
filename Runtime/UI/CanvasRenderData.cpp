#include "Runtime/UI/CanvasRenderData.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace UI
{
void CanvasBatchData::WaitForJobs() { SyncJobFence(batchFence); }

// The batch builder produces nothing yet: a build leaves no batches to draw
// and nothing to give back.
void CanvasBatchData::StartBuild(bool, float) {}

void CanvasBatchData::Release() {}
}
