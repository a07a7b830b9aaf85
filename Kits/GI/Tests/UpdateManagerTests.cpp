/*
 * Drives the update manager through its public calls and checks what a step leaves in host memory.
 * Most tests follow one path: allocate an object, add it, set parameters by GUID, then call Flush
 * to run the queued commands or Update to solve, and compare the outputs. Tests of queueing and
 * failure handling run on both the unthreaded and the threaded manager. Records and output buffers
 * belong to the test and have to outlive the manager's use of them, so Release comes before they
 * are freed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Kits/GI/Albedo.h"
#include "Kits/GI/Rgbm.h"
#include "Kits/GI/Tests/Support/GIFixtures.h"
#include "Kits/GI/UpdateManager.h"

namespace
{
using namespace kgi;
using namespace kgi::fixtures;

// A system's records, kept while its system lives.
struct SystemRecords
{
  explicit SystemRecords(const SystemFixture& fixture)
      : core(MakeSystemCore(fixture)), workspace(MakeInputWorkspace(fixture.system))
  {
  }
  ~SystemRecords()
  {
    FreeSystemCore(core);
    FreeInputWorkspace(workspace);
  }
  SystemCore* core;
  InputWorkspace* workspace;
  uint8_t visibility[16] = {};
};

// The GUID is {id, 0x51}, which is how tests address a system without holding its pointer:
// Fixture(7) is found as Guid{7, 0x51}.
SystemFixture Fixture(uint64_t id, int width = 4, int height = 4)
{
  SystemFixture fixture;
  fixture.system = Guid{id, 0x51};
  fixture.outputWidth = width;
  fixture.outputHeight = height;
  return fixture;
}

// A thread group over plain threads that runs each record to exhaustion.
class TestThreadGroup : public IThreadGroup
{
public:
  explicit TestThreadGroup(int count) : m_Count(count) {}
  // Only notes the call. The test owns the group and reads its counters after the manager is
  // released, then deletes it.
  void Release() override { released = true; }
  void StartThreads() override { ++starts; }
  void StopThreads() override { ++stops; }
  int32_t GetNumThreads() const override { return m_Count; }
  void RunOnAllThreads(WorkRecord* records) override
  {
    ++runs;
    std::vector<std::thread> threads;
    for (int i = 0; i < m_Count; ++i)
      threads.emplace_back([record = records[i]] {
        while (ExecuteNextTask(record.queue, record.workerIndex))
        {
        }
      });
    // Joining here means that every task is finished when RunOnAllThreads returns; the manager may
    // then report the outputs as written.
    for (std::thread& thread : threads)
      thread.join();
  }
  int starts = 0, stops = 0, runs = 0;
  bool released = false;

private:
  int m_Count;
};

std::vector<float> FlatEnvironment(int resolution, float r, float g, float b)
{
  // Six faces of resolution x resolution texels with four floats each: 1536 floats at resolution
  // 8. The fourth float is set to 1.
  std::vector<float> values(size_t(6) * resolution * resolution * 4);
  for (size_t i = 0; i < values.size(); i += 4)
  {
    values[i] = r;
    values[i + 1] = g;
    values[i + 2] = b;
    values[i + 3] = 1;
  }
  return values;
}

struct ManagerKind
{
  const char* name;
  bool threaded;
};
const ManagerKind kKinds[] = {{"unthreaded", false}, {"threaded", true}};

UpdateManager* MakeManager(bool threaded, const UpdateManagerProperties& properties = {})
{
  return threaded ? static_cast<UpdateManager*>(New<ThreadedUpdateManager>("manager", properties))
                  : New<UpdateManager>("manager", properties);
}

// Appends its index when it runs. The vector has no lock, so this relies on commands running one
// at a time and on the test reading it only after Flush.
class RecordOrder : public Command
{
public:
  RecordOrder(std::vector<int>& order, int index) : m_Order(order), m_Index(index) {}
  void Execute(UpdateManager&) override
  {
    // The first command holds up a worker thread for 20 ms while the others queue behind it. A
    // Flush that returned early would then find the list incomplete.
    if (m_Index == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_Order.push_back(m_Index);
  }

private:
  std::vector<int>& m_Order;
  int m_Index;
};

TEST(GIUpdateManager, CommandsRunInQueueOrderAndFlushReturnsOnceAllRan)
{
  for (const ManagerKind& kind : kKinds)
  {
    SCOPED_TRACE(kind.name);
    UpdateManager* manager = MakeManager(kind.threaded);
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
      ASSERT_TRUE(manager->EnqueueCommand(New<RecordOrder>("test", order, i)));
    manager->Flush();
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i)
      expected.push_back(i);
    EXPECT_EQ(order, expected);
    manager->Release();
  }
}

TEST(GIUpdateManager, AParameterCommandForAnUnknownGuidDoesNothing)
{
  for (const ManagerKind& kind : kKinds)
  {
    SCOPED_TRACE(kind.name);
    UpdateManager* manager = MakeManager(kind.threaded);
    SystemRecords records(Fixture(1));
    BaseSystem* system = manager->AllocateSystem(records.core, records.workspace, records.visibility, 1);
    ASSERT_TRUE(manager->AddSystem(system));
    const Guid environment{0, 8};
    // True only says that the command was queued; whether the GUID is known shows when it runs.
    // The extra parentheses keep the macro from splitting its arguments at the template's comma.
    EXPECT_TRUE((manager->SetParameter<BaseSystem, Guid>(Guid{99, 0x51}, &BaseSystem::SetEnvironmentGuid,
                                                         environment)));
    EXPECT_TRUE((manager->SetParameter<BaseProbeSet, Guid>(Guid{1, 0x51}, &BaseProbeSet::SetEnvironmentGuid,
                                                           environment)))
        << "a system's GUID is no probe set";
    manager->Flush();
    EXPECT_EQ(system->GetEnvironmentGuid(), Guid{});

    // The same command with the system's real GUID does take effect, which shows that the calls
    // above failed on the lookup and not for some other reason.
    manager->SetParameter<BaseSystem, Guid>(Guid{1, 0x51}, &BaseSystem::SetEnvironmentGuid, environment);
    manager->Flush();
    EXPECT_EQ(system->GetEnvironmentGuid(), environment);
    manager->Release();
  }
}

TEST(GIUpdateManager, AFailedAllocationAddsNothing)
{
  // The names fail at successive stages: making the system object, allocating its output buffer,
  // and queueing the add. In the first two AllocateSystem returns null, and AddSystem must then
  // refuse that null; in the third a system exists but is never added.
  struct Case
  {
    const char* failWhat;
    bool allocates, adds;
  } cases[] = {
      {"CpuSystem", false, false},
      {"SystemOutput", false, false},
      {"AddSystemCommand", true, false},
  };
  for (const Case& c : cases)
  {
    for (const ManagerKind& kind : kKinds)
    {
      SCOPED_TRACE(std::string(c.failWhat) + ", " + kind.name);
      RecordingAllocator allocator;
      // Installed before the records and the manager are made and removed only after the inner
      // scope has freed both, so each block is allocated and freed by the same allocator and live
      // must end at 0.
      InstallAllocator(&allocator);
      {
        SystemRecords records(Fixture(7));
        UpdateManager* manager = MakeManager(kind.threaded);
        // Set after the manager is made, so that its own construction is not affected.
        allocator.failWhat = c.failWhat;
        BaseSystem* system = manager->AllocateSystem(records.core, records.workspace, records.visibility, 1);
        EXPECT_EQ(system != nullptr, c.allocates);
        EXPECT_EQ(manager->AddSystem(system), c.adds);
        manager->Update();
        EXPECT_EQ(manager->GetSystemCount(), 0u);
        allocator.failWhat.clear();
        // The GUID is free again once the unadded system is removed.
        EXPECT_TRUE(manager->RemoveSystem(Guid{7, 0x51}));
        BaseSystem* again = manager->AllocateSystem(records.core, records.workspace, records.visibility, 1);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(manager->AddSystem(again));
        manager->Flush();
        EXPECT_EQ(manager->GetSystemCount(), 1u);
        manager->Release();
      }
      InstallAllocator(nullptr);
      EXPECT_EQ(allocator.live, 0);
    }
  }
}

TEST(GIUpdateManager, AProbeSetThatFailsToAddIsReleasedByItsCaller)
{
  RecordingAllocator allocator;
  InstallAllocator(&allocator);
  {
    ProbeSetCore* core = MakeProbeSetCore(ProbeSetFixture{Guid{5, 5}, 2});
    // 2 probes x 4 coefficients x 3 channels, 24 floats.
    std::vector<float> output(2 * 12);
    UpdateManager* manager = MakeManager(true);
    allocator.failWhat = "ProbeSet";
    EXPECT_EQ(manager->AllocateProbeSet(core, 4, output.data()), nullptr);
    allocator.failWhat = "AddProbeSetCommand";
    BaseProbeSet* probeSet = manager->AllocateProbeSet(core, 4, output.data());
    ASSERT_NE(probeSet, nullptr);
    EXPECT_FALSE(manager->AddProbeSet(probeSet));
    // After a failed AddProbeSet the caller still holds the probe set and has to give it back;
    // without this call the live count at the end would not be 0.
    manager->ReleaseProbeSet(probeSet);
    allocator.failWhat.clear();
    EXPECT_EQ(manager->GetProbeSetCount(), 0u);
    manager->Release();
    FreeProbeSetCore(core);
  }
  InstallAllocator(nullptr);
  EXPECT_EQ(allocator.live, 0);
}

// A host system whose outputs lie in a buffer of its own with padded rows.
class PaddedSystem : public CpuSystem
{
public:
  // A row has 4 texels of 4 bytes, 16 in all, and then 4 bytes of padding that the solver must not
  // touch.
  static constexpr int kPitch = 20;
  using CpuSystem::CpuSystem;
  bool BindOutput(int index) override
  {
    bound.push_back(index);
    return true;
  }
  // Only output 0 has memory; the others report null and a pitch of 0.
  void* GetOutputPointer(int index) override { return index == 0 ? texels : nullptr; }
  int32_t GetOutputPitch(int index) override { return index == 0 ? kPitch : 0; }
  void OnOutputsWritten() override { ++outputsWritten; }
  uint8_t texels[4 * kPitch];
  std::vector<int> bound;
  int outputsWritten = 0;
};

class PaddedManager : public ThreadedUpdateManager
{
public:
  using ThreadedUpdateManager::ThreadedUpdateManager;

protected:
  // The factory makes every system of this manager a PaddedSystem, which is what allows the test
  // below to cast the pointer AllocateSystem returns.
  CpuSystem* CreateSystem(const SystemCore& core, const InputWorkspace& workspace, const void* visibility) override
  {
    return New<PaddedSystem>("PaddedSystem", core, workspace, visibility);
  }
};

TEST(GIUpdateManager, OneUpdateWritesAmbientTimesAlbedoPlusEmissionAsRgbm)
{
  TestThreadGroup* group = new TestThreadGroup(3);
  UpdateManagerProperties properties;
  properties.threadGroup = group;
  UpdateManager* manager = New<PaddedManager>("manager", properties);
  EXPECT_EQ(group->starts, 1);

  SystemRecords records(Fixture(3));
  auto* system = static_cast<PaddedSystem*>(manager->AllocateSystem(records.core, records.workspace,
                                                                     records.visibility, 1));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->bound, std::vector<int>{0});
  // A pattern the solve is not expected to produce, so that a write into the padding shows up.
  std::memset(system->texels, 0xEE, sizeof(system->texels));
  ASSERT_TRUE(manager->AddSystem(system));

  // 2 x 2 albedo texels of (1, 0.4, 0.2); the last one also emits red 1.0.
  const uint8_t albedo[16] = {255, 102, 51, 255, 255, 102, 51, 255, 255, 102, 51, 255, 255, 102, 51, 255};
  const uint8_t emission[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 50};
  SystemAlbedoData surface;
  surface.albedo = albedo;
  surface.emission = emission;
  // With this range the last texel's emission is 255/255 x 50/255 x 5.1 = 1.0 in red; the other
  // three have zero colour and alpha.
  surface.emissionRange = 5.1f;
  const Guid environment{0, 8};
  manager->SetParameter<BaseSystem, SystemAlbedoData>(system->GetGuid(), &BaseSystem::SetAlbedoData, surface);
  manager->SetParameter<BaseSystem, Guid>(system->GetGuid(), &BaseSystem::SetEnvironmentGuid, environment);
  std::vector<float> values = FlatEnvironment(8, 2.5f, 2.5f, 2.5f);
  ASSERT_TRUE(manager->UpdateEnvironment(EnvironmentInfo{environment, 8, values.data()}));
  manager->Update();
  // One step is one run of the whole group, however many threads it has, and the system hears of
  // its written outputs once.
  EXPECT_EQ(group->runs, 1);
  EXPECT_EQ(system->outputsWritten, 1);

  // (2.5, 1, 0.5) and, where red emission adds 1, (3.5, 1, 0.5).
  const uint8_t lit[4] = {254, 102, 51, 128};
  const uint8_t emitting[4] = {254, 73, 36, 179};
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      const uint8_t* texel = system->texels + y * PaddedSystem::kPitch + x * 4;
      // Each of the 2 x 2 albedo texels covers 2 x 2 output texels, so the emitting last one fills
      // the corner where x and y are both 2 or 3.
      const uint8_t* expected = x >= 2 && y >= 2 ? emitting : lit;
      EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(expected, expected + 4))
          << x << ", " << y;
    }
    const uint8_t* padding = system->texels + y * PaddedSystem::kPitch + 16;
    EXPECT_EQ(std::vector<uint8_t>(padding, padding + 4), std::vector<uint8_t>(4, 0xEE));
  }

  // Solved and clean: the next step writes nothing until something changes.
  std::memset(system->texels, 0, sizeof(system->texels));
  manager->Update();
  EXPECT_EQ(system->texels[0], 0);
  // A counter of -1 makes NeedsSolve true without the dirty flag, so the step solves an unchanged
  // system and the cleared texels are written again.
  manager->SetAllUpdateCounters(kUpdateEveryStep);
  manager->Update();
  EXPECT_EQ(system->texels[0], 254);
  manager->Release();
  // The manager stops the threads once and releases the group, which here only sets a flag, so the
  // test can still read it and must delete it.
  EXPECT_TRUE(group->released);
  EXPECT_EQ(group->stops, 1);
  delete group;
}

TEST(GIUpdateManager, AProbeGetsTheEnvironmentsFirstOrderHarmonics)
{
  UpdateManager* manager = MakeManager(true);
  ProbeSetCore* core = MakeProbeSetCore(ProbeSetFixture{Guid{9, 9}, 2});
  // Filled with -1 so that the terms expected to be 0 prove that they were written.
  std::vector<float> output(2 * 12, -1.0f);
  BaseProbeSet* probeSet = manager->AllocateProbeSet(core, 4, output.data());
  ASSERT_TRUE(manager->AddProbeSet(probeSet));
  const Guid environment{0, 8};
  manager->SetParameter<BaseProbeSet, Guid>(probeSet->GetGuid(), &BaseProbeSet::SetEnvironmentGuid, environment);

  // A flat environment: only the constant terms, c x 0.282095 x 4 pi.
  std::vector<float> flat = FlatEnvironment(8, 1, 2, 3);
  manager->UpdateEnvironment(EnvironmentInfo{environment, 8, flat.data()});
  manager->Update();
  for (int probe = 0; probe < 2; ++probe)
    for (int channel = 0; channel < 3; ++channel)
    {
      // Each probe has 12 floats, first the four terms of red, then of green, then of blue: blue's
      // constant term of probe 1 is output[20].
      const float* terms = &output[probe * 12 + channel * 4];
      EXPECT_NEAR(terms[0], (channel + 1) * 3.5449103f, 1e-4f);
      for (int term = 1; term < 4; ++term)
        EXPECT_NEAR(terms[term], 0.0f, 1e-5f);
    }

  // Red light from the +Y face alone: a third of the sphere's constant term
  // over 6 and the y term 0.488603 x the face's integral of cos (1.740840).
  std::vector<float> top(flat.size(), 0.0f);
  // Lights face index 2 only. A face has 8 x 8 = 64 texels of four floats, so its red values start
  // at index 512.
  for (int texel = 0; texel < 64; ++texel)
    top[(2 * 64 + texel) * 4] = 1.0f;
  manager->UpdateEnvironment(EnvironmentInfo{environment, 8, top.data()});
  // The probe set was clean after the first solve and nobody marks it dirty here, so the new
  // values arrive only if replacing an environment has its users solved again.
  manager->Update();
  EXPECT_NEAR(output[0], 0.5908184f, 1e-4f);
  EXPECT_NEAR(output[1], 0.0f, 1e-5f);
  // The tolerance is one percent because a sum over 64 texels only approximates the face's
  // integral. The terms on either side are 0 since the face is symmetric about its axis.
  EXPECT_NEAR(output[2], 0.8505795f, 0.85f * 0.01f);
  EXPECT_NEAR(output[3], 0.0f, 1e-5f);
  EXPECT_NEAR(output[4], 0.0f, 1e-6f) << "green saw nothing";
  manager->Release();
  FreeProbeSetCore(core);
}

TEST(GIUpdateManager, RemovingTheEnvironmentLeavesItsUsersBlack)
{
  UpdateManager* manager = MakeManager(false);
  ProbeSetCore* core = MakeProbeSetCore(ProbeSetFixture{Guid{9, 9}, 1});
  std::vector<float> output(12);
  BaseProbeSet* probeSet = manager->AllocateProbeSet(core, 4, output.data());
  manager->AddProbeSet(probeSet);
  const Guid environment{0, 8};
  manager->SetParameter<BaseProbeSet, Guid>(probeSet->GetGuid(), &BaseProbeSet::SetEnvironmentGuid, environment);
  std::vector<float> flat = FlatEnvironment(2, 1, 1, 1);
  manager->UpdateEnvironment(EnvironmentInfo{environment, 2, flat.data()});
  manager->Update();
  EXPECT_GT(output[0], 3.0f);
  manager->RemoveEnvironment(environment);
  EXPECT_FALSE(manager->HasEnvironment(environment));
  // The probe set still names the removed GUID. It must be solved again with no environment and
  // write zeros, not keep the light of the last step.
  manager->Update();
  EXPECT_EQ(output[0], 0.0f);

  InputLight light;
  light.type = kLightTypePoint;
  manager->UpdateLight(Guid{4, 4}, light, LightOptions{});
  EXPECT_TRUE(manager->HasLight(Guid{4, 4}));
  manager->RemoveLight(Guid{4, 4});
  EXPECT_FALSE(manager->HasLight(Guid{4, 4}));
  manager->Release();
  FreeProbeSetCore(core);
}

// An allocator handing out CPU cube maps, recording commits.
class CubeTextures : public IGpuTextureAllocator
{
public:
  // One object is both the texture and its updater. It counts commits and releases in its owner
  // because it deletes itself on Release, so the owner must outlive every texture.
  struct Texture : IGpuTexture, IGpuTextureUpdater
  {
    Texture(int edge, CubeTextures& owner) : edge(edge), owner(owner), texels(size_t(6) * edge * edge * 4) {}
    void Release() override { ++owner.released; delete this; }
    IGpuTextureUpdater* GetUpdater() override { return this; }
    // Faces lie one after another without padding: at edge 4 a face is 64 bytes, and face 5 starts
    // at byte 320.
    void* GetFaceData(int face) override { return &texels[size_t(face) * edge * edge * 4]; }
    int32_t GetRowPitch() override { return edge * 4; }
    uint32_t GetFaceMask() override { return 0xFFFFFFFFu; }
    int32_t GetMipCount() override { return 1; }
    void Commit() override { ++owner.commits; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Discard() override {}
    bool HasIdentifier(uint32_t) override { return true; }
    int edge;
    CubeTextures& owner;
    std::vector<uint8_t> texels;
  };
  IGpuTexture* CreateIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }
  IGpuTexture* CreateDirectionalTexture(int32_t, int32_t, uint32_t) override { return nullptr; }
  IGpuTexture* CreateCubeMap(int32_t edge, uint32_t) override { return last = new Texture(edge, *this); }
  IGpuTexture* CreateProbeVolume(int32_t, int32_t, int32_t, uint32_t) override { return nullptr; }
  // Not owned: the cube map made with the texture releases it, so its texels can be read only
  // before the manager is released.
  Texture* last = nullptr;
  int commits = 0, released = 0;
};

TEST(GIUpdateManager, ACubeMapTakesItsEnvironmentAsRgbmAndIsCommitted)
{
  CubeTextures textures;
  UpdateManagerProperties properties;
  properties.textureAllocator = &textures;
  UpdateManager* manager = MakeManager(true, properties);
  const Guid environment{0, 8};
  std::vector<float> values = FlatEnvironment(8, 2.5f, 1.0f, 0.5f);
  manager->UpdateEnvironment(EnvironmentInfo{environment, 8, values.data()});
  ASSERT_TRUE(manager->AddCubeMap(Guid{3, 3}, 4, environment));
  manager->Update();
  EXPECT_EQ(textures.commits, 1);
  // The bytes for (2.5, 1, 0.5), the same as the lit texels of the system test. They are compared
  // with the very last texel of the last face, which a solve that stopped early would leave at 0.
  const uint8_t expected[4] = {254, 102, 51, 128};
  EXPECT_EQ(std::vector<uint8_t>(textures.last->texels.end() - 4, textures.last->texels.end()),
            std::vector<uint8_t>(expected, expected + 4));
  // The cube map is clean after its first step; marking everything dirty is what leads to the
  // second commit.
  manager->MarkAllDirty();
  manager->Update();
  EXPECT_EQ(textures.commits, 2);
  manager->Release();
  EXPECT_EQ(textures.released, 1);
}

TEST(GIUpdateManager, AnInstancesEmissiveColourFillsItsRectangle)
{
  SystemFixture fixture = Fixture(2, 8, 8);
  // The rectangle has its corner at x 1, y 2 and is 2 wide and 1 high. In the 4 x 4 albedo grid of
  // an 8 x 8 output that is texels 2 x 4 + 1 = 9 and 10.
  fixture.instances.push_back(AlbedoInstance{Guid{77, 1}, 1, 2, 2, 1});
  AlbedoWorkspace* workspace = MakeAlbedoWorkspace(fixture);
  SystemCore* core = MakeSystemCore(fixture);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(GetTextureAlbedoSize(*core, width, height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 4);
  const Guid all{~0ull, ~0ull};
  const size_t scratchSize = CalcEmissiveWorkspaceSize(*workspace, all);
  ASSERT_GT(scratchSize, 0u);
  // The emission starts at zero, so the fourteen texels outside the rectangle decode to 0 only if
  // the write leaves them black.
  std::vector<uint8_t> scratch(scratchSize), emission(size_t(width) * height * 4, 0);
  const Float4 range{97, 97, 97, 97}, one{1, 1, 1, 1}, zero;
  EXPECT_TRUE(WriteInstanceEmissive(scratch.data(), scratch.size(), *workspace, Guid{77, 1}, all, all,
                                    Float4{9.7f, 0, 0, 1}, one, range, zero, zero, emission.data(), width, height));
  for (int texel = 0; texel < 16; ++texel)
  {
    const bool inside = texel == 2 * 4 + 1 || texel == 2 * 4 + 2;
    float colour[3];
    DecodeRgbm(&emission[texel * 4], 97, colour);
    EXPECT_NEAR(colour[0], inside ? 9.7f : 0.0f, 0.05f) << texel;
  }
  EXPECT_FALSE(WriteInstanceEmissive(scratch.data(), scratch.size(), *workspace, Guid{78, 1}, all, all,
                                     Float4{1, 1, 1, 1}, one, range, zero, zero, emission.data(), width, height))
      << "an instance the workspace does not know";
  // The rectangle ends at x 3 and y 3, beyond a 2 x 2 target, and must be refused although the
  // instance is known.
  EXPECT_FALSE(WriteInstanceEmissive(scratch.data(), scratch.size(), *workspace, Guid{77, 1}, all, all,
                                     Float4{1, 1, 1, 1}, one, range, zero, zero, emission.data(), 2, 2))
      << "a rectangle past the texels";
  FreeAlbedoWorkspace(workspace);
  FreeSystemCore(core);
}
} // namespace
