/*
 * Builds cache folders on disk under a per-test temp folder, opens a cache over them and checks
 * what it keeps, evicts, records and cleans. The index is read on its own thread, so tests that
 * look at index entries or the used size first call WaitForIndex or StopIndexThread. Locks come
 * from CacheLockFile in this process or from a forked child that holds one until it is killed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/DownloadCache/CacheLockFile.h"
#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/DownloadCache/DownloadCache.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
    constexpr int64_t kDay = 86400;

    class DownloadCacheTest : public FilesTest
    {
    protected:
        std::string Root() const { return Temp("KyvexCache"); }
        std::string Shared(const std::string& item) const { return Root() + "/Shared/" + item; }

        // Leaves an item folder as an earlier run would: a data file and, when an age in seconds
        // is given, an info file last used that long ago. To be picked up by the index thread it
        // must be made before the cache is opened. The returned path has no trailing slash, the
        // form the index compares.
        std::string MakeItem(const std::string& name, std::optional<int64_t> age, size_t bytes = 10)
        {
            const std::string folder = Shared(name);
            CreateDirectoryRecursive(folder);
            WriteText(folder + "/data", std::string(bytes, 'x'));
            if (age)
                DownloadCache::WriteFolderInfo(folder, {"data"}, CurrentCacheTime() - *age);
            return folder;
        }
    };

    // A child process that holds an exclusive flock on the path until killed.
    struct LockingChild
    {
        // The constructor returns only once the child holds the lock, so a test can use the cache
        // right after it.
        explicit LockingChild(const std::string& path)
        {
            int ready[2];
            EXPECT_EQ(::pipe(ready), 0);
            pid = ::fork();
            if (pid == 0)
            {
                // O_CREAT makes the lock file when it is missing, but its folder must already
                // exist.
                const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
                ::flock(descriptor, LOCK_EX);
                // Written after flock has returned, so the byte's arrival proves that the lock is
                // held.
                char byte = 1;
                (void)::write(ready[1], &byte, 1);
                // The child must never leave this loop: returning would run the rest of the test a
                // second time in the forked copy.
                for (;;)
                    ::pause();
            }
            char byte = 0;
            EXPECT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
        }
        // Killing the child closes its descriptor, which drops the lock; waitpid then reaps it so
        // no zombie stays behind.
        ~LockingChild()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid_t pid = -1;
    };
}

TEST_F(DownloadCacheTest, FolderNamesComeFromTheLastComponentAndVersion)
{
    const CacheVersion none;
    const CacheVersion seven{{7, 0}};
    // The last component is "abc", and a default version adds nothing to the hashed text.
    const std::string name = DownloadCache::FolderNameForURL("http://a.example/x/abc", none);
    EXPECT_EQ(name, "a9993e364706816aba3e25717850c26c9cd0d89d"); // SHA-1 of "abc"
    EXPECT_EQ(DownloadCache::FolderNameForURL("https://b.example/y/abc?token=1", none), name);
    // A '/' inside the query does not pick the key.
    EXPECT_EQ(DownloadCache::FolderNameForURL("http://c.example/abc?next=/other", none), name);
    EXPECT_NE(DownloadCache::FolderNameForURL("http://a.example/x/abc", seven), name);
    // Host and path do not count, so two servers offering the same last component and version
    // share one folder.
    EXPECT_EQ(DownloadCache::FolderNameForURL("http://a.example/x/abc", seven),
              DownloadCache::FolderNameForURL("http://z.example/abc", seven));
}

TEST_F(DownloadCacheTest, IndexDropsItemsUnusedForMoreThan150Days)
{
    // One day either side of the default delay of 12960000 s: 151 days are 13046400 s and 149 days
    // are 12873600 s.
    const std::string old = MakeItem("old", 151 * kDay);
    const std::string recent = MakeItem("recent", 149 * kDay);
    const std::string bare = MakeItem("bare", std::nullopt);
    DownloadCache cache(Root(), "Shared", DownloadCache::kUnlimited);
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(FileOrDirectoryExists(old));
    const std::vector<DownloadCacheItem> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    // An item without an info file is kept, not expired, and its time of 0 sorts it before every
    // dated item.
    EXPECT_EQ(index[0].folder, bare);
    EXPECT_EQ(index[0].time, 0);
    EXPECT_EQ(index[1].folder, recent);
    // The expired item's bytes must not stay in the used total.
    EXPECT_EQ(cache.GetUsed(), index[0].size + index[1].size);
    EXPECT_GT(index[1].size, 10u); // the info file counts too
    std::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, Shared("__info")));
    EXPECT_NE(info.find("\n1\n"), std::string::npos);
}

TEST_F(DownloadCacheTest, EvictionTakesTheOldestFolderThatIsNotInUse)
{
    // By age the order is locked, marked, oldest, newest; eviction has to pass over the first two
    // and take the third, the oldest one it may delete.
    const std::string locked = MakeItem("a-locked", 40 * kDay, 100);
    const std::string marked = MakeItem("b-marked", 30 * kDay, 100);
    const std::string oldest = MakeItem("c-oldest", 20 * kDay, 100);
    const std::string newest = MakeItem("d-newest", 10 * kDay, 100);
    {
        DownloadCache unlimited(Root(), "Shared", DownloadCache::kUnlimited);
        unlimited.WaitForIndex();
        // 2^62 bytes still fit under the unlimited value of 2^63 - 1, so nothing is evicted.
        EXPECT_TRUE(unlimited.EnsureSpace(uint64_t(1) << 62));
        EXPECT_EQ(unlimited.GetIndex().size(), 4u);
    }
    DownloadCache cache(Root(), "Shared", 600);
    cache.WaitForIndex();
    CacheLockFile lock;
    // The two ways of being in use: a held "__lock" inside the folder, and a mark in the cache's
    // own set. The lock object has to live until the checks below are done.
    ASSERT_TRUE(lock.Open(locked + "/__lock"));
    cache.MarkFolderInUse(marked);
    const uint64_t used = cache.GetUsed();
    // Asks for 50 bytes more than are free. An item takes 121 bytes (100 of data, 21 of info), so
    // four use 484, the request is 166, and evicting one item is enough.
    ASSERT_TRUE(cache.EnsureSpace(600 - used + 50));
    EXPECT_TRUE(FileOrDirectoryExists(locked));
    EXPECT_TRUE(FileOrDirectoryExists(marked));
    EXPECT_FALSE(FileOrDirectoryExists(oldest));
    EXPECT_TRUE(FileOrDirectoryExists(newest));
    // More than the whole limit can't fit, whatever is evicted.
    EXPECT_FALSE(cache.EnsureSpace(601));
}

TEST_F(DownloadCacheTest, FolderInfoRows)
{
    struct Row
    {
        const char* text;
        bool valid;
        // Names handed out, also when the read fails.
        size_t names;
    };
    // A first line of 1 is refused before names are read. Too few names, even against a huge
    // count, fail but leave those found in the vector. Blank lines are skipped and names beyond
    // the count ignored, so the fourth row gives a and b, not c. A negative count reads as zero
    // names.
    const std::vector<Row> rows = {
        {"1\n5\n1\na\n", false, 0},
        {"-1\n5\n2\na\n", false, 1},
        {"-1\n5\n2\na\nb\n", true, 2},
        {"-1\n5\n2\n\na\n\nb\nc\n", true, 2},
        {"-1\n5\n0\nz\n", true, 0},
        {"-1\n5\n2\n", false, 0},
        {"-1\n5\n99999999999\na\n", false, 1},
        {"-1\n5\n-4\na\n", true, 0},
    };
    for (const Row& row : rows)
    {
        WriteText(Temp("__info"), row.text);
        std::vector<std::string> names;
        int64_t time = 0;
        EXPECT_EQ(DownloadCache::ReadFolderInfo(TempFolder(), &time, &names), row.valid) << row.text;
        EXPECT_EQ(names.size(), row.names) << row.text;
    }
    // Both outputs may be null. This reads the file left by the last row, so that row has to stay
    // a valid one.
    EXPECT_TRUE(DownloadCache::ReadFolderInfo(TempFolder(), nullptr, nullptr));
    const size_t size = DownloadCache::WriteFolderInfo(TempFolder(), {"a", "b/c"}, 1234);
    // The result is the number of bytes written, here 3 + 5 + 2 + 2 + 4 = 16.
    EXPECT_EQ(size, std::string("-1\n1234\n2\na\nb/c\n").size());
    EXPECT_EQ(ReadText(Temp("__info")), "-1\n1234\n2\na\nb/c\n");
}

TEST_F(DownloadCacheTest, TempFoldersSurviveOnlyWhileAnotherProcessHoldsTheirLock)
{
    const std::string temp = Root() + "/Temp/";
    CreateDirectoryRecursive(temp + "plain");
    CreateDirectoryRecursive(temp + "free");
    // A lock file that nobody holds does not protect its folder.
    WriteText(temp + "free/__lock", "");
    CreateDirectoryRecursive(temp + "held");
    LockingChild child(temp + "held/__lock");
    DownloadCache cache(Root(), "Shared", DownloadCache::kUnlimited);
    cache.CleanTempFolder();
    EXPECT_FALSE(FileOrDirectoryExists(temp + "plain"));
    EXPECT_FALSE(FileOrDirectoryExists(temp + "free"));
    EXPECT_TRUE(FileOrDirectoryExists(temp + "held"));
}

TEST_F(DownloadCacheTest, TouchMatchesTheFolderPathExactly)
{
    const std::string item = MakeItem("item", 5 * kDay);
    DownloadCache cache(Root(), "Shared", DownloadCache::kUnlimited);
    cache.WaitForIndex();
    // Paths are compared as text, so the trailing slash matches no entry and the time stays five
    // days back.
    cache.Touch(item + "/", 42);
    EXPECT_NE(cache.GetIndex()[0].time, 42);
    cache.Touch(item, 42);
    EXPECT_EQ(cache.GetIndex()[0].time, 42);
}

TEST_F(DownloadCacheTest, NewTempFolderIsAFreshUUIDFolder)
{
    DownloadCache cache(Root(), "Shared", DownloadCache::kUnlimited);
    const std::string folder = cache.NewTempFolder();
    EXPECT_EQ(folder.rfind(Root() + "/Temp/", 0), 0u);
    // "/Temp/" is 6 characters and the UUID 32, so it is written without dashes.
    EXPECT_EQ(folder.size(), Root().size() + 6 + 32);
    EXPECT_TRUE(IsDirectoryCreated(folder));
    EXPECT_NE(cache.NewTempFolder(), folder);
}

// Without a caches folder there is no cache: nothing lands relative to the
// working directory.
TEST_F(DownloadCacheTest, NoCachesFolderLeavesTheCacheOff)
{
    CachingManager manager;
    manager.Initialize("");
    // Ready even though there is no cache, so code waiting for readiness is not held up.
    EXPECT_TRUE(manager.IsReady());
    EXPECT_EQ(manager.GetCurrentCache(), nullptr);
    EXPECT_FALSE(FileOrDirectoryExists("Temp"));
    EXPECT_FALSE(FileOrDirectoryExists("Shared"));
    // An empty path is not final: a later call with a real folder opens the cache.
    manager.Initialize(TempFolder());
    ASSERT_NE(manager.GetCurrentCache(), nullptr);
    EXPECT_EQ(manager.GetCurrentCache()->GetFolder("", false), Temp("KyvexCache/Shared"));
}

// Shutdown stops the index thread while the cache stays open: the index
// counts as ready and the cache keeps taking entries.
TEST_F(DownloadCacheTest, StoppingTheIndexThreadLeavesAWorkingCache)
{
    for (int i = 0; i < 20; ++i)
        MakeItem("item" + std::to_string(i), kDay);
    DownloadCache cache(Root(), "Shared", DownloadCache::kUnlimited);
    // No wait before the stop: how many items were read is left open, so the check below compares
    // against the total taken after it.
    cache.StopIndexThread();
    EXPECT_TRUE(cache.IsIndexReady());
    const uint64_t used = cache.GetUsed();
    // Made after the thread was joined, so only AddEntry can count it.
    const std::string added = MakeItem("added", std::nullopt, 100);
    cache.AddEntry(added, 100);
    EXPECT_EQ(cache.GetUsed(), used + 100);
    cache.StopIndexThread();  // a second stop (then the destructor's) is harmless
}
