#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
std::vector<std::string> gCalls;
ModuleLifecycleCallbacks* gRecord = nullptr;

void InitializeA() { gCalls.push_back("init A"); }
void InitializeLate() { gCalls.push_back("init late"); }
void InitializeB()
{
    gCalls.push_back("init B");
    gRecord->initialize.Register(InitializeLate);
}
void AfterInitialize() { gCalls.push_back("list 1"); }
void CleanupA() { gCalls.push_back("cleanup A"); }
void CleanupB() { gCalls.push_back("cleanup B"); }
void SetupOnce(ModuleLifecycleCallbacks& record)
{
    gCalls.push_back(record.registered ? "set-up, registered" : "set-up");
    record.cleanup.Register(CleanupB);
}

struct ModuleLifecycle : testing::Test
{
    ModuleLifecycleCallbacks record;
    void SetUp() override
    {
        gCalls.clear();
        gRecord = &record;
        record.initialize.Register(InitializeA);
        record.initialize.Register(InitializeB);
        record.afterInitialize.Register(AfterInitialize);
        record.cleanup.Register(CleanupA);
        record.setupOnce.Register(SetupOnce);
    }
};
}

TEST_F(ModuleLifecycle, InitialiseRunsInRegistrationOrderAfterTheOneTimeSetUp)
{
    CallModuleInitializeCallbacks(record);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"set-up", "init A", "init B", "init late"}));
    EXPECT_TRUE(record.registered);

    gCalls.clear();
    CallModuleCleanupCallbacks(record);
    CallModuleCleanupCallbacks(record); // the runners keep no state: the callbacks run again
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cleanup A", "cleanup B", "cleanup A", "cleanup B"}));
}

TEST_F(ModuleLifecycle, CleanupWithoutInitialiseRegistersTheModulesOnceFirst)
{
    CallModuleCleanupCallbacks(record);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"set-up", "cleanup A", "cleanup B"}));
    EXPECT_TRUE(record.registered);

    gCalls.clear();
    RegisterModulesOnce(record);
    CallModuleInitializeCallbacks(record);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init A", "init B", "init late"})); // no second set-up, no list 1
}

namespace
{
void InitializeNavigation() { gCalls.push_back("init navigation"); }
void InitializeIMGUI() { gCalls.push_back("init imgui"); }
void InitializeVR() { gCalls.push_back("init vr"); }
void CleanupNavigation() { gCalls.push_back("cleanup navigation"); }
void CleanupIMGUI() { gCalls.push_back("cleanup imgui"); }
void InitializeAudio() { gCalls.push_back("init audio"); }
}

// Modules register in the fixed module order, whatever order they declare
// themselves in; list 1 gets one callback per module and never runs.
TEST(ModuleRegistration, DeclaredModulesRegisterInTheFixedOrder)
{
    gCalls.clear();
    ModuleLifecycleCallbacks record;
    DeclareEngineModule(record, kModuleVR, InitializeVR, nullptr);
    DeclareEngineModule(record, kModuleIMGUI, InitializeIMGUI, CleanupIMGUI);
    DeclareEngineModule(record, kModuleNavigation, InitializeNavigation, CleanupNavigation);
    DeclareEngineModule(record, kModuleIMGUI, InitializeA, CleanupA); // a second declaration is ignored

    CallModuleInitializeCallbacks(record);
    CallModuleCleanupCallbacks(record);
    EXPECT_EQ(record.afterInitialize.GetCount(), 3u);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init navigation", "init imgui", "init vr", "cleanup navigation",
                                                "cleanup imgui"}));

    // Declared after registration: registered at once, after the others.
    gCalls.clear();
    DeclareEngineModule(record, kModuleAudio, InitializeAudio, nullptr);
    CallModuleInitializeCallbacks(record);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init navigation", "init imgui", "init vr", "init audio"}));
}
