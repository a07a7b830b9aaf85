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
            WriteText(Temp("secret"), "outside");
            catalog = std::make_unique<AssetCatalogFileSystemHandler>("res:", Temp("assets"));
            GetFileSystem()->Mount(catalog.get());
        }
        void TearDown() override
        {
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
        EXPECT_FALSE(FileOrDirectoryExists("res:a/../../secret"));
    }

    TEST_F(AssetCatalogTest, SeeksStayInsideTheAsset)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open("res:logo", kFileModeRead, 0));
        char buffer[4] = {};
        uint64_t read = 0;
        EXPECT_TRUE(file.Seek(3, kFileOriginEnd));
        EXPECT_TRUE(file.Read(4, buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "789");
        EXPECT_FALSE(file.Seek(-1, kFileOriginBegin));
        EXPECT_FALSE(file.Seek(11, kFileOriginEnd));
        EXPECT_FALSE(file.Seek(100, kFileOriginCurrent));
        EXPECT_FALSE(file.ReadAt(11, 1, buffer, &read));
        EXPECT_TRUE(file.Seek(5, FileOrigin(0)));
        EXPECT_TRUE(file.Read(2, buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "01"); // an unknown origin starts over
    }

    TEST_F(AssetCatalogTest, TheHostMountsAndUnmountsTheProcessCatalog)
    {
        GetFileSystem()->Unmount(catalog.get());
        MountAssetCatalogFileSystem(Temp("assets"));
        EXPECT_TRUE(FileOrDirectoryExists("res:logo"));
        UnmountAssetCatalogFileSystem();
        EXPECT_STREQ(FileEntry("res:logo").handler->GetName(), "Local");

        MountAssetCatalogFileSystem(Temp("no-such-folder"));
        std::string text;
        EXPECT_FALSE(ReadStringFromFile(&text, "res:logo"));
        EXPECT_EQ(Printed(), std::vector<std::string>{"Asset catalog file system is since iOS9 (path: \"res:logo\")\n"});
        UnmountAssetCatalogFileSystem();
    }
}
