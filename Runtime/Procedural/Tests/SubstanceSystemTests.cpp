// The procedural-texture system's machinery: hand-over to a busy worker,
// result-list storage, progress, memory budgets, texture-input requests,
// error reports, linked data released on the worker, and shutdown with
// commands still queued. Runs under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/Tests/KitCallRecorder.h"
#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

namespace
{
class SubstanceSystemTest : public SubstanceTest
{
protected:
  // Runs `work` on a thread of its own (standing in for the worker) while
  // this thread runs frames.
  void RunAsWorker(const std::function<void()>& work)
  {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done.store(true);
    });
    EXPECT_TRUE(WaitUntil([&] {
      system->Update(0);
      return done.load();
    }));
    worker.join();
  }
};

TEST_F(SubstanceSystemTest, ABusyWorkerTakesTheMainQueueOnALaterFrame)
{
  Texture2D& picture = MakePicture({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, 0, {kSampleImage}, &picture);
  // Link, then hand a computation over and let it start only once the
  // frame that handed it over has ended, so that the worker stops at the
  // image input, waiting for this thread to serve the texture.
  system->Update(0);
  ASSERT_TRUE(WaitUntil([&] { return !system->IsWorkerBusy(); }));
  ASSERT_TRUE(RunUntilIdle());
  SubstanceInputValue image;
  image.texture = picture.GetInstanceID();
  material.SetInputValue(material.GetInputs()[3], image);
  material.RebuildTextures();
  GetKitCalls().holdComputes.store(true);
  system->Update(0);
  GetKitCalls().holdComputes.store(false);
  ASSERT_TRUE(WaitUntil([&] { return system->IsWaitingForTextureInput() || !system->IsWorkerBusy(); }));
  ASSERT_TRUE(system->IsWaitingForTextureInput());
  material.RebuildTextures();
  ASSERT_EQ(system->CountMainQueue(kSubstanceCompute), 1u);
  system->Update(0); // serves the texture, but the worker was busy at the hand-over
  EXPECT_EQ(system->CountMainQueue(kSubstanceCompute), 1u);
  ASSERT_TRUE(WaitUntil([&] { return !system->IsWorkerBusy(); }));
  system->Update(0);
  EXPECT_EQ(system->CountMainQueue(kSubstanceCompute), 0u);
  EXPECT_TRUE(RunUntilIdle());
}

TEST_F(SubstanceSystemTest, ResultListsOfMoreThan32CommandsFreeTheirStorage)
{
  for (size_t count : {32u, 33u})
  {
    for (size_t i = 0; i < count; ++i)
      system->PostResult(SubstanceCommand::WithIDs(kSubstanceGenerationFailed, 0), true);
    system->Update(0);
    EXPECT_EQ(system->GetResultListCapacity() != 0, count == 32) << count;
  }
}

TEST_F(SubstanceSystemTest, ProgressWithNothingToWaitForReportsOne)
{
  system->PostResult(SubstanceCommand::WithIDs(kSubstanceGenerationFailed, 0), true);
  float output = -1;
  SubstanceProgress progress;
  progress.output = &output;
  system->WaitForCompletion(&progress);
  EXPECT_EQ(output, 1.0f);
  EXPECT_FALSE(system->IsProcessing());
}

TEST_F(SubstanceSystemTest, TheBudgetClimbsToUnlimitedAndStays)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated);
  ASSERT_TRUE(RunUntilIdle());
  SubstanceMaterialData& data = material.GetSubstanceData();
  GetKitCalls().Clear();
  system->SwitchMemoryBudget(*data.linkedData);
  system->SetCurrentComputation(&data);
  for (int i = 0; i < 4; ++i)
    system->OnBudgetExceeded();
  system->SetCurrentComputation(nullptr);
  constexpr uint64_t kMiB = 1024 * 1024;
  EXPECT_EQ(GetKitCalls().Read(&KitCallRecorder::budgets), (std::vector<uint64_t>{64 * kMiB, 128 * kMiB, 256 * kMiB, 0}));
  EXPECT_EQ(data.linkedData->memoryBudgetLevel, 3);
}

TEST_F(SubstanceSystemTest, UnreadableTextureInputsAnswerOpaqueRed)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingNotGenerated);
  Texture2D& gone = New<Texture2D>();
  const int goneID = gone.GetInstanceID();
  Destroy(gone);
  Texture2D& empty = New<Texture2D>(); // no CPU pixels
  struct Case
  {
    int textureID;
    int messages;
  };
  for (const Case& c : {Case{goneID, 0}, Case{empty.GetInstanceID(), 1}})
  {
    log->messages.clear();
    Image image(2, 1, kTexFormatRGBA32);
    RunAsWorker([&] { system->RequestTextureInput(material.GetInstanceID(), c.textureID, image); });
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_EQ(CountMessages(*log, "ProceduralMaterial(Sample): Unexpected error (Texture input is not in RAM), try a "
                                  "reimport"),
              c.messages);
  }
}

TEST_F(SubstanceSystemTest, ErrorReportsNameTheMaterialOrInvalid)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingNotGenerated);
  ProceduralMaterial& gone = MakeMaterial(kSubstanceLoadingNotGenerated);
  const int goneID = gone.GetInstanceID();
  Destroy(gone);
  system->PostError("Failed to start substance computation", material.GetInstanceID(), 7);
  system->PostError("Failed to start substance computation", goneID, 8);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_EQ(log->messages.size(), 2u);
  EXPECT_EQ(log->messages[0], "Failed to start substance computation Material(Sample) Error Code (7)");
  EXPECT_EQ(log->instanceIDs[0], material.GetInstanceID());
  EXPECT_EQ(log->messages[1], "Failed to start substance computation Material(INVALID) Error Code (8)");
  EXPECT_EQ(log->instanceIDs[1], 0);
}

// The worker drops the last reference of a vanished material's linked
// data; the main thread forgets the handle's texture-input users.
TEST_F(SubstanceSystemTest, LinkedDataReleasedOnTheWorkerIsForgottenOnTheMainThread)
{
  Texture2D& picture = MakePicture({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, 0, {kSampleImage}, &picture);
  ASSERT_TRUE(RunUntilIdle());
  SubstanceHandle* handle = material.GetEngineHandle();
  ASSERT_EQ(system->GetTextureInputUserCount(handle), 1u);
  system->QueueSubstance(material, true); // a trim: its snapshot holds the linked data
  Destroy(material);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(system->GetTextureInputUserCount(handle), 0u);
}

TEST_F(SubstanceSystemTest, ShutdownFreesTheSnapshotsOfQueuedCommands)
{
  SubstanceArchiveData* package = archive->GetPackageData();
  const int32_t before = package->GetRefCount();
  MakeMaterial(kSubstanceLoadingGenerated); // its link request waits in the main queue
  ASSERT_EQ(system->GetMainQueueSize(), 1u);
  EXPECT_EQ(package->GetRefCount(), before + 2) << "the material and its snapshot";
  SubstanceSystem::Destroy();
  EXPECT_EQ(package->GetRefCount(), before + 1);
  SubstanceSystem::Create();
  system = GetSubstanceSystem();
}
} // namespace
