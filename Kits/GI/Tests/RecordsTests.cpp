/*
 * Round-trips the kit's data records through memory: fixture bytes go into the Read* functions,
 * and the returned record, the stream position and the allocator's counts are checked. Damage
 * cases patch or cut good bytes at computed offsets and expect null. Every test runs with a
 * RecordingAllocator installed, so a record that a test or a failed read does not free fails that
 * test in TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/GI/Records.h"
#include "Kits/GI/Tests/Support/GIFixtures.h"

namespace
{
using namespace kgi;
using namespace kgi::fixtures;

class RecordsTest : public ::testing::Test
{
protected:
  void SetUp() override { InstallAllocator(&allocator); }
  // The allocator is uninstalled first, since it is a member that dies with the test object. A
  // live count other than 0 means that a block leaked.
  void TearDown() override
  {
    InstallAllocator(nullptr);
    EXPECT_EQ(allocator.live, 0);
  }
  RecordingAllocator allocator;
};

// Overwrites four bytes in host byte order; offset + 4 must lie within the vector.
void Patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

TEST_F(RecordsTest, ABlockIsLoadedWhenItIsAlwaysLoadedOrItsMaskBitIsSet)
{
  // Each row lists, per block, whether its data must be present. For iws, blocks[0] is there even
  // with mask 0, and mask 4 adds blocks[3]; for rsc, mask 2 adds blocks[2].
  struct Case
  {
    const char* kind;
    uint32_t mask;
    std::vector<bool> loaded;
  } cases[] = {
      {"iws", 4, {true, false, false, true, false, false}},
      {"iws", 0, {true, false, false, false, false, false}},
      {"rsc", 0, {true, false, false}},
      {"rsc", 2, {true, false, true}},
      {"taw", 1, {true, true}},
      {"rpc", 8, {false, true, false, false, false}},
      {"rpc", kAllBlocks, {true, true, true, true, true}},
  };
  SystemFixture system;
  system.system = GuidFromText("0a1b0000000000000000000000000001");
  // Without an instance the taw table in blocks[0] would have length 0 and fail the length check
  // below.
  system.instances.push_back(AlbedoInstance{Guid{1, 1}, 0, 0, 1, 1});
  ProbeSetFixture probes;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.kind) + " mask " + std::to_string(c.mask));
    const std::string kind = c.kind;
    std::vector<uint8_t> bytes = kind == "iws"   ? InputWorkspaceBytes(system.system)
                                 : kind == "rsc" ? SystemCoreBytes(system)
                                 : kind == "taw" ? AlbedoWorkspaceBytes(system)
                                                 : ProbeSetCoreBytes(probes);
    MemoryStream stream(bytes);
    const DataBlock* blocks = nullptr;
    void* record = nullptr;
    if (kind == "iws")
      blocks = static_cast<InputWorkspace*>(record = ReadInputWorkspace(stream, c.mask, bytes.size()))->blocks;
    else if (kind == "rsc")
      blocks = static_cast<SystemCore*>(record = ReadSystemCore(stream, c.mask, bytes.size()))->blocks;
    else if (kind == "taw")
      blocks = static_cast<AlbedoWorkspace*>(record = ReadAlbedoWorkspace(stream, c.mask, bytes.size()))->blocks;
    else
      blocks = static_cast<ProbeSetCore*>(record = ReadProbeSetCore(stream, c.mask, bytes.size()))->blocks;
    for (size_t i = 0; i < c.loaded.size(); ++i)
    {
      EXPECT_EQ(blocks[i].data != nullptr, c.loaded[i]) << "block " << i + 1;
      EXPECT_EQ(blocks[i].firstTag, i + 1) << "skipped blocks keep their tags";
      EXPECT_GT(blocks[i].length, 0);
      // Filler bytes are 0xA0 plus the block's tag, so blocks[2] holds 0xA3. The first taw block
      // holds the instance table instead and is left out.
      if (blocks[i].data && !(kind == "taw" && i == 0))
      {
        EXPECT_EQ(static_cast<uint8_t*>(blocks[i].data)[0], 0xA0 + i + 1);
      }
    }
    EXPECT_EQ(stream.position, bytes.size()) << "the last block was passed over, not left unread";
    if (kind == "iws")
      FreeInputWorkspace(static_cast<InputWorkspace*>(record));
    else if (kind == "rsc")
      FreeSystemCore(static_cast<SystemCore*>(record));
    else if (kind == "taw")
      FreeAlbedoWorkspace(static_cast<AlbedoWorkspace*>(record));
    else
      FreeProbeSetCore(static_cast<ProbeSetCore*>(record));
  }
}

TEST_F(RecordsTest, TheHeaderIsReadAsStored)
{
  SystemFixture fixture;
  fixture.system = GuidFromText("3f0900000000000000000000000000c2");
  // Width and height differ so that swapping them would show.
  fixture.outputWidth = 6;
  fixture.outputHeight = 10;
  fixture.directional = true;
  std::vector<uint8_t> bytes = SystemCoreBytes(fixture);
  MemoryStream stream(bytes);
  SystemCore* core = ReadSystemCore(stream, 0, bytes.size());
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->header.system, fixture.system);
  EXPECT_EQ(core->header.outputWidth, 6);
  EXPECT_EQ(core->header.outputHeight, 10);
  EXPECT_EQ(core->header.flags, kSystemCoreDirectional);
  FreeSystemCore(core);
}

// Damaged files: each is refused, frees what it took and never asks for a
// block the file cannot hold.
TEST_F(RecordsTest, DamagedContainersAreRefusedWithoutLargeAllocations)
{
  SystemFixture fixture;
  const std::vector<uint8_t> good = SystemCoreBytes(fixture);
  // Offset of the first block's length: 60 bytes, the last 4 of them the block's two 16-bit tags.
  const size_t firstLength = 8 + 48 + 4; // magic, version, header, tags
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", good},
      {"another kind's version", good},
      {"negative block length", good},
      {"block length past the end", good},
      {"skipped block length past the end", good},
      {"truncated in the last block", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
  };
  // Cases 2 and 3 patch the first block, which is loaded even with mask 0. Case 4 goes past its
  // length (4), its 8 filler bytes and the next tags (4) to the second block's length at offset
  // 76; that block is skipped, so skipping must check lengths too.
  Patch32(cases[0].bytes, 0, 0xAD105175u);
  Patch32(cases[1].bytes, 4, InputWorkspace::kVersion);
  Patch32(cases[2].bytes, firstLength, uint32_t(-16));
  Patch32(cases[3].bytes, firstLength, 0x7FFFFFF0u);
  Patch32(cases[4].bytes, firstLength + 4 + 8 + 4, 0x7FFFFFF0u);
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    allocator.largest = 0;
    MemoryStream stream(c.bytes);
    EXPECT_EQ(ReadSystemCore(stream, 0, c.bytes.size()), nullptr);
    // The fixture's blocks hold 8 bytes and a little more, so a request of 1024 or above could
    // only come from trusting a damaged length.
    EXPECT_LT(allocator.largest, 1024u);
    EXPECT_EQ(allocator.live, 0);
  }
}

TEST_F(RecordsTest, VisibilityDataIsOneBufferOfItsLength)
{
  std::vector<uint8_t> bytes = VisibilityBytes(40);
  MemoryStream stream(bytes);
  void* data = ReadVisibilityData(stream, bytes.size());
  ASSERT_NE(data, nullptr);
  // The buffer must be 16-byte aligned; byte 39 is the last of the 40 and shows that the whole
  // length was read.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
  EXPECT_EQ(static_cast<uint8_t*>(data)[39], 0x5A);
  FreeVisibilityData(data);

  // The length is the file's first field. As a signed value the first is -1; the second asks for
  // one byte more than the 40 that follow.
  for (uint32_t length : {uint32_t(-1), 41u})
  {
    std::vector<uint8_t> damaged = VisibilityBytes(40);
    Patch32(damaged, 0, length);
    MemoryStream damagedStream(damaged);
    EXPECT_EQ(ReadVisibilityData(damagedStream, damaged.size()), nullptr) << length;
  }
}

TEST_F(RecordsTest, AFailedBlockAllocationFailsTheReadAndFreesTheRest)
{
  std::vector<uint8_t> bytes = InputWorkspaceBytes(Guid{1, 2});
  // Every block allocation fails under this name, so the read stops at the first block it loads.
  // TearDown's live count then checks that the record was freed.
  allocator.failWhat = "DataBlock";
  MemoryStream stream(bytes);
  EXPECT_EQ(ReadInputWorkspace(stream, kAllBlocks, bytes.size()), nullptr);
}
} // namespace
