/*
 * Covers hidden 2D textures made directly and cubemaps made through the texture allocator: their
 * texel layout, who owns them and what a failed request gives. The last test runs the whole path,
 * in which an update manager fills a cubemap from an environment and commits it to the fixture's
 * device, which counts the upload.
 */
#include <gtest/gtest.h>

#include "Kits/GI/UpdateManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/GITextures.h"
#include "Runtime/Lighting/GI/KyvexGPUTextureAllocator.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"

namespace
{
using GITexturesTest = GITest;

TEST_F(GITexturesTest, AHiddenTextureHasZeroedTexelsOfItsOwn)
{
  Texture2D* texture = CreateGITexture2D(8, 4, kTexFormatRGBA32, 2, "Kyvex GI SystemTex RGBM");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetHideFlags(), 61u);
  EXPECT_EQ(texture->GetName(), std::string("Kyvex GI SystemTex RGBM"));
  EXPECT_EQ(texture->GetUsageMode(), 2);
  EXPECT_FALSE(texture->HasMipMap());
  const SharedTextureData* data = texture->GetImageData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetImageCount(), 1);
  // 8 x 4 texels of 4 bytes make 128 bytes, all of them in the single image checked above.
  EXPECT_EQ(std::vector<uint8_t>(data->GetData(), data->GetData() + 8 * 4 * 4), std::vector<uint8_t>(128, 0));
  EXPECT_TRUE(texture->IsUploaded());
  DeleteSingleObject(texture);
}

TEST_F(GITexturesTest, TheCubemapUpdatersFacesLieOneFullMipChainApart)
{
  KyvexGPUTextureAllocator allocator;
  kgi::IGpuTexture* texture = allocator.CreateCubeMap(16, 42);
  ASSERT_NE(texture, nullptr);
  auto* updater = static_cast<KyvexGPUCubeMapTextureUpdater*>(texture->GetUpdater());
  Cubemap* cubemap = updater->GetCubemap();
  ASSERT_NE(cubemap, nullptr);
  EXPECT_EQ(cubemap->GetName(), std::string("Kyvex GI cubemap"));
  EXPECT_EQ(cubemap->GetFilterMode(), 2);
  EXPECT_EQ(cubemap->GetUsageMode(), 2);
  EXPECT_EQ(cubemap->GetTextureFormat(), kTexFormatRGBA32);
  // (256 + 64 + 16 + 4 + 1) texels of 4 bytes are 1364 bytes, so face 1 starts at byte 1364 and
  // face 5 at 6820. A writer that stepped by the top level alone, 1024 bytes, would land in the
  // smaller mips of the face before.
  const size_t chain = (16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4;
  for (int face = 1; face < 6; ++face)
    EXPECT_EQ(static_cast<uint8_t*>(updater->GetFaceData(face)) - static_cast<uint8_t*>(updater->GetFaceData(face - 1)),
              ptrdiff_t(chain));
  EXPECT_EQ(updater->GetFaceData(0), cubemap->GetImageData()->GetData());
  // Valid faces are 0 to 5; the first index past them gives null and not an address behind the
  // data.
  EXPECT_EQ(updater->GetFaceData(6), nullptr);
  // A row of the top level is 16 texels of 4 bytes, and the sizes 16, 8, 4, 2 and 1 give five
  // mips.
  EXPECT_EQ(updater->GetRowPitch(), 64);
  EXPECT_EQ(updater->GetMipCount(), 5);
  EXPECT_EQ(updater->GetFaceMask(), 0xFFFFFFFFu);
  EXPECT_TRUE(updater->HasIdentifier(42));
  EXPECT_FALSE(updater->HasIdentifier(43));

  // The ID is taken while the cubemap is alive, since the pointer can't be used after the release.
  // Looking the ID up afterwards shows whether the object is gone.
  const int instanceID = cubemap->GetInstanceID();
  texture->Release();
  EXPECT_EQ(FindLoadedObject(instanceID), nullptr) << "releasing the texture deletes its cubemap";
}

TEST_F(GITexturesTest, ACubemapThatCannotBeMadeIsReportedAndGivesNull)
{
  KyvexGPUTextureAllocator allocator;
  EXPECT_EQ(allocator.CreateCubeMap(12, 1), nullptr) << "faces must be powers of two";
  const std::vector<std::string> logged = Logged();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Error allocating texture for dynamic cubemap."), logged.end());
  // These sizes are powers of two, so it is the kind of texture that gets null here: of the four
  // kinds asked for in these tests, the allocator makes cubemaps.
  EXPECT_EQ(allocator.CreateIrradianceTexture(4, 4, 1), nullptr);
  EXPECT_EQ(allocator.CreateDirectionalTexture(4, 4, 1), nullptr);
  EXPECT_EQ(allocator.CreateProbeVolume(4, 4, 4, 1), nullptr);
}

TEST_F(GITexturesTest, TheKitFillsAndCommitsADynamicCubemap)
{
  KyvexGPUTextureAllocator allocator;
  kgi::UpdateManagerProperties properties;
  properties.textureAllocator = &allocator;
  kgi::UpdateManager* manager = kgi::New<kgi::UpdateManager>("manager", properties);
  const kgi::Guid environment{0, 8};
  // Six faces of 2 x 2 texels with four floats each, 96 in all. The loop steps by 4 and so sets
  // red alone.
  std::vector<float> values(6 * 2 * 2 * 4, 0.0f);
  for (size_t i = 0; i < values.size(); i += 4)
    values[i] = 5.0f; // red at the top of the RGBM range
  manager->UpdateEnvironment(kgi::EnvironmentInfo{environment, 2, values.data()});
  ASSERT_TRUE(manager->AddCubeMap(kgi::Guid{1, 1}, 4, environment));
  // Counted after AddCubeMap, so that an upload made while the cubemap is created isn't taken for
  // the commit.
  const int uploadsBefore = device.cubeUploads;
  manager->Update();
  EXPECT_EQ(device.cubeUploads, uploadsBefore + 1) << "committed";
  auto* updater = static_cast<KyvexGPUCubeMapTextureUpdater*>(manager->FindCubeMap(kgi::Guid{1, 1})->GetUpdater());
  const uint8_t* texel = static_cast<uint8_t*>(updater->GetFaceData(5));
  // Red 5 is the full range of 5, so both the red byte and the multiplier in alpha come out as
  // 255. Face 5 is read because it is the last one, which shows that the fill got through to the
  // end.
  EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  // The manager holds a pointer to the local allocator, so it has to be released before this scope
  // ends.
  manager->Release();
}
} // namespace
