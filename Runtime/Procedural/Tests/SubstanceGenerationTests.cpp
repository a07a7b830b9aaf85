// From a rebuild request to pixels in the textures: linking, computing,
// delivery (at most 40 materials a frame), duplicate requests, readable
// materials, vanished materials and textures, image inputs without a
// texture-input record, link-time constants and the closing GPU fence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/Tests/KitCallRecorder.h"
#include "Runtime/Procedural/Tests/SubstanceTestSupport.h"

namespace
{
// Treats the bytes as rows of four-byte pixels, upload.width pixels to a row, counted from the
// start of the upload. With width 4, pixel (2, 2) begins at byte (2 * 4 + 2) * 4 = 40. x and y
// must lie inside the image, since nothing here checks them.
std::vector<uint8_t> PixelAt(const RecordedUpload& upload, int x, int y)
{
  const size_t offset = (size_t(y) * upload.width + x) * 4;
  return std::vector<uint8_t>(upload.bytes.begin() + offset, upload.bytes.begin() + offset + 4);
}

// Colours of generated pixels come within one step of the source's.
void ExpectNear(const std::vector<uint8_t>& pixel, const std::vector<uint8_t>& expected)
{
  for (size_t c = 0; c < 4; ++c)
    EXPECT_NEAR(pixel[c], expected[c], 1) << "channel " << c;
}

// Only polls: unlike a loop over Update it runs no frame, so what the worker has finished stays
// undelivered until the test calls Update itself.
bool WaitForIdleWorker(SubstanceSystem& system)
{
  return WaitUntil([&] { return !system.IsWorkerBusy(); });
}

class SubstanceGeneration : public SubstanceTest
{
};

TEST_F(SubstanceGeneration, ALoadedMaterialGeneratesItsOutputsIntoItsTextures)
{
  Texture2D& picture = MakePicture({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, 0, {kSampleChecker, kSampleImage}, &picture);
  ASSERT_TRUE(RunUntilIdle());

  const std::vector<RecordedUpload> checker = UploadsOf(TextureOf(material, 0));
  ASSERT_EQ(checker.size(), 1u);
  EXPECT_EQ(checker[0].width, 4);
  // A 4 x 4 texture has the levels 4, 2 and 1.
  EXPECT_EQ(checker[0].mipCount, 3);
  EXPECT_EQ(PixelAt(checker[0], 0, 0), Pixel(0, 0, 0, 255));
  // The squares are two pixels wide: (2, 0) lies in the white neighbour of the first square, (2,
  // 2) in the black one diagonal to it.
  EXPECT_EQ(PixelAt(checker[0], 2, 0), Pixel(255, 255, 255, 255));
  EXPECT_EQ(PixelAt(checker[0], 2, 2), Pixel(0, 0, 0, 255));
  // The picture reaches the kit top row first: its upper-left pixel first.
  const std::vector<RecordedUpload> image = UploadsOf(TextureOf(material, 1));
  ASSERT_EQ(image.size(), 1u);
  // The picture's pixels are listed bottom row first, so the third, blue, is its upper-left one
  // and the second, green, its lower-right one.
  ExpectNear(PixelAt(image[0], 0, 0), Pixel(0, 0, 255, 255));
  ExpectNear(PixelAt(image[0], 3, 3), Pixel(0, 255, 0, 255));

  EXPECT_EQ(material.GetPendingRebuilds(), 0);
  // Linking sets this flag; by the time the first outputs have been delivered it must be cleared
  // again.
  EXPECT_EQ(material.GetSubstanceFlags() & kSubstanceLinkedPending, 0u);
  ASSERT_NE(material.GetSubstanceData().linkedData, nullptr);
  EXPECT_EQ(material.GetSubstanceData().linkedData->pendingResults.load(), 0);
  EXPECT_EQ(TextureOf(material, 0).GetOutputInfo().uploadState, kSubstanceUploadGenerated);
}

// Generates, then rebuilds once so that the material's output records know
// their textures hold pixels (they learn it when the next result comes back).
void Warm(SubstanceTest& test, ProceduralMaterial& material, const std::function<bool()>& runUntilIdle)
{
  // An ASSERT that fails in this helper returns from the helper alone: the test is marked as
  // failed, but its body runs on.
  ASSERT_TRUE(runUntilIdle());
  material.RebuildTextures();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(material.GetSubstanceData().outputs[0].holdsPixels);
}

TEST_F(SubstanceGeneration, TwoRebuildsInOneFramePostOneComputation)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated);
  ASSERT_TRUE(RunUntilIdle());
  material.RebuildTextures();
  material.RebuildTextures();
  // Counted before any frame runs, while the first request is still queued; the second call must
  // find it there and add neither a command nor a pending rebuild.
  EXPECT_EQ(system->CountMainQueue(kSubstanceCompute), 1u);
  EXPECT_EQ(material.GetPendingRebuilds(), 1);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(material.GetPendingRebuilds(), 0);
}

TEST_F(SubstanceGeneration, AReadableMaterialComputesEveryOutputEvenWithoutChanges)
{
  for (uint32_t flags : {0u, uint32_t(kSubstanceReadable)})
  {
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, flags);
    Warm(*this, material, [this] { return RunUntilIdle(); });
    material.RebuildTextures();
    ASSERT_TRUE(RunUntilIdle());
    // The first generation and the rebuild in Warm make two uploads. The last rebuild changes no
    // input and the textures already hold pixels, so only the readable material uploads a third
    // time.
    const size_t expected = flags != 0 ? 3 : 2;
    EXPECT_EQ(UploadsOf(TextureOf(material, 0)).size(), expected) << flags;
    EXPECT_EQ(UploadsOf(TextureOf(material, 1)).size(), expected) << flags;
    EXPECT_EQ(material.GetPendingRebuilds(), 0) << "a computation with nothing to do still answers";
  }
}

TEST_F(SubstanceGeneration, OutputsOfAVanishedMaterialOrTextureAreDropped)
{
  for (bool dropMaterial : {true, false})
  {
    // The readable flag makes the rebuild compute both outputs although no input changed; without
    // changes there would otherwise be nothing in flight to drop.
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, kSubstanceReadable);
    ASSERT_TRUE(RunUntilIdle());
    // Taken now because the material that leads to this texture may be destroyed below, while the
    // texture itself stays.
    ProceduralTexture& kept = TextureOf(material, 0);
    material.RebuildTextures();
    system->Update(0); // the computation is on the worker now
    if (dropMaterial)
      Destroy(material);
    else
      Destroy(TextureOf(material, 1));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(system->GetOutputsAwaitingUpload(), 0);
    // With the material gone only the first generation reached the texture. With just the other
    // texture gone, this one still receives its second result.
    EXPECT_EQ(UploadsOf(kept).size(), dropMaterial ? 1u : 2u);
  }
}

TEST_F(SubstanceGeneration, FiftyMaterialsAreDeliveredOverTwoFrames)
{
  std::vector<ProceduralMaterial*> materials;
  for (int i = 0; i < 50; ++i)
    materials.push_back(&MakeMaterial(kSubstanceLoadingGenerated, kSubstanceReadable));
  ASSERT_TRUE(RunUntilIdle());
  for (ProceduralMaterial* material : materials)
    material->RebuildTextures();
  system->Update(0);
  // All fifty results must be ready before the next frame; otherwise the number left over would
  // depend on how far the worker had come.
  ASSERT_TRUE(WaitForIdleWorker(*system));
  system->Update(0);
  // Forty of the fifty materials were delivered in that frame, which leaves ten with two outputs
  // each.
  EXPECT_EQ(system->GetOutputsAwaitingUpload(), 10 * 2);
  EXPECT_TRUE(system->IsProcessing());
  system->Update(0);
  EXPECT_EQ(system->GetOutputsAwaitingUpload(), 0);
  for (ProceduralMaterial* material : materials)
    EXPECT_EQ(material->GetPendingRebuilds(), 0);
}

TEST_F(SubstanceGeneration, AnImageInputWithoutItsRecordIsReportedAndStillRecomputed)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated);
  Warm(*this, material, [this] { return RunUntilIdle(); });
  // Removes the records but leaves the image input itself in place, so the computation meets an
  // input whose record it cannot find.
  material.GetSubstanceData().textureInputs.clear();
  // A change of the tint (which alters no texture of this material) makes
  // the computation run; the image input adds its own output to it.
  SubstanceInputValue tint;
  tint.scalar[0] = 1;
  material.SetInputValueByName("tint", tint);
  material.RebuildTextures();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(CountMessages(*log, "Failed to apply substance input image Material(Sample) Error Code (0)"), 1);
  // The generation, the rebuild in Warm and this one. The checker below stays at two, since
  // neither the tint nor the picture alters it.
  EXPECT_EQ(UploadsOf(TextureOf(material, 1)).size(), 3u);
  EXPECT_EQ(UploadsOf(TextureOf(material, 0)).size(), 2u);
}

TEST_F(SubstanceGeneration, LinkTimeConstantsAreNeverPushed)
{
  // Cleared before the material exists, so that the calls read below include those of its first
  // generation as well as of the rebuild.
  GetKitCalls().Clear();
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingGenerated, kSubstanceConstantSizeAndSeed);
  ASSERT_TRUE(RunUntilIdle());
  material.RebuildTextures();
  ASSERT_TRUE(RunUntilIdle());
  const std::vector<SubstanceInput>& inputs = material.GetSubstanceData().m_Inputs;
  const std::vector<KitCallRecorder::SetInput> calls = GetKitCalls().Read(&KitCallRecorder::setInputs);
  // Without this check the loop would also pass if no input had been pushed at all.
  ASSERT_FALSE(calls.empty());
  for (const KitCallRecorder::SetInput& call : calls)
  {
    EXPECT_NE(call.index, inputs[0].internalIndex);
    EXPECT_NE(call.index, inputs[1].internalIndex);
  }
  // The streamed text is evaluated only when the expectation fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(log->messages.empty()) << log->messages.front();
  EXPECT_EQ(UploadsOf(TextureOf(material, 0)).front().width, 4) << "the linked size";
}

// A device whose fences pass only when the test says so.
class FencedDevice : public RecordingTextureDevice
{
public:
  // Fences are numbered from 1, so `passed` at 0 means that none has been passed yet.
  int InsertCPUFence() override { return ++fences; }
  void WaitOnCPUFence(int fence) override
  {
    WaitUntil([&] { return passed.load() >= fence; });
  }
  int fences = 0;
  std::atomic<int> passed{0};
};

TEST_F(SubstanceGeneration, ProcessingLastsUntilTheDevicePassesTheFence)
{
  FencedDevice fenced;
  SetGfxDevice(&fenced);
  MakeMaterial(kSubstanceLoadingGenerated);
  // The fence count is tested before each Update, so the loop runs no further frame once a fence
  // has been inserted.
  WaitUntil([&] {
    if (fenced.fences != 0)
      return true;
    system->Update(0);
    return false;
  });
  // Also stops the test if the wait above ran out before a fence appeared.
  ASSERT_EQ(fenced.fences, 1);
  for (int frame = 0; frame < 5; ++frame)
  {
    system->Update(0);
    EXPECT_TRUE(system->IsProcessing());
  }
  // Passing fence 1 is the only change made here, so it is what lets the system become idle.
  fenced.passed.store(1);
  EXPECT_TRUE(RunUntilIdle());
  // `fenced` is a local of this test, so the fixture's device is put back before it goes out of
  // scope.
  SetGfxDevice(&device);
}
} // namespace

namespace
{
// Two outputs shown by one texture: the second result replaces the first,
// whose pixel block is freed (LeakSanitizer watches the ASan run).
TEST_F(SubstanceGeneration, AResultReplacedForTheSameTextureIsFreed)
{
  ProceduralMaterial& material = MakeMaterial(kSubstanceLoadingNotGenerated, 0, {kSampleChecker});
  // The same texture now stands twice in the list, so two output records lead to one texture.
  material.GetTextures().push_back(material.GetTextures().front());
  // Brings the output records in line with the longer list; this has to precede the rebuild, which
  // works from them.
  material.SyncSubstanceData();
  material.RebuildTextures();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(UploadsOf(TextureOf(material, 0)).size(), 1u);
  // The replaced result must leave this count too, or the system would go on waiting for an upload
  // that never comes.
  EXPECT_EQ(system->GetOutputsAwaitingUpload(), 0);
}
} // namespace
