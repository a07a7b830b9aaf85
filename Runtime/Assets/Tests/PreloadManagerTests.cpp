/*
 * Tests asynchronous asset loading from both ends: a loading thread reads objects, then the main
 * thread integrates them during manager steps or on a dereference. The fixture writes a file of
 * linked meshes and hands back their instance IDs. The tests then enqueue load operations or call
 * an operation's halves directly, and compare the loaded objects and the read journal with what
 * was written. The hooks for texture upload and procedural work are installed through free
 * functions, not on a manager, so the tests that set them also clear them.
 */
#include <pthread.h>

#include <algorithm>

#include "Runtime/Assets/LoadOperation.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
class PreloadTest : public LoadingTest
{
protected:
    // A file of count meshes "<prefix><i>" at local IDs 1..count, each
    // referring to the next (the last to none); answers their instance IDs.
    std::vector<int> WriteChain(const std::string& name, const std::string& prefix, int count)
    {
        // The label and value carry the index, so a loaded mesh can later be matched to its place
        // in the chain. With prefix "m" and count 3 the labels are m0, m1 and m2 at local IDs 1, 2
        // and 3.
        std::vector<TestMesh*> meshes;
        for (int i = 0; i < count; ++i)
        {
            meshes.push_back(&MakeTemplate<TestMesh>(prefix + std::to_string(i)));
            meshes.back()->value = i;
        }
        FixtureWriter fixture;
        for (int i = 0; i < count; ++i)
        {
            // The last mesh keeps its default reference, which loads back as instance ID 0.
            if (i + 1 < count)
                meshes[i]->other = meshes[i + 1];
            fixture.Add(i + 1, *meshes[i]);
        }
        EXPECT_TRUE(fixture.Write(Temp(name)));
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(Manager().GetInstanceIDFromPath(Temp(name), i + 1));
        return ids;
    }

    // Expects the whole result of WriteChain in its order, since the index is compared with the
    // stored value. For three IDs, mesh 1 must refer to ids[2] and mesh 2 to 0. The two exact
    // counts catch an object that was read or finished twice as well as one that was skipped.
    static void ExpectEachReadOnceAndIntact(const std::vector<int>& ids)
    {
        const std::vector<std::string> journal = JournalSnapshot();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            auto* mesh = dynamic_cast<TestMesh*>(FindLoadedObject(ids[i]));
            // A fatal assertion leaves just this helper, so the calling test carries on after it.
            ASSERT_NE(mesh, nullptr) << i;
            EXPECT_EQ(mesh->value, int(i));
            EXPECT_EQ(mesh->other.GetInstanceID(), i + 1 < ids.size() ? ids[i + 1] : 0);
            EXPECT_EQ(std::count(journal.begin(), journal.end(), "threaded:" + mesh->label), 1) << mesh->label;
            EXPECT_EQ(std::count(journal.begin(), journal.end(), mesh->label + ":3"), 1) << mesh->label;
        }
    }
};

TEST_F(PreloadTest, AThreadedLoadIsReadOnThePreloadThreadAndIntegratedOnTheMainThread)
{
    const std::vector<int> ids = WriteChain("assets", "m", 3);
    PreloadManager preload;
    // The middle mesh is left out on purpose: m0 refers to it, so it would turn up loaded if the
    // load followed references.
    auto* operation = new LoadOperation({ids[0], ids[2]});
    preload.Enqueue(operation);
    preload.WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();

    ASSERT_NE(FindLoadedObject(ids[0]), nullptr);
    ASSERT_NE(FindLoadedObject(ids[2]), nullptr);
    // A plain reference is not followed by the load.
    EXPECT_EQ(FindLoadedObject(ids[1]), nullptr);
    EXPECT_EQ(Manager().PendingCount(), 0u);
}

TEST_F(PreloadTest, TheThreadIsNamedKyvexPreloadAndHasA128KStack)
{
    struct Probe : PreloadManagerOperation
    {
        // Linux limits a thread name to 16 bytes with its terminator; the 12 characters expected
        // here fit.
        char name[16] = {};
        size_t stackBytes = 0;
        void Perform() override
        {
            // Perform runs on the loading thread, so pthread_self must be asked here and not in
            // the test body. The results are read after the wait has returned.
            pthread_getname_np(pthread_self(), name, sizeof name);
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stackBytes);
            pthread_attr_destroy(&attributes);
        }
    };
    PreloadManager preload;
    auto* probe = new Probe();
    preload.Enqueue(probe);
    preload.WaitForAllOperations();
    EXPECT_STREQ(probe->name, "KyvexPreload");
    // 128 KB asked for (sanitizer runtimes add their own share).
    EXPECT_GE(probe->stackBytes, 128u * 1024u);
    // One megabyte leaves room above the requested 128 KB while still telling it apart from the
    // default.
    EXPECT_LT(probe->stackBytes, 1024u * 1024u) << "not the 8 MB default";
    probe->Release();
}

TEST_F(PreloadTest, AnObjectReadInTheBackgroundIsIntegratedNotReadAgainOnDereference)
{
    const std::vector<int> ids = WriteChain("assets", "m", 2);
    auto* operation = new LoadOperation({ids[0]});
    operation->Perform();  // the preload thread's part, here
    // After Perform the object is held as pending and is not yet visible as loaded; the
    // dereference below is what moves it across.
    ASSERT_NE(Manager().GetCompletedPendingObject(ids[0]), nullptr);
    EXPECT_EQ(FindLoadedObject(ids[0]), nullptr);

    ASSERT_NE(InstanceIDToObject(ids[0]), nullptr);
    // The operation still has to report itself finished although the dereference has already
    // integrated its one object.
    EXPECT_TRUE(operation->IntegrateTimeSliced(PreloadManager::kUnlimitedBudgetMs));
    operation->Release();
    const std::vector<std::string> journal = JournalSnapshot();
    // Comparing the whole journal shows that m0 was read once and that m1, which it refers to, was
    // not read. The "threaded:" entry appears even though Perform ran on the test's own thread.
    EXPECT_EQ(journal, (std::vector<std::string>{"threaded:m0", "m0:3"}));
}

// The main thread dereferences while the preload thread loads, files of its
// own and the very objects being loaded. Run under ThreadSanitizer in CI.
TEST_F(PreloadTest, MainThreadDereferencesRunConcurrentlyWithAPreloadThreadLoad)
{
    const std::vector<int> background = WriteChain("background", "b", 300);
    // The journal is keyed by label, so the two files need different prefixes for the counts to
    // stay separate.
    const std::vector<int> foreground = WriteChain("foreground", "f", 300);
    PreloadManager preload;
    auto* first = new LoadOperation(std::vector<int>(background.begin(), background.begin() + 150));
    auto* second = new LoadOperation(std::vector<int>(background.begin() + 150, background.end()));
    preload.Enqueue(first);
    preload.Enqueue(second);
    for (size_t i = 0; i < foreground.size(); ++i)
    {
        ASSERT_NE(InstanceIDToObject(foreground[i]), nullptr);
        // Every tenth step, 30 in total, asks for an object that a queued operation also loads.
        // Indexes 0 to 140 belong to the first operation and 150 to 290 to the second, so the
        // request may come before, during or after the background read.
        if (i % 10 == 0)
        {
            ASSERT_NE(InstanceIDToObject(background[i]), nullptr);
            preload.IntegrateQueuedOperations();
        }
    }
    preload.WaitForAllOperations();
    first->Release();
    second->Release();
    ExpectEachReadOnceAndIntact(foreground);
    ExpectEachReadOnceAndIntact(background);
    EXPECT_EQ(Manager().PendingCount(), 0u);
}

}

namespace
{
// Textures the loading thread has read reach the device before each
// integration step (also one that finds nothing to integrate) and when a
// load operation finishes.
int gTextureUploadPasses = 0;

TEST_F(PreloadTest, TexturesReadByTheLoadingThreadUploadBeforeEachStepAndWhenALoadFinishes)
{
    SetPreloadTextureUpload([] { ++gTextureUploadPasses; });
    gTextureUploadPasses = 0;
    PreloadManager preload;
    // The queue is empty here, so the one pass counted comes from the step itself.
    preload.IntegrateQueuedOperations();
    EXPECT_EQ(gTextureUploadPasses, 1);

    gTextureUploadPasses = 0;
    auto* operation = new LoadOperation(std::vector<SInt32>());
    // An operation with no objects, finished without a manager, isolates the upload made on
    // completion.
    operation->IntegrateMainThread();
    EXPECT_EQ(gTextureUploadPasses, 1);
    operation->Release();
    SetPreloadTextureUpload(nullptr);
}

// While procedural materials generate, each integration step runs their
// system (without animation when everything is waited for) and loads are
// not done yet.
int gProceduralWork = 0;
std::vector<int> gProceduralUpdates;

TEST_F(PreloadTest, LoadsAreDoneOnlyOnceProceduralGenerationIsOver)
{
    PreloadProceduralHooks hooks;
    hooks.isProcessing = [] { return gProceduralWork > 0; };
    hooks.update = [](int skipAnimation) {
        gProceduralUpdates.push_back(skipAnimation);
        --gProceduralWork;
    };
    SetPreloadProceduralHooks(hooks);
    // Each update takes one off, so the count has to be larger than the number of steps the wait
    // makes; otherwise generation would end early and IsDone would already be true below.
    gProceduralWork = 1000;
    gProceduralUpdates.clear();
    const std::vector<int> ids = WriteChain("assets", "m", 1);
    PreloadManager preload;
    auto* operation = new LoadOperation({ids[0]});
    preload.Enqueue(operation);
    preload.WaitForAllOperations();
    EXPECT_FALSE(operation->IsDone());
    ASSERT_FALSE(gProceduralUpdates.empty());
    EXPECT_EQ(gProceduralUpdates.front(), 1);
    gProceduralWork = 0;
    // No integration step runs between the two checks, so IsDone has to consult the processing
    // hook at the time of the call.
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    SetPreloadProceduralHooks({});
}
} // namespace
