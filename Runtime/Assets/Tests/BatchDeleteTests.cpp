#include <string>
#include <vector>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/Tests/UnusedAssetsTestSupport.h"

namespace
{
class BatchDeleteTest : public UnusedAssetsTest
{
protected:
    static std::vector<int32_t> MakeAssets(int count)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(MakeTemplate<TestAsset>("").GetInstanceID());
        return ids;
    }
};
}

TEST_F(BatchDeleteTest, ObjectsLeaveTheMapAtOnceAndAreFreedOnTheDeletingThread)
{
    // More than two full batches, with an ID listed twice and one not loaded.
    std::vector<int32_t> ids = MakeAssets(600);
    ids.push_back(ids[10]);
    ids.push_back(-123456);

    BatchDeleteObjects(ids.data(), ids.size());
    for (int32_t id : ids)
        EXPECT_EQ(FindLoadedObject(id), nullptr) << id;

    ShutdownBatchDelete();
    EXPECT_EQ(DestroyedObjects::count.load(), 600);
    EXPECT_FALSE(DestroyedObjects::onMainThreadOnly.load());
    // The name as Linux keeps it (15 bytes).
    EXPECT_EQ(DestroyedObjects::OtherThreadName(), std::string("BatchDeleteObjects").substr(0, 15));
}

TEST_F(BatchDeleteTest, TheDeleterStartsAgainAfterAShutdown)
{
    ShutdownBatchDelete();  // never started: nothing to do
    for (int round = 1; round <= 2; ++round)
    {
        std::vector<int32_t> ids = MakeAssets(3);
        BatchDeleteObjects(ids.data(), ids.size());
        ShutdownBatchDelete();
        EXPECT_EQ(DestroyedObjects::count.load(), 3 * round);
    }
}

TEST_F(BatchDeleteTest, BatchesKeepTheirShapeWhenTheStreamWrapsAround)
{
    // One-entry batches of an ID not in memory take 16 bytes each: enough
    // of them go round the 1 MB stream more than once.
    const int32_t notLoaded = -123456;
    const size_t batches = 2 * kBatchDeleteStreamBytes / 16 + 100;
    for (size_t i = 0; i < batches; ++i)
        BatchDeleteObjects(&notLoaded, 1);

    std::vector<int32_t> ids = MakeAssets(300);
    BatchDeleteObjects(ids.data(), ids.size());
    ShutdownBatchDelete();
    EXPECT_EQ(DestroyedObjects::count.load(), 300);
}

TEST_F(BatchDeleteTest, ObjectsReleasedByTheCallerAreFreedOnTheDeletingThread)
{
    std::vector<Object*> released;
    for (int32_t id : MakeAssets(300))
    {
        released.push_back(FindLoadedObject(id));
        Object::ReleaseBeforeDelete(released.back());
    }
    released.push_back(nullptr);
    DeleteReleasedObjects(released);
    EXPECT_EQ(released.size(), 301u);

    ShutdownBatchDelete();
    EXPECT_EQ(DestroyedObjects::count.load(), 300);
    EXPECT_FALSE(DestroyedObjects::onMainThreadOnly.load());
}
