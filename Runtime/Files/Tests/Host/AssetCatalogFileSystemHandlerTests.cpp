/*
 * Checks a read-only handler that serves the files of one folder under the "res:" root. SetUp
 * fills the folder and mounts the handler, so some tests reach it through the general file
 * functions, while others call it directly with a FileEntry to see positions, error codes and
 * refused calls. The final test uses the process-wide catalog instead of the fixture's own.
 */
#include <string>

#include "Runtime/Files/Host/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    class AssetCatalogTest : public FilesTest
    {
    protected:
        void SetUp() override
        {
            FilesTest::SetUp();
            ASSERT_TRUE(CreateDirectory(Temp("assets")));
            WriteText(Temp("assets/logo"), "0123456789");
            // This file sits beside the assets folder, so a name that climbed out of that folder
            // would find something to read.
            WriteText(Temp("secret"), "outside");
            catalog = std::make_unique<AssetCatalogFileSystemHandler>("res:", Temp("assets"));
            GetFileSystem()->Mount(catalog.get());
        }
        void TearDown() override
        {
            // The file system was given a plain pointer, so the handler is unmounted while both
            // still exist; the base tear-down then destroys the file system.
            GetFileSystem()->Unmount(catalog.get());
            FilesTest::TearDown();
        }
        std::unique_ptr<AssetCatalogFileSystemHandler> catalog;
    };

    TEST_F(AssetCatalogTest, ReadsAssetsByNameAndRefusesWrites)
    {
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, "res:logo"));
        EXPECT_EQ(text, "0123456789");
        // A slash after the root makes no difference to the name: this is the same asset as
        // "res:logo".
        EXPECT_TRUE(FileOrDirectoryExists("res:/logo"));
        EXPECT_FALSE(FileOrDirectoryExists("res:missing"));
        EXPECT_FALSE(WriteBytesToFile("x", 1, "res:logo"));
        EXPECT_EQ(GetFileLength("res:logo"), 10u);
        EXPECT_STREQ(FileEntry("res:logo").handler->GetName(), "AssetCatalog");
    }

    TEST_F(AssetCatalogTest, NamesCannotClimbOutOfTheAssetsFolder)
    {
        std::string text;
        EXPECT_FALSE(ReadStringFromFile(&text, "res:../secret"));
        // The "a/.." pair cancels out and leaves "../secret", so checking just the start of the
        // name would miss this form.
        EXPECT_FALSE(FileOrDirectoryExists("res:a/../../secret"));
    }

    TEST_F(AssetCatalogTest, SeeksStayInsideTheAsset)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open("res:logo", kFileModeRead, 0));
        char buffer[4] = {};
        uint64_t read = 0;
        // An offset from the end counts backwards: 10 - 3 puts the position at 7, so a read of 4
        // bytes returns the remaining 3 and still succeeds.
        EXPECT_TRUE(file.Seek(3, kFileOriginEnd));
        EXPECT_TRUE(file.Read(4, buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "789");
        // The three refused seeks would land at -1, at 10 - 11 = -1, and at 10 + 100 = 110, all
        // outside the ten bytes.
        EXPECT_FALSE(file.Seek(-1, kFileOriginBegin));
        EXPECT_FALSE(file.Seek(11, kFileOriginEnd));
        EXPECT_FALSE(file.Seek(100, kFileOriginCurrent));
        EXPECT_TRUE(file.Seek(5, FileOrigin(0)));
        EXPECT_TRUE(file.Read(2, buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "01"); // an unknown origin starts over
    }

    TEST_F(AssetCatalogTest, ReadsPastTheEndCopyNothingAndSucceed)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(Temp("assets/sub/dir")));
        WriteText(Temp("assets/sub/dir/file.bytes"), std::string(120, 'x'));
        for (const char* path : {"res:sub/dir/file.bytes", "res:/sub/dir/file.bytes", "res://sub/dir/file.bytes"})
            EXPECT_EQ(GetFileLength(path), 120u) << path;

        FileEntry entry("res:sub/dir/file.bytes");
        ASSERT_TRUE(catalog->Open(entry, kFileModeRead, 0));
        char buffer[100];
        // Starts at a value that no read below returns, so the checks show that the count is
        // written, including when it is 0.
        uint64_t read = 7;
        // From offset 90 there are 30 of the 120 bytes left, so 30 are copied and the position
        // moves to the end.
        EXPECT_TRUE(catalog->ReadAt(entry, 90, 100, buffer, &read));
        EXPECT_EQ(read, 30u);
        EXPECT_EQ(catalog->Position(entry), 120u);
        EXPECT_TRUE(catalog->Read(entry, 100, buffer, &read));
        EXPECT_EQ(read, 0u);
        // Unlike Seek, ReadAt accepts an offset beyond the end: it copies nothing but does move
        // the position to 500, and the plain Read after it starts from there.
        EXPECT_TRUE(catalog->ReadAt(entry, 500, 10, buffer, &read));
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(catalog->Position(entry), 500u);
        EXPECT_TRUE(catalog->Read(entry, 10, buffer, &read));
        EXPECT_EQ(read, 0u);

        // Closing is expected to reset an error left on the entry. The second Close then fails
        // because the first one released the asset.
        entry.error = kFileErrorOther;
        EXPECT_TRUE(catalog->Close(entry));
        EXPECT_EQ(entry.error, kFileErrorNone);
        EXPECT_FALSE(catalog->Close(entry));  // nothing open any more
    }

    // Seeks from the end count back from the asset's size; an origin that is
    // none of the three starts over at 0; a refused seek keeps the position.
    TEST_F(AssetCatalogTest, SeeksFromTheEndAndUnknownOriginsOnAWholeAsset)
    {
        WriteText(Temp("assets/long.bytes"), std::string(120, 'x'));
        FileEntry entry("res:long.bytes");
        ASSERT_TRUE(catalog->Open(entry, kFileModeRead, 0));
        // The cases share one open entry and depend on their order. 120 - 20 gives 100; 121 from
        // the end is refused and leaves 100; then come 50 and 30 from the beginning. Each is
        // followed by an unknown origin, so the return to 0 is a visible move.
        struct Case { int64_t offset; int origin; bool moved; uint64_t position; } cases[] = {
            {20, kFileOriginEnd, true, 100}, {121, kFileOriginEnd, false, 100}, {50, kFileOriginBegin, true, 50},
            {9, 0, true, 0},                 {30, kFileOriginBegin, true, 30},  {9, 7, true, 0},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(catalog->Seek(entry, c.offset, FileOrigin(c.origin)), c.moved) << c.origin << " " << c.offset;
            EXPECT_EQ(catalog->Position(entry), c.position) << c.origin << " " << c.offset;
        }
        EXPECT_TRUE(catalog->Close(entry));
    }

    TEST_F(AssetCatalogTest, APresentAssetOpensForReadingOnly)
    {
        for (FileOpenMode mode : {kFileModeWrite, kFileModeReadWrite, kFileModeAppend})
        {
            FileEntry entry("res:logo");
            EXPECT_FALSE(catalog->Open(entry, mode, 0)) << mode;
            // A refused open must leave nothing behind in the entry, so there is nothing for Close
            // to close.
            EXPECT_FALSE(catalog->Close(entry)) << mode;  // nothing was opened
        }
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, "res:logo"));  // the asset is untouched
        EXPECT_EQ(text, "0123456789");
    }

    TEST_F(AssetCatalogTest, OnlyPathsBeginningWithTheExactRootAreServed)
    {
        // The three names differ from the root in letter case, lack its colon, or contain it
        // further along; none of them counts as a match.
        for (const char* path : {"Res:logo", "reslogo", "xres:logo"})
            EXPECT_FALSE(catalog->HandlesPath(path)) << path;
        EXPECT_TRUE(catalog->HandlesPath("res:logo"));
    }

    TEST_F(AssetCatalogTest, AFailedLookupSetsNoErrorCode)
    {
        FileEntry entry("res:missing");
        // Set explicitly so that the check below shows the failed opens left the field alone.
        entry.error = kFileErrorNone;
        EXPECT_FALSE(catalog->Open(entry, kFileModeRead, 0));
        EXPECT_FALSE(catalog->Open(entry, kFileModeWrite, 0));
        EXPECT_EQ(entry.error, kFileErrorNone);
        EXPECT_EQ(catalog->Size(entry), 0u);
        EXPECT_FALSE(catalog->Exists(entry));
        // With the assets folder present, a missing name prints nothing; the console line belongs
        // to the case where the folder itself is absent.
        EXPECT_TRUE(Printed().empty());
    }

    TEST_F(AssetCatalogTest, TheHostMountsAndUnmountsTheProcessCatalog)
    {
        // The fixture's catalog serves the same root and would answer in place of the process-wide
        // one. TearDown unmounts it a second time, so Unmount has to accept a handler that is no
        // longer mounted.
        GetFileSystem()->Unmount(catalog.get());
        MountAssetCatalogFileSystem(Temp("assets"));
        EXPECT_TRUE(FileOrDirectoryExists("res:logo"));
        UnmountAssetCatalogFileSystem();
        // With neither catalog mounted, the path falls through to the local handler.
        EXPECT_STREQ(FileEntry("res:logo").handler->GetName(), "Local");

        // Without data assets every lookup prints its line with the asset's name.
        MountAssetCatalogFileSystem(Temp("no-such-folder"));
        EXPECT_FALSE(FileOrDirectoryExists("res:logo"));
        EXPECT_EQ(GetFileLength("res://logo"), 0u);
        EXPECT_EQ(Printed(), std::vector<std::string>(2, "Asset catalog file system is since iOS9 (path: \"logo\")\n"));
        UnmountAssetCatalogFileSystem();
    }
}
