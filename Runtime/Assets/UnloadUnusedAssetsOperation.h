#pragma once
// UnloadUnusedAssetsOperation: the asynchronous form of the unused-asset
// collection. On the loading thread it closes the serialized files that no
// longer hold a loaded object; on the main thread it then runs the
// collection (UnloadUnusedAssets) in one go. It does not integrate in
// parallel: the loading thread reads nothing until the collection is over.
//
// Threading and ownership: see PreloadManagerOperation.
#include "Runtime/Assets/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptReferences)
        : m_IncludeScriptReferences(includeScriptReferences)
    {
    }

    void Perform() override;
    void IntegrateMainThread() override;
    bool AllowParallelIntegration() const override { return false; }

private:
    bool m_IncludeScriptReferences;
};

// Queues the collection (script references included) on the preload manager
// and drops the creator's reference: the queue keeps it alive until it is
// integrated. Main thread only.
void QueueUnloadUnusedAssetsOperation();
