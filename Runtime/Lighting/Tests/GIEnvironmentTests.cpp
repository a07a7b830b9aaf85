// Realtime GI's environment cube, what the GI settings let through, the
// worker-thread count and the light falloff table.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/GIEnvironment.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr int kR = kGIEnvironmentResolution;

// Gives each test default render settings, installed in the manager slot where the sampling code
// finds them, and a cube of six faces with four floats per texel. The cube starts at -1, a value
// no test expects as a result, so texels that were not written stand out.
class GIEnvironmentTest : public ::testing::Test
{
protected:
  GIEnvironmentTest() : cube(6 * kR * kR * 4, -1.0f)
  {
    settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
  }
  ~GIEnvironmentTest() override
  {
    // The slot is cleared first, so it never points at deleted settings.
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    DeleteSingleObject(settings);
  }
  // Every texel of `face` equals `expected`.
  void ExpectFace(int face, const float expected[4])
  {
    // Faces lie one after another, each with kR * kR texels of 4 floats. A failed ASSERT leaves
    // only this helper, at the first wrong value; the calling test goes on.
    for (int i = 0; i < kR * kR; ++i)
      for (int c = 0; c < 4; ++c)
        ASSERT_FLOAT_EQ(cube[(face * kR * kR + i) * 4 + c], expected[c]) << "face " << face << " texel " << i;
  }

  RenderSettings* settings = nullptr;
  std::vector<float> cube;
};

TEST_F(GIEnvironmentTest, TrilightQuantisesEachFaceColourToBytes)
{
  settings->SetAmbientMode(kAmbientTrilight);
  settings->SetAmbientColors(ColorRGBAf(2, 0.5f, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 0, 0, 1));
  ASSERT_TRUE(SampleEnvironment(kR, cube.data()));
  // The colours pass through bytes before they are linearised. The sky's 2 is clamped to 1, and
  // its 0.5 becomes 128 / 255 = 0.50196, hence 0.21586 and not the 0.21404 of an exact 0.5.
  const float sky[4] = {1, 0.21586053f, 0, 1}, equator[4] = {0, 0, 1, 1}, ground[4] = {0, 0, 0, 1};
  ExpectFace(2, sky); // +Y
  ExpectFace(3, ground);
  for (int face : {0, 1, 4, 5})
    ExpectFace(face, equator);
}

TEST_F(GIEnvironmentTest, FlatColourIsLinearisedWithItsAlphaKept)
{
  settings->SetAmbientMode(kAmbientFlat);
  settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 2.0f, 0.25f), ColorRGBAf(), ColorRGBAf());
  ASSERT_TRUE(SampleEnvironment(kR, cube.data()));
  // Unlike the trilight colours these are not quantised or clamped: 2.0 gives 2^2.2 = 4.5948.
  const float expected[4] = {0.21404114f, 0.21404114f, 4.5947933f, 0.25f};
  for (int face = 0; face < 6; ++face)
    ExpectFace(face, expected);

  // A skybox mode without a material is flat as well; a null buffer fails.
  settings->SetAmbientMode(kAmbientSkybox);
  ASSERT_TRUE(SampleEnvironment(kR, cube.data()));
  ExpectFace(5, expected);
  EXPECT_FALSE(SampleEnvironment(kR, nullptr));
}

TEST_F(GIEnvironmentTest, ImagesBecomeFacesByFormat)
{
  Image bytes(kR, kR, kTexFormatARGB32);
  for (int y = 0; y < kR; ++y)
    for (int x = 0; x < kR; ++x)
    {
      uint8_t* texel = bytes.GetRowPtr(y) + x * 4;
      // The bytes of a texel run alpha, red, green, blue, so index 1 is red. Only the texel at row
      // 1, column 2 is lit.
      texel[0] = 0, texel[1] = uint8_t(y == 1 && x == 2 ? 255 : 0), texel[2] = 0, texel[3] = 0;
    }
  ConvertImageToEnvironmentFace(bytes, kR, 4, 0.5f, cube.data());
  // Face 4, row 1, column 2: image rows keep their order in the face.
  const float* placed = &cube[(4 * kR * kR + 1 * kR + 2) * 4];
  EXPECT_FLOAT_EQ(placed[0], 0.21404114f); // 1.0 x the linearised intensity 0.5
  EXPECT_FLOAT_EQ(placed[3], 1.0f);        // alpha is always 1
  EXPECT_FLOAT_EQ(cube[4 * kR * kR * 4], 0.0f);

  Image floats(kR, kR, kTexFormatARGBFloat);
  for (int y = 0; y < kR; ++y)
    for (int x = 0; x < kR; ++x)
    {
      float* texel = reinterpret_cast<float*>(floats.GetRowPtr(y)) + x * 4;
      // Alpha comes first here too. The 0.3 is dropped, and the face gets 1 as its alpha.
      texel[0] = 0.3f, texel[1] = 0.5f, texel[2] = 2.0f, texel[3] = 0;
    }
  ConvertImageToEnvironmentFace(floats, kR, 0, 1.0f, cube.data()); // gamma colour space: linearised
  const float expected[4] = {0.21404114f, 4.5947933f, 0, 1};
  ExpectFace(0, expected);

  Image other(kR, kR, kTexFormatARGB4444); // skipped
  // Refilled so that an untouched face can be told from one written as black.
  std::fill(cube.begin(), cube.end(), -1.0f);
  ConvertImageToEnvironmentFace(other, kR, 1, 1.0f, cube.data());
  EXPECT_EQ(cube[kR * kR * 4], -1.0f);
}

TEST_F(GIEnvironmentTest, SettingsDecideWhatIsSent)
{
  settings->SetAmbientMode(kAmbientFlat);
  // The colour must not be black: an environment without light has an invalid key under any
  // settings and would hide what the settings decide.
  settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(), ColorRGBAf());
  struct Case
  {
    bool baked, realtime;
    uint32_t environmentMode;
    bool environmentSent;
    // 4 leaves baked lights out, 7 lets every mode through and 0 none. With baked lightmaps off
    // the other settings no longer matter: the environment is sent and the mask is 7. With baked
    // on and realtime off nothing is sent. With both on, environment mode 1 holds back the
    // environment only.
    int lightMask;
  };
  const Case cases[] = {
      {true, true, 1, false, 4}, {true, true, 0, true, 4},  {true, false, 0, false, 0},
      {false, true, 1, true, 7}, {false, false, 0, true, 7},
  };
  for (const Case& c : cases)
  {
    GISettings gi;
    gi.m_EnableBakedLightmaps = c.baked;
    gi.m_EnableRealtimeLightmaps = c.realtime;
    gi.m_EnvironmentLightingMode = c.environmentMode;
    EXPECT_EQ(ComputeGIEnvironmentKey(gi).IsValid(), c.environmentSent) << c.baked << c.realtime << c.environmentMode;
    EXPECT_EQ(GetGILightModeMask(gi), c.lightMask) << c.baked << c.realtime;
  }
}

TEST(GIWorkers, ThreadCountFromCPUUsage)
{
  struct Case
  {
    int processors, usage, expected;
  };
  // The usage is a percentage held to 0 to 100, the product is rounded down and the result is at
  // least 1. 8 processors at 25 give 2, at 20 they give 1.6 and so 1, and at 250 they give 8.
  const Case cases[] = {{8, 0, 1}, {8, 100, 8}, {8, 250, 8}, {8, 25, 2}, {1, 100, 1}, {8, 20, 1}, {8, -5, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(GetWorkerThreadCount(c.processors, c.usage), c.expected) << c.processors << " " << c.usage;
}

TEST(GISkybox, SixSidedSkyboxDrawsOnePassPerFace)
{
  // Passes and cube faces are numbered differently: faces 0, 4 and 5 are drawn by passes 2, 0 and
  // 1.
  EXPECT_EQ(SkyboxPassForFace(6, 0), 2);
  EXPECT_EQ(SkyboxPassForFace(6, 4), 0);
  EXPECT_EQ(SkyboxPassForFace(6, 5), 1);
  EXPECT_EQ(SkyboxPassForFace(1, 0), -1); // the whole skybox
}

TEST(GIFalloff, TableFollowsTheAttenuationCurve)
{
  kgi::LightFalloffTable table;
  InitialiseGILightFalloffTable(table);
  // The curve takes a squared argument: 0.0625 is 0.25 squared, and 0.071428575 is 1/14. The
  // sample points shrink as the index grows.
  EXPECT_FLOAT_EQ(table.values[0], LightAttenuationCurve(0.68138516f * 0.68138516f));
  EXPECT_FLOAT_EQ(table.values[6], LightAttenuationCurve(0.0625f));
  EXPECT_FLOAT_EQ(table.values[12], LightAttenuationCurve(0.071428575f * 0.071428575f));
  EXPECT_EQ(table.values[13], 0.0f); // the kit's own last value
  EXPECT_EQ(table.count, 14u);
}
} // namespace
