#include <gtest/gtest.h>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// Notes whether the loading thread can touch managed objects.
struct AttachProbe : PreloadManagerOperation
{
    void Perform() override { attached = ScriptingThreadCurrent() != nullptr && ScriptingGetDomain() != nullptr; }
    bool attached = false;
};
}

TEST(ScriptingPreloadThread, TheLoadingThreadRunsAttachedToTheMainThreadsDomain)
{
    auto* probe = new AttachProbe();
    {
        PreloadManager preload;
        preload.Enqueue(probe);
        preload.WaitForAllOperations();
    }  // stopping detaches and joins the thread
    EXPECT_TRUE(probe->attached);
    probe->Release();
}
