/*
 * Turns short test inputs into device objects and reads back the pixels they produce. A typical
 * draw sets _Color on the shared sheet, calls TestProgram::Apply to pack the values and bind the
 * program, then TestMesh::Draw with that program's channel bindings. A colour set after Apply
 * needs another Apply to reach a draw. The helpers use the current device even in their
 * destructors, so they must not outlive it.
 */
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace {
constexpr int kTexFormatRGBA32 = 4;
}

GfxDeviceGLES& Device() { return static_cast<GfxDeviceGLES&>(GetGfxDevice()); }

uint32_t ReadPixel(int x, int y)
{
  uint32_t pixel = 0;
  Device().GetFramebufferCache().ApplyTargets();
  Device().CaptureScreenshot(x, y, 1, 1, reinterpret_cast<uint8_t*>(&pixel));
  return pixel;
}

void SetColor(float r, float g, float b, float a)
{
  auto& vectors = Sheet().sheet.vectors;
  const int32_t name = Sheet().Name("_Color");
  // An existing entry is overwritten in place, so repeated calls do not pile up entries for
  // _Color.
  for (auto& [key, value] : vectors)
    if (key == name)
    {
      value = {r, g, b, a};
      return;
    }
  vectors.push_back({name, {r, g, b, a}});
}

TestProgram::TestProgram(const std::string& snippet, const char* name)
{
  output.shaderName = name;
  program = Device().CreateGpuProgram(snippet.c_str(), output);
}

TestProgram::~TestProgram() { delete program; }

void TestProgram::Apply()
{
  values.clear();
  output.GetOrCreateParams().PrepareValues(Sheet().Sheet(), nullptr, values, 0, nullptr, nullptr);
  // The three arrays share one index: the program, its parameters and its packed values all sit in
  // slot 1. values.data() is taken only after PrepareValues, which may reallocate the vector.
  GpuProgram* programs[kShaderStageCount] = {nullptr, program};
  const GpuProgramParameters* params[kShaderStageCount] = {nullptr, output.params};
  const uint8_t* buffers[kShaderStageCount] = {nullptr, values.data()};
  Device().SetShadersThreadable(programs, params, buffers);
}

std::string ColorSnippet()
{
  // Both dialects use the same names for _Color and the matrix, so SetColor and the device's
  // matrices work with either.
  if (GetDeviceTestContext().level == kGfxLevelES2)
    return "!!GLES\n#ifdef VERTEX\nuniform highp mat4 glstate_matrix_mvp;\nattribute highp vec4 _glesVertex;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp vec4 _Color;\n"
           "void main() { gl_FragColor = _Color; }\n#endif\n";
  return "!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp mat4 glstate_matrix_mvp;\n"
         "in highp vec4 in_POSITION0;\nvoid main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n#endif\n"
         "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform lowp vec4 _Color;\n"
         "out lowp vec4 color;\nvoid main() { color = _Color; }\n#endif\n";
}

TestMesh::TestMesh(const std::vector<float>& positions, const std::vector<uint16_t>& indexData)
{
  GfxDeviceGLES& device = Device();
  // Three floats make a vertex: the 18 floats of FullQuad give 6.
  vertexCount = int(positions.size() / 3);
  vertices = device.CreateVertexBuffer();
  device.UpdateVertexBuffer(vertices, 0, 0, positions.size() * sizeof(float), positions.data(), 0);
  if (!indexData.empty())
  {
    indexCount = int(indexData.size());
    indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, 0, 0, indexData.size() * sizeof(uint16_t), indexData.data(), 0);
  }
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};  // Vertex: stream 0, offset 0, float, 3 components
  declaration = device.GetVertexDeclaration(channels);
}

TestMesh::~TestMesh()
{
  Device().DeleteVertexBuffer(vertices);
  Device().DeleteIndexBuffer(indices);
}

void TestMesh::Draw(const VertexChannelBindings& bindings, std::vector<DrawBuffersRange> ranges)
{
  // A caller's ranges are used as given, so on an indexed mesh they must set indexCount
  // themselves.
  if (ranges.empty())
  {
    DrawBuffersRange all;
    all.indexCount = uint32_t(indexCount);
    all.vertexCount = uint32_t(vertexCount);
    ranges.push_back(all);
  }
  // The stride of 12 is three 4-byte floats, matching channel 0 of the declaration.
  const VertexStreamSource stream{vertices, 12, 0};
  Device().DrawBuffers(indices, &stream, 1, ranges.data(), int(ranges.size()), declaration, bindings);
}

std::vector<float> FullQuad(float z)
{
  // Both triangles run clockwise, the first from (-1, -1) to (-1, 1) to (1, 1); the reverse order
  // would be culled as back faces. z is in clip space, so -0.5 lands at depth 0.25 with the
  // default depth range.
  return {-1, -1, z, -1, 1, z, 1, 1, z, -1, -1, z, 1, 1, z, 1, -1, z};
}

TestRenderTexture::TestRenderTexture(int width, int height)
{
  GfxDeviceGLES& device = Device();
  ApiLayerGLES& layer = device.GetApiLayer();
  texture = device.CreateTextureID();
  const GLuint name = layer.CreateTexture(2, 1, kTexFormatRGBA32, false, 0, width, height, 1, false);
  device.RegisterNativeTexture(texture, name);
  surface = device.AllocRenderSurface(true);
  // These fields are filled by hand and must agree with the texture created above in size, sample
  // count and format.
  surface->textureID = texture;
  surface->width = width;
  surface->height = height;
  surface->samples = 1;
  static_cast<RenderSurfaceGLES*>(surface)->internalFormat = GL_RGBA8;
}

TestRenderTexture::~TestRenderTexture()
{
  if (surface)
    Device().DestroyRenderSurface(surface);
}
