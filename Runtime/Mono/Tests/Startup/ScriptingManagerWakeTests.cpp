// The scripting manager woken over a reduced engine assembly, in a runtime
// of its own, and the start-up methods run on that runtime.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

// AddressSanitizer calls this at start-up for its default options. Leak checking is off, as the
// runtime is left running at exit. The other setting keeps locals on the real stack, where a
// collector that scans thread stacks can see the references they hold.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
struct LoggedEntry
{
    std::string text;
    int mode;
};

// Guards g_Logged, because the callback runs on whichever thread logs.
std::mutex g_LogMutex;
std::vector<LoggedEntry> g_Logged;

void Record(const char* text, int, const char*, int, int mode, int, int, void*)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Logged.push_back({text, mode});
}

// Swapping under the lock empties the list, so each call returns only what was logged since the
// one before.
std::vector<LoggedEntry> TakeLogged()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    std::vector<LoggedEntry> entries;
    entries.swap(g_Logged);
    return entries;
}

MonoManager* g_Manager = nullptr;
// The messages of the wake, taken once during set-up. Tests read this copy because they empty
// g_Logged themselves, and so they do not depend on the order they run in.
std::vector<LoggedEntry> g_WakeLog;

// Starts the runtime the way the player does and wakes a scripting manager
// listing the reduced engine assembly, an empty name, the start-up methods
// and an assembly the folder does not hold.
class StartupRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(InitializeScriptingRuntime(BuildTreePath(KYVEX_STARTUP_MANAGED_DIR), BuildTreePath(KYVEX_STARTUP_MANAGED_DIR), 0, nullptr));
        // The classes are registered before the registry is initialised, and the manager is
        // created only once both that and the instance ID map are ready.
        Object::RegisterClass();
        MonoManager::RegisterClass();
        MonoScript::RegisterClass();
        RuntimeInitializeOnLoadManager::RegisterClass();
        InitializeClassRegistry();
        InitializeInstanceIDMap();

        // Installed before the manager wakes, since the messages some tests check are logged
        // during the wake.
        SetPostLogCallback(Record);
        g_Manager = NewObject<MonoManager>(kMemBaseObject, 0);
        Object::AssignNewInstanceID(g_Manager);
        // The tests rely on these positions: 0 is the engine, 1 the empty name, 2 the start-up
        // methods and 3 the assembly that is not there.
        g_Manager->SetAssemblyNames({"KyvexEngine.dll", "", "KyvexStartupTests.dll", "Gone.dll"});
        GetManagerContext().SetManager(kMonoManagerSlot, g_Manager);
        g_Manager->AwakeAfterLoad(kDidLoadFromFile);
        g_WakeLog = TakeLogged();
    }
    // The runtime is left running: it cannot restart.
};

// Registered during static initialisation, so that it is in place before the tests run. GoogleTest
// owns the environment and deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new StartupRuntimeEnvironment);

// Returns the names recorded by the managed start-up methods and leaves the record empty, so that
// each call covers only the methods run since the last.
std::string TakeStartupCalls()
{
    ScriptingInvocation take("KyvexStartupTests.dll", "KyvexStartupTests", "StartupRecord", "Take");
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToUTF8(take.Invoke(&exception));
}
}

TEST(ScriptingManagerWake, AMissingRequiredMethodIsLoggedAndAMissingOptionalOneIsNot)
{
    std::vector<std::string> missing;
    for (const LoggedEntry& entry : g_WakeLog)
        if (entry.text.find("Unable to find") != std::string::npos)
        {
            missing.push_back(entry.text);
            EXPECT_EQ(entry.mode, kScriptingLogError);
        }
    ASSERT_EQ(missing.size(), 1u);
    // Only the first line is compared; what the log adds after it is not part of this check.
    EXPECT_EQ(missing[0].substr(0, missing[0].find('\n')),
              "Unable to find method DoSendMouseEvents in [KyvexEngine.dll]KyvexEngine.SendMouseEvents");

    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(common.doSendMouseEvents, nullptr);
    // Also absent from the reduced assembly, but optional: that is why the list above holds one
    // message and not two.
    EXPECT_EQ(common.setMouseMoved, nullptr);
    EXPECT_NE(common.invokeMember, nullptr);
    EXPECT_NE(common.monoBehaviour, nullptr);
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_EQ(common.engineImage, g_Manager->GetAssemblyImage(0));
    EXPECT_NE(common.floatSingleArray, nullptr);
}

TEST(ScriptingManagerWake, AnEmptyAssemblyNameLeavesANullImageAndTheRestLoad)
{
    // The empty name and the assembly that failed to load still count, so the indices of the
    // others do not shift.
    ASSERT_EQ(g_Manager->GetAssemblyCount(), 4);
    ScriptingImagePtr engine = g_Manager->GetAssemblyImage(0);
    ScriptingImagePtr startup = g_Manager->GetAssemblyImage(2);
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(g_Manager->GetAssemblyImage(1), nullptr);
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(g_Manager->GetAssemblyIndexForImage(startup), 2u);
    EXPECT_EQ(g_Manager->GetAssemblyIndexForImage(ScriptingGetCorlibImage()), 0xFFFFFFFFu);
    // Slots 1 and 3 hold null images, so a plain search for null would answer 1; null has to be
    // turned away as not found.
    EXPECT_EQ(g_Manager->GetAssemblyIndexForImage(nullptr), 0xFFFFFFFFu);
}

// An assembly that does not load leaves its classes unfound, and each of
// their behaviours would only say its script is missing: the assembly is
// named once, as an error; an empty name is no assembly and says nothing.
TEST(ScriptingManagerWake, AnAssemblyThatDoesNotLoadIsNamedOnce)
{
    std::vector<std::string> named;
    for (const LoggedEntry& entry : g_WakeLog)
        if (entry.text.find("The script assembly") != std::string::npos)
        {
            named.push_back(entry.text.substr(0, entry.text.find('\n')));
            EXPECT_EQ(entry.mode, kScriptingLogError);
        }
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], "The script assembly 'Gone.dll' could not be loaded from the data folder's Managed folder "
                        "(missing or damaged): the behaviours of its classes have no script");
    EXPECT_EQ(g_Manager->GetAssemblyImage(3), nullptr);
}

TEST(ScriptingManagerWake, AnAssemblyIndexOutsideTheListAssertsAndGivesNone)
{
    // Drops earlier messages, so that the two counted below come from the two calls that follow.
    TakeLogged();
    // The count, 4, is the first index past the end, and -1 lies just below the start, so both
    // bounds are tried.
    EXPECT_EQ(g_Manager->GetAssemblyImage(g_Manager->GetAssemblyCount()), nullptr);
    EXPECT_EQ(g_Manager->GetAssemblyImage(-1), nullptr);
    std::vector<LoggedEntry> logged = TakeLogged();
    ASSERT_EQ(logged.size(), 2u);
    // The assertion is only logged: the call goes on and returns null.
    for (const LoggedEntry& entry : logged)
        EXPECT_EQ(entry.mode, kLogModeAssert) << entry.text;
}

// The engine's list runs first; a method listed twice runs twice; a throwing
// one is logged and the next runs; an unknown class or method is skipped
// silently; an index outside its list is skipped with a logged error.
TEST(StartupMethods, RunInListOrderOnTheRuntime)
{
    RuntimeInitializeOnLoadManager* startup = NewObject<RuntimeInitializeOnLoadManager>(kMemBaseObject, 0);
    Object::AssignNewInstanceID(startup);
    startup->m_AssemblyNames = {"KyvexStartupTests.dll"};
    // Index 1 names a namespace that holds no StartupMethods class, so class info 2 cannot be
    // resolved although its class name is a real one.
    startup->m_NamespaceNames = {"KyvexStartupTests", "Elsewhere"};
    auto classInfo = [](int nameSpace, const char* name) {
        RuntimeInitializeOnLoadManager::ClassInfo info;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        return info;
    };
    startup->m_ClassInfos = {classInfo(0, "StartupMethods"), classInfo(0, "NoSuchClass"), classInfo(1, "StartupMethods")};
    auto method = [](int classIndex, const char* name) {
        RuntimeInitializeOnLoadManager::ClassMethodInfo info;
        info.m_ClassIndex = classIndex;
        info.m_MethodName = name;
        return info;
    };
    // The execution orders below are indices into this list, which runs from 0 to 6. Entry 4 has
    // an unknown class, 5 an unknown method and 6 an unknown namespace.
    startup->m_ClassMethodInfos = {method(0, "First"),     method(0, "Second"),      method(0, "Throws"),
                                   method(0, "Inherited"), method(1, "Anything"),    method(0, "NoSuchMethod"),
                                   method(2, "First")};
    startup->m_BeforeKyvexMethodExecutionOrders = {1};
    // After the engine's entry 1 (Second), this runs First twice, then Throws, passes over 4, 5
    // and 6, logs 9 as out of range and still reaches 3 (Inherited). Throws appears in the record
    // because it notes its call before it throws.
    startup->m_BeforeMethodExecutionOrders = {0, 0, 2, 4, 5, 6, 9, 3};
    startup->m_AfterKyvexMethodExecutionOrders = {3};
    startup->m_AfterMethodExecutionOrders = {1};

    TakeLogged();
    RuntimeInitializeOnLoadManager::ExecuteMethods(startup, RuntimeInitializeOnLoadManager::kBeforeSceneLoad);
    EXPECT_EQ(TakeStartupCalls(), "Second First First Throws Inherited");
    std::vector<LoggedEntry> logged = TakeLogged();
    // One message is the exception from Throws and the other is index 9, in list order; the three
    // unresolved entries add none.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].mode, kScriptingLogException);
    EXPECT_NE(logged[0].text.find("start-up failed"), std::string::npos) << logged[0].text;
    EXPECT_NE(logged[1].text.find("index 9"), std::string::npos) << logged[1].text;

    RuntimeInitializeOnLoadManager::ExecuteMethods(startup, RuntimeInitializeOnLoadManager::kAfterSceneLoad);
    // The engine's list {3} comes before {1} here too, and nothing from the earlier phase runs
    // again.
    EXPECT_EQ(TakeStartupCalls(), "Inherited Second");
    EXPECT_TRUE(TakeLogged().empty());
    DeleteSingleObject(startup);
}
