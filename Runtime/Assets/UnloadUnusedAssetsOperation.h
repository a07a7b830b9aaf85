#pragma once
// UnloadUnusedAssetsOperation: the asynchronous form of the unused-asset
// collection. On the preload thread it closes the serialized files that no
// longer hold a loaded object; on the main thread it then runs the
// collection (UnloadUnusedAssets) in one go, holding the persistent
// manager's lock so that the preload thread reads nothing meanwhile.
//
// Threading and ownership: see AsyncOperation.
#include "Runtime/Assets/AsyncOperation.h"

class UnloadUnusedAssetsOperation : public AsyncOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptReferences)
        : m_IncludeScriptReferences(includeScriptReferences)
    {
    }

    void Perform() override;
    bool IntegrateMainThread(double budgetMs) override;

private:
    bool m_IncludeScriptReferences;
};

// Creates the operation (script references included), queues it on the
// preload manager and drops the creator's reference (the queue keeps it
// alive until it is integrated). Main thread only.
void QueueUnloadUnusedAssetsOperation();
