/*
 * Exercises the path-based file helpers and the File class on real files in a temporary folder,
 * and in one test on the memory file system as well. The fixture's Temp builds paths inside that
 * folder, while Printed and Logged hold the messages the tests compare against. Steps within a
 * test build on each other: a file or folder made early serves as the obstacle or the source of
 * later calls, so their order matters.
 */
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    using FileFunctionsTest = FilesTest;

    TEST_F(FileFunctionsTest, FileAndDirectoryQueriesTellTheKindsApart)
    {
        WriteText(Temp("file"), "x");
        ASSERT_TRUE(CreateDirectory(Temp("folder")));
        struct Case
        {
            std::string path;
            bool isFile;
            bool isDirectory;
        };
        const Case cases[] = {{Temp("file"), true, false}, {Temp("folder"), false, true}, {Temp("missing"), false, false}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(IsFileCreated(c.path), c.isFile) << c.path;
            EXPECT_EQ(IsDirectoryCreated(c.path), c.isDirectory) << c.path;
        }
    }

    // An existing folder counts as success and an existing file as failure, both without a
    // message. A missing parent is the one case here that prints, which is why the count is
    // checked before and after it.
    TEST_F(FileFunctionsTest, CreateDirectoryAnswersForExistingPathsWithoutPrinting)
    {
        WriteText(Temp("file"), "x");
        EXPECT_TRUE(CreateDirectory(TempFolder()));
        EXPECT_FALSE(CreateDirectory(Temp("file")));
        EXPECT_TRUE(Printed().empty());
        EXPECT_FALSE(CreateDirectory(Temp("missing/child")));
        ASSERT_EQ(Printed().size(), 1u);
        EXPECT_EQ(Printed()[0], "CreateDirectory '" + Temp("missing/child") + "' failed: \n");
    }

    TEST_F(FileFunctionsTest, CreateDirectoryRecursiveMakesEachMissingLevel)
    {
        GetFileSystem()->SetCurrentDirectory(TempFolder());
        // Making the first level beforehand forces the recursive call to step over an existing
        // folder before it creates "two" and "three".
        ASSERT_TRUE(CreateDirectory(Temp("one")));
        EXPECT_TRUE(CreateDirectoryRecursive("one/two/three"));
        EXPECT_TRUE(IsDirectoryCreated(Temp("one/two/three")));
        // A single relative name is really created, not just answered true.
        EXPECT_TRUE(CreateDirectoryRecursive("single"));
        EXPECT_TRUE(IsDirectoryCreated(Temp("single")));
        WriteText(Temp("file"), "x");
        // A plain file blocks the path both as the last level and as a parent of it.
        EXPECT_FALSE(CreateDirectoryRecursive("file"));
        EXPECT_FALSE(CreateDirectoryRecursive("file/below"));
        GetFileSystem()->SetCurrentDirectory("");
    }

    // Four threads create the same four missing levels at once. A thread that finds a level
    // already made by another must count that as success and print nothing, or the total stays
    // below 4.
    TEST_F(FileFunctionsTest, ThreadsMakingTheSameFoldersAllSucceed)
    {
        for (int round = 0; round < 20; ++round)
        {
            // A new top folder per round means that all levels are missing again when the threads
            // start.
            const std::string path = Temp("race" + std::to_string(round) + "/a/b/c");
            std::atomic<int> succeeded{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < 4; ++i)
                threads.emplace_back([&] { succeeded += CreateDirectoryRecursive(path) ? 1 : 0; });
            // The threads hold references to the path and the counter of this round, so they must
            // end before the round does.
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(succeeded.load(), 4) << path;
        }
        EXPECT_TRUE(Printed().empty());
    }

    // A failed read leaves the string alone, whereas reading an empty file succeeds and clears it.
    // The old content "untouched" makes the two outcomes distinguishable.
    TEST_F(FileFunctionsTest, ReadStringFromFile)
    {
        std::string text = "untouched";
        EXPECT_FALSE(ReadStringFromFile(&text, Temp("missing")));
        EXPECT_EQ(text, "untouched");
        WriteText(Temp("empty"), "");
        EXPECT_TRUE(ReadStringFromFile(&text, Temp("empty")));
        EXPECT_EQ(text, "");
        // The length is given because building the string from the literal alone would stop at the
        // zero byte and test one character instead of three.
        WriteText(Temp("full"), std::string("a\0b", 3));
        EXPECT_TRUE(ReadStringFromFile(&text, Temp("full")));
        EXPECT_EQ(text, std::string("a\0b", 3));
    }

    TEST_F(FileFunctionsTest, WriteAndReadBytesByPath)
    {
        EXPECT_TRUE(WriteBytesToFile("0123456789", 10, Temp("bytes")));
        char buffer[4] = {};
        // Reads 4 bytes from offset 6 of the 10 written, which are the last four, "6789".
        EXPECT_TRUE(ReadFromFile(Temp("bytes"), buffer, 6, 4));
        EXPECT_EQ(std::string(buffer, 4), "6789");
        // From offset 8 just two bytes remain, so a request for 4 fails instead of passing as a
        // short read.
        EXPECT_FALSE(ReadFromFile(Temp("bytes"), buffer, 8, 4));
        EXPECT_FALSE(WriteBytesToFile("x", 1, Temp("missing/dir/file")));
    }

    // The results are full paths, not bare names. A folder that does not exist gives true with an
    // empty set, so the return value does not tell a missing folder from an empty one.
    TEST_F(FileFunctionsTest, FolderContentsAreSortedPaths)
    {
        WriteText(Temp("b"), "");
        WriteText(Temp("a"), "");
        std::set<std::string> contents;
        EXPECT_TRUE(GetFolderContentsAtPath(TempFolder(), contents));
        EXPECT_EQ(contents, (std::set<std::string>{Temp("a"), Temp("b")}));
        std::set<std::string> none;
        EXPECT_TRUE(GetFolderContentsAtPath(Temp("missing"), none));
        EXPECT_TRUE(none.empty());
    }

    // Each helper accepts an existing item of its own kind and refuses one of the other kind.
    // Deleting answers false the second time, because nothing was left to delete.
    TEST_F(FileFunctionsTest, IfMissingAndIfExistsHelpers)
    {
        EXPECT_TRUE(CreateDirectoryIfMissing(Temp("d")));
        EXPECT_TRUE(CreateDirectoryIfMissing(Temp("d")));
        EXPECT_FALSE(CreateFileIfMissing(Temp("d")));
        EXPECT_TRUE(CreateFileIfMissing(Temp("f")));
        EXPECT_FALSE(CreateDirectoryIfMissing(Temp("f")));
        EXPECT_TRUE(DeleteIfExists(Temp("f"), false));
        EXPECT_FALSE(DeleteIfExists(Temp("f"), false));
    }

    // The first two moves fail, one for a missing parent folder and one because the destination is
    // an existing folder. Both must leave the source in place, since the third move still needs
    // it.
    TEST_F(FileFunctionsTest, MoveReplaceFileChecksTheDestinationFolder)
    {
        WriteText(Temp("from"), "from");
        ASSERT_TRUE(CreateDirectory(Temp("folder")));
        EXPECT_FALSE(MoveReplaceFile(Temp("from"), Temp("nowhere/to")));
        EXPECT_FALSE(MoveReplaceFile(Temp("from"), Temp("folder")));
        // The names differ in case alone. On a disk that ignores case both mean the same file, so
        // removing the destination first would lose the content.
        EXPECT_TRUE(MoveReplaceFile(Temp("from"), Temp("FROM")));
        EXPECT_EQ(ReadText(Temp("FROM")), "from");
    }

    TEST_F(FileFunctionsTest, MoveReplaceFileMovesAFolderWithItsContent)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(Temp("old/inner")));
        WriteText(Temp("old/inner/e"), "{\"a\":1}\n");
        ASSERT_TRUE(CreateDirectory(Temp("new")));
        EXPECT_TRUE(MoveReplaceFile(Temp("old"), Temp("new/moved")));
        EXPECT_FALSE(FileOrDirectoryExists(Temp("old")));
        EXPECT_EQ(ReadText(Temp("new/moved/inner/e")), "{\"a\":1}\n");
    }

    TEST_F(FileFunctionsTest, FileKeepsItsPositionAndReportsCloseFailures)
    {
        File file;
        EXPECT_TRUE(file.Close());
        ASSERT_TRUE(file.Open(Temp("f"), kFileModeReadWrite));
        // A write of zero bytes succeeds on an open file and leaves the position at 0, so the next
        // write brings it to 6.
        EXPECT_TRUE(file.Write("abc", 0));
        EXPECT_TRUE(file.Write("abcdef", 6));
        EXPECT_EQ(file.GetPosition(), 6u);
        char buffer[3];
        // A positioned read moves the running position too: 2 + 3 = 5, not the 6 that the write
        // left behind.
        EXPECT_EQ(file.ReadAt(2, buffer, 3), 3u);
        EXPECT_EQ(std::string(buffer, 3), "cde");
        EXPECT_EQ(file.GetPosition(), 5u);
        EXPECT_TRUE(file.Close());
        EXPECT_TRUE(Logged().empty());

        // A local open that fails closes quietly; a memory one logs, because
        // the memory handler's close fails with nothing open.
        EXPECT_FALSE(file.Open(Temp("missing"), kFileModeRead));
        EXPECT_TRUE(Logged().empty());
        GetFileSystem()->MountMemoryFileSystem();
        EXPECT_FALSE(file.Open("mem:/missing", kFileModeRead));
        EXPECT_EQ(Logged(), std::vector<std::string>{"Closing file mem:/missing"});
    }

    TEST_F(FileFunctionsTest, FileOpenRetriesOnlyWhenAsked)
    {
        File file;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(file.Open(Temp("never"), kFileModeRead, kFileOpenRetry));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Five attempts have four pauses of 0.2 s between them, 0.8 s in total. The lower bound
        // leaves a little room for timer inaccuracy, the upper one for a busy machine.
        EXPECT_GE(seconds, 0.75);
        EXPECT_LT(seconds, 2.0);
    }
}
