// The runtime's shutdown, in a runtime of its own (it cannot restart): what
// managed code left for the end of the process happens, in the runtime's own
// order, and the shutdown does not sit out any time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RuntimeShutdown, FinishesWhatManagedCodeLeftPromptly)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kyvex-runtime-shutdown-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    ASSERT_TRUE(ScriptingStartRuntime(BuildTreePath(KYVEX_MANAGED_DIR)));
    ScriptingImagePtr image = ScriptingLoadAssemblyImage(BuildTreePath(KYVEX_MANAGED_DIR) + "/KyvexShutdownTests.dll");
    ASSERT_NE(image, nullptr);
    ScriptingInvocation leave(ScriptingClassFromName(image, "KyvexShutdownTests", "ExitWork"), "Leave");
    ASSERT_NE(leave.method, nullptr);
    leave.arguments.AddString(folder.string());
    ScriptingExceptionPtr exception = nullptr;
    leave.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);

    const auto start = std::chrono::steady_clock::now();
    ScriptingShutdownRuntime();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(ScriptingIsRuntimeRunning());
    EXPECT_EQ(ReadText(folder / "exit.log"), "foreground thread\nprocess exit\nfinaliser\n");
    EXPECT_EQ(ReadText(folder / "unflushed.txt"), "written, never flushed\n");
    // The foreground thread's 0.1 s plus the work; the runtime's own
    // clean-up would add its two-second wait for threads to be joined.
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    std::filesystem::remove_all(folder);
}
}
