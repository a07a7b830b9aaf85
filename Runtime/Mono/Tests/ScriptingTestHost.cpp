/*
 * Starts the one managed runtime that the tests share and gives them helpers to find test classes,
 * call static methods and unbox results. A googletest environment loads and binds the assemblies
 * before any test runs, and the helpers depend on that. Lookups report a failure and return null,
 * which the calling helpers pass on. Log capture works through one process-wide callback and one
 * list.
 */
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

#include <gtest/gtest.h>

#include <mutex>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

// The collector scans stacks and its heap conservatively, so managed
// references must stay in real stack frames (no fake stacks), and the
// runtime keeps its memory until the process ends (no leak checks).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

void RegisterTestBindings();

namespace
{
// Guards g_Captured, since entries can arrive from other threads while a test reads the list.
std::mutex g_CaptureMutex;
std::vector<CapturedLog> g_Captured;

// Copies the text into a std::string, so the entry does not depend on the log's buffer after the
// callback returns.
void CaptureLog(const char* text, int, const char*, int, int mode, int instanceID, int, void*)
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Captured.push_back({text, mode, instanceID});
}

ScriptingImagePtr LoadManagedAssembly(const char* fileName)
{
    return LoadTestAssembly(BuildTreePath(KYVEX_MANAGED_DIR), fileName);
}

// Starts the runtime the way the player does (start, register, load, bind),
// with the test assembly loaded after the engine assembly.
class ManagedRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp, so nothing is registered or loaded on a runtime that
        // did not start.
        ASSERT_TRUE(ScriptingStartRuntime(BuildTreePath(KYVEX_MANAGED_DIR)));
        RegisterAllInternalCalls();
        RegisterTestBindings();
        ScriptingImagePtr engine = LoadManagedAssembly("KyvexEngine.dll");
        ScriptingImagePtr tests = LoadManagedAssembly("KyvexMonoTests.dll");
        // The second layout of the safe-read fixture scripts (the first is only read as stored data).
        ScriptingImagePtr safeReadScripts = LoadManagedAssembly("TestScriptsV2.dll");
        ScriptingSetLoadedImages({engine, tests, safeReadScripts});
        ASSERT_TRUE(ScriptingBindEngineImage(engine));
    }
    // The runtime is left running: it cannot restart.
};

// The initializer does the work: it registers the environment before main runs. Googletest owns
// the object from then on, so it must not be deleted here.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);
}

ScriptingClassPtr TestClass(const char* name)
{
    ScriptingClassPtr klass = ScriptingFindClass("KyvexMonoTests.dll", "KyvexTests", name);
    EXPECT_NE(klass, nullptr) << "test class " << name;
    return klass;
}

ScriptingMethodPtr TestMethod(const char* className, const char* methodName, int argumentCount)
{
    ScriptingClassPtr klass = TestClass(className);
    ScriptingMethodPtr method = klass ? ScriptingFindMethod(klass, methodName, argumentCount, 0) : nullptr;
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    return method;
}

// The number of arguments selects the method: two pointers look for a two-parameter overload. The
// pointed-to values must stay alive until the call returns.
ScriptingObjectPtr CallStatic(const char* className, const char* methodName, std::vector<void*> arguments)
{
    ScriptingMethodPtr method = TestMethod(className, methodName, static_cast<int>(arguments.size()));
    if (method == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeRaw(method, nullptr, arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << className << "." << methodName << " threw";
    return result;
}

// A failed lookup also ends as "", because a null string converts to empty text; the failure has
// been recorded by then.
std::string CallStaticForString(const char* className, const char* methodName, std::vector<void*> arguments)
{
    return ScriptingStringToUTF8(CallStatic(className, methodName, std::move(arguments)));
}

// Null gives -1, which looks the same as a boxed -1.
int UnboxInt(ScriptingObjectPtr boxed)
{
    return boxed ? *reinterpret_cast<const int*>(reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize) : -1;
}

float UnboxFloat(ScriptingObjectPtr boxed)
{
    return boxed ? *reinterpret_cast<const float*>(reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize) : -1.0f;
}

// The list is emptied before the callback is installed, so entries of an earlier capture do not
// show up. As the list is shared, a second live capture would wipe the first one's entries.
LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Captured.clear();
    SetPostLogCallback(CaptureLog);
}

LogCapture::~LogCapture()
{
    SetPostLogCallback(nullptr);
}

// Returns a copy made under the lock, so callers can walk it while other threads go on logging.
std::vector<CapturedLog> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    return g_Captured;
}

// Asking for 0x5 matches an entry with mode 0x7 but not one with 0x4; asking for 0 matches every
// entry.
std::vector<CapturedLog> LogCapture::WithMode(int mode) const
{
    std::vector<CapturedLog> matching;
    for (const CapturedLog& entry : Entries())
        if ((entry.mode & mode) == mode)
            matching.push_back(entry);
    return matching;
}
