#pragma once
// CloudWebServicesManager: the project-wide owner of the cloud services
// (manager-context slot 19), one CloudServiceHandler per service type.
// Every frame, early in the player loop, it runs its initialized handlers
// (downloads, the queue's flush timer, the dispatcher's retry timer); at
// player quit (and before a managed-code reload or when play mode is left)
// it shuts every service down but the editor's. It stores no
// fields of its own.
//
// Only service types 1 (Analytics) and 2 (EditorAnalytics) get a handler.
//
// A managed CloudService releases its handler on the main thread; one
// collected by the runtime's finalizer thread only queues its release
// (QueueCloudServiceHandlerRelease), which the next frame's update (or the
// manager's end) carries out on the main thread, last-release Shutdown
// included.
//
// Threading: main thread, except QueueCloudServiceHandlerRelease (any thread).
// Ownership: the map holds one reference on each handler; the update list
// holds none.
#include <map>
#include <vector>

#include "Runtime/CloudWebServices/Service/CloudServiceHandler.h"
#include "Runtime/Objects/Managers/GameManager.h"

class CloudWebServicesManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 301;

    // Takes the player loop's cloud hook and the shutdown callbacks.
    CloudWebServicesManager(MemLabelIdentifier label, int mode);
    // Shuts down and releases every handler; gives the hook back.
    ~CloudWebServicesManager() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The handler of the type, made on first use; null for any type but 1 and 2.
    CloudServiceHandler* GetOrCreateHandler(int32_t type);
    // The handler of the type, or null when there is none yet.
    CloudServiceHandler* FindHandler(int32_t type) const;
    // The frame's step: queued releases first, then each initialized handler
    // of the update list in order; a handler no longer initialized leaves it.
    void UpdateHandlers();
    // Shuts down every handler, in type order, but EditorAnalytics.
    void ShutdownAllButEditor();

    void AddToUpdateList(CloudServiceHandler* handler) { m_UpdateList.push_back(handler); }
    void RemoveFromUpdateList(CloudServiceHandler* handler);
    // A handler being destroyed leaves the map.
    void EraseHandler(CloudServiceHandler* handler);
    const std::vector<CloudServiceHandler*>& GetUpdateList() const { return m_UpdateList; }

    static void RegisterClass();

private:
    std::map<int32_t, CloudServiceHandler*> m_Handlers; // by service type
    std::vector<CloudServiceHandler*> m_UpdateList;     // in order of initialization
};

// The manager of slot 19, or null.
CloudWebServicesManager* GetCloudWebServicesManagerPtr();

// The player loop's cloud hook and the shutdown callback.
void UpdateCloudWebServices();
void ShutdownAllCloudServicesButEditor();

// Any thread: the handler's release, carried out on the main thread later.
void QueueCloudServiceHandlerRelease(CloudServiceHandler* handler);
// Main thread: the queued releases, in queue order.
void RunQueuedCloudServiceHandlerReleases();
// The releases waiting for the main thread.
size_t QueuedCloudServiceHandlerReleaseCount();
