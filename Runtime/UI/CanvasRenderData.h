#pragma once
// What a canvas keeps between frames for drawing: the matrix into root
// canvas space and the dirty bits the per-frame rebuild reads and clears;
// and the batch data of the canvas's last batch build, whose pending work
// every change of the render data waits for.
//
// Threading: main thread; the batch jobs read the render data while their
// fence is pending. Ownership: both records live inside their canvas.
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

namespace UI
{
enum CanvasDirtyFlags : uint16_t
{
    kRebatchDirty = 2,    // the batches must be rebuilt
    kHierarchyDirty = 4,  // the element list must be rebuilt
};

struct CanvasRenderData
{
    Matrix4x4f m_RootWorldToLocal;  // world to the root canvas's local space

    CanvasRenderData() { m_RootWorldToLocal.SetIdentity(); }
    uint16_t m_DirtyFlags = 0;  // CanvasDirtyFlags

    void SetDirty(uint16_t flags) { m_DirtyFlags = uint16_t(m_DirtyFlags | flags); }
    bool IsDirty(uint16_t flags) const { return (m_DirtyFlags & flags) != 0; }
};

// The batch build's results and its pending job. The batch builder owns what
// the build produces; the canvas only waits for it and releases it.
struct CanvasBatchData
{
    JobFence batchFence;  // the pending batch build; empty when none

    // Waits for the pending batch build, then forgets its fence.
    void WaitForJobs();
    // Starts a batch build over the canvas's elements; a canvas that is not
    // visible (inherited alpha 0) builds no batches. alpha: 0..1.
    void StartBuild(bool visible, float alpha);
    // Gives back what the last build produced.
    void Release();
};
}
