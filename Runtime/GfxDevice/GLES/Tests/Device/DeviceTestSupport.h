#pragma once
// The OpenGL ES device on a Mesa context, one process per level: the host
// services run over an EAGL-style context whose pbuffer is the 16x16 back
// buffer; the device is created through InitializeGfxDevice. Helpers build
// programs from snippets, small meshes and render textures, and read pixels.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/FakeShaderSheet.h"

constexpr int kBackBufferSize = 16;

struct DeviceTestContext
{
  int level = 0;
  std::string startupOutput;  // console output of the device's creation
};
const DeviceTestContext& GetDeviceTestContext();
GfxDeviceGLES& Device();
FakeShaderSheet& Sheet();

// RGBA8 pixel as 0xAABBGGRR (the bytes R, G, B, A in memory order).
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
  return r | (g << 8) | (b << 16) | (a << 24);
}
// The pixel at (x, y) of the target GL draws into now.
uint32_t ReadPixel(int x, int y);

// A program built from a snippet (with its prefix), with its parameters and
// bindings; Apply packs the fake sheet's values and binds the program.
class TestProgram
{
public:
  explicit TestProgram(const std::string& snippet, const char* name = "Test");
  ~TestProgram();
  bool Built() const { return program != nullptr; }
  void Apply();
  GpuProgram* program = nullptr;
  CreateGpuProgramOutput output;
  std::vector<uint8_t> values;
};

// A snippet for the context's level drawing POSITION with uniform _Color.
std::string ColorSnippet();

// Positions (x, y, z) in clip space; one stream of 12-byte vertices.
class TestMesh
{
public:
  explicit TestMesh(const std::vector<float>& positions, const std::vector<uint16_t>& indices = {});
  ~TestMesh();
  // Draws the given ranges (all vertices as one triangle list by default).
  void Draw(const VertexChannelBindings& bindings, std::vector<DrawBuffersRange> ranges = {});
  VertexBuffer* vertices = nullptr;
  IndexBuffer* indices = nullptr;
  VertexDeclaration* declaration = nullptr;
  int vertexCount = 0;
  int indexCount = 0;
};
// A clockwise full-target quad (two triangles) at depth z.
std::vector<float> FullQuad(float z = 0);

// A colour render texture of the device (a GL texture registered under a
// texture ID) with its surface.
class TestRenderTexture
{
public:
  TestRenderTexture(int width, int height);
  ~TestRenderTexture();
  RenderSurfaceBase* surface = nullptr;
  TextureID texture = 0;
};

void SetColor(float r, float g, float b, float a);
