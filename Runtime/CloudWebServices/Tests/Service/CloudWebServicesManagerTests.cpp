// The manager of the cloud services: one handler per known service type,
// the frame step, the quit step that spares the editor's service, the
// player-loop hook it holds, and releases handed over by other threads.
#include <thread>

#include "Runtime/CloudWebServices/Tests/Service/CloudServiceTestSupport.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
using namespace cloud_test;

TEST_F(CloudServiceTest, OnlyTheTwoKnownServiceTypesGetAHandler)
{
    CloudServiceHandler* analytics = m_Manager->GetOrCreateHandler(1);
    CloudServiceHandler* editor = m_Manager->GetOrCreateHandler(2);
    ASSERT_NE(analytics, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(analytics, editor);
    EXPECT_EQ(m_Manager->GetOrCreateHandler(1), analytics);
    EXPECT_EQ(analytics->GetRefCount(), 1);
    EXPECT_EQ(analytics->GetServiceName(), "Analytics");
    EXPECT_EQ(editor->GetServiceName(), "EditorAnalytics");
    for (int32_t type : {0, 3, -1, 4, 7, 1 << 30, int32_t(0x80000000)})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(m_Manager->GetOrCreateHandler(type), nullptr);
    }
    EXPECT_EQ(CloudServiceTypeName(0), std::string("UnknownType"));
    EXPECT_EQ(CloudServiceTypeName(3), nullptr);
    EXPECT_EQ(CloudServiceTypeName(-1), nullptr);
}

// Player quit, a managed-code reload and leaving play mode each end every
// service but the editor's.
constexpr GlobalCallbacks::List kShutdownLists[] = {GlobalCallbacks::kPlayerQuit,
                                                    GlobalCallbacks::kBeforeScriptReload,
                                                    GlobalCallbacks::kExitPlayMode};

TEST_F(CloudServiceTest, TheManagerHoldsTheCloudHookAndTheShutdownSteps)
{
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookCloudServicesUpdate], &UpdateCloudWebServices);
    CloudServiceHandler& editor = Service(kCloudServiceEditorAnalytics);
    for (GlobalCallbacks::List list : kShutdownLists)
    {
        SCOPED_TRACE(list);
        CloudServiceHandler& analytics = Service(kCloudServiceAnalytics);
        RunGlobalCallbacks(list);
        EXPECT_FALSE(analytics.IsInitialized());
        EXPECT_FALSE(analytics.GetScheduler().IsStarted());
        EXPECT_TRUE(editor.IsInitialized());
        // The frame step drops the handler that stopped.
        UpdateCloudWebServices();
        EXPECT_EQ(m_Manager->GetUpdateList(), std::vector<CloudServiceHandler*>{&editor});
    }

    // Gone with the manager: the hook, the shutdown steps and every service.
    DeleteSingleObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(GetPlayerLoopHooks().slots[kHookCloudServicesUpdate], nullptr);
    for (GlobalCallbacks::List list : kShutdownLists)
    {
        const CallbackArray& callbacks = GlobalCallbacks::Get().lists[list];
        for (uint32_t i = 0; i < callbacks.GetCount(); ++i)
            EXPECT_NE(callbacks[i], &ShutdownAllCloudServicesButEditor) << "list " << list;
    }
}

TEST_F(CloudServiceTest, AReleaseFromAnotherThreadRunsAtTheNextFrame)
{
    CloudServiceHandler& service = Service();
    service.AddRef();
    std::thread finalizer([&] { QueueCloudServiceHandlerRelease(&service); });
    finalizer.join();
    EXPECT_EQ(service.GetRefCount(), 2);
    UpdateCloudWebServices();
    EXPECT_EQ(service.GetRefCount(), 1);
    EXPECT_TRUE(service.IsInitialized());
}

TEST_F(CloudServiceTest, AServiceOutlivingTheManagerEndsWithItsLastRelease)
{
    CloudServiceHandler& service = Service();
    service.AddRef(); // a managed object's hold
    DeleteSingleObject(m_Manager);
    m_Manager = nullptr;
    // The manager shut it down and dropped its own reference.
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.GetRefCount(), 1);
    std::thread finalizer([&] { QueueCloudServiceHandlerRelease(&service); });
    finalizer.join();
    RunQueuedCloudServiceHandlerReleases(); // frees it, on this thread
}
}
