/*
 * Splits the collection in two: Perform closes unused streams when a persistent manager exists,
 * and IntegrateMainThread runs the collection before it reports full progress.
 */
#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Loading/PersistentManager.h"

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptReferences);
    SetProgress(1.0f);
}

void QueueUnloadUnusedAssetsOperation()
{
    GetPreloadManager().QueueUnloadUnusedAssets()->Release();
}
