#include "Runtime/Mono/Tests/ScriptingTestHost.h"

#include <gtest/gtest.h>

#include <mutex>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"

// The collector scans stacks and its own heap conservatively and the
// runtime leaks by design at exit, so leak checks are off for this executable.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
std::mutex g_CaptureMutex;
std::vector<ScriptingLogRecord> g_Captured;

void CaptureSink(const ScriptingLogRecord& record)
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Captured.push_back(record);
}

ScriptingImagePtr LoadTestAssembly(const char* fileName)
{
    ScriptingImagePtr image = ScriptingLoadAssemblyImage(std::string(KYVEX_MANAGED_DIR) + "/" + fileName);
    if (image == nullptr)
        std::fprintf(stderr, "cannot load %s from %s\n", fileName, KYVEX_MANAGED_DIR);
    return image;
}
}

void RegisterTestBindings();

ScriptingClassPtr TestClass(const char* name)
{
    ScriptingClassPtr klass = ScriptingFindClass("KyvexMonoTests.dll", "KyvexTests", name);
    EXPECT_NE(klass, nullptr) << "test class " << name;
    return klass;
}

LogCapture::LogCapture()
{
    g_Captured.clear();
    SetScriptingLogSink(CaptureSink);
}

LogCapture::~LogCapture()
{
    SetScriptingLogSink(nullptr);
}

const std::vector<ScriptingLogRecord>& LogCapture::Entries() const
{
    return g_Captured;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!ScriptingStartRuntime(KYVEX_MANAGED_DIR))
        return 1;
    RegisterTestBindings();
    ScriptingImagePtr engine = LoadTestAssembly("KyvexEngine.dll");
    ScriptingImagePtr tests = LoadTestAssembly("KyvexMonoTests.dll");
    if (engine == nullptr || tests == nullptr)
        return 1;
    ScriptingSetLoadedImages({engine, tests});
    if (!ScriptingBindEngineImage(engine))
        return 1;
    // The runtime is not shut down: it cannot restart, and its shutdown takes seconds.
    return RUN_ALL_TESTS();
}
