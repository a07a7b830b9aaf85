/*
 * Checks how texture settings and the process-wide limits reach the device, by comparing the calls
 * the recording device logged with the expected ones. Textures come from New and are destroyed by
 * the fixture, and a list such as `params` is cleared before the step under test so that only its
 * calls count.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Relies on a new texture starting with filter mode 1, which makes the first call a repeat and the
// second a change.
TEST_F(TextureTest, SettingTheCurrentFilterValueDoesNotReachTheDevice)
{
  Texture2D& texture = New<Texture2D>();
  texture.SetFilterMode(1);
  EXPECT_TRUE(device.params.empty());
  texture.SetFilterMode(2);
  ASSERT_EQ(device.params.size(), 1u);
  EXPECT_EQ(device.params[0].id, texture.GetTextureID());
  EXPECT_EQ(device.params[0].filter, 2);
}

struct AnisoCase
{
  int mode;
  int filter;
  int aniso;
  int expected;
};

TEST_F(TextureTest, AnisotropyReachesTheDeviceClampedByTheGlobalMode)
{
  const AnisoCase cases[] = {
      {1, 0, 4, 1},  // point filtering has no anisotropy
      {0, 1, 4, 1},  // disabled: limits (1, 1)
      {2, 1, 2, 9},  // forced: at least 9
      {1, 1, 20, 16}, // enabled: at most 16
      {1, 1, 0, 1},  // no request
      {1, 1, 4, 4},
  };
  for (const AnisoCase& c : cases)
  {
    Texture::SetGlobalAnisoMode(c.mode, true);
    Texture2D& texture = New<Texture2D>();
    texture.SetFilterMode(c.filter);
    // Drops the calls made by SetFilterMode and by the mode switch, which also reapplies the
    // textures left from earlier cases.
    device.params.clear();
    texture.SetAnisoLevel(c.aniso == 1 ? 3 : 1); // a change, so the next one applies
    texture.SetAnisoLevel(c.aniso);
    ASSERT_FALSE(device.params.empty());
    EXPECT_EQ(device.params.back().aniso, c.expected) << "mode " << c.mode << " filter " << c.filter;
  }
}

TEST_F(TextureTest, AnisoLimitsOutsideTheRangeAreReportedAndKept)
{
  // Both limits are out of range, so both messages appear. The values stay in force until the next
  // SetUp forces mode 1.
  Texture::SetAnisoLimits(0, 20);
  EXPECT_EQ(log->messages, (std::vector<std::string>{"gUserMinAniso < 1", "gUserMaxAniso > 16"}));
  int minimum = 0, maximum = 0;
  Texture::GetAnisoLimits(minimum, maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 20);
}

TEST_F(TextureTest, CheckConsistencyClampsFilterAndWrap)
{
  Texture2D& texture = New<Texture2D>();
  // Writing through GetSettings bypasses the setters, so the raw values stand until
  // CheckConsistency: 7 becomes 2 and -3 becomes 0.
  texture.GetSettings().m_FilterMode = 7;
  texture.GetSettings().m_WrapMode = -3;
  texture.CheckConsistency();
  EXPECT_EQ(texture.GetFilterMode(), 2);
  EXPECT_EQ(texture.GetWrapMode(), 0);
}

TEST_F(TextureTest, AQualitySwitchReappliesAnisotropyAndReuploadsAtTheNewLimit)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(32, 32, 4, kTextureInitMipMaps));
  texture.SetAnisoLevel(2);
  texture.UploadTexture(false);
  QualityServices services;
  Texture::FillQualityServices(services);

  device.params.clear();
  // SetUp left the mode at 1, so 2 is a change and goes through without force. The requested level
  // 2 is below the forced minimum and becomes 9.
  services.setAnisotropicLimit(2);
  ASSERT_FALSE(device.params.empty());
  EXPECT_EQ(device.params.back().aniso, 9);

  device.uploads.clear();
  // A 32x32 texture has six levels (32, 16, 8, 4, 2, 1). Skipping one leaves 16x16 with five,
  // after a single delete and a single upload.
  services.setMasterTextureLimit(1);
  EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].width, 16);
  EXPECT_EQ(device.uploads[0].mipCount, 5);
  EXPECT_EQ(device.deleted, std::vector<TextureID>{texture.GetTextureID()});
  Texture::SetMasterTextureLimit(0, false);
}

TEST_F(TextureTest, TheIdMapFindsAnUploadedTextureUntilItIsDestroyed)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 4, 4, 0));
  // The ID exists from construction on, but the map knows it only after an upload. It is copied
  // here because the texture cannot be asked once destroyed.
  const TextureID id = texture.GetTextureID();
  EXPECT_EQ(TextureIdMap::Query(id), nullptr);
  texture.UploadTexture(false);
  EXPECT_EQ(TextureIdMap::Query(id), &texture);
  Destroy(texture);
  EXPECT_EQ(TextureIdMap::Query(id), nullptr);
}
} // namespace
