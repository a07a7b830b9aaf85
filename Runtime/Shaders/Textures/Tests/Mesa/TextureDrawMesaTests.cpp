// Textures read from data-builder files upload through the OpenGL ES device
// over Mesa, are drawn into a render target texel for texel (point sampling,
// one target pixel per texel) and read back: the pixels must be the stored
// ones (volume textures from ES3 on). Properties with nothing assigned sample
// the built-in texture their default names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
constexpr int kRGBA32 = 4;

// One target-covering triangle from attribute 0; `uv` runs 0..1 over the
// target. The ES 1.00 program draws 2D and cube textures at every level,
// the ES 3.00 one volume textures.
constexpr float kTriangle[] = {-1, -1, 3, -1, -1, 3};

struct Shaders
{
  const char* vertex;
  std::string fragment;
};

Shaders Program(const char* sampler, const char* coordinates)
{
  const bool volume = std::strcmp(sampler, "sampler3D") == 0;
  const std::string body = std::string("uniform ") + sampler + " tex;\nuniform vec4 param;\n";
  if (volume)
    return {"#version 300 es\nin vec2 position;\nout vec2 uv;\n"
            "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n",
            "#version 300 es\nprecision highp float;\nprecision highp sampler3D;\n" + body +
                "in vec2 uv;\nout vec4 color;\nvoid main() { color = texture(tex, " + coordinates + "); }\n"};
  const char* lookup = std::strcmp(sampler, "samplerCube") == 0 ? "textureCube" : "texture2D";
  return {"attribute vec2 position;\nvarying vec2 uv;\n"
          "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n",
          "precision highp float;\n" + body + "varying vec2 uv;\nvoid main() { gl_FragColor = " + lookup +
              "(tex, " + coordinates + "); }\n"};
}

GLuint Compile(GLenum type, const std::string& source)
{
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_TRUE(ok) << source;
  return shader;
}

// Draws `texture` (bound to `target` under the device's GL name) over a
// width x height render texture with `param` and returns its pixels, bottom
// row first, as 0xAABBGGRR.
std::vector<uint32_t> Draw(TextureID texture, GLenum target, const Shaders& shaders, int width, int height,
                           const float param[4] = nullptr)
{
  GfxDeviceGLES& device = Device();
  TestRenderTexture renderTexture(width, height);
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, renderTexture.surface, nullptr);
  device.SetRenderTargets(setup);
  device.GetFramebufferCache().ApplyTargets();
  const GLuint program = glCreateProgram();
  const GLuint vertex = Compile(GL_VERTEX_SHADER, shaders.vertex);
  const GLuint pixel = Compile(GL_FRAGMENT_SHADER, shaders.fragment);
  glAttachShader(program, vertex);
  glAttachShader(program, pixel);
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, GLuint(device.GetNativeTexturePointer(texture)));
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glUniform1i(glGetUniformLocation(program, "tex"), 0);
  const float zero[4] = {};
  glUniform4fv(glGetUniformLocation(program, "param"), 1, param ? param : zero);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  if (GetDeviceTestContext().level >= kGfxLevelES3)
    glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint attribute = 1; attribute < 8; ++attribute)
    glDisableVertexAttribArray(attribute);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kTriangle);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisableVertexAttribArray(0);
  std::vector<uint32_t> pixels(size_t(width) * height);
  device.GetApiLayer().BindFramebuffer(1, device.GetApiLayer().GetBoundFramebuffer(0));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDeleteProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(pixel);
  device.InvalidateState();
  device.SetRenderTargets(BackBufferSetup());
  return pixels;
}

// RGBA32 bytes as 0xAABBGGRR pixels.
std::vector<uint32_t> Pixels(const uint8_t* bytes, size_t count)
{
  std::vector<uint32_t> pixels(count);
  std::memcpy(pixels.data(), bytes, count * 4);
  return pixels;
}

// width x height RGBA32 texels, each different.
std::vector<UInt8> Distinct(int count, int seed)
{
  std::vector<UInt8> bytes;
  for (int i = 0; i < count; ++i)
    bytes.insert(bytes.end(), {UInt8(i * 13 + seed), UInt8(255 - i * 7), UInt8(i * 29 + seed * 3), 255});
  return bytes;
}

template<class T>
T& Read(std::vector<int>& objects, const std::vector<UInt8>& file, int mode = 0)
{
  T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
  objects.push_back(object.GetInstanceID());
  EXPECT_TRUE(ReadFixture(file, object));
  object.AwakeAfterLoad(mode);
  return object;
}

class TextureDrawMesaTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    GetGpuCaps().npotSupport = m_Npot;
    for (int id : m_Objects)
      DestroyObjectByInstanceID(id);
  }
  std::vector<int> m_Objects;
  int m_Npot = GetGpuCaps().npotSupport;
};

StoredTexture2D Stored2D(int size, std::vector<UInt8> bytes)
{
  StoredTexture2D stored;
  stored.width = stored.height = size;
  stored.completeImageSize = int(bytes.size());
  stored.format = kRGBA32;
  stored.bytes = std::move(bytes);
  return stored;
}

TEST_F(TextureDrawMesaTest, A2DTextureDrawsItsStoredTexels)
{
  StoredTexture2D stored = Stored2D(4, Distinct(16, 1));
  Texture2D& texture = Read<Texture2D>(m_Objects, WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D"));
  ASSERT_TRUE(texture.IsUploaded());
  EXPECT_EQ(Draw(texture.GetTextureID(), GL_TEXTURE_2D, Program("sampler2D", "uv"), 4, 4),
            Pixels(stored.bytes.data(), 16));
}

// A 6 x 6 texture where the device takes only power-of-two sizes: the scaled
// copy is 8 x 8, the unscaled copy holds the stored texels with their last
// row and column repeated into the padding.
TEST_F(TextureDrawMesaTest, ANonPowerOfTwo2DTextureDrawsItsScaledAndUnscaledCopies)
{
  GetGpuCaps().npotSupport = 0;
  StoredTexture2D stored = Stored2D(6, Distinct(36, 5));
  Texture2D& texture = Read<Texture2D>(m_Objects, WriteRecordFixture(stored, Texture2D::kClassID, "Texture2D"));
  ASSERT_TRUE(texture.IsUnscaledUploaded());
  std::vector<uint32_t> padded(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      std::memcpy(&padded[y * 8 + x], &stored.bytes[(std::min(y, 5) * 6 + std::min(x, 5)) * 4], 4);
  EXPECT_EQ(Draw(texture.GetUnscaledTextureID(), GL_TEXTURE_2D, Program("sampler2D", "uv"), 8, 8), padded);
  // The scaled copy: the stored image scaled bilinearly to 8 x 8.
  std::vector<uint32_t> scaled(64);
  ImageRef scaledImage(8, 8, 8 * 4, kRGBA32, scaled.data());
  ASSERT_TRUE(texture.GetImageData()->ExtractImage(scaledImage, true, 0));
  EXPECT_NE(scaled, padded);
  EXPECT_EQ(Draw(texture.GetTextureID(), GL_TEXTURE_2D, Program("sampler2D", "uv"), 8, 8), scaled);
}

// Each face of a cube, looked up through its centre, is its own colour.
TEST_F(TextureDrawMesaTest, ACubemapDrawsEachStoredFace)
{
  StoredTexture2D stored = Stored2D(4, {});
  stored.completeImageSize = 64; // one face
  stored.imageCount = 6;
  stored.dimension = 4;
  stored.sourceTextureCount = 6;
  const float directions[6][4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int face = 0; face < 6; ++face)
    for (int i = 0; i < 16; ++i)
      stored.bytes.insert(stored.bytes.end(), {UInt8(40 * face), UInt8(200 - 30 * face), UInt8(face * 7), 255});
  Cubemap& cubemap = Read<Cubemap>(m_Objects, WriteRecordFixture(stored, Cubemap::kClassID, "Cubemap"));
  ASSERT_TRUE(cubemap.IsUploaded());
  for (int face = 0; face < 6; ++face)
  {
    const std::vector<uint32_t> pixels = Draw(cubemap.GetTextureID(), GL_TEXTURE_CUBE_MAP,
                                              Program("samplerCube", "param.xyz"), 1, 1, directions[face]);
    EXPECT_EQ(pixels[0], Pixels(&stored.bytes[face * 64], 1)[0]) << "face " << face;
  }
}

TEST_F(TextureDrawMesaTest, AVolumeTextureDrawsEachStoredSlice)
{
  if (GetDeviceTestContext().level < kGfxLevelES3)
    GTEST_SKIP() << "volume textures need ES3";
  StoredTexture3D stored;
  stored.width = stored.height = stored.depth = 4;
  stored.bytes = Distinct(64, 9);
  stored.dataSize = UInt32(stored.bytes.size());
  Texture3D& volume = Read<Texture3D>(m_Objects, WriteRecordFixture(stored, Texture3D::kClassID, "Texture3D"));
  ASSERT_TRUE(volume.IsUploaded());
  for (int slice = 0; slice < 4; ++slice)
  {
    const float depth[4] = {(slice + 0.5f) / 4};
    EXPECT_EQ(Draw(volume.GetTextureID(), GL_TEXTURE_3D, Program("sampler3D", "vec3(uv, param.x)"), 4, 4,
                   depth),
              Pixels(&stored.bytes[slice * 64], 16))
        << "slice " << slice;
  }
}
}  // namespace

namespace
{
// A texture property with nothing assigned samples the built-in texture its
// default names.
TEST_F(TextureDrawMesaTest, PropertiesDefaultingToWhiteOrBumpSampleTheBuiltins)
{
  BuildBuiltinParamNameIndex();
  InitializeBuiltinTextures();
  const std::pair<const char*, uint32_t> cases[] = {{"white", Rgba(255, 255, 255, 255)},
                                                    {"bump", Rgba(127, 127, 255, 127)}};
  for (const auto& [name, expected] : cases)
  {
    int index = -1;
    ASSERT_TRUE(FindBuiltinTexEnv(name, index)) << name;
    Quillform::TexEnv env;
    env.defaultTextureName = kBuiltinTexturePropertyBits | index;
    env.SetTextureInfo(0, kTexDim2D, nullptr, -1);
    ASSERT_NE(env.effectiveTexture, 0u) << name;
    const std::vector<uint32_t> pixels = Draw(env.effectiveTexture, GL_TEXTURE_2D, Program("sampler2D", "uv"), 4, 4);
    EXPECT_EQ(pixels[5], expected) << name;
  }
}
} // namespace
