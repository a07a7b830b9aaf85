/*
 * Tests file access and the copy and move functions across two kinds of storage, the disk and
 * memory volumes. A move first tries a rename inside one file system; between file systems or
 * devices it copies and then deletes the source. The tests check the content that arrives and also
 * what is left behind: sources, .bak and .tmp names, and logged messages. Failures are provoked
 * with a volume of limited size, a blocked folder, link loops and the system's own devices.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    // A memory volume that runs out of space: writes beyond `capacity`
    // bytes fail the way a full disk fails.
    class FullDiskFileSystem : public MemoryFileSystem
    {
    public:
        FullDiskFileSystem() : MemoryFileSystem("full:/") {}
        uint64_t capacity = 4;

        bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written) override
        {
            // Measured from the current position, so rewriting bytes within the first four is
            // still allowed. A write that would cross the limit is refused whole, with a count of
            // zero, and nothing is stored.
            if (Position(entry) + size > capacity)
            {
                if (written)
                    *written = 0;
                // Callers look for the reason in the entry, so a false return needs an error to go
                // with it.
                entry.error = kFileErrorOther;
                return false;
            }
            return MemoryFileSystem::Write(entry, size, data, written);
        }
    };

    class FileAccessorTest : public FilesTest
    {
    protected:
        void SetUp() override
        {
            FilesTest::SetUp();
            GetFileSystem()->MountMemoryFileSystem();
        }

        static std::string ReadAll(const std::string& path)
        {
            std::string text;
            EXPECT_TRUE(ReadStringFromFile(&text, path)) << path;
            return text;
        }
    };

    TEST_F(FileAccessorTest, CloseOfAnUnopenedOrFailedAccessorIsQuiet)
    {
        FileAccessor never;
        EXPECT_TRUE(never.Close());
        {
            // The inner block destroys the accessor before the log is checked, so its destructor
            // is covered as well.
            FileAccessor failed;
            EXPECT_FALSE(failed.Open(Temp("missing").c_str(), kFileModeRead, 0));
        }
        EXPECT_TRUE(Logged().empty());
    }

    TEST_F(FileAccessorTest, CopiesEmptyFilesAndDeepFoldersAcrossHandlers)
    {
        WriteText(Temp("empty"), "");
        FileEntry emptyFrom(Temp("empty")), emptyTo(Temp("empty-copy"));
        // There are no bytes to copy, yet the destination must still be created.
        EXPECT_TRUE(CopyFileOrDirectory(emptyFrom, emptyTo, 0));
        EXPECT_TRUE(IsFileCreated(Temp("empty-copy")));

        ASSERT_TRUE(CreateDirectoryRecursive(Temp("tree/a/b/c")));
        WriteText(Temp("tree/top.txt"), "top");
        // Far larger than one 8192-byte block of the memory file system, so the content has to
        // survive being split and joined again on the way there and back.
        WriteText(Temp("tree/a/b/c/deep.txt"), std::string(200000, 'd'));
        FileEntry from(Temp("tree")), toMemory("mem:/tree"), back(Temp("tree-back"));
        EXPECT_TRUE(CopyFileOrDirectory(from, toMemory, 0));
        EXPECT_TRUE(CopyFileOrDirectory(toMemory, back, 0));
        EXPECT_EQ(ReadText(Temp("tree-back/top.txt")), "top");
        EXPECT_EQ(ReadText(Temp("tree-back/a/b/c/deep.txt")), std::string(200000, 'd'));
    }

    TEST_F(FileAccessorTest, FolderCopyFailsWhenTheDestinationFolderCannotBeMade)
    {
        ASSERT_TRUE(CreateDirectory(Temp("src")));
        WriteText(Temp("blocker"), "file");
        // The parent of the destination is a plain file, so the folder cannot be created there,
        // and the copy must report that even though the source is empty.
        FileEntry from(Temp("src")), to(Temp("blocker/sub"));
        EXPECT_FALSE(CopyFileOrDirectory(from, to, 0));
    }

    TEST_F(FileAccessorTest, FolderCopyRefusesLinkedFoldersInsteadOfLoopingForEver)
    {
        ASSERT_TRUE(CreateDirectory(Temp("loop")));
        ASSERT_EQ(::symlink(Temp("loop").c_str(), Temp("loop/self").c_str()), 0);
        FileEntry from(Temp("loop")), to(Temp("loop-copy"));
        // Following the link would copy the folder into itself at ever greater depth, so the copy
        // fails instead.
        EXPECT_FALSE(CopyFileOrDirectory(from, to, 0));
    }

    TEST_F(FileAccessorTest, MoveBetweenMemoryAndDiskCopiesThenDeletesTheSource)
    {
        ASSERT_TRUE(WriteBytesToFile("payload", 7, "mem:/m.bin"));
        FileEntry from("mem:/m.bin"), to(Temp("m.bin"));
        // Source and destination belong to different file systems, so no rename is possible and
        // the content is copied.
        EXPECT_TRUE(MoveFileEntry(from, to, kMoveKeepBackup));
        EXPECT_EQ(ReadText(Temp("m.bin")), "payload");
        EXPECT_FALSE(FileOrDirectoryExists("mem:/m.bin"));
    }

    TEST_F(FileAccessorTest, MoveOntoAnExistingFileLeavesNoBackupBehind)
    {
        WriteText(Temp("new"), "new");
        WriteText(Temp("old"), "old");
        // On the disk the old file may be kept as old.bak during the move; after success neither
        // that backup nor the source may remain.
        EXPECT_TRUE(MoveReplaceFile(Temp("new"), Temp("old")));
        EXPECT_EQ(ReadText(Temp("old")), "new");
        EXPECT_FALSE(FileOrDirectoryExists(Temp("old.bak")));
        EXPECT_FALSE(FileOrDirectoryExists(Temp("new")));

        // The second half repeats the check on the copying path, where source and target have
        // different handlers.
        ASSERT_TRUE(WriteBytesToFile("fresh", 5, "mem:/f"));
        WriteText(Temp("stale"), "stale");
        FileEntry from("mem:/f"), to(Temp("stale"));
        EXPECT_TRUE(MoveFileEntry(from, to, kMoveKeepBackup));
        EXPECT_EQ(ReadText(Temp("stale")), "fresh");
        EXPECT_FALSE(FileOrDirectoryExists(Temp("stale.bak")));
    }

    TEST_F(FileAccessorTest, MoveOfAFolderAcrossHandlersSetsTheSourceAsideAndDeletesIt)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(Temp("dir/sub")));
        WriteText(Temp("dir/sub/f"), "f");
        FileEntry from(Temp("dir")), to("mem:/dir");
        EXPECT_TRUE(MoveFileEntry(from, to, kMoveKeepBackup));
        EXPECT_EQ(ReadAll("mem:/dir/sub/f"), "f");
        EXPECT_FALSE(FileOrDirectoryExists(Temp("dir")));
        // The folder is set aside under a .tmp name before it is deleted, so both names have to be
        // gone at the end.
        EXPECT_FALSE(FileOrDirectoryExists(Temp("dir.tmp")));
    }

    TEST_F(FileAccessorTest, RenameFailureOtherThanDeviceEndsTheMoveWithoutCopying)
    {
        // Renaming a folder into its own subfolder fails with EINVAL.
        ASSERT_TRUE(CreateDirectory(Temp("d")));
        FileEntry from(Temp("d")), to(Temp("d/inside"));
        // Copying is the answer to a different device alone. Any other rename error ends the move,
        // with the code kept in the source entry and the folder still in place.
        EXPECT_FALSE(MoveFileEntry(from, to, kMoveKeepBackup));
        EXPECT_EQ(from.error, kFileErrorOther);
        EXPECT_FALSE(FileOrDirectoryExists(Temp("d/inside")));
        EXPECT_TRUE(IsDirectoryCreated(Temp("d")));
    }

    TEST_F(FileAccessorTest, FullDiskDuringASafeMoveLeavesTheOldFileIntact)
    {
        // Mounted by address while it lives on the stack, so it must be unmounted before the test
        // ends.
        FullDiskFileSystem disk;
        GetFileSystem()->Mount(&disk);
        // Three bytes fit into the capacity of four, while the payload moved below does not.
        ASSERT_TRUE(WriteBytesToFile("old", 3, "full:/target"));
        WriteText(Temp("source"), "a payload that does not fit");

        FileEntry from(Temp("source")), to("full:/target");
        EXPECT_FALSE(MoveFileEntry(from, to, kMoveKeepBackup));

        // The failed copy must cost nothing: the target has its old content again, no backup is
        // left, and the source is not deleted, since that may happen only after a complete copy.
        EXPECT_EQ(ReadAll("full:/target"), "old");
        EXPECT_FALSE(FileOrDirectoryExists("full:/target.bak"));
        EXPECT_EQ(ReadText(Temp("source")), "a payload that does not fit");
        EXPECT_TRUE(Logged().empty());
        GetFileSystem()->Unmount(&disk);
    }

    TEST_F(FileAccessorTest, RealFullDeviceFailsTheWriteAtClose)
    {
        // /dev/full accepts buffered writes and fails when they are flushed.
        struct stat info;
        if (::stat("/dev/full", &info) != 0)
            GTEST_SKIP() << "no /dev/full";
        // The write itself can look successful, so the result has to include that of the close.
        // The same holds for the copy below.
        EXPECT_FALSE(WriteBytesToFile("bytes", 5, "/dev/full"));
        WriteText(Temp("small"), "0123456789");
        FileEntry from(Temp("small")), to("/dev/full");
        EXPECT_FALSE(CopyFileContents(from, to));
    }

    TEST_F(FileAccessorTest, MoveAcrossDevicesFallsBackToCopyAndDelete)
    {
        struct stat here, there;
        // Needs two folders on different devices, which the device numbers tell; without them the
        // rename would simply work.
        if (::stat(TempFolder().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second device to move to";
        // Lies outside the temporary folder, so the test removes it itself at the end. The process
        // number keeps parallel runs apart.
        const std::string target = "/dev/shm/kyvex-files-move-" + std::to_string(::getpid());
        WriteText(Temp("across"), "bytes");
        WriteText(target, "old");
        FileEntry renameFrom(Temp("across")), renameTo(target);
        // Calls the backend directly to show that the plain rename really fails with the code that
        // triggers the fallback. Both files stay as they were for the full move below.
        EXPECT_FALSE(renameFrom.handler->Move(renameFrom, renameTo));
        EXPECT_EQ(renameFrom.error, kFileErrorDifferentDevice);

        EXPECT_TRUE(MoveReplaceFile(Temp("across"), target));
        EXPECT_EQ(ReadText(target), "bytes");
        EXPECT_FALSE(FileOrDirectoryExists(Temp("across")));
        EXPECT_FALSE(FileOrDirectoryExists(target + ".bak"));
        ::unlink(target.c_str());
    }
}
