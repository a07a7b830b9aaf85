/*
 * Sets up a live cloud services manager for each test and gives the tests ways to run its work to
 * a standstill. The class registrations are made once per test program, then each SetUp builds a
 * manager over a temporary host folder and TearDown deletes it. Tests get a handler from Service
 * and step it with Frame, which settles the work on both sides of the update.
 */
#include "Runtime/CloudWebServices/Tests/Service/CloudServiceTestSupport.h"

#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"

namespace cloud_test
{
namespace
{
class CloudClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The registry is initialized last, after the classes it has to know are registered.
        RegisterManagerClasses();
        RegisterManagerClassInfos();
        CloudWebServicesManager::RegisterClass();
        InitializeClassRegistry();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CloudClassesEnvironment);
}

void CloudServiceTest::SetUp()
{
    CloudTest::SetUp();
    SetHostFolders("", Temp("home"));
    m_Manager = static_cast<CloudWebServicesManager*>(
        Object::CreateByClassID(CloudWebServicesManager::kClassID, 0, kMemBaseObject));
    // Code under test finds the manager through this slot, not through m_Manager.
    GetManagerContext().SetManager(kCloudWebServicesManagerSlot, m_Manager);
}

void CloudServiceTest::TearDown()
{
    DeleteSingleObject(m_Manager);
    EXPECT_EQ(GetCloudWebServicesManagerPtr(), nullptr);
    EXPECT_FALSE(ScriptedPlatform::offMainThread);
    CloudTest::TearDown();
}

std::string CloudServiceTest::ServiceFolder(const std::string& project, const std::string& service) const
{
    return PersistentFolder() + "/Kyvex/" + project + "/" + service;
}

CloudServiceHandler& CloudServiceTest::Service(int32_t type, const std::string& project)
{
    CloudServiceHandler* handler = m_Manager->GetOrCreateHandler(type);
    EXPECT_NE(handler, nullptr);
    EXPECT_TRUE(handler->Initialize(project));
    return *handler;
}

void CloudServiceTest::Settle(CloudServiceHandler& handler)
{
    // Drained work can queue main-thread tasks, and those can schedule work again, so one pass may
    // not be enough.
    for (int round = 0; round < 6; ++round)
    {
        if (handler.GetScheduler().IsStarted())
            DrainScheduler(handler.GetScheduler());
        RunMainThreadTasks();
    }
}

void CloudServiceTest::Frame(CloudServiceHandler& handler)
{
    Settle(handler);
    UpdateCloudWebServices();
    Settle(handler);
}
}
