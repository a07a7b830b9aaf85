// The procedural output cache: folder and file names, a second load served
// from the cache without computing, materials that do not cache, and files
// that are short, cut or describe another size being deleted and their
// outputs computed alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Procedural/SubstanceCache.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/Tests/KitCallRecorder.h"
#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

namespace fs = std::filesystem;

namespace
{
class SubstanceCacheTest : public SubstanceTest
{
protected:
  // The file system has to exist before the caching manager is initialized on the new folder. Kit
  // calls are cleared last, so a test sees only its own.
  void SetUp() override
  {
    SubstanceTest::SetUp();
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kyvex-substance-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    CreateFileSystem();
    GetCachingManager().Initialize(root);
    ASSERT_NE(GetCachingManager().GetCurrentCache(), nullptr);
    GetKitCalls().Clear();
  }
  void TearDown() override
  {
    // The base fixture is torn down while the cache and file system still exist; the folder is
    // removed from disk once nothing uses it any more.
    SubstanceTest::TearDown();
    GetCachingManager().Shutdown();
    DestroyFileSystem();
    fs::remove_all(root);
  }
  ProceduralMaterial& Cached(int loadingBehavior = kSubstanceLoadingCached,
                             std::vector<uint32_t> outputs = {kSampleChecker, kSampleImage})
  {
    // The material is first made as not generated. The hash and the real loading behavior are set
    // before RebuildTextures, so the load under test already sees both.
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingNotGenerated, 0, outputs);
    SubstanceMaterialData& data = material.GetSubstanceData();
    // Every material gets the same hash, so a later one looks in the folder an earlier one filled.
    // Bytes 1 and 171 followed by fourteen zeros print as "1", "171" and fourteen "0" digits, the
    // name Folder uses.
    for (int i = 0; i < 16; ++i)
      data.m_Hash.bytes()[i] = uint8_t(i == 0 ? 1 : i == 1 ? 171 : 0);
    data.m_LoadingBehavior = loadingBehavior;
    material.RebuildTextures();
    EXPECT_TRUE(RunUntilIdle());
    return material;
  }
  std::string Folder() const { return root + "/KyvexCache/Shared/117100000000000000"; }
  std::vector<std::string> FolderContents() const
  {
    std::vector<std::string> names;
    if (fs::exists(Folder()))
      for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root;
};

TEST(SubstanceCacheNames, FilesAndFoldersAreNamedInDecimal)
{
  SubstanceOutputInfo output;
  // This value is above the signed 32-bit maximum, so the name comes out right only if the UID is
  // printed as unsigned.
  output.storedUID = 4000000000u;
  EXPECT_EQ(GetOutputCacheFileName(output), "4000000000.cache");
  SubstanceMaterialData data;
  EXPECT_EQ(GetSubstanceCacheFolderName(data), "0000000000000000");
  data.m_Hash.bytes()[0] = 1;
  data.m_Hash.bytes()[1] = 171;
  EXPECT_EQ(GetSubstanceCacheFolderName(data), "117100000000000000");
}

TEST_F(SubstanceCacheTest, ASecondLoadShowsTheCachedOutputsWithoutComputing)
{
  ProceduralMaterial& first = Cached();
  EXPECT_EQ(FolderContents(), (std::vector<std::string>{"100.cache", "101.cache", "__info"}));
  // The bytes are copied here, so they can be compared after the second material has added its own
  // uploads.
  const std::vector<uint8_t> generated = UploadsOf(TextureOf(first, 0)).back().bytes;

  GetKitCalls().Clear();
  ProceduralMaterial& second = Cached();
  EXPECT_TRUE(GetKitCalls().Read(&KitCallRecorder::queued).empty()) << "no output computed";
  // Exactly one upload means the cached pixels were the first thing shown, with no placeholder
  // before them.
  ASSERT_EQ(UploadsOf(TextureOf(second, 0)).size(), 1u);
  EXPECT_EQ(UploadsOf(TextureOf(second, 0)).back().bytes, generated);
  EXPECT_EQ(UploadsOf(TextureOf(second, 1)).size(), 1u);
}

TEST_F(SubstanceCacheTest, MaterialsThatAreNotCachedNeverTouchTheCache)
{
  Cached(kSubstanceLoadingGenerated);
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(SubstanceCacheTest, ABadFileIsDeletedAndOnlyItsOutputComputed)
{
  struct Case
  {
    const char* what;
    void (*spoil)(const std::string& path);
  };
  const Case cases[] = {
      {"shorter than the header", [](const std::string& path) { fs::resize_file(path, 10); }},
      {"pixels cut", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 1); }},
      {"another size",
       [](const std::string& path) {
         // Opening for both input and output keeps the existing contents. Output alone would
         // truncate the file, and this case would no longer differ from a short one.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(16);
         const uint32_t size = 4;
         file.write(reinterpret_cast<const char*>(&size), 4);
       }},
  };
  const std::vector<uint32_t> outputs = {kSampleChecker, kSampleImage, kSampleSolid};
  ProceduralMaterial& first = Cached(kSubstanceLoadingCached, outputs);
  // Taken while the file is still intact, as the size each rewritten file must return to.
  const uintmax_t fullSize = fs::file_size(Folder() + "/100.cache");
  for (const Case& c : cases)
  {
    c.spoil(Folder() + "/100.cache");
    GetKitCalls().Clear();
    ProceduralMaterial& again = Cached(kSubstanceLoadingCached, outputs);
    // One batch with one UID is expected: the first output, whose file was spoiled. The other two
    // must be served from their files.
    EXPECT_EQ(GetKitCalls().Read(&KitCallRecorder::queued),
              (std::vector<std::vector<unsigned int>>{{again.GetSubstanceData().outputs[0].linkedUID}}))
        << c.what;
    // The recomputed output is stored again at full size, which also gives the next case an intact
    // file to spoil.
    EXPECT_EQ(fs::file_size(Folder() + "/100.cache"), fullSize) << c.what << ": written again";
    for (size_t i = 0; i < outputs.size(); ++i)
      EXPECT_EQ(UploadsOf(TextureOf(again, i)).back().bytes, UploadsOf(TextureOf(first, i)).back().bytes) << c.what;
  }
}
} // namespace
