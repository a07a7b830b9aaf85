/*
 * Runs RuntimeInitializeOnLoadManager::ExecuteMethods against a small recording model of managed
 * code and checks which methods run, in what order, and what is logged. Most tests fill a manager
 * with the same tables, choose its order lists, and install the model through FakeScriptingScope
 * for as long as the test lasts. Lookups and runs go to the model's journal, from which RunsOf
 * takes the method names. The scope works through one global pointer, so only one may be alive at
 * a time, and the model must outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/Startup/RuntimeInitializeOnLoadManager.h"

namespace
{
// Recording scripting: the known classes are "<assembly>/<namespace>/<name>"
// texts, each method a "<class text>.<method>" text; handles are 1-based
// indices into those lists. Every call is journaled; "Thrower" methods log
// their exception as the real invocation does and answer it.
struct FakeManagedCode
{
    std::vector<std::string> classes;
    std::vector<std::string> methods;
    std::vector<std::string> journal;
};
// Lets the capture-free service functions reach the current model. It is null outside a scope.
FakeManagedCode* gFake = nullptr;

// The handle is the index plus one, so that the first entry does not look like null, which means
// not found. The second text in a list gets handle 2.
template<class Handle>
Handle HandleOf(const std::vector<std::string>& list, const std::string& text)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == text)
            return reinterpret_cast<Handle>(i + 1);
    }
    return nullptr;
}

// Reverses HandleOf: handle 2 leads to index 1. The handle must not be null, as subtracting one
// from zero would wrap to a huge index.
const std::string& TextOf(const std::vector<std::string>& list, const void* handle)
{
    return list[reinterpret_cast<size_t>(handle) - 1];
}

class FakeScriptingScope
{
public:
    explicit FakeScriptingScope(FakeManagedCode& fake) : m_Previous(GetScriptingServices())
    {
        gFake = &fake;
        // Starts from a copy of the installed services, so those not replaced below stay as they
        // were.
        ScriptingServices services = m_Previous;
        services.findClass = [](const char* assembly, const char* nameSpace, const char* name) {
            std::string text = std::string(assembly) + "/" + nameSpace + "/" + name;
            gFake->journal.push_back("find class " + text);
            return HandleOf<ScriptingClassPtr>(gFake->classes, text);
        };
        services.findMethod = [](ScriptingClassPtr klass, const char* name, int argumentCount) {
            // The manager looks methods up by name with -1 as the argument count; any other value
            // fails the test.
            EXPECT_EQ(argumentCount, -1);
            // TextOf needs a real class handle, so a class that was not found must be skipped
            // before a method of it is looked up.
            return HandleOf<ScriptingMethodPtr>(gFake->methods, TextOf(gFake->classes, klass) + "." + name);
        };
        services.invokeStaticMethod = [](ScriptingMethodPtr method) -> ScriptingExceptionPtr {
            const std::string& text = TextOf(gFake->methods, method);
            gFake->journal.push_back("run " + text);
            // Looks at the whole text, so the class name is enough:
            // "Assembly-CSharp.dll/Game/Thrower.Fail" throws although its method is called Fail.
            if (text.find("Thrower") == std::string::npos)
                return nullptr;
            ErrorString("Exception: " + text);
            return reinterpret_cast<ScriptingExceptionPtr>(1);
        };
        SetScriptingServices(services);
    }
    ~FakeScriptingScope()
    {
        // The old services come back before the pointer is cleared, so no function that uses gFake
        // is still installed when it becomes null.
        SetScriptingServices(m_Previous);
        gFake = nullptr;
    }

private:
    ScriptingServices m_Previous;
};

// Two assemblies, one namespace each; classes 0-3; methods 0-5.
void DescribeStartupMethods(RuntimeInitializeOnLoadManager& manager)
{
    manager.m_AssemblyNames = {"KyvexEngine.dll", "Assembly-CSharp.dll"};
    manager.m_NamespaceNames = {"KyvexEngine", "Game"};
    manager.m_ClassInfos = {
        {0, 0, "EngineBoot", 1, 0, true},
        {1, 1, "Boot", 2, 1, false},
        {1, 1, "Deleted", 1, 3, false},  // not in the scripts any more
        {1, 1, "Thrower", 1, 4, false},
    };
    // Each entry starts with its class's index. Two of them cannot be found in KnownCode, for
    // different reasons: Gone (3) belongs to a class that is missing, Renamed (5) is a missing
    // method of a class that exists.
    manager.m_ClassMethodInfos = {
        {0, "Init", 0}, {1, "First", 0}, {1, "Second", 1}, {2, "Gone", 0}, {3, "Fail", 0}, {1, "Renamed", 2},
    };
}

FakeManagedCode KnownCode()
{
    FakeManagedCode fake;
    fake.classes = {"KyvexEngine.dll/KyvexEngine/EngineBoot", "Assembly-CSharp.dll/Game/Boot",
                    "Assembly-CSharp.dll/Game/Thrower"};
    fake.methods = {"KyvexEngine.dll/KyvexEngine/EngineBoot.Init", "Assembly-CSharp.dll/Game/Boot.First",
                    "Assembly-CSharp.dll/Game/Boot.Second", "Assembly-CSharp.dll/Game/Thrower.Fail"};
    return fake;
}

std::vector<std::string> RunsOf(const std::vector<std::string>& journal)
{
    std::vector<std::string> runs;
    for (const std::string& entry : journal)
    {
        // Keeps the entries that begin with "run " and cuts them after the last dot, as assembly
        // names have dots too: "run Assembly-CSharp.dll/Game/Boot.First" gives "First".
        if (entry.rfind("run ", 0) == 0)
            runs.push_back(entry.substr(entry.rfind('.') + 1));
    }
    return runs;
}

TEST(RuntimeInitializeOnLoadManagerTest, EachPhaseRunsTheEngineListThenTheProjectList)
{
    struct Case
    {
        const char* what;
        std::vector<int> beforeKyvex, before, afterKyvex, after;
        int phase;
        std::vector<std::string> runs;
        const char* logged;  // part of the console text; "" for nothing
    };
    // Phase 1 reads the two before-lists and phase 0 the two after-lists. In the phase 0 case
    // First is only in the before-lists, so its absence shows they were left alone. The list 3, 5,
    // 2 meets a missing class, then a missing method, and still runs Second; 6 and -1 lie just
    // outside the six methods, 0 to 5.
    const Case cases[] = {
        {"empty lists", {}, {}, {}, {}, 1, {}, ""},
        {"phase 1: engine list first", {0}, {1, 2}, {5}, {5}, 1, {"Init", "First", "Second"}, ""},
        {"phase 0: the after lists", {1}, {1}, {0}, {2}, 0, {"Init", "Second"}, ""},
        {"listed twice runs twice", {}, {1, 1}, {}, {}, 1, {"First", "First"}, ""},
        {"missing class and missing method are silent", {}, {3, 5, 2}, {}, {}, 1, {"Second"}, ""},
        {"a thrower is logged, the next runs", {}, {4, 1}, {}, {}, 1, {"Fail", "First"}, "Exception: "},
        {"an index outside its list is logged and skipped", {}, {6, -1, 2}, {}, {}, 1, {"Second"},
         "index 6 is outside m_ClassMethodInfos"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RuntimeInitializeOnLoadManager manager(kMemBaseObject, 0);
        DescribeStartupMethods(manager);
        manager.m_BeforeKyvexMethodExecutionOrders = c.beforeKyvex;
        manager.m_BeforeMethodExecutionOrders = c.before;
        manager.m_AfterKyvexMethodExecutionOrders = c.afterKyvex;
        manager.m_AfterMethodExecutionOrders = c.after;
        // Declared before the scope, so it is destroyed after it.
        FakeManagedCode fake = KnownCode();
        FakeScriptingScope scope(fake);
        ConsoleCapture console;

        RuntimeInitializeOnLoadManager::ExecuteMethods(&manager, c.phase);

        EXPECT_EQ(RunsOf(fake.journal), c.runs);
        if (*c.logged)
            EXPECT_NE(console.Text().find(c.logged), std::string::npos) << console.Text();
        else
            EXPECT_EQ(console.Text(), "");
    }
}

TEST(RuntimeInitializeOnLoadManagerTest, AClassIndexOutsideItsListIsLoggedAndTheRestRun)
{
    RuntimeInitializeOnLoadManager manager(kMemBaseObject, 0);
    DescribeStartupMethods(manager);
    // There are four classes, 0 to 3, so 9 is out of range.
    manager.m_ClassMethodInfos.push_back({9, "Lost", 0});      // method 6: class out of range
    // Becomes class 4, which method 7 names. Its own index is valid, but there are only two
    // assemblies, so the fault is found one step later than for method 6.
    manager.m_ClassInfos.push_back({7, 0, "NoAssembly", 1, 0, false});
    manager.m_ClassMethodInfos.push_back({4, "Orphan", 0});    // method 7: assembly out of range
    manager.m_BeforeMethodExecutionOrders = {6, 7, 1};
    FakeManagedCode fake = KnownCode();
    FakeScriptingScope scope(fake);
    ConsoleCapture console;

    RuntimeInitializeOnLoadManager::ExecuteMethods(&manager, RuntimeInitializeOnLoadManager::kBeforeSceneLoad);

    EXPECT_EQ(RunsOf(fake.journal), std::vector<std::string>{"First"});
    EXPECT_NE(console.Text().find("index 9 is outside m_ClassInfos"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("index 7 is outside m_AssemblyNames"), std::string::npos) << console.Text();
}

// A method that changes the manager's lists while they run does not change
// the run: each list was copied first.
TEST(RuntimeInitializeOnLoadManagerTest, AListIsCopiedBeforeItRuns)
{
    static RuntimeInitializeOnLoadManager* running = nullptr;
    RuntimeInitializeOnLoadManager manager(kMemBaseObject, 0);
    running = &manager;
    DescribeStartupMethods(manager);
    manager.m_BeforeMethodExecutionOrders = {1, 2};
    FakeManagedCode fake = KnownCode();
    FakeScriptingScope scope(fake);
    // Taken after the scope is set up, so it holds the recording lookups and only the invocation
    // is exchanged. The scope's destructor still puts the original services back.
    ScriptingServices services = GetScriptingServices();
    services.invokeStaticMethod = [](ScriptingMethodPtr method) -> ScriptingExceptionPtr {
        gFake->journal.push_back("run " + TextOf(gFake->methods, method));
        // Empties the list during the first call. If the manager walked its own list, Second would
        // be lost.
        running->m_BeforeMethodExecutionOrders.clear();
        return nullptr;
    };
    SetScriptingServices(services);

    RuntimeInitializeOnLoadManager::ExecuteMethods(&manager, RuntimeInitializeOnLoadManager::kBeforeSceneLoad);

    EXPECT_EQ(RunsOf(fake.journal), (std::vector<std::string>{"First", "Second"}));
    // The static pointer would otherwise outlive the local manager.
    running = nullptr;
}

TEST(RuntimeInitializeOnLoadManagerTest, NothingRunsWithoutAManagerOrScripting)
{
    // A null manager must simply return, whichever services are installed.
    RuntimeInitializeOnLoadManager::ExecuteMethods(nullptr, RuntimeInitializeOnLoadManager::kBeforeSceneLoad);
    RuntimeInitializeOnLoadManager manager(kMemBaseObject, 0);
    DescribeStartupMethods(manager);
    manager.m_BeforeMethodExecutionOrders = {1};
    ScriptingServices previous = GetScriptingServices();
    // Default-built services have no scripting set up, so the listed method cannot run, and the
    // empty console shows that this is not treated as an error.
    SetScriptingServices(ScriptingServices());
    ConsoleCapture console;
    RuntimeInitializeOnLoadManager::ExecuteMethods(&manager, RuntimeInitializeOnLoadManager::kBeforeSceneLoad);
    EXPECT_EQ(console.Text(), "");
    // Restored by hand, as no scope is used here. The check above is an EXPECT, so this line is
    // reached even when it fails.
    SetScriptingServices(previous);
}
} // namespace
