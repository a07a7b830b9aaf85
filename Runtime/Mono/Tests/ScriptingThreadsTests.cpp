#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

TEST(ScriptingThreads, CountedAttachmentHoldsFourThreads)
{
    ScriptingDomainPtr domain = ScriptingGetDomain();
    std::latch attached(4);
    std::latch release(1);
    std::vector<std::thread> holders;
    std::vector<ScriptingThreadPtr> threads(4, nullptr);
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&, i] {
            threads[i] = ScriptingAttachThreadCounted(domain);
            attached.count_down();
            release.wait();
            ScriptingDetachThreadCounted();
        });
    attached.wait();

    auto fifth = std::async(std::launch::async, [&] {
        ScriptingThreadPtr thread = ScriptingAttachThreadCounted(domain);
        const bool detached = ScriptingDetachThreadCounted();
        return std::make_pair(thread, detached);
    }).get();
    EXPECT_EQ(fifth.first, nullptr);
    EXPECT_FALSE(fifth.second);

    release.count_down();
    for (std::thread& holder : holders)
        holder.join();
    for (ScriptingThreadPtr thread : threads)
        EXPECT_NE(thread, nullptr);

    // The entries are free again; nested attaches on one thread count.
    auto nested = std::async(std::launch::async, [&] {
        ScriptingThreadPtr first = ScriptingAttachThreadCounted(domain);
        ScriptingThreadPtr second = ScriptingAttachThreadCounted(domain);
        const bool sameThread = first != nullptr && first == second && ScriptingThreadCurrent() == first;
        ScriptingDetachThreadCounted();
        const bool stillAttached = ScriptingThreadCurrent() != nullptr;
        ScriptingDetachThreadCounted();
        return sameThread && stillAttached && ScriptingThreadCurrent() == nullptr;
    }).get();
    EXPECT_TRUE(nested);
}

TEST(ScriptingThreads, PlainAttachAndDetach)
{
    ScriptingDomainPtr domain = ScriptingGetDomain();
    const bool cycle = std::async(std::launch::async, [domain] {
        ScriptingThreadPtr thread = ScriptingThreadAttach(domain);
        const bool attached = thread != nullptr && ScriptingThreadCurrent() == thread && ScriptingGetDomain() == domain;
        ScriptingThreadDetach(thread);
        return attached && ScriptingThreadCurrent() == nullptr;
    }).get();
    EXPECT_TRUE(cycle);
}

TEST(ScriptingThreads, UnattachedThreadHasNoDomainOrThread)
{
    auto state = std::async(std::launch::async, [] {
        return std::make_pair(ScriptingGetDomain(), ScriptingThreadCurrent());
    }).get();
    EXPECT_EQ(state.first, nullptr);
    EXPECT_EQ(state.second, nullptr);
    EXPECT_NE(ScriptingThreadCurrent(), nullptr);  // the main thread is attached
}

TEST(ScriptingGCHandles, KeepTheirObjectAcrossCollections)
{
    ScriptingGCHandle handle = ScriptingGCHandleNew(ScriptingStringNew("kept alive"));
    ASSERT_NE(handle, 0u);
    ScriptingGCCollect(ScriptingGCMaxGeneration());
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingGCHandleGetTarget(handle)), "kept alive");
    ScriptingGCHandleFree(handle);
    EXPECT_EQ(ScriptingGCMaxGeneration(), 0);
}

TEST(ScriptingGCHandles, InvalidHandlesAreIgnored)
{
    ScriptingGCHandleFree(0);
    ScriptingGCHandleFree(0x8);  // kind bits of no handle
    ScriptingGCHandleFree(0xF);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0x10), nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0xF), nullptr);
}

namespace
{
// Runs a managed thread that dies of an exception, then more managed code;
// exits 0 when the exception was logged and the process went on.
[[noreturn]] void RunThrowingWorkerAndExit()
{
    LogCapture log;
    ScriptingObjectPtr ended = CallStatic("Workers", "RunThrowingThread");
    const bool joined = ended && *(reinterpret_cast<const bool*>(ended) + kScriptingObjectHeaderSize);
    bool logged = false;
    for (const CapturedLog& entry : log.Entries())
        logged |= entry.text.find("worker failure") != std::string::npos;
    int three = 3;
    const bool stillRuns = UnboxInt(CallStatic("Calls", "AddOptional", {&three})) == 3;
    std::_Exit(joined && logged && stillRuns ? 0 : 1);
}


// Native threads come and go around a managed thread that has ended; each
// one either attaches and allocates, or is refused softly. Exits 0 when none
// crashed.
[[noreturn]] void ChurnAttachedThreadsAroundAManagedThreadAndExit()
{
    ScriptingDomainPtr domain = ScriptingGetDomain();
    std::thread([] { ScriptingGetDomain(); }).join();
    CallStatic("Workers", "RunThrowingThread");
    int attached = 0, refused = 0;
    for (int i = 0; i < 50; ++i)
        std::thread([&] {
            if (ScriptingAttachThreadCounted(domain) == nullptr)
            {
                ++refused;
                return;
            }
            ScriptingStringNew("allocates");
            ScriptingDetachThreadCounted();
            ++attached;
        }).join();
    std::_Exit(attached + refused == 50 ? 0 : 1);
}
}

// In processes of their own: a thread that the runtime made and that has
// ended may leave the collector's record of it behind, which would upset
// the attachment tests that follow.
TEST(ScriptingThreadsDeathTest, WorkerThreadExceptionIsLoggedAndNotFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunThrowingWorkerAndExit(), testing::ExitedWithCode(0), "");
}

TEST(ScriptingThreadsDeathTest, ThreadsReusingAnEndedManagedThreadsIdentityDoNotCrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ChurnAttachedThreadsAroundAManagedThreadAndExit(), testing::ExitedWithCode(0), "");
}
