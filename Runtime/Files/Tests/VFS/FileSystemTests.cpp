/*
 * Checks how a path finds its handler: a FileEntry binds to the latest mounted handler whose root
 * begins the path, and to the local file system when none matches. The tests change the mount list
 * and the current directory of the one FileSystem that GetFileSystem returns, then look at the
 * handler of an entry or at what the path functions did. The PrefixHandler objects belong to the
 * tests, so each must be off the mount list before it is destroyed.
 */
#include <atomic>
#include <string>
#include <thread>

#include "Runtime/Files/Local/LocalFileSystemPosix.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    // Serves paths with a given prefix and does nothing else.
    class PrefixHandler : public MemoryFileSystem
    {
    public:
        explicit PrefixHandler(const char* root) : MemoryFileSystem(root) {}
    };

    using FileSystemTest = FilesTest;

    // Names such as "mem:/a" have no special meaning until a handler for that root is mounted;
    // before that they are ordinary local paths.
    TEST_F(FileSystemTest, WithNothingMountedEveryPathIsLocal)
    {
        for (const char* path : {"/tmp/x", "relative", "mem:/a", "archive:/CAB/x", "res:asset"})
        {
            FileEntry entry(path);
            EXPECT_EQ(entry.handler, GetFileSystem()->GetLocalFileSystem()) << path;
            EXPECT_STREQ(entry.handler->GetName(), "Local");
        }
    }

    // After the mounts the list holds first, second, first, so "x:/a" goes to first. One Unmount
    // takes out both occurrences of first, which leaves second to serve the path; removing just
    // the latest would still leave first mounted.
    TEST_F(FileSystemTest, LaterMountedHandlerWinsAndUnmountRemovesEveryOccurrence)
    {
        PrefixHandler first("x:"), second("x:");
        FileSystem& fileSystem = *GetFileSystem();
        fileSystem.Mount(&first);
        fileSystem.Mount(&second);
        fileSystem.Mount(&first);
        // Mounting null must not disturb the lookup that follows.
        fileSystem.Mount(nullptr);
        EXPECT_EQ(FileEntry("x:/a").handler, &first);
        fileSystem.Unmount(&first);
        EXPECT_FALSE(fileSystem.IsMounted(&first));
        EXPECT_EQ(FileEntry("x:/a").handler, &second);
        PrefixHandler unknown("y:");
        // Unmounting a handler that was not mounted leaves the others as they were.
        fileSystem.Unmount(&unknown);
        EXPECT_EQ(FileEntry("x:/a").handler, &second);
        fileSystem.Unmount(&second);
    }

    // Mounting repeatedly gives back the same object. The handler also leaves the mount list by
    // itself once its last file is deleted, so code that wants to use "mem:" paths after that has
    // to mount it again.
    TEST_F(FileSystemTest, MemoryFileSystemIsMountedOnceAndUnmountedWhenEmptied)
    {
        FileSystem& fileSystem = *GetFileSystem();
        MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
        EXPECT_EQ(fileSystem.MountMemoryFileSystem(), memory);
        fileSystem.Unmount(memory);
        EXPECT_FALSE(fileSystem.IsMounted(memory));
        fileSystem.MountMemoryFileSystem();
        EXPECT_TRUE(WriteBytesToFile("abc", 3, "mem:/only"));
        EXPECT_TRUE(DeleteFileOrDirectory("mem:/only"));
        EXPECT_FALSE(fileSystem.IsMounted(memory));
        fileSystem.MountMemoryFileSystem();
        EXPECT_TRUE(IsDirectoryCreated("mem:/"));
    }

    TEST_F(FileSystemTest, MemoryRootIsMatchedAsAPrefixOnly)
    {
        GetFileSystem()->MountMemoryFileSystem();
        // The root text appears here in the middle of the path. A search for it anywhere in the
        // string would send this disk file to the memory handler.
        const std::string local = Temp("downloaded-mem:file");
        EXPECT_TRUE(WriteBytesToFile("disk", 4, local));
        FileEntry entry(local);
        EXPECT_STREQ(entry.handler->GetName(), "Local");
        EXPECT_EQ(ReadText(local), "disk");
        EXPECT_STREQ(FileEntry("mem:/x").handler->GetName(), "Memory");
    }

    // Whether "mem:/a" is absolute depends on the mounts: it is joined to "/base" like any
    // relative name at first, and kept as it is once the memory handler is mounted.
    // SetCurrentDirectory returns the previous folder.
    TEST_F(FileSystemTest, ToAbsoluteKeepsMountedRootsAndJoinsRelativePaths)
    {
        FileSystem& fileSystem = *GetFileSystem();
        EXPECT_EQ(fileSystem.ToAbsolute("rel/x"), "rel/x");
        fileSystem.SetCurrentDirectory("/base");
        EXPECT_EQ(fileSystem.ToAbsolute("rel/x"), "/base/rel/x");
        EXPECT_EQ(fileSystem.ToAbsolute("mem:/a"), "/base/mem:/a");
        fileSystem.MountMemoryFileSystem();
        EXPECT_EQ(fileSystem.ToAbsolute("mem:/a"), "mem:/a");
        EXPECT_EQ(fileSystem.SetCurrentDirectory(""), "/base");
    }

    TEST_F(FileSystemTest, EntriesConvertBackslashesAndRefuseOverlongPaths)
    {
        FileEntry entry("a\\b\\c");
        EXPECT_STREQ(entry.GetPath(), "a/b/c");
        EXPECT_STREQ(entry.GetFileName(), "c");

        // A path that does not fit is never cut to a shorter one (which
        // could name another file): the entry is unbound and fails.
        std::string folder = TempFolder();
        // Long names of 200 characters reach the length with few levels while staying below the
        // usual limit of 255 per name. The resize then trims the overshoot to an exact length.
        while (folder.size() < kMaxPathLength - 40)
            folder += "/" + std::string(200, 'd');
        folder.resize(kMaxPathLength - 40);
        ASSERT_TRUE(GetFileSystem()->CreateDirectoryRecursive(folder));
        // The length is (kMaxPathLength - 40) + 1 + 60, which is 21 over the limit. Cut to
        // kMaxPathLength - 1 characters, the last name keeps 38 of its 60 letters, and that is the
        // path of the victim file.
        const std::string overlong = folder + "/" + std::string(60, 'x');
        const std::string cut = overlong.substr(0, kMaxPathLength - 1);
        WriteText(cut, "victim");
        ASSERT_EQ(ReadText(cut), "victim");
        FileEntry tooLong(overlong);
        EXPECT_EQ(tooLong.handler, nullptr);
        EXPECT_EQ(tooLong.error, kFileErrorOther);
        EXPECT_FALSE(DeleteFileOrDirectory(overlong));
        EXPECT_FALSE(WriteBytesToFile("x", 1, overlong));
        // The victim still being there with its content proves that neither the delete nor the
        // write fell back to the shortened path.
        EXPECT_EQ(ReadText(cut), "victim");
        EXPECT_TRUE(Logged().empty());
    }

    // Runs writing, querying, measuring, opening and deleting through the relative name, and
    // checks the results through the full path, so that a function resolving against another
    // folder shows up.
    TEST_F(FileSystemTest, RelativePathsResolveAgainstTheCurrentDirectoryEverywhere)
    {
        GetFileSystem()->SetCurrentDirectory(TempFolder());
        EXPECT_TRUE(WriteBytesToFile("data", 4, "rel.txt"));
        EXPECT_EQ(ReadText(Temp("rel.txt")), "data");
        EXPECT_TRUE(IsFileCreated("rel.txt"));
        EXPECT_EQ(GetFileLength("rel.txt"), 4u);
        File file;
        EXPECT_TRUE(file.Open("rel.txt", kFileModeRead));
        file.Close();
        EXPECT_TRUE(DeleteFileOrDirectory("rel.txt"));
        EXPECT_FALSE(IsFileCreated(Temp("rel.txt")));
        GetFileSystem()->SetCurrentDirectory("");
    }

    TEST_F(FileSystemTest, CreateDirectoryRecursiveReportsWhetherTheFolderExists)
    {
        FileSystem& fileSystem = *GetFileSystem();
        EXPECT_TRUE(fileSystem.CreateDirectoryRecursive(Temp("a/b/c")));
        EXPECT_TRUE(IsDirectoryCreated(Temp("a/b/c")));
        WriteText(Temp("file"), "x");
        // A file in the middle of the path makes the call fail, as no folder can exist below it.
        EXPECT_FALSE(fileSystem.CreateDirectoryRecursive(Temp("file/sub")));
        fileSystem.MountMemoryFileSystem();
        EXPECT_TRUE(fileSystem.CreateDirectoryRecursive("mem:/x/y"));
        EXPECT_TRUE(IsDirectoryCreated("mem:/x/y"));
    }

    TEST_F(FileSystemTest, MountingWhileOtherThreadsResolvePathsIsSafe)
    {
        FileSystem& fileSystem = *GetFileSystem();
        // Held by pointer so that the addresses given to Mount stay valid while the vector grows.
        // The handlers must also outlive the readers, which may hold an entry bound to one that
        // was just unmounted.
        std::vector<std::unique_ptr<PrefixHandler>> handlers;
        for (int i = 0; i < 8; ++i)
            handlers.push_back(std::make_unique<PrefixHandler>(("h" + std::to_string(i) + ":").c_str()));
        std::atomic<bool> stop{false};
        std::atomic<int> resolved{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&] {
                while (!stop)
                {
                    FileEntry entry("h3:/file");
                    // Counts an entry with any handler: while "h3:" is unmounted the path resolves
                    // to the local file system, which is just as valid a result.
                    if (entry.handler)
                        ++resolved;
                }
            });
        // Keep changing the list until the readers resolved plenty of paths.
        for (int round = 0; round < 200 || resolved < 20000; ++round)
        {
            // The loop needs both 200 rounds and 20000 resolved paths to end, so a machine that
            // starts the readers late still gets real overlap between mounting and resolving.
            for (auto& handler : handlers)
                fileSystem.Mount(handler.get());
            for (auto& handler : handlers)
                fileSystem.Unmount(handler.get());
        }
        stop = true;
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_GE(resolved.load(), 20000);
    }
}
