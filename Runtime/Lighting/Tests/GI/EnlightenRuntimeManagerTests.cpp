/*
 * Runs the realtime GI manager against small GI folders written to a temporary directory, and
 * checks what it sends to the kit, uploads and publishes. A test enters systems or probes into the
 * global lightmap settings, calls Load to bring the manager in line with them, then Update for
 * each frame. Work reaches the kit as queued commands, so a test flushes before it reads the kit's
 * contents, and compares command counts to show that something was or was not sent. The settings,
 * the meta pass hook and the installed manager are shared by the tests, which is why set-up and
 * tear-down reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Kits/GI/Rgbm.h"
#include "Kits/GI/Tests/Support/GIFixtures.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIAlbedoRendering.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/GI/HLRTManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
using namespace kgi::fixtures;

constexpr const char* kSetUpdateCounters = "SetUpdateCountersCommand";

// Every meta pass draws one flat colour over the whole target.
uint8_t gMetaColour[4] = {0, 0, 0, 0};
// Runs on across tests and is not reset, so a test compares it with a value taken earlier.
int gMetaPasses = 0;
// Stands in for real rendering, so the expected texel values are known in advance. Passes other
// than albedo come out opaque black and thus add no emission of their own.
bool FlatMetaPass(GIMetaPassKind kind, int width, int height, const std::vector<GIMetaObject>&, int, uint8_t* rgba)
{
  ++gMetaPasses;
  const uint8_t black[4] = {0, 0, 0, 255};
  for (int texel = 0; texel < width * height; ++texel)
    std::memcpy(rgba + texel * 4, kind == GIMetaPassKind::kAlbedo ? gMetaColour : black, 4);
  return true;
}

// A scene's GI: systems of one 16 x 16 atlas written into a GI folder and
// entered into the active lightmap settings' scene mapping.
class GIRuntimeTest : public GITest
{
protected:
  void SetUp() override
  {
    GITest::SetUp();
    // The settings outlive a test, so they are put back to a known state before the manager is
    // created and again at the end.
    ResetSettings();
    InitializeEnlightenRuntime();
    manager = GetEnlightenRuntimeManager();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override
  {
    // The manager goes first, while the renderers and probes it was given still exist; the objects
    // are destroyed after it.
    CleanupEnlightenRuntime();
    // The hook is global too; left in place, it would keep drawing flat colours in later tests.
    SetGIMetaPassRenderer(nullptr);
    for (Object* object : made)
      DeleteSingleObject(object);
    ResetSettings();
    GITest::TearDown();
  }
  static void ResetSettings()
  {
    LightmapSettings& settings = GetLightmapSettings();
    settings.m_EnlightenSceneMapping = EnlightenSceneMapping();
    settings.m_GISettings = GISettings();
    settings.m_RuntimeCPUUsage = 25;
    settings.lightProbes = PPtr<LightProbes>();
    settings.SetRealtimeLightmapTextures(nullptr, 0);
  }

  // The second word tells the kinds of hash apart, so a system's data, kit and instance hashes
  // differ even for the same n.
  static Hash128 Hash(uint64_t first, uint64_t second)
  {
    Hash128 hash;
    hash.u64[0] = first;
    hash.u64[1] = second;
    return hash;
  }
  // System n: data hash (n, 1), kit GUID (n, 2), 4 x 4 texels at (4n, 0).
  static Hash128 DataHash(int n) { return Hash(uint64_t(n), 1); }
  static Hash128 KitHash(int n) { return Hash(uint64_t(n), 2); }
  static Hash128 InstanceHash(int n) { return Hash(uint64_t(n), 3); }
  static Hash128 SecondInstanceHash(int n) { return Hash(uint64_t(n), 4); }

  // Writes system n's files (unless `write` is false) and appends it, with
  // one renderer, to the mapping's single atlas.
  void AddSystem(int n, bool directional = false, bool write = true)
  {
    SystemFixture fixture;
    fixture.system = GuidOf(KitHash(n));
    fixture.outputWidth = 4;
    fixture.outputHeight = 4;
    fixture.directional = directional;
    // A different normal byte for each system lets a test see whose texels landed where: system 1
    // writes 11.
    fixture.normal[0] = uint8_t(10 + n);
    // The albedo workspace knows two instances, but just the first gets a renderer here. The
    // second is left for a test that adds another renderer to the same system.
    fixture.instances.push_back(kgi::AlbedoInstance{GuidOf(InstanceHash(n)), 0, 0, 2, 1});
    fixture.instances.push_back(kgi::AlbedoInstance{GuidOf(SecondInstanceHash(n)), 0, 1, 2, 1});
    if (write)
    {
      ASSERT_TRUE(WriteSystemFiles(Temp("GI/scene"), GuidOf(DataHash(n)), fixture));
    }
    EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
    // The atlas is made with the first system and reused by later ones, so they all carry one
    // atlas hash and share one texture set.
    if (mapping.GetSystemAtlases().empty())
    {
      EnlightenSystemAtlasInformation atlas;
      atlas.atlasSize = 16;
      atlas.atlasHash = Hash(99, 99);
      atlas.firstSystemId = 0;
      mapping.GetSystemAtlases().push_back(atlas);
    }
    Kyvex::Component* renderer = CreateObjectFromCode<Kyvex::Component>();
    // `made` is what TearDown destroys; `renderers` keeps the order of the AddSystem calls, so
    // renderers[0] belongs to the first system added.
    made.push_back(renderer);
    renderers.push_back(renderer);
    EnlightenRendererInformation record;
    record.renderer.SetInstanceID(renderer->GetInstanceID());
    record.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    // Taken before the push below, so the current size is the index this system is about to get.
    // The renderer index further down works the same way.
    record.systemId = int32_t(mapping.GetSystems().size());
    record.instanceHash = InstanceHash(n);
    EnlightenSystemInformation system;
    system.rendererIndex = uint32_t(mapping.GetRenderers().size());
    system.rendererSize = 1;
    system.atlasIndex = 0;
    // Places the systems side by side in the top row; at 4 texels each, a 16-texel atlas has room
    // for n from 0 to 3.
    system.atlasOffsetX = 4 * n;
    system.atlasOffsetY = 0;
    system.inputSystemHash = KitHash(n);
    system.radiositySystemHash = DataHash(n);
    mapping.GetRenderers().push_back(record);
    mapping.GetSystems().push_back(system);
    mapping.RebuildRendererLookup();
  }
  // Drops every system but the first `keep` from the mapping.
  void KeepSystems(size_t keep)
  {
    // Cutting both arrays to the same length is right because AddSystem gives each system exactly
    // one renderer, at the same index. The manager does not learn of the change until the next
    // LoadGIData.
    EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
    mapping.GetSystems().resize(keep);
    mapping.GetRenderers().resize(keep);
    if (keep == 0)
      mapping.GetSystemAtlases().clear();
    mapping.RebuildRendererLookup();
  }

  void Load() { manager->LoadGIData(Temp("GI/scene").c_str()); }
  // Valid only after a load, since the manager has no kit before that. Call it anew after an
  // Update that may replace the kit instead of keeping the reference.
  HLRTManager& Kit() { return *manager->GetUpdateManager(); }
  uint64_t Commands(const char* what) { return Kit().GetCommandCount(what); }
  int CountLogged(const std::string& text)
  {
    const std::vector<std::string> logged = Logged();
    return int(std::count_if(logged.begin(), logged.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  // Gives null when the slot's ID leads to no loaded Texture2D.
  static Texture2D* SlotTexture(const AtlasTextureSet& set, int slot)
  {
    return dynamic_cast<Texture2D*>(FindLoadedObject(set.textures[slot]));
  }
  // Points at the texture's image data in main memory, which the systems write to directly, so
  // values can be read without asking the graphics device.
  static const uint8_t* Texels(const AtlasTextureSet& set, int slot)
  {
    Texture2D* texture = SlotTexture(set, slot);
    return texture != nullptr ? texture->GetImageData()->GetData() : nullptr;
  }

  EnlightenRuntimeManager* manager = nullptr;
  std::vector<Object*> made;
  std::vector<Kyvex::Component*> renderers;
};

TEST_F(GIRuntimeTest, SetUpInstallsTheManagerAndTheFrameHook)
{
  EXPECT_EQ(GetIEnlighten(), manager);
  EXPECT_TRUE(IsEnlightenRuntimeAvailable());
  EXPECT_NE(GetPlayerLoopHooks().slots[kHookGlobalIlluminationUpdate], nullptr);
  EXPECT_EQ(manager->GetUpdateManager(), nullptr) << "no kit before GI data are loaded";
  manager->Update(); // does nothing
  CleanupEnlightenRuntime();
  EXPECT_EQ(GetIEnlighten(), nullptr);
  EXPECT_FALSE(IsEnlightenRuntimeAvailable());
  // The slot is still filled after the cleanup, so the hook itself has to cope with there being no
  // manager. TearDown then runs the cleanup a second time, which must do no harm either.
  GetPlayerLoopHooks().slots[kHookGlobalIlluminationUpdate](); // harmless once the manager is gone
}

TEST_F(GIRuntimeTest, WorkerCountsFollowTheCPUUsage)
{
  struct Case
  {
    int processors, usage, expected;
  };
  // The count is the processors times the usage, held between 1 and the processor count: 8 at 25 %
  // gives 2, 8 at 0 % is raised to 1, and 8 at 250 % is cut to 8.
  for (const Case& c : {Case{8, 0, 1}, Case{8, 100, 8}, Case{8, 25, 2}, Case{1, 100, 1}, Case{8, 250, 8}})
  {
    GetLightmapSettings().m_RuntimeCPUUsage = c.usage;
    // Builds a separate manager with a given processor count, so the result does not depend on the
    // machine running the test.
    EXPECT_EQ(EnlightenRuntimeManager(c.processors).GetWorkerThreadCount(), c.expected)
        << c.processors << " processors at " << c.usage << " %";
  }
}

TEST_F(GIRuntimeTest, ASceneLoadedTwiceChangesNothing)
{
  AddSystem(0);
  AddSystem(1);
  Load();
  ASSERT_NE(manager->GetUpdateManager(), nullptr);
  // Adding is a queued command; without the flush the kit's count could still be behind the
  // manager's.
  Kit().Flush();
  EXPECT_EQ(Kit().GetSystemCount(), 2u);
  EXPECT_EQ(manager->GetSystems().size(), 2u);
  ASSERT_NE(manager->FindSystem(KitHash(1)), nullptr);
  EXPECT_EQ(manager->GetAlbedoRefreshRequests().size(), 2u) << "every added system asks for its albedo";

  const uint64_t counters = Commands(kSetUpdateCounters);
  const uint64_t added = Commands("AddSystemCommand");
  // The mapping is unchanged, so the second load finds both systems present and must send nothing.
  Load();
  EXPECT_EQ(Commands(kSetUpdateCounters), counters);
  EXPECT_EQ(Commands("AddSystemCommand"), added);
  EXPECT_EQ(manager->GetSystems().size(), 2u);
}

TEST_F(GIRuntimeTest, ASceneWithoutSystemsOrProbesGivesAnEmptyKit)
{
  Load();
  // A scene with nothing in it still gets a kit, so later calls need no special case for it.
  ASSERT_NE(manager->GetUpdateManager(), nullptr);
  Kit().Flush();
  EXPECT_EQ(Kit().GetSystemCount(), 0u);
  EXPECT_EQ(Kit().GetProbeSetCount(), 0u);
  EXPECT_TRUE(manager->GetSystems().empty());
  EXPECT_TRUE(manager->GetProbeSets().empty());
  EXPECT_TRUE(manager->GetProbeOutput().empty());
  EXPECT_TRUE(manager->GetAlbedoRefreshRequests().empty());
  EXPECT_TRUE(manager->GetAtlasTextureSets().empty());
}

TEST_F(GIRuntimeTest, UnloadingRemovesExactlyTheSystemsThatLeftAndFlushesBeforeFreeing)
{
  for (int n = 0; n < 3; ++n)
    AddSystem(n);
  Load();
  KeepSystems(1);
  // Taken before the unload, since the check concerns the flushes made by the unload itself.
  const uint64_t flushes = Kit().GetFlushCount();
  manager->LoadGIData("");
  // The kit may still be working with a system's data. Each removal therefore waits for the kit
  // before the data are freed, and two removed systems cost two flushes.
  EXPECT_EQ(Kit().GetFlushCount() - flushes, 2u) << "one flush per removed system";
  EXPECT_NE(manager->GetDataManager().FindSystemData(DataHash(0)), nullptr);
  EXPECT_EQ(manager->GetDataManager().FindSystemData(DataHash(1)), nullptr);
  EXPECT_EQ(manager->GetDataManager().FindSystemData(DataHash(2)), nullptr);
  // Brings the kit up to date, so that its own count can be compared with the manager's.
  Kit().Flush();
  EXPECT_EQ(Kit().GetSystemCount(), 1u);
  EXPECT_NE(manager->FindSystem(KitHash(0)), nullptr);
  EXPECT_EQ(manager->FindSystem(KitHash(1)), nullptr);
}

TEST_F(GIRuntimeTest, AMissingFileLogsOncePerLoadAndTheOthersAreAdded)
{
  AddSystem(0);
  AddSystem(1, false, false); // no files
  const std::string text = "Failed loading system data for hash: 0x" + Hash128ToString(DataHash(1));
  Load();
  EXPECT_EQ(CountLogged(text), 1);
  Kit().Flush();
  EXPECT_EQ(Kit().GetSystemCount(), 1u);
  EXPECT_NE(manager->FindSystem(KitHash(0)), nullptr);
  // System 0 is already loaded and stays as it is; the one that failed was not remembered as
  // loaded, so it is tried and reported again.
  Load();
  EXPECT_EQ(CountLogged(text), 2) << "the next load tries again";
}

TEST_F(GIRuntimeTest, ABounceScaleChangeSendsTheWorkerPropertiesOnce)
{
  AddSystem(0);
  Load();
  // Lets the first frame send its initial properties, so that the counts below start from a
  // settled state.
  manager->Update();
  const uint64_t properties = Commands("WorkerPropertiesCommand");
  const uint64_t counters = Commands(kSetUpdateCounters);
  manager->Update();
  EXPECT_EQ(Commands("WorkerPropertiesCommand"), properties) << "nothing changed";

  GetLightmapSettings().m_GISettings.m_BounceScale = 0.5f;
  manager->Update();
  manager->Update();
  // Two updates follow the change but one command is sent: the manager compares with what it sent
  // last, not with a default.
  EXPECT_EQ(Commands("WorkerPropertiesCommand"), properties + 1);
  EXPECT_EQ(Commands(kSetUpdateCounters), counters + 1);
  const kgi::WorkerProperties sent = Kit().GetWorkerProperties();
  EXPECT_FLOAT_EQ(sent.bounceScale, 0.5f);
  EXPECT_FLOAT_EQ(sent.convergenceThreshold, 0.2f);
}

TEST_F(GIRuntimeTest, AChangedCPUUsageReplacesTheKitAndItsContents)
{
  AddSystem(0);
  Load();
  manager->Update();
  GetLightmapSettings().m_RuntimeCPUUsage = 100;
  manager->Update();
  EXPECT_EQ(manager->GetWorkerThreadCountInUse(), manager->GetWorkerThreadCount());
  Kit().Flush();
  EXPECT_EQ(Kit().GetSystemCount(), 1u) << "the new kit gets the loaded systems";
  // Counts belong to a kit, and the new one starts from zero. The single add is the loaded system
  // being handed over, without a new load.
  EXPECT_EQ(Commands("AddSystemCommand"), 1u);
}

TEST_F(GIRuntimeTest, SystemsOfOneAtlasShareOneTextureSetReleasedAFrameAfterTheLastGoes)
{
  AddSystem(0);
  AddSystem(1);
  Load();
  ASSERT_EQ(manager->GetAtlasTextureSets().size(), 1u);
  // The map holds a pointer to the set, so this reference stays good until the set is released
  // near the end of the test.
  AtlasTextureSet& set = *manager->GetAtlasTextureSets().begin()->second;
  // One reference for each output a system binds; both systems bind just output 0.
  EXPECT_EQ(set.referenceCount.load(), 2);
  EXPECT_NE(set.textures[0], 0);
  EXPECT_EQ(set.textures[1], 0) << "output 0 only makes the slot-0 texture";
  EXPECT_EQ(set.textures[2], 0);
  Texture2D* texture = SlotTexture(set, 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetDataWidth(), 16);
  EXPECT_EQ(texture->GetName(), std::string("Kyvex GI SystemTex RGBM"));
  // Four texels into the first row at 4 bytes each, so 16 bytes past the start of the shared
  // texture.
  EXPECT_EQ(manager->FindSystem(KitHash(1))->GetOutputPointer(0), Texels(set, 0) + 4 * 4)
      << "system 1 writes at its offset (4, 0)";

  KeepSystems(1);
  manager->LoadGIData("");
  manager->Update();
  ASSERT_EQ(manager->GetAtlasTextureSets().size(), 1u);
  // The remaining system keeps the set alive through the update, with one reference less.
  EXPECT_EQ(set.referenceCount.load(), 1);

  // Copied now, because the set will be gone by the time the ID is looked up.
  const int textureID = set.textures[0];
  KeepSystems(0);
  manager->LoadGIData("");
  // The last reference is gone but the set is still there: unloading drops the count, and the next
  // Update does the release.
  EXPECT_EQ(manager->GetAtlasTextureSets().size(), 1u);
  manager->Update();
  EXPECT_TRUE(manager->GetAtlasTextureSets().empty());
  EXPECT_EQ(FindLoadedObject(textureID), nullptr);
  EXPECT_EQ(CountLogged("Attempting to release atlas texture"), 0);
}

TEST_F(GIRuntimeTest, ADirectionalSystemGetsTheSlotOneAndDirectionalityTextures)
{
  AddSystem(0);
  AddSystem(1, true);
  Load();
  AtlasTextureSet& set = *manager->GetAtlasTextureSets().begin()->second;
  // System 0 binds output 0, and the directional system 1 binds outputs 0 and 1, which makes 1 + 2
  // = 3.
  EXPECT_EQ(set.referenceCount.load(), 3) << "outputs 0 and 1 of one system add two";
  ASSERT_NE(SlotTexture(set, 1), nullptr);
  ASSERT_NE(SlotTexture(set, 2), nullptr);
  EXPECT_EQ(SlotTexture(set, 2)->GetName(), std::string("Kyvex GI SystemTex Directionality"));
  EXPECT_TRUE(set.dirty[1] && set.dirty[2]);
  const uint8_t* normals = Texels(set, 2);
  // The index is (y * 16 + x) * 4 for an atlas 16 texels wide. System 1 covers x from 4 to 7 and y
  // from 0 to 3, so the first and last texel of its block are checked, and then (3, 0) just
  // outside it.
  EXPECT_EQ(normals[(0 * 16 + 4) * 4], 11) << "system 1's normals at its offset";
  EXPECT_EQ(normals[(3 * 16 + 7) * 4], 11);
  EXPECT_EQ(normals[(0 * 16 + 3) * 4], 0) << "system 0 has no directional output";
  manager->Update();
  EXPECT_FALSE(set.dirty[1] || set.dirty[2]) << "uploaded after the step";
}

TEST_F(GIRuntimeTest, PublishingGivesEveryAtlasItsTexturesOrBlackWithOneWarning)
{
  AddSystem(0, false, false); // the atlas's first system has no data
  AddSystem(1);
  Load();
  const LightmapSettings& settings = GetLightmapSettings();
  ASSERT_EQ(settings.dynamicLightmaps.size(), 1u);
  const std::string warning = "GI output for inputsystem: " + Hash128ToString(KitHash(0)) + " (" +
                              Hash128ToString(DataHash(0)) + ") is missing.";
  EXPECT_EQ(CountLogged(warning), 1);
  // The atlas is represented by its first system; as that one has no data, black is published
  // although system 1 has output in the same atlas.
  EXPECT_EQ(settings.dynamicLightmaps[0].lightmap, GetBuiltinBlackTextureID());
  EXPECT_EQ(settings.dynamicLightmaps[0].normal, GetBuiltinBlackTextureID());

  // With its first system present the atlas publishes its own texture.
  GetLightmapSettings().m_EnlightenSceneMapping.GetSystemAtlases()[0].firstSystemId = 1;
  // Publishes again without a load, so the warning count would rise here if the atlas still lacked
  // its first system.
  manager->PublishOutputTextures();
  EXPECT_EQ(CountLogged(warning), 1);
  const AtlasTextureSet& set = *manager->GetAtlasTextureSets().begin()->second;
  EXPECT_EQ(settings.dynamicLightmaps[0].lightmap, SlotTexture(set, 0)->GetTextureID());
  // System 1 is not directional, so no directionality texture exists and black takes its place
  // even though the lightmap is real.
  EXPECT_EQ(settings.dynamicLightmaps[0].directionality, GetBuiltinBlackTextureID());
}

// A scene's light probes: `count` probes in one set of the data hash (7, 1).
LightProbes* MakeLightProbes(int count, std::vector<Object*>& made)
{
  LightProbes* probes = CreateObjectFromCode<LightProbes>();
  made.push_back(probes);
  LightProbeData data;
  for (int i = 0; i < count; ++i)
    data.positions.push_back(Vector3f(float(i), 0, 0));
  ProbeSetIndex set;
  // The same two words as Hash(7, 1), the name under which the tests write the probe set file; if
  // they differ, the load will not find it.
  set.hash.u64[0] = 7;
  set.hash.u64[1] = 1;
  set.offset = 0;
  set.size = count;
  data.probeSets.push_back(set);
  probes->SetData(std::move(data), dynamic_array<SphericalHarmonicsL2>());
  // Replaces the probes that were active before. Those stay in `made` and live until TearDown.
  GetLightmapSettings().lightProbes = PPtr<LightProbes>(probes);
  return probes;
}

TEST_F(GIRuntimeTest, AProbeSetLargerThanItsPlaceInTheBufferIsRefused)
{
  // The data file claims 5 probes where the scene has 2: the kit would write
  // past the probe output buffer.
  LightProbes* probes = MakeLightProbes(2, made);
  ASSERT_TRUE(WriteProbeSetFile(Temp("GI/scene"), GuidOf(Hash(7, 1)), ProbeSetFixture{kgi::Guid{7, 2}, 5}));
  Load();
  // The buffer is sized from the scene's 2 probes, not from the 5 in the file.
  EXPECT_EQ(manager->GetProbeOutput().size(), 2u);
  EXPECT_EQ(CountLogged("Error adding probe set: Failed to allocate probe set."), 1);
  EXPECT_TRUE(manager->GetProbeSets().empty());
  Kit().Flush();
  EXPECT_EQ(Kit().GetProbeSetCount(), 0u);
  // The scene's probes are still connected to the buffer although their set was refused.
  EXPECT_EQ(probes->GetRealtimeProbeOutput(), &manager->GetProbeOutput());
}

TEST_F(GIRuntimeTest, AProbeSetThatFitsIsAddedAndMovesWithTheBuffer)
{
  MakeLightProbes(2, made);
  ASSERT_TRUE(WriteProbeSetFile(Temp("GI/scene"), GuidOf(Hash(7, 1)), ProbeSetFixture{kgi::Guid{7, 2}, 2}));
  Load();
  Kit().Flush();
  EXPECT_EQ(Kit().GetProbeSetCount(), 1u);
  // The set starts at offset 0, so its output is the first coefficient of the buffer's first
  // probe.
  const float* output = Kit().FindProbeSet(kgi::Guid{7, 2})->GetOutput();
  EXPECT_EQ(output, manager->GetProbeOutput()[0].coefficients);

  // Three probes now: the buffer grows, and the probe set follows it.
  LightProbes* grown = MakeLightProbes(3, made);
  Load();
  Kit().Flush();
  ASSERT_EQ(manager->GetProbeOutput().size(), 3u);
  ASSERT_NE(Kit().FindProbeSet(kgi::Guid{7, 2}), nullptr);
  // Growing the buffer may move it, and the kit writes through a raw pointer, so the set has to be
  // given the new address. The file still holds 2 probes, which fit into the 3 now reserved.
  EXPECT_EQ(Kit().FindProbeSet(kgi::Guid{7, 2})->GetOutput(), manager->GetProbeOutput()[0].coefficients);
  EXPECT_EQ(grown->GetRealtimeProbeOutput(), &manager->GetProbeOutput());
  EXPECT_EQ(CountLogged("Error adding probe set"), 0);
}

TEST_F(GIRuntimeTest, TwoEmissionColoursInOneSystemIssueTwoAlbedoCommands)
{
  AddSystem(0);
  EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
  // Two more renderers of system 0: one the albedo workspace knows, one it
  // does not (that one writes nothing and issues nothing).
  Kyvex::Component* second = CreateObjectFromCode<Kyvex::Component>();
  Kyvex::Component* unknown = CreateObjectFromCode<Kyvex::Component>();
  made.push_back(second);
  made.push_back(unknown);
  // Starts from system 0's own record, so the copies keep its system index and differ in instance
  // ID and instance hash.
  EnlightenRendererInformation record = mapping.GetRenderers()[0];
  record.renderer.SetInstanceID(second->GetInstanceID());
  record.instanceHash = SecondInstanceHash(0);
  mapping.GetRenderers().push_back(record);
  record.renderer.SetInstanceID(unknown->GetInstanceID());
  record.instanceHash = Hash(55, 55);
  mapping.GetRenderers().push_back(record);
  // A system's renderers are a run of the array given by first index and length, so the new ones
  // must follow directly after the first: indices 0 to 2.
  mapping.GetSystems()[0].rendererSize = 3;
  mapping.RebuildRendererLookup();
  Load();
  // Gets the uploads caused by the load out of the way before the commands are counted.
  manager->Update();
  const uint64_t parameters = Commands("SetParameterCommand");

  EXPECT_TRUE(manager->SetRendererEmission(*renderers[0], ColorRGBAf(1, 0, 0, 1)));
  EXPECT_TRUE(manager->SetRendererEmission(*second, ColorRGBAf(0, 1, 0, 1)));
  EXPECT_FALSE(manager->SetRendererEmission(*unknown, ColorRGBAf(0, 0, 1, 1)));
  Kyvex::Component* outside = CreateObjectFromCode<Kyvex::Component>();
  made.push_back(outside);
  EXPECT_FALSE(manager->SetRendererEmission(*outside, ColorRGBAf(1, 1, 1, 1))) << "no realtime GI";
  manager->Update();
  // One command for each emission that was written. The two calls that returned false add nothing.
  EXPECT_EQ(Commands("SetParameterCommand"), parameters + 2);
}

TEST_F(GIRuntimeTest, AnUploadForASystemWithoutDataLogsTheRefusal)
{
  AddSystem(0);
  Load();
  // Serves the work left from the load, so the one failure logged below comes from the emission.
  manager->Update();
  // The mapping names a system the kit does not hold: the emission is
  // written, its upload finds no system data.
  GetLightmapSettings().m_EnlightenSceneMapping.GetSystems()[0].inputSystemHash = Hash(55, 55);
  ASSERT_TRUE(manager->SetRendererEmission(*renderers[0], ColorRGBAf(1, 0, 0, 1)));
  manager->Update();
  EXPECT_EQ(CountLogged("Failed to issue albedo update."), 1);
  // A refused upload is dropped from the queue, so it does not fail again on each frame.
  EXPECT_TRUE(manager->GetAlbedoUploadRequests().empty());
}

TEST_F(GIRuntimeTest, AlbedoRefreshesAndEmissionReachTheAtlasTexels)
{
  SetGIMetaPassRenderer(&FlatMetaPass);
  gMetaColour[0] = 200;
  gMetaColour[3] = 255;
  AddSystem(0);
  Load();
  manager->Update(); // the refresh queued at the add is served and uploaded
  EXPECT_TRUE(manager->GetAlbedoRefreshRequests().empty());
  SystemRadiosityData* record = manager->GetDataManager().FindSystemData(DataHash(0));
  ASSERT_NE(record, nullptr);
  // The whole target has one colour, so neither dilation nor averaging can change it, and the byte
  // arrives as 200.
  EXPECT_EQ(record->albedoBuffer[0], 200) << "the meta pass result, dilated and downsampled";
  const AtlasTextureSet& set = *manager->GetAtlasTextureSets().begin()->second;
  // The pointer is read again after later updates, which works because the system keeps writing
  // into the same texture.
  const uint8_t* texels = Texels(set, 0);
  float decoded[3];
  kgi::DecodeRgbm(texels, kgi::kOutputRgbmRange, decoded);
  EXPECT_FLOAT_EQ(decoded[0], 0.0f) << "no environment, no emission: black";

  // An emission colour reaches the system's texels within two frames.
  ASSERT_TRUE(manager->SetRendererEmission(*renderers[0], ColorRGBAf(1, 0.5f, 0, 1)));
  // Two updates are allowed, as the new emission goes through the kit before it shows in the
  // texels.
  manager->Update();
  manager->Update();
  kgi::DecodeRgbm(texels, kgi::kOutputRgbmRange, decoded);
  EXPECT_NEAR(decoded[0], 1.0f, 0.05f);
  // Linearising an sRGB value of 0.5 gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. The margins
  // allow for what is lost in the 8-bit RGBM encoding.
  EXPECT_NEAR(decoded[1], 0.214f, 0.02f) << "the colour is linearised";
  EXPECT_NEAR(decoded[2], 0.0f, 0.01f);

  const int passes = gMetaPasses;
  // With one system loaded this asks for one refresh, and the renderer call below for a second one
  // of the same system; the two are not merged.
  manager->RefreshAllAlbedo();
  EXPECT_TRUE(manager->RefreshRendererAlbedo(renderers[0]->GetInstanceID()));
  // No renderer has instance ID 0, so there is nothing to refresh.
  EXPECT_FALSE(manager->RefreshRendererAlbedo(0));
  manager->Update();
  EXPECT_EQ(gMetaPasses, passes + 4) << "two refreshes, an albedo and an emission pass each";
}
} // namespace

namespace
{
TEST_F(GIRuntimeTest, AKitRefusalLogsItsTextAndTheNextLoadTriesAgain)
{
  struct Case
  {
    const char* refused; // the kit allocation that fails
    const char* logged;
    bool probeSet;
  };
  for (const Case& c : {Case{"AtlasedSystem", "Error adding system: Failed to allocate system.", false},
                        Case{"AddSystemCommand", "Error adding system: Failed to add system to manager.", false},
                        Case{"ProbeSet", "Error adding probe set: Failed to allocate probe set.", true},
                        Case{"AddProbeSetCommand", "Error adding probe set: Failed to add probe set to manager.",
                             true}})
  {
    // Each case starts over with a new manager and empty settings within the one test, so
    // `manager` has to be fetched again. The old pointer is dead after the cleanup.
    CleanupEnlightenRuntime();
    ResetSettings();
    // Without this, messages from the case before would be counted too.
    ClearRecords();
    InitializeEnlightenRuntime();
    manager = GetEnlightenRuntimeManager();
    AddSystem(0);
    if (c.probeSet)
    {
      MakeLightProbes(1, made);
      ASSERT_TRUE(WriteProbeSetFile(Temp("GI/scene"), GuidOf(Hash(7, 1)), ProbeSetFixture{kgi::Guid{7, 2}, 1}));
    }
    RecordingAllocator refusing;
    refusing.failWhat = c.refused;
    kgi::InstallAllocator(&refusing);
    Load();
    // Kept inside the refusing stretch, so the commands queued by the load are also carried out
    // under that allocator.
    Kit().Flush();
    // The allocator is a local of this loop body and must be taken out before it goes away. It
    // also lets the second load succeed.
    kgi::InstallAllocator(nullptr);
    EXPECT_EQ(CountLogged(c.logged), 1) << c.refused;
    // The manager must not keep an entry for what the kit refused, or the next load would take it
    // for loaded and skip it.
    EXPECT_EQ(c.probeSet ? manager->GetProbeSets().size() : manager->GetSystems().size(), 0u) << c.refused;
    Load();
    Kit().Flush();
    EXPECT_EQ(c.probeSet ? Kit().GetProbeSetCount() : Kit().GetSystemCount(), 1u) << c.refused << ": added again";
  }
}

TEST_F(GIRuntimeTest, AlbedoNeedsAGraphicsDevice)
{
  SetGIMetaPassRenderer(&FlatMetaPass);
  SetGfxDevice(nullptr);
  std::vector<uint8_t> out(4 * 4 * 4);
  EXPECT_FALSE(RenderGIAlbedo(4, 4, {}, out.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
  EXPECT_EQ(CountLogged("Error: Global Illumination requires a graphics device to render albedo."), 1);
  EXPECT_TRUE(RenderGIEmission(4, 4, {}, out.data(), 0, 0, kGIMetaRealtimeEmission, false, nullptr))
      << "the emission pass does not ask";
  // Puts the fixture's device back before TearDown, which runs with it in the other tests.
  SetGfxDevice(&device);
}
} // namespace
