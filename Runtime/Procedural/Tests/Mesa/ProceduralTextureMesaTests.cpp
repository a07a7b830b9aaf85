// Procedural output textures on the OpenGL ES device over Mesa: the
// placeholder, baked pixels read from a data-builder file and a generated
// output land on the device texel for texel (read back through a
// framebuffer with the texture as its colour attachment).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/ProceduralClasses.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/Tests/Mesa/TexelReadBack.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
class ProceduralClassesEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    RegisterProceduralClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks(); // creates the procedural-texture system
  }
  void TearDown() override { CallClassCleanupCallbacks(); }
};
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ProceduralClassesEnvironment);

std::vector<uint8_t> Distinct(int count, int seed)
{
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i)
    bytes.insert(bytes.end(), {uint8_t(i * 13 + seed), uint8_t(255 - i * 7), uint8_t(i * 29 + seed * 3), 255});
  return bytes;
}

class ProceduralTextureMesaTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    for (int id : m_Objects)
      DestroyObjectByInstanceID(id);
  }
  // A texture stored with baked pixels (none when empty), read from its
  // file and awoken as the loader does.
  ProceduralTexture& Loaded(std::vector<uint8_t> baked, TextureParameters parameters)
  {
    ProceduralTexture& source = New();
    source.GetOutputInfo().format = 1;
    source.SetBakedData(std::move(baked), parameters);
    const std::vector<UInt8> file = WriteObjectFixture(source);
    ProceduralTexture& texture = New();
    EXPECT_TRUE(ReadFixture(file, texture));
    texture.AwakeAfterLoad(0);
    return texture;
  }
  ProceduralTexture& New()
  {
    auto& texture = *static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::kClassID, 0,
                                                                               kMemBaseObject));
    m_Objects.push_back(texture.GetInstanceID());
    return texture;
  }
  std::vector<int> m_Objects;
};

TEST_F(ProceduralTextureMesaTest, ThePlaceholderIsOneOpaqueBlueTexel)
{
  ProceduralTexture& texture = Loaded({}, {});
  EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadPlaceholder);
  EXPECT_EQ(ReadBackTexels(texture, 1, 1), (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));
}

TEST_F(ProceduralTextureMesaTest, BakedPixelsAndAGeneratedOutputReadBackExactly)
{
  const std::vector<uint8_t> baked = Distinct(16, 3);
  ProceduralTexture& texture = Loaded(baked, {4, 4, 1, kTexFormatRGBA32});
  ASSERT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadBaked);
  EXPECT_EQ(ReadBackTexels(texture, 4, 4), baked);

  // A generated output of another size replaces the device texture.
  texture.UpdateTextureFormat();
  const std::vector<uint8_t> generated = Distinct(32, 9);
  SubstanceOutputTexture output{generated.data(), 8, 4, 1};
  texture.UploadSubstanceOutput(output);
  EXPECT_EQ(ReadBackTexels(texture, 8, 4), generated);
  // One of the same shape goes into it.
  const std::vector<uint8_t> next = Distinct(32, 17);
  SubstanceOutputTexture again{next.data(), 8, 4, 1};
  texture.UploadSubstanceOutput(again);
  EXPECT_EQ(ReadBackTexels(texture, 8, 4), next);
}

TEST_F(ProceduralTextureMesaTest, BakedPixelsShorterThanTheirParametersShowThePlaceholder)
{
  ProceduralTexture& texture = Loaded(Distinct(15, 3), {4, 4, 1, kTexFormatRGBA32});
  EXPECT_EQ(texture.GetOutputInfo().uploadState, kSubstanceUploadPlaceholder);
  EXPECT_EQ(ReadBackTexels(texture, 1, 1), (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));
}
} // namespace
