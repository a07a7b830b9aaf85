/*
 * Tests the file system that keeps its files in memory, under the mem:/ prefix, and the two
 * storage classes behind its files. The fixture mounts it for each test; most checks then go
 * through the same path-based functions and FileAccessor that serve the disk, while the rest call
 * the mounted object or a storage object directly. Together they pin down how paths become keys,
 * who may open a file at the same time, and who owns and frees a buffer.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
    // Holds a plain pointer to the mounted file system for calls that the general functions do not
    // offer, such as KeyOf and SetFileData. It is set in SetUp and not deleted here.
    class MemoryFileSystemTest : public FilesTest
    {
    protected:
        void SetUp() override
        {
            FilesTest::SetUp();
            memory = GetFileSystem()->MountMemoryFileSystem();
        }

        // A failed read is recorded with its path but does not stop the test, which goes on with
        // whatever text was filled in.
        static std::string Read(const char* path)
        {
            std::string text;
            EXPECT_TRUE(ReadStringFromFile(&text, path)) << path;
            return text;
        }

        // Keeps the order of the listing, so comparisons with the result also check the sorting.
        static std::vector<std::string> List(const char* path, bool recursive, int flags = 0)
        {
            FileEntryInfoList listing;
            EXPECT_TRUE(GetFileSystem()->Enumerate(path, &listing, recursive, flags));
            std::vector<std::string> paths;
            for (const FileEntryInfo& info : listing)
                paths.emplace_back(info.path);
            return paths;
        }

        MemoryFileSystem* memory = nullptr;
    };

    TEST_F(MemoryFileSystemTest, PathsAreCaseInsensitiveKeys)
    {
        ASSERT_TRUE(WriteBytesToFile("abc", 3, "mem:/Folder/File.TXT"));
        EXPECT_EQ(Read("mem:/folder/file.txt"), "abc");
        // A key has no prefix, no slashes at either end and no capitals, so different spellings
        // meet in one file. The root is the empty key.
        EXPECT_EQ(memory->KeyOf("mem://Folder/File.TXT/"), "folder/file.txt");
        EXPECT_EQ(memory->KeyOf("mem:/"), "");
    }

    TEST_F(MemoryFileSystemTest, BlocksAreAllocatedOnlyWhereWritten)
    {
        MultiBlocksMemoryFileData data;
        const char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // With blocks of 8192 bytes, offset 16384 is the start of block 2. The size becomes 16384
        // + 10 = 16394, while blocks 0 and 1 stay unallocated.
        EXPECT_EQ(data.Write(16384, 10, bytes), 10u);
        EXPECT_EQ(data.Size(), 16394u);
        EXPECT_FALSE(data.IsBlockAllocated(0));
        EXPECT_FALSE(data.IsBlockAllocated(1));
        EXPECT_TRUE(data.IsBlockAllocated(2));
        // Filled with x so that the zeros below must have been written by the read: gaps read as
        // zeros, not as untouched memory.
        std::vector<char> front(16384, 'x');
        EXPECT_EQ(data.Read(0, 16384, front.data()), 16384u);
        EXPECT_EQ(front, std::vector<char>(16384, 0));

        MultiBlocksMemoryFileData straddling;
        // Two bytes land at 8190 and 8191 in block 0, the other eight in block 1.
        straddling.Write(8190, 10, bytes);
        EXPECT_EQ(straddling.Size(), 8200u);
        EXPECT_TRUE(straddling.IsBlockAllocated(0));
        EXPECT_TRUE(straddling.IsBlockAllocated(1));
        char back[10];
        // The request for 100 bytes is cut to the 8200 - 8190 = 10 that remain.
        EXPECT_EQ(straddling.Read(8190, 100, back), 10u);
        EXPECT_EQ(std::memcmp(back, bytes, 10), 0);
    }

    TEST_F(MemoryFileSystemTest, TruncateKeepsTheHeadAndDropsTheTail)
    {
        MultiBlocksMemoryFileData data;
        std::vector<char> bytes(20000);
        // 8192 is not a multiple of 251, so the pattern does not line up with the blocks and a
        // mix-up between them would show.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        data.Write(0, bytes.size(), bytes.data());
        data.Resize(100);
        std::vector<char> head(200, 'x');
        EXPECT_EQ(data.Read(0, 200, head.data()), 100u);
        EXPECT_EQ(std::memcmp(head.data(), bytes.data(), 100), 0);
        // Growing again must not bring back old content: bytes 100 to 199 lie in the block that
        // was kept, and have to read as zeros after the cut to 100.
        data.Resize(200);
        data.Read(0, 200, head.data());
        EXPECT_EQ(std::vector<char>(head.begin() + 100, head.end()), std::vector<char>(100, 0));
    }

    TEST_F(MemoryFileSystemTest, OneWriterAndNoReaderWhileWriting)
    {
        FileAccessor writer, second, reader;
        ASSERT_TRUE(writer.Open("mem:/w", kFileModeWrite, 0));
        // An open writer shuts out a second writer as well as readers, and the file reports itself
        // locked until the writer closes.
        EXPECT_FALSE(second.Open("mem:/w", kFileModeWrite, 0));
        EXPECT_FALSE(reader.Open("mem:/w", kFileModeRead, 0));
        EXPECT_TRUE(IsFileLocked("mem:/w"));
        EXPECT_TRUE(writer.Close());
        EXPECT_FALSE(IsFileLocked("mem:/w"));
        FileAccessor after;
        EXPECT_TRUE(after.Open("mem:/w", kFileModeRead, 0));
    }

    TEST_F(MemoryFileSystemTest, DeletingAFolderNeedsRecursionAndSparesLookAlikeSiblings)
    {
        // The child is written before its folder is explicitly made, and both calls must succeed
        // in that order.
        ASSERT_TRUE(WriteBytesToFile("c", 1, "mem:/dir/child"));
        // Shares the first letters of the folder's name. As a dash sorts before a slash, its key
        // also lies between dir and dir/child, so the delete must match on the slash and may not
        // stop at the first key that differs.
        ASSERT_TRUE(WriteBytesToFile("s", 1, "mem:/dir-sibling"));
        ASSERT_TRUE(CreateDirectory("mem:/dir"));
        EXPECT_FALSE(DeleteFileOrDirectory("mem:/dir", false));
        EXPECT_TRUE(FileOrDirectoryExists("mem:/dir/child"));
        EXPECT_TRUE(DeleteFileOrDirectory("mem:/dir", true));
        EXPECT_FALSE(FileOrDirectoryExists("mem:/dir/child"));
        EXPECT_FALSE(FileOrDirectoryExists("mem:/dir"));
        EXPECT_EQ(Read("mem:/dir-sibling"), "s");
        FileEntry root("mem:/");
        // The root cannot be deleted, even with recursion.
        EXPECT_FALSE(memory->Delete(root, true));
    }

    TEST_F(MemoryFileSystemTest, ListingTheRootGivesTopLevelKeysOnly)
    {
        ASSERT_TRUE(CreateDirectory("mem:/b"));
        ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/b/inner"));
        ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/A"));
        ASSERT_TRUE(WriteBytesToFile("x", 1, "mem:/.dot"));
        // Entries come sorted by key, so the file written as A is listed as a, and the one inside
        // b is left out without recursion.
        EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/.dot", "mem:/a", "mem:/b"}));
        EXPECT_EQ(List("mem:/", true, kListDropDotNames), (std::vector<std::string>{"mem:/a", "mem:/b", "mem:/b/inner"}));
        // Dropping visible files leaves just the folder: .dot disappears too, despite its name.
        EXPECT_EQ(List("mem:/", false, kListDropVisibleFiles), (std::vector<std::string>{"mem:/b"}));
        FileEntryInfoList none;
        EXPECT_FALSE(GetFileSystem()->Enumerate("mem:/missing", &none, false, 0));
    }

    TEST_F(MemoryFileSystemTest, MoveReplacesDataWhileAnOpenReaderKeepsTheOldBytes)
    {
        ASSERT_TRUE(WriteBytesToFile("old", 3, "mem:/target"));
        ASSERT_TRUE(WriteBytesToFile("new!", 4, "mem:/source"));
        FileAccessor reader;
        ASSERT_TRUE(reader.Open("mem:/target", kFileModeRead, 0));
        FileEntry from("mem:/source"), to("mem:/target");
        // The target takes over the source's data instead of having its bytes overwritten, so the
        // reader opened earlier still sees old while a new open sees new!.
        EXPECT_TRUE(memory->Move(from, to));
        char buffer[8] = {};
        uint64_t read = 0;
        EXPECT_TRUE(reader.Read(8, buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "old");
        EXPECT_EQ(Read("mem:/target"), "new!");
        EXPECT_FALSE(FileOrDirectoryExists("mem:/source"));
        FileEntry folder("mem:/dirnode"), elsewhere("mem:/x");
        ASSERT_TRUE(CreateDirectory(folder));
        // Folders are refused by this call, even when the destination is free.
        EXPECT_FALSE(memory->Move(folder, elsewhere));
    }

    TEST_F(MemoryFileSystemTest, SeeksCountFromTheEndAndStopAtTheSize)
    {
        ASSERT_TRUE(WriteBytesToFile("0123456789abcdefghij", 20, "mem:/s"));
        FileAccessor file;
        ASSERT_TRUE(file.Open("mem:/s", kFileModeRead, 0));
        FileEntry& entry = file.GetEntry();
        EXPECT_TRUE(file.Seek(0, kFileOriginEnd));
        EXPECT_EQ(memory->Position(entry), 20u);
        // Offsets from the end are subtracted: 20 - 10 = 10. The disk version adds them.
        EXPECT_TRUE(file.Seek(10, kFileOriginEnd));
        EXPECT_EQ(memory->Position(entry), 10u);
        // 21 lies past the size of 20, and 30 back from the end lies before the start. Both fail
        // and leave the position at 10.
        EXPECT_FALSE(file.Seek(21, kFileOriginBegin));
        EXPECT_FALSE(file.Seek(30, kFileOriginEnd));
        EXPECT_EQ(memory->Position(entry), 10u);
    }

    TEST_F(MemoryFileSystemTest, SingleBlockDataOverACallersBufferStaysInIt)
    {
        char buffer[100] = {};
        // The last argument says that the buffer is not owned. It lives on the stack, so the data
        // object must not free it.
        SingleBlockMemoryFileData data(buffer, 100, false);
        const std::string fifty(50, 'w');
        // Writing does not grow this storage: from offset 80 there is room for 20 of the 50 bytes,
        // and the short count tells the caller.
        EXPECT_EQ(data.Write(80, 50, fifty.data()), 20u);
        EXPECT_EQ(buffer[99], 'w');
        EXPECT_EQ(data.Write(100, 1, "x"), 0u);
        data.Resize(150); // grows into owned storage, the caller's buffer is left alone
        // Offset 120 is valid only because of the resize before it.
        EXPECT_EQ(data.Write(120, 1, "x"), 1u);
        EXPECT_EQ(data.Size(), 150u);
    }

    TEST_F(MemoryFileSystemTest, SetFileDataAndFolderReads)
    {
        char* owned = static_cast<char*>(KYVEX_MALLOC(kMemFile, 5));
        std::memcpy(owned, "bytes", 5);
        // Passing true hands the buffer over to the file, so it is allocated under the matching
        // memory label and not freed here.
        EXPECT_TRUE(memory->SetFileData("mem:/given", owned, 5, true));
        EXPECT_EQ(Read("mem:/given"), "bytes");
        ASSERT_TRUE(CreateDirectory("mem:/folder"));
        FileAccessor folder;
        ASSERT_TRUE(folder.Open("mem:/folder", kFileModeRead, 0));
        char c;
        uint64_t read = 1;
        // Reading from an open folder succeeds with zero bytes; the count starts at 1 to show that
        // it is reset.
        EXPECT_TRUE(folder.Read(1, &c, &read));
        EXPECT_EQ(read, 0u);
        FileEntry existing("mem:/folder"), fresh("mem:/fresh");
        // Creating an empty file fails where a folder already has that name.
        EXPECT_FALSE(CreateEmptyFile(existing));
        EXPECT_TRUE(CreateEmptyFile(fresh));
        EXPECT_EQ(GetFileLength("mem:/fresh"), 0u);
    }

    TEST_F(MemoryFileSystemTest, AnOwnedBufferOfNoBytesIsFreedWithItsFile)
    {
        BaseAllocator* files = GetMemoryManager().GetAllocator(kMemFile);
        // Taken before the buffer is allocated, so an equal figure at the end means that nothing
        // is left over.
        const size_t before = files->GetAllocatedMemorySize();
        // The buffer has 16 bytes but the file's length is 0. Ownership must follow the flag and
        // not the length, or the memory would never be released.
        EXPECT_TRUE(memory->SetFileData("mem:/empty", KYVEX_MALLOC(kMemFile, 16), 0, true));
        EXPECT_EQ(GetFileLength("mem:/empty"), 0u);
        EXPECT_EQ(Read("mem:/empty"), "");
        EXPECT_TRUE(memory->SetFileData("mem:/empty", nullptr, 0, false)); // replaces the first
        EXPECT_EQ(files->GetAllocatedMemorySize(), before);
    }

    TEST_F(MemoryFileSystemTest, AppendAndWriteModes)
    {
        ASSERT_TRUE(WriteBytesToFile("abc", 3, "mem:/a"));
        FileAccessor append;
        ASSERT_TRUE(append.Open("mem:/a", kFileModeAppend, 0));
        uint64_t written = 0;
        EXPECT_TRUE(append.Write(3, "def", &written));
        EXPECT_TRUE(append.Close());
        EXPECT_EQ(Read("mem:/a"), "abcdef");
        // Writing replaces the whole content: six bytes become one, with no tail of the old text.
        EXPECT_TRUE(WriteBytesToFile("z", 1, "mem:/a"));
        EXPECT_EQ(Read("mem:/a"), "z");
        FileAccessor invalid;
        // The file exists, so the mode value alone causes the refusal.
        EXPECT_FALSE(invalid.Open("mem:/a", FileOpenMode(9), 0));
    }
}
