/*
 * Checks how archive paths are redirected to files in a memory file system. Each test adds
 * redirects to the fixture's own redirector and then looks the paths up through the ordinary file
 * functions or a FileEntry, whose handler shows where the path ended up. The first accepted
 * redirect mounts the redirector, so a test that adds one unmounts it before the fixture is torn
 * down.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    class AssetBundleFileSystemTest : public FilesTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because it creates the file system that the next line
            // mounts into.
            FilesTest::SetUp();
            GetFileSystem()->MountMemoryFileSystem();
        }
        // A redirector of the test's own, so tests do not share redirects.
        AssetBundleFileSystem archive{"archive:/"};
    };

    TEST_F(AssetBundleFileSystemTest, ArchivePathsAreLocalUntilTheFirstRedirect)
    {
        EXPECT_STREQ(FileEntry("archive:/CAB-1/file").handler->GetName(), "Local");
        EXPECT_FALSE(archive.IsMounted());
        // Nothing here mounts the redirector explicitly; accepting this redirect does it.
        ASSERT_TRUE(archive.AddRedirect("archive:/CAB-1/file", "mem:/bundles/cab-1/file"));
        EXPECT_TRUE(archive.IsMounted());
        EXPECT_TRUE(GetFileSystem()->IsMounted(&archive));
        GetFileSystem()->Unmount(&archive);
    }

    TEST_F(AssetBundleFileSystemTest, RedirectedPathsReadTheTargetAndKeepLetterCase)
    {
        ASSERT_TRUE(WriteBytesToFile("content", 7, "mem:/bundles/cab-1/file"));
        ASSERT_TRUE(archive.AddRedirect("archive:/CAB-1/file", "mem:/bundles/cab-1/file"));
        FileEntry entry("archive:/CAB-1/file");
        EXPECT_STREQ(entry.GetPath(), "mem:/bundles/cab-1/file");
        EXPECT_STREQ(entry.handler->GetName(), "Memory");
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, "archive:/CAB-1/file"));
        EXPECT_EQ(text, "content");
        // The redirect was added under "CAB-1", so the lower-case spelling finds no redirect and
        // no file.
        EXPECT_FALSE(FileOrDirectoryExists("archive:/cab-1/file"));

        archive.RemoveRedirect("archive:/CAB-1/file");
        EXPECT_FALSE(FileOrDirectoryExists("archive:/CAB-1/file"));
        // Removing the last redirect does not unmount, which is why the explicit Unmount is still
        // needed.
        EXPECT_TRUE(archive.IsMounted());
        GetFileSystem()->Unmount(&archive);
    }

    TEST_F(AssetBundleFileSystemTest, RedirectChainsAreFollowedAndLoopsEnd)
    {
        ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/real"));
        ASSERT_TRUE(archive.AddRedirect("archive:/a", "archive:/b"));
        ASSERT_TRUE(archive.AddRedirect("archive:/b", "mem:/real"));
        EXPECT_TRUE(FileOrDirectoryExists("archive:/a"));
        ASSERT_TRUE(archive.AddRedirect("archive:/loop1", "archive:/loop2"));
        ASSERT_TRUE(archive.AddRedirect("archive:/loop2", "archive:/loop1"));
        // Each loop name leads to the other, so the lookup has to give up; the entry then falls to
        // the local handler, where no such file exists.
        FileEntry looping("archive:/loop1");
        EXPECT_STREQ(looping.handler->GetName(), "Local");
        EXPECT_FALSE(FileOrDirectoryExists("archive:/loop1"));
        GetFileSystem()->Unmount(&archive);
    }

    TEST_F(AssetBundleFileSystemTest, ReservedNamesAreRefused)
    {
        for (const char* name : {"archive:/", "archive://", "archive:/<>", "", "<>"})
            EXPECT_FALSE(archive.AddRedirect(name, "mem:/x")) << name;
        // Refused names must not trigger the mount that a first accepted redirect causes.
        EXPECT_FALSE(archive.IsMounted());
    }

    TEST_F(AssetBundleFileSystemTest, TheProcessRedirectorIsMadeOnce)
    {
        AssetBundleFileSystem* process = GetAssetBundleFileSystem();
        EXPECT_EQ(process, GetAssetBundleFileSystem());
        EXPECT_STREQ(process->GetName(), "ArchiveRedirect");
        EXPECT_TRUE(process->IsAbsolute("archive:/x"));
        EXPECT_EQ(process->ToAbsolute("x"), "archive:/x");
    }

    TEST_F(AssetBundleFileSystemTest, RedirectsChangeSafelyWhileOtherThreadsBindEntries)
    {
        ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/target"));
        std::atomic<bool> stop{false};
        std::atomic<int> bound{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&] {
                while (!stop)
                {
                    FileEntry entry("archive:/CAB-7/file3");
                    if (entry.handler)
                        ++bound;
                }
            });
        // The loop goes on until both limits are met: at least 50 rounds of changes and at least
        // 20000 entries bound by the readers. Either limit alone could be reached before the two
        // sides had overlapped much.
        for (int round = 0; round < 50 || bound < 20000; ++round)
        {
            for (int i = 0; i < 16; ++i)
                archive.AddRedirect("archive:/CAB-7/file" + std::to_string(i), "mem:/target");
            for (int i = 0; i < 16; ++i)
                archive.RemoveRedirect("archive:/CAB-7/file" + std::to_string(i));
        }
        // The readers loop until they see this flag, so it must be set before the joins, and the
        // redirector is unmounted once no reader is running.
        stop = true;
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_GE(bound.load(), 20000);
        GetFileSystem()->Unmount(&archive);
    }
}
