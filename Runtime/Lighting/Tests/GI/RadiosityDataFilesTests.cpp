/*
 * Checks how the data store locates GI files in a scene folder or an archive, and how it answers
 * missing or damaged ones. The tests put fixture bytes under a path built from one shared hash,
 * call a load method and then inspect the record the store keeps for that hash. Refused loads are
 * also recognised by the exact text of their log message. A successful load leaves its hash in a
 * pending set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/GI/Tests/Support/GIFixtures.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
using namespace kgi::fixtures;

class DataFilesTest : public GITest
{
protected:
  void SetUp() override
  {
    GITest::SetUp();
    system.system = kgi::Guid{0x1111, 0x2222};
    system.outputWidth = 4;
    system.outputHeight = 2;
  }
  // Compares whole messages, so the quotes, the full stop and the final newline must match too.
  bool Contains(const std::string& message)
  {
    const std::vector<std::string> logged = Logged();
    return std::find(logged.begin(), logged.end(), message) != logged.end();
  }
  // Overwrites four bytes in host byte order. The vector must already hold offset + 4 bytes, as
  // nothing is resized.
  void Patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

  const Hash128 hash = HashFromText("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
  // The first two digits of the hash name the subfolder, so this text must change together with
  // the hash above.
  const std::string relative = "0a/0a1b2c3d4e5f60718293a4b5c6d7e8f9";
  SystemFixture system;
  RadiosityDataManager store;
};

TEST_F(DataFilesTest, ASceneReadsItsFilesFromItsGIFolderByHash)
{
  EXPECT_EQ(GIFileRelativeName(hash, "iws.neo"), relative + ".iws.neo");
  // The path is built from the Guid form of the hash and must end in the same relative name as the
  // one built from the hash itself.
  const std::string path = GIFilePath(Temp("Data/GI/level0"), GuidOf(hash), "iws.neo");
  EXPECT_EQ(path, Temp("Data/GI/level0/" + relative + ".iws.neo"));
  ASSERT_TRUE(WriteFile(path, InputWorkspaceBytes(system.system)));
  ASSERT_TRUE(WriteFile(GIFilePath(Temp("Data/GI/level0"), GuidOf(hash), "vis"), VisibilityBytes(8)));
  // The folder is relative: it is made absolute through the file system.
  EXPECT_TRUE(store.LoadSystemInputWorkspace("Data/GI/level0", hash));
  EXPECT_TRUE(store.LoadSystemVisibility("Data/GI/level0", hash));
  SystemRadiosityData* record = store.FindSystemData(hash);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->inputWorkspace, nullptr);
  EXPECT_EQ(record->inputWorkspace->header.system, system.system);
  // Mask bit n goes with block n + 1 in these tests: mask 4 is bit 2 and fills blocks[3], while
  // blocks[1], which would need bit 0, stays null.
  EXPECT_NE(record->inputWorkspace->blocks[3].data, nullptr) << "the input workspace is read with mask 4";
  EXPECT_EQ(record->inputWorkspace->blocks[1].data, nullptr);
  EXPECT_NE(record->visibility, nullptr);
  EXPECT_TRUE(Logged().empty());

  // No rsc.neo file was written for this hash, so the open fails. The message names the path
  // relative to the scene folder, not the absolute one.
  EXPECT_FALSE(store.LoadSystemCore("Data/GI/level0", hash));
  EXPECT_TRUE(Contains("Failed opening GI file: '" + relative + ".rsc.neo'.\n"));
  EXPECT_NE(store.FindSystemData(hash)->inputWorkspace, nullptr) << "a failed core leaves the record as it was";
}

TEST_F(DataFilesTest, ABundleSceneFindsItsFilesInTheBundlesLightmapsFolder)
{
  MemoryFileSystem archive("archive:");
  std::vector<uint8_t> bytes = InputWorkspaceBytes(system.system);
  archive.SetFileData(("archive:/CAB-x/Lightmaps/" + relative + ".iws.neo").c_str(), bytes.data(), bytes.size(),
                      false);
  GetFileSystem()->Mount(&archive);
  // The scene folder's GI/s part is replaced: the file is found under archive:/CAB-x/Lightmaps/
  // followed by the relative name.
  EXPECT_TRUE(store.LoadSystemInputWorkspace("archive:/CAB-x/GI/s", hash));
  EXPECT_TRUE(Logged().empty());
  EXPECT_FALSE(store.LoadSystemVisibility("archive:/CAB-x/GI/s", hash));
  EXPECT_TRUE(Contains("Failed opening GI file: '" + relative + ".vis'.\n"));
  // The archive is a local object, so it has to leave the file system before the test returns.
  GetFileSystem()->Unmount(&archive);
}

TEST_F(DataFilesTest, TheRightMagicWithAnotherKindsVersionIsAReadError)
{
  std::vector<uint8_t> bytes = SystemCoreBytes(system);
  // The version is the second 32-bit word, at offset 4. The first word is left alone, so the
  // refusal comes from the version.
  Patch32(bytes, 4, kgi::ProbeSetCore::kVersion);
  ASSERT_TRUE(WriteFile(GIFilePath(Temp("GI/s"), GuidOf(hash), "rsc.neo"), bytes));
  EXPECT_FALSE(store.LoadSystemCore("GI/s", hash));
  EXPECT_TRUE(Contains("Failed reading from: '" + relative + ".rsc.neo'.\n"));
  EXPECT_EQ(store.FindSystemData(hash), nullptr);
}

// The system core's companions, well-formed and damaged (a chart map of
// no area, either size 0 or below, is well-formed). Every damaged
// one is refused with the read error, unloads the record and asks for no
// large allocation (the file holds a few bytes).
TEST_F(DataFilesTest, TheNormalTextureAndChartMapAreCheckedBeforeTheyAreRead)
{
  const uint8_t texel[4] = {1, 2, 3, 4};
  struct Case
  {
    const char* name;
    std::vector<uint8_t> rnt, ecm;
    bool loads;
    const char* failing; // extension named by the read error
  } cases[] = {
      {"well formed", NormalTextureBytes(4, 2, texel), ChartMapBytes(4, 2, 3), true, nullptr},
      {"an empty chart map", NormalTextureBytes(4, 2, texel), ChartMapBytes(0, 5, 0), true, nullptr},
      {"a normal texture one texel short",
       [&] {
         std::vector<uint8_t> b = NormalTextureBytes(4, 2, texel);
         b.resize(b.size() - 4);
         return b;
       }(),
       ChartMapBytes(4, 2, 3), false, "rnt"},
      {"width x height past 32 bits", NormalTextureBytes(0, 0, texel), ChartMapBytes(4, 2, 3), false, "rnt"},
      {"a chart map of negative width", NormalTextureBytes(4, 2, texel), ChartMapBytes(0, 0, 0), true, nullptr},
      {"negative width and height", NormalTextureBytes(0, 0, texel), ChartMapBytes(4, 2, 3), false, "rnt"},
      {"a chart map past the end", NormalTextureBytes(4, 2, texel), ChartMapBytes(0, 0, 0), false, "ecm"},
  };
  // The patches address the cases by position, so reordering the table means renumbering them.
  // Offsets 0 and 4 hold the width and the height. 0x10000 x 0x10001 is 2^32 + 65536, which cut to
  // 32 bits looks like a mere 65536 texels.
  Patch32(cases[3].rnt, 0, 0x10000);
  Patch32(cases[3].rnt, 4, 0x10001);
  // -4 x 2 has no area, so this map counts as well-formed and loads without indices.
  Patch32(cases[4].ecm, 0, uint32_t(-4));
  Patch32(cases[4].ecm, 4, 2);
  // -65536 x -65536 is exactly 2^32, which is 0 in 32 bits. A check of the wrapped product alone
  // would take it for an empty texture.
  Patch32(cases[5].rnt, 0, uint32_t(-65536));
  Patch32(cases[5].rnt, 4, uint32_t(-65536));
  // The header claims a million entries, while the file ends right after its two sizes.
  Patch32(cases[6].ecm, 0, 1000);
  Patch32(cases[6].ecm, 4, 1000);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ClearRecords();
    const std::string folder = Temp("GI/case");
    ASSERT_TRUE(WriteFile(GIFilePath(folder, GuidOf(hash), "rsc.neo"), SystemCoreBytes(system)));
    ASSERT_TRUE(WriteFile(GIFilePath(folder, GuidOf(hash), "rnt"), c.rnt));
    ASSERT_TRUE(WriteFile(GIFilePath(folder, GuidOf(hash), "ecm"), c.ecm));
    // This one call also reads the normal texture and the chart map, so damage in either of them
    // fails the core.
    EXPECT_EQ(store.LoadSystemCore(folder, hash), c.loads);
    SystemRadiosityData* record = store.FindSystemData(hash);
    if (c.loads)
    {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->normalTexture->width, 4);
      // The 4 x 2 texture has 8 texels of 4 bytes. Byte 7 * 4 + 3 = 31 is the last one, and holds
      // texel[3].
      EXPECT_EQ(record->normalTexture->Texels()[7 * 4 + 3], 4);
      // A chart map file of 8 bytes is only its width and height, and exactly then there are no
      // indices.
      EXPECT_EQ(record->chartIndexMap->indices == nullptr, c.ecm.size() == 8);
      EXPECT_TRUE(store.GetPendingSystems().Contains(hash));
    }
    else
    {
      EXPECT_EQ(record, nullptr) << "the whole record is unloaded";
      EXPECT_FALSE(store.GetPendingSystems().Contains(hash));
      EXPECT_TRUE(Contains("Failed reading from: '" + relative + "." + c.failing + "'.\n"));
    }
    // Drops the record of a case that loaded, so that the next case starts without one.
    store.UnloadSystem(hash);
  }
  BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemGI);
  ASSERT_NE(allocator, nullptr);
  // The peak also counts memory that was freed again. Believing the header of case 3 would ask for
  // 65536 x 65537 x 4 bytes, about 16 GiB, against this limit of 64 MiB.
  EXPECT_LT(allocator->GetPeakAllocatedMemorySize(), size_t(64) << 20) << "no allocation sized by a damaged header";
}

TEST_F(DataFilesTest, ProbeSetCoresAreReadWithEveryBlock)
{
  // The fixture's Guid {5, 6} differs from the hash. The store finds the probe set by the hash it
  // was loaded with.
  ASSERT_TRUE(WriteProbeSetFile(Temp("GI/p"), GuidOf(hash), ProbeSetFixture{kgi::Guid{5, 6}, 3}));
  ASSERT_TRUE(store.LoadProbeSet("GI/p", hash));
  kgi::ProbeSetCore* core = store.FindProbeSetData(hash);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->header.probeCount, 3);
  for (const kgi::DataBlock& block : core->blocks)
    EXPECT_NE(block.data, nullptr);
  EXPECT_TRUE(store.GetPendingProbeSets().Contains(hash));
}
} // namespace
