#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Loading/PersistentManager.h"

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadUnusedStreams();
}

bool UnloadUnusedAssetsOperation::IntegrateMainThread(double)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager)
        manager->Lock();
    UnloadUnusedAssets(m_IncludeScriptReferences);
    if (manager)
        manager->Unlock();
    SetProgress(1.0f);
    SetDone();
    return true;
}

void QueueUnloadUnusedAssetsOperation()
{
    auto* operation = new UnloadUnusedAssetsOperation(true);
    GetPreloadManager().AddToQueue(operation);
    operation->Release();
}
