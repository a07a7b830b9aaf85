/*
 * Checks the life of the data store's records, from loading through commit to unloading.
 * LoadSystem writes a system's files and loads them, which puts the hash in the pending set;
 * CommitPendingSets then moves it to the loaded set. The tests that unload commit first, because
 * the bulk unload works on the loaded hashes. The last two tests cover the albedo and emission
 * buffers, made on first use, and the sorted hash set with its content hash.
 */
#include <gtest/gtest.h>

#include "Kits/GI/Tests/Support/GIFixtures.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
using namespace kgi::fixtures;

class DataStoreTest : public GITest
{
protected:
  // Writes a system's files under `hash` and loads all four kinds.
  bool LoadSystem(const Hash128& hash, int width = 8, int height = 4)
  {
    SystemFixture fixture;
    fixture.system = GuidOf(hash);
    fixture.outputWidth = width;
    fixture.outputHeight = height;
    WriteSystemFiles(Temp("GI/s"), GuidOf(hash), fixture);
    // Stops at the first kind that fails, so true means that all four are in the record.
    return store.LoadSystemInputWorkspace(Temp("GI/s"), hash) && store.LoadSystemVisibility(Temp("GI/s"), hash) &&
           store.LoadSystemCore(Temp("GI/s"), hash) && store.LoadSystemAlbedoWorkspace(Temp("GI/s"), hash);
  }

  RadiosityDataManager store;
  // The three differ in their first byte and sort as a, b, c.
  const Hash128 a = HashFromText("01000000000000000000000000000000");
  const Hash128 b = HashFromText("02000000000000000000000000000000");
  const Hash128 c = HashFromText("03000000000000000000000000000000");
};

TEST_F(DataStoreTest, AHashLoadedTwiceBeforeACommitIsOneLoadedEntry)
{
  ASSERT_TRUE(LoadSystem(a));
  ASSERT_TRUE(LoadSystem(a));
  EXPECT_TRUE(store.GetLoadedSystems().empty());
  store.CommitPendingSets();
  EXPECT_EQ(store.GetLoadedSystems().size(), 1u);
  EXPECT_TRUE(store.GetPendingSystems().empty());
  SystemRadiosityData* record = store.FindSystemData(a);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->inputWorkspace, nullptr);
  EXPECT_NE(record->visibility, nullptr);
  EXPECT_NE(record->systemCore, nullptr);
  EXPECT_NE(record->albedoWorkspace, nullptr);
  EXPECT_NE(record->albedoWorkspace->blocks[1].data, nullptr) << "the albedo workspace is read with mask 1";
  EXPECT_EQ(record->systemCore->blocks[1].data, nullptr) << "the core is read with mask 0";
}

TEST_F(DataStoreTest, UnloadingAnAbsentHashDoesNothing)
{
  ASSERT_TRUE(LoadSystem(a));
  store.CommitPendingSets();
  // The content hash stands for the whole set, so an equal value afterwards shows that no entry
  // came or went.
  const Hash128 before = store.GetLoadedSystems().GetContentHash();
  store.UnloadSystem(b);
  store.UnloadProbeSet(b);
  EXPECT_EQ(store.GetLoadedSystems().GetContentHash(), before);
  EXPECT_NE(store.FindSystemData(a), nullptr);
}

TEST_F(DataStoreTest, OnlyTheLoadedHashesTheNewSetLacksAreUnloaded)
{
  ASSERT_TRUE(LoadSystem(a));
  ASSERT_TRUE(LoadSystem(b));
  ASSERT_TRUE(LoadSystem(c));
  // Uses the same hash as system a on purpose: systems and probe sets are kept apart, so unloading
  // one kind must not touch the other.
  WriteProbeSetFile(Temp("GI/s"), GuidOf(a), ProbeSetFixture{kgi::Guid{7, 7}, 2});
  ASSERT_TRUE(store.LoadProbeSet(Temp("GI/s"), a));
  store.CommitPendingSets();

  SortedHashSet<> required(kMemGI);
  // Added out of order. The set sorts its entries, so its content hash can still equal that of the
  // loaded set below.
  required.Add(c);
  required.Add(a);
  store.UnloadSystemsNotIn(required);
  EXPECT_NE(store.FindSystemData(a), nullptr);
  EXPECT_EQ(store.FindSystemData(b), nullptr);
  EXPECT_NE(store.FindSystemData(c), nullptr);
  EXPECT_EQ(store.GetLoadedSystems().GetContentHash(), required.GetContentHash());

  SortedHashSet<> none(kMemGI);
  // An empty required set unloads every loaded probe set.
  store.UnloadProbeSetsNotIn(none);
  EXPECT_EQ(store.FindProbeSetData(a), nullptr);
  EXPECT_TRUE(store.GetLoadedProbeSets().empty());
}

TEST_F(DataStoreTest, AlbedoAndEmissionBuffersAreMadeTogetherAtHalfTheOutputSize)
{
  ASSERT_TRUE(LoadSystem(a, 8, 4));
  SystemRadiosityData* record = store.FindSystemData(a);
  int width = 0, height = 0;
  ASSERT_TRUE(record->GetAlbedoSize(width, height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(record->emissionBuffer, nullptr);
  uint8_t* albedo = record->GetAlbedoBuffer();
  ASSERT_NE(albedo, nullptr);
  ASSERT_NE(record->emissionBuffer, nullptr) << "both are made on the first use";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(albedo) % 16, 0u);
  // 4 x 2 texels of 4 bytes make 32 bytes, and a new buffer is all zero.
  EXPECT_EQ(std::vector<uint8_t>(albedo, albedo + 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(record->GetEmissionBuffer(), record->emissionBuffer);

  SystemRadiosityData empty;
  EXPECT_EQ(empty.GetAlbedoBuffer(), nullptr) << "no system core";
  EXPECT_FALSE(empty.GetAlbedoSize(width, height));
}

TEST_F(DataStoreTest, TheContentHashChainsTheSortedHashes)
{
  SortedHashSet<> set(kMemGI), reversed(kMemGI), empty(kMemGI);
  set.Add(a);
  set.Add(b);
  reversed.Add(b);
  reversed.Add(a);
  // A duplicate, which must not change the content hash.
  reversed.Add(b);
  EXPECT_EQ(set.GetContentHash(), reversed.GetContentHash());
  // The empty set gives the value the chain starts from, a default Hash128.
  EXPECT_EQ(empty.GetContentHash(), Hash128());
  Hash128 chained;
  // Each call continues from the value already in chained and overwrites it, so the order of the
  // two calls matters and must be the sorted one.
  ComputeHash128(a.bytes(), 16, chained);
  ComputeHash128(b.bytes(), 16, chained);
  EXPECT_EQ(set.GetContentHash(), chained);
  EXPECT_TRUE(set.Remove(a));
  // The second removal finds nothing and says so by returning false.
  EXPECT_FALSE(set.Remove(a));
  EXPECT_EQ(set.size(), 1u);
}
} // namespace
