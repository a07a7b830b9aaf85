#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"

#include <algorithm>
#include <mutex>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// The engine steps after which no service may keep running: before managed
// code is reloaded (the managed objects holding handlers go), when play mode
// is left, and at player clean-up after the quit notification (the one this
// player runs).
constexpr GlobalCallbacks::List kShutdownLists[] = {GlobalCallbacks::kBeforeScriptReload,
                                                    GlobalCallbacks::kExitPlayMode, GlobalCallbacks::kPlayerQuit};

std::mutex gReleaseLock;
std::vector<CloudServiceHandler*>& QueuedReleases()
{
    static std::vector<CloudServiceHandler*> releases;
    return releases;
}
}

CloudWebServicesManager::CloudWebServicesManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    for (GlobalCallbacks::List list : kShutdownLists)
        GlobalCallbacks::Get().lists[list].Register(ShutdownAllCloudServicesButEditor);
    GetPlayerLoopHooks().slots[kHookCloudServicesUpdate] = UpdateCloudWebServices;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    for (GlobalCallbacks::List list : kShutdownLists)
        GlobalCallbacks::Get().lists[list].Unregister(ShutdownAllCloudServicesButEditor);
    // Another manager may hold the slot (a second object of the class); the hook stays its.
    if (GetCloudWebServicesManagerPtr() == nullptr || GetCloudWebServicesManagerPtr() == this)
        GetPlayerLoopHooks().slots[kHookCloudServicesUpdate] = nullptr;
    RunQueuedCloudServiceHandlerReleases();
    std::vector<CloudServiceHandler*> handlers;
    for (const auto& entry : m_Handlers)
        handlers.push_back(entry.second);
    for (CloudServiceHandler* handler : handlers)
    {
        handler->Shutdown();
        handler->Release();
    }
    m_Handlers.clear();
    m_UpdateList.clear();
}

template<class TransferFunction>
void CloudWebServicesManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CloudWebServicesManager)

CloudServiceHandler* CloudWebServicesManager::GetOrCreateHandler(int32_t type)
{
    if (CloudServiceHandler* handler = FindHandler(type))
        return handler;
    // Only the two services the type-name table knows beyond "UnknownType".
    if (type != kCloudServiceAnalytics && type != kCloudServiceEditorAnalytics)
        return nullptr;
    auto* handler = new CloudServiceHandler();
    m_Handlers[type] = handler;
    handler->SetServiceType(type);
    return handler;
}

CloudServiceHandler* CloudWebServicesManager::FindHandler(int32_t type) const
{
    auto found = m_Handlers.find(type);
    return found == m_Handlers.end() ? nullptr : found->second;
}

void CloudWebServicesManager::UpdateHandlers()
{
    RunQueuedCloudServiceHandlerReleases();
    // A handler's step may run scripts (a download's callback) that change the list.
    const std::vector<CloudServiceHandler*> handlers = m_UpdateList;
    for (CloudServiceHandler* handler : handlers)
    {
        if (std::find(m_UpdateList.begin(), m_UpdateList.end(), handler) == m_UpdateList.end())
            continue;
        if (!handler->IsInitialized())
        {
            RemoveFromUpdateList(handler);
            continue;
        }
        handler->AddRef();
        handler->Update();
        handler->Release();
    }
}

void CloudWebServicesManager::ShutdownAllButEditor()
{
    for (const auto& entry : m_Handlers)
        if (entry.first != kCloudServiceEditorAnalytics)
            entry.second->Shutdown();
}

void CloudWebServicesManager::RemoveFromUpdateList(CloudServiceHandler* handler)
{
    m_UpdateList.erase(std::remove(m_UpdateList.begin(), m_UpdateList.end(), handler), m_UpdateList.end());
}

void CloudWebServicesManager::EraseHandler(CloudServiceHandler* handler)
{
    auto found = m_Handlers.find(handler->GetServiceType());
    if (found != m_Handlers.end() && found->second == handler)
        m_Handlers.erase(found);
    RemoveFromUpdateList(handler);
}

void CloudWebServicesManager::RegisterClass()
{
    RegisterClassAfterBase<CloudWebServicesManager, GlobalGameManager>("CloudWebServicesManager", false);
}

CloudWebServicesManager* GetCloudWebServicesManagerPtr()
{
    return static_cast<CloudWebServicesManager*>(GetManagerContext().GetManager(kCloudWebServicesManagerSlot));
}

void UpdateCloudWebServices()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->UpdateHandlers();
}

void ShutdownAllCloudServicesButEditor()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->ShutdownAllButEditor();
}

void QueueCloudServiceHandlerRelease(CloudServiceHandler* handler)
{
    std::lock_guard<std::mutex> lock(gReleaseLock);
    QueuedReleases().push_back(handler);
}

void RunQueuedCloudServiceHandlerReleases()
{
    std::vector<CloudServiceHandler*> releases;
    {
        std::lock_guard<std::mutex> lock(gReleaseLock);
        releases.swap(QueuedReleases());
    }
    for (CloudServiceHandler* handler : releases)
        handler->Release();
}

size_t QueuedCloudServiceHandlerReleaseCount()
{
    std::lock_guard<std::mutex> lock(gReleaseLock);
    return QueuedReleases().size();
}
