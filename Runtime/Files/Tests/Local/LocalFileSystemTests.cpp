/*
 * Exercises the on-disk file system with real files, folders and symbolic links under a temporary
 * folder. Some checks call the backend directly with a FileEntry, which also carries the error
 * code of a failed call; others go through FileAccessor or the path-based functions, which reach
 * the same disk. Input is often prepared with raw system calls such as symlink and flock, so the
 * result does not depend on the code under test. The current directory and the HOME variable
 * outlive a call, so the tests that change them put them back before they end.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Local/LocalFileSystemPosix.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    using LocalFileSystemTest = FilesTest;

    // Dereferences the backend pointer unchecked, so it must be called while the global file
    // system exists and has its local backend.
    LocalFileSystemPosix& Local()
    {
        return *GetFileSystem()->GetLocalFileSystem();
    }

    TEST_F(LocalFileSystemTest, OpenModes)
    {
        FileEntry missing(Temp("missing"));
        // A failed open reports twice: the return value says that it failed, and the entry passed
        // in keeps the reason.
        EXPECT_FALSE(Local().Open(missing, kFileModeRead, 0));
        EXPECT_EQ(missing.error, kFileErrorNotFound);

        FileEntry created(Temp("created"));
        // Read-write mode creates a missing file, where read mode above fails with not found. The
        // entry holds the open file and has to be closed by the caller.
        EXPECT_TRUE(Local().Open(created, kFileModeReadWrite, 0));
        EXPECT_TRUE(Local().Close(created));
        EXPECT_TRUE(IsFileCreated(Temp("created")));

        // The file exists by now, so a refusal here comes from the mode value and not from a
        // missing path.
        FileEntry invalid(Temp("created"));
        EXPECT_FALSE(Local().Open(invalid, FileOpenMode(7), 0));

        WriteText(Temp("log"), "abc");
        FileAccessor append;
        ASSERT_TRUE(append.Open(Temp("log").c_str(), kFileModeAppend, 0));
        uint64_t written = 0;
        // Append starts at the current end: three bytes are there, three more follow, giving
        // abcdef. A write that began at offset 0 would leave just def.
        EXPECT_TRUE(append.Write(3, "def", &written));
        EXPECT_TRUE(append.Close());
        EXPECT_EQ(ReadText(Temp("log")), "abcdef");
    }

    TEST_F(LocalFileSystemTest, ReadsAtAndPastTheEnd)
    {
        WriteText(Temp("f"), "12345");
        FileAccessor file;
        ASSERT_TRUE(file.Open(Temp("f").c_str(), kFileModeRead, 0));
        char buffer[8];
        // Starts at a value no read here can return, so the checks prove that the count is
        // written.
        uint64_t read = 99;
        EXPECT_TRUE(file.Read(8, buffer, &read));
        EXPECT_EQ(read, 5u);
        // The first read asked for 8 bytes and succeeded with the 5 there were. The next one finds
        // nothing and returns false with no error set, which is how a caller tells the end of the
        // file from a real failure.
        EXPECT_FALSE(file.Read(8, buffer, &read));
        EXPECT_EQ(file.GetEntry().error, kFileErrorNone);
        // Unlike a sequential read at the end, a positioned read past the end succeeds and reports
        // zero bytes.
        EXPECT_TRUE(file.ReadAt(100, 4, buffer, &read));
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(file.Size(), 5u);
    }

    TEST_F(LocalFileSystemTest, ToAbsoluteAndParentPaths)
    {
        const char* home = std::getenv("HOME");
        // HOME can be unset or empty, and then there is no folder to expand the tilde to, so the
        // check is left out.
        if (home && *home)
        {
            EXPECT_EQ(Local().ToAbsolute("~/docs"), std::string(home) + "/docs");
        }
        EXPECT_EQ(Local().ToAbsolute("/abs"), "/abs");
        // With no current directory set, a relative path comes back as it was; once one is set, it
        // is joined in front.
        EXPECT_EQ(Local().ToAbsolute("rel"), "rel");
        GetFileSystem()->SetCurrentDirectory("/cwd");
        EXPECT_EQ(Local().ToAbsolute("rel"), "/cwd/rel");
        // The current directory belongs to the shared file system object, so it is cleared again
        // for later code.
        GetFileSystem()->SetCurrentDirectory("");

        std::string parent = "unchanged";
        // The root has no parent: the call fails and leaves the output string untouched.
        EXPECT_FALSE(Local().GetParentPath("/", &parent));
        EXPECT_EQ(parent, "unchanged");
        // A trailing slash does not count as a component, and the parent of a top-level folder is
        // the empty string, not a slash. Backslashes are accepted as separators and come back as
        // forward slashes.
        EXPECT_TRUE(Local().GetParentPath("/folder/", &parent));
        EXPECT_EQ(parent, "");
        EXPECT_TRUE(Local().GetParentPath("a\\b\\c", &parent));
        EXPECT_EQ(parent, "a/b");
        EXPECT_STREQ(Local().GetFileName("name"), "name");
    }

    TEST_F(LocalFileSystemTest, DeletingALinkedFolderRemovesOnlyTheLink)
    {
        ASSERT_TRUE(CreateDirectory(Temp("target")));
        WriteText(Temp("target/keep"), "keep");
        ASSERT_EQ(::symlink(Temp("target").c_str(), Temp("link").c_str()), 0);
        // Both kinds of delete must remove the link itself. A recursive delete that went through
        // the link would destroy the file in the target folder.
        for (bool recursive : {false, true})
        {
            // The first pass has already deleted the link, so the second needs a new one.
            if (recursive)
            {
                ASSERT_EQ(::symlink(Temp("target").c_str(), Temp("link").c_str()), 0);
            }
            EXPECT_TRUE(DeleteFileOrDirectory(Temp("link"), recursive));
            EXPECT_FALSE(FileOrDirectoryExists(Temp("link")));
            EXPECT_EQ(ReadText(Temp("target/keep")), "keep");
        }
        // The folder still holds a file, so a plain delete refuses it and a recursive one is
        // needed.
        EXPECT_FALSE(DeleteFileOrDirectory(Temp("target"), false));
        EXPECT_TRUE(DeleteFileOrDirectory(Temp("target"), true));
        EXPECT_FALSE(FileOrDirectoryExists(Temp("target")));
    }

    TEST_F(LocalFileSystemTest, ListingsFilterAndDoNotFollowLinkLoops)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(Temp("l/sub")));
        WriteText(Temp("l/.hidden"), "");
        WriteText(Temp("l/sub/file"), "");
        // The link points back to its own grandparent, so a walk that followed it would go on
        // through l/sub/loop/sub/loop and so forth.
        ASSERT_EQ(::symlink(Temp("l").c_str(), Temp("l/sub/loop").c_str()), 0);

        FileEntryInfoList all;
        ASSERT_TRUE(GetFileSystem()->Enumerate(Temp("l").c_str(), &all, true, 0));
        std::set<std::string> paths;
        for (const FileEntryInfo& info : all)
            paths.insert(info.path);
        // Comparing sets leaves the order of the listing open. The link is listed as an entry, but
        // nothing beneath it is.
        EXPECT_EQ(paths, (std::set<std::string>{Temp("l/.hidden"), Temp("l/sub"), Temp("l/sub/file"), Temp("l/sub/loop")}));
        for (const FileEntryInfo& info : all)
            if (std::string(info.path) == Temp("l/sub/loop"))
            {
                // The two flags are independent: one describes the entry itself, the other what it
                // points to.
                EXPECT_TRUE(info.isSymLink && info.isDirectory);
            }

        FileEntryInfoList visible;
        ASSERT_TRUE(GetFileSystem()->Enumerate(Temp("l").c_str(), &visible, false, kListDropDotNames));
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(std::string(visible[0].path), Temp("l/sub"));

        // A folder is also asked about the files in it, so this has to come back with an answer
        // although there is a link loop below.
        EXPECT_FALSE(IsFileLocked(Temp("l")));
        // A missing folder makes the call fail, which keeps it apart from a folder that is merely
        // empty.
        EXPECT_FALSE(GetFileSystem()->Enumerate(Temp("missing").c_str(), &visible, false, 0));
    }

    TEST_F(LocalFileSystemTest, IsLockedSeesAnExclusiveLockHeldElsewhere)
    {
        ASSERT_TRUE(CreateDirectory(Temp("d")));
        WriteText(Temp("d/f"), "x");
        EXPECT_FALSE(IsFileLocked(Temp("d/f")));
        // A flock lock belongs to the open file description, so this separate open conflicts with
        // other opens even within the same process.
        const int descriptor = ::open(Temp("d/f").c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);
        EXPECT_TRUE(IsFileLocked(Temp("d/f")));
        // A folder counts as locked while a file in it is. Closing the descriptor drops the lock,
        // and both then read as free.
        EXPECT_TRUE(IsFileLocked(Temp("d")));
        ::close(descriptor);
        EXPECT_FALSE(IsFileLocked(Temp("d")));
        EXPECT_FALSE(IsFileLocked(Temp("missing")));
    }

    TEST_F(LocalFileSystemTest, MoveKeepsTheErrorCodeInTheSource)
    {
        FileEntry from(Temp("missing")), to(Temp("to"));
        EXPECT_FALSE(Local().Move(from, to));
        EXPECT_EQ(from.error, kFileErrorNotFound);
        // A different device has its own code because a move then falls back to copying. The two
        // permission errors share one code, and a full disk falls into the general one.
        EXPECT_EQ(FileErrorFromErrno(EXDEV), kFileErrorDifferentDevice);
        EXPECT_EQ(FileErrorFromErrno(EACCES), kFileErrorAccessDenied);
        EXPECT_EQ(FileErrorFromErrno(EPERM), kFileErrorAccessDenied);
        EXPECT_EQ(FileErrorFromErrno(ENOSPC), kFileErrorOther);
    }

    TEST_F(LocalFileSystemTest, BackupFlagsSetAndRemoveTheExclusionAttribute)
    {
        WriteText(Temp("cache"), "x");
        unsigned char value = 0;
        // errno is read straight after the failed call, before anything can overwrite it. Other
        // errors do not skip the test.
        if (!SetFileExcludedFromBackup(Temp("cache"), true) && (errno == ENOTSUP || errno == EOPNOTSUPP))
            GTEST_SKIP() << "extended attributes not supported here";
        // Clears the attribute first, so that what is read below can come only from the flag
        // calls.
        ASSERT_TRUE(SetFileExcludedFromBackup(Temp("cache"), false));

        EXPECT_TRUE(SetFileFlags(Temp("cache"), kFileFlagDontIndex | kFileFlagCache, kFileFlagDontIndex | kFileFlagCache));
        EXPECT_EQ(::getxattr(Temp("cache").c_str(), kBackupExclusionAttribute, &value, 1), 1);
        EXPECT_EQ(value, 1);
        // The second argument selects the bits to change and the third gives their values.
        // Clearing the temporary bit removes the attribute even though the cache bit was set along
        // with it earlier.
        EXPECT_TRUE(SetFileFlags(Temp("cache"), kFileFlagTemporary, 0));
        EXPECT_LT(::getxattr(Temp("cache").c_str(), kBackupExclusionAttribute, &value, 1), 0);
        EXPECT_TRUE(SetFileFlags(Temp("cache"), kFileFlagDontIndex, kFileFlagDontIndex));
    }

    // Only the temporary and cache bits speak of backup: the other bits
    // answer true and leave the attribute as it was, present or absent.
    TEST_F(LocalFileSystemTest, FlagsWithoutABackupBitLeaveTheAttributeAlone)
    {
        WriteText(Temp("kept"), "x");
        unsigned char value = 0;
        if (!SetFileExcludedFromBackup(Temp("kept"), true) && (errno == ENOTSUP || errno == EOPNOTSUPP))
            GTEST_SKIP() << "extended attributes not supported here";
        for (int flags : {0, int(kFileFlagDontIndex)})
            EXPECT_TRUE(SetFileFlags(Temp("kept"), kFileFlagDontIndex, flags)) << flags;
        EXPECT_EQ(::getxattr(Temp("kept").c_str(), kBackupExclusionAttribute, &value, 1), 1);
        // The second half begins without the attribute, to show that setting the index bit does
        // not create it.
        ASSERT_TRUE(SetFileExcludedFromBackup(Temp("kept"), false));
        EXPECT_TRUE(SetFileFlags(Temp("kept"), kFileFlagDontIndex, kFileFlagDontIndex));
        EXPECT_LT(::getxattr(Temp("kept").c_str(), kBackupExclusionAttribute, &value, 1), 0);
    }

    TEST_F(LocalFileSystemTest, UserConfigFolderIsMadeUnderHome)
    {
        const char* saved = std::getenv("HOME");
        // The text is copied because setenv may invalidate the pointer from getenv. The pointer
        // itself is used later just to tell unset from empty.
        const std::string savedHome = saved ? saved : "";
        ::setenv("HOME", TempFolder().c_str(), 1);
        EXPECT_EQ(Local().GetUserConfigPath(), Temp(".config/kyvex3d"));
        EXPECT_TRUE(IsDirectoryCreated(Temp(".config/kyvex3d")));
        EXPECT_EQ(Printed(), std::vector<std::string>{"Creating user config folder: " + Temp(".config/kyvex3d") + "\n"});
        EXPECT_EQ(Local().GetUserConfigPath(), Temp(".config/kyvex3d"));
        // The message is printed when the folder is made; the second call finds it there and adds
        // nothing.
        EXPECT_EQ(Printed().size(), 1u);
        ::setenv("HOME", "", 1);
        EXPECT_EQ(Local().GetUserConfigPath(), "");
        if (saved)
            ::setenv("HOME", savedHome.c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    TEST_F(LocalFileSystemTest, PositionsTruncationTimesAndLinks)
    {
        WriteText(Temp("f"), "0123456789");
        FileAccessor file;
        ASSERT_TRUE(file.Open(Temp("f").c_str(), kFileModeReadWrite, 0));
        FileEntry& entry = file.GetEntry();
        // Positions beyond the end are allowed here: 10 bytes plus 4 gives 14. The memory file
        // system counts this origin backwards instead.
        EXPECT_TRUE(file.Seek(4, kFileOriginEnd));
        EXPECT_EQ(Local().Position(entry), 14u); // end-relative offsets are added to the size
        EXPECT_TRUE(file.Seek(3, kFileOriginBegin));
        EXPECT_TRUE(file.Seek(2, kFileOriginCurrent));
        EXPECT_EQ(Local().Position(entry), 5u);
        EXPECT_TRUE(Local().Truncate(entry, 4));
        EXPECT_EQ(file.Size(), 4u);
        EXPECT_TRUE(file.Close());

        FileEntry existing(Temp("f")), missing(Temp("missing"));
        EXPECT_GT(Local().GetLastModified(existing).GetSeconds(), 0u);
        // Queries on a missing file give neutral values, a default time and a size of zero.
        EXPECT_EQ(Local().GetLastModified(missing), DateTime());
        EXPECT_EQ(Local().Size(missing), 0u);

        ASSERT_EQ(::symlink(Temp("f").c_str(), Temp("link").c_str()), 0);
        FileEntry link(Temp("link")), resolved;
        EXPECT_TRUE(Local().ResolveSymLink(link, &resolved));
        EXPECT_STREQ(resolved.GetPath(), Temp("f").c_str());
        // A path that is not a link resolves to itself and still counts as success.
        EXPECT_TRUE(Local().ResolveSymLink(existing, &resolved));
        EXPECT_STREQ(resolved.GetPath(), Temp("f").c_str());
        // symlink does not check that its target exists, so the link can be made. Resolving it has
        // to fail instead of returning a shortened path.
        const std::string longTarget(1100, 'x');
        ASSERT_EQ(::symlink(longTarget.c_str(), Temp("long-link").c_str()), 0);
        FileEntry longLink(Temp("long-link"));
        EXPECT_FALSE(Local().ResolveSymLink(longLink, &resolved));
    }
}
