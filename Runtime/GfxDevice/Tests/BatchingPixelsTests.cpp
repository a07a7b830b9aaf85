// Batching on a real OpenGL ES context (Mesa): a device that draws the
// recorded DrawBuffers calls with GL renders a scene batched and unbatched,
// and the read-back pixels must agree exactly. Positions are whole pixels so
// the CPU transform of the batch and the GPU transform of single draws give
// the same coordinates.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/GfxDevice/BatchedMeshRendering.h"
#include "Runtime/GfxDevice/Tests/FakeMeshServices.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace batching_pixels_tests
{

// Pixel 0 maps to -1, 50 to 0 and 100 to 1. The 50.0 in the vertex shader is half of this size, so
// the two must change together.
constexpr int kSize = 100; // target pixels; clip space is pixels / 50 - 1

// The attribute locations 0 and 1 are the ones DrawBuffers enables and points at the vertex data.
// The uv is passed on as red and green.
const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
uniform mat4 world;
out vec2 colour;
void main()
{
  vec4 p = world * vec4(position, 1.0);
  gl_Position = vec4(p.xy / 50.0 - 1.0, 0.0, 1.0);
  colour = uv;
}
)";
// Blue is fixed at 0.5, so a drawn pixel differs from the black background even where the uv is
// (0, 0).
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 colour;
out vec4 fragment;
void main() { fragment = vec4(colour, 0.5, 1.0); }
)";

// A shader that fails to compile makes the link fail, which programLinked reports to SetUp.
GLuint Compile(GLenum kind, const char* text)
{
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// Draws what the test device records: stream 0 holds position (float3 at 0)
// and uv (float2 at 24), the layout of the fake meshes and of their batch.
class GLDrawingDevice : public TestGfxDevice
{
public:
  // Creates GL objects, so a context must be current before the device is constructed.
  GLDrawingDevice()
  {
    m_Program = glCreateProgram();
    glAttachShader(m_Program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(m_Program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(m_Program);
    GLint linked = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    programLinked = linked != 0;
    glGenBuffers(2, m_Buffers);
    glGenVertexArrays(1, &m_VertexArray);
  }
  ~GLDrawingDevice() override
  {
    glDeleteVertexArrays(1, &m_VertexArray);
    glDeleteBuffers(2, m_Buffers);
    glDeleteProgram(m_Program);
  }

  void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                   const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                   const VertexChannelBindings& bindings) override
  {
    // The base class does the recording and counting that the tests read back; the rest of this
    // method repeats the same call in GL.
    TestGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    const auto& vertices = static_cast<TestVertexBuffer*>(streams[0].buffer)->contents;
    const auto& indices = static_cast<TestIndexBuffer*>(indexBuffer)->contents;
    glUseProgram(m_Program);
    // The matrix data is column-major already, hence no transpose. It is read at the time of the
    // draw, so it must be set on the device before this call.
    glUniformMatrix4fv(glGetUniformLocation(m_Program, "world"), 1, GL_FALSE, GetWorldMatrix().m_Data);
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size()), vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size()), indices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    for (int r = 0; r < rangeCount; ++r)
    {
      const DrawBuffersRange& range = ranges[r];
      // OpenGL ES 3.0 has no indexed draw with a base vertex, so the base is folded into the
      // attribute pointers, which therefore have to be set again for each range. With a stride of
      // 32, a base vertex of 4 moves them 128 bytes on.
      const uintptr_t base = streams[0].offset + uintptr_t(range.baseVertex) * streams[0].stride;
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(streams[0].stride), reinterpret_cast<void*>(base));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, GLsizei(streams[0].stride), reinterpret_cast<void*>(base + 24));
      // Mode and index type are fixed, so runs drawn with this device must be 16-bit triangle
      // lists.
      glDrawElements(GL_TRIANGLES, GLsizei(range.indexCount), GL_UNSIGNED_SHORT,
                     reinterpret_cast<void*>(uintptr_t(range.firstIndexByte)));
    }
  }

  bool programLinked = false;

private:
  GLuint m_Program = 0;
  GLuint m_Buffers[2] = {};
  GLuint m_VertexArray = 0;
};

class BatchingPixelsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    m_Context = hostos::EaglContext::create(hostos::RenderingApi::GLES3, nullptr, &error);
    // A machine without such a context skips the test instead of failing it. TearDown still runs
    // after a skip, which is why it checks the context.
    if (!m_Context || !hostos::EaglContext::setCurrentContext(m_Context.get()))
      GTEST_SKIP() << "no OpenGL ES 3 context: " << error;
    glGenRenderbuffers(1, &m_Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, kSize, kSize);
    m_Device = std::make_unique<GLDrawingDevice>();
    ASSERT_TRUE(m_Device->programLinked);
  }
  void TearDown() override
  {
    // The device deletes its GL objects in its destructor, so it has to go while the context is
    // still current.
    m_Device.reset();
    if (m_Context)
    {
      glDeleteFramebuffers(1, &m_Framebuffer);
      glDeleteRenderbuffers(1, &m_Renderbuffer);
      hostos::EaglContext::setCurrentContext(nullptr);
    }
  }

  // Clears, draws the run and reads the target back.
  std::vector<uint8_t> Render(const std::vector<MeshRenderItem>& run, bool dynamicBatching)
  {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The counters start from zero for each run, so the checks after a Render call cover that run
    // alone.
    m_Device->GetFrameStats().ResetFrameCounters();
    RenderMultipleMeshes(*m_Device, run.data(), int(run.size()), dynamicBatching, PassAssigns());
    // Four bytes a pixel, 40000 in all. A row of 400 bytes is a multiple of the default pack
    // alignment of 4, so no padding comes between rows.
    std::vector<uint8_t> pixels(4 * kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static VertexChannelBindings PassAssigns()
  {
    VertexChannelBindings assigns;
    assigns.Add(0, 0);
    assigns.Add(1, 2);
    assigns.Add(3, 3);
    return assigns;
  }
  // A unit quad at `origin` of `size` pixels with a uv that names it.
  static void Quad(FakeMeshData& data, float x, float y, float size, float u, float v)
  {
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Indices count from the vertices already present, so a second quad gets 4, 5, 6, 4, 6, 7 and
    // several quads can share one mesh.
    const uint16_t first = uint16_t(data.VertexCount());
    for (const auto& c : corners)
    {
      // Position, normal and uv, 8 floats or 32 bytes. All four corners carry the same uv, which
      // gives the quad one flat colour.
      const float vertex[8] = {x + size * c[0], y + size * c[1], 0, 0, 0, 1, u, v};
      data.vertices.insert(data.vertices.end(), vertex, vertex + 8);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
      data.indices.push_back(uint16_t(first + i));
  }
  // Needed after mesh.data has been replaced: single draws read the buffers, which must hold the
  // same vertices and indices as the data.
  void Upload(FakeMesh& mesh)
  {
    m_Device->UpdateVertexBuffer(mesh.vertexBuffer, 0, 0, 4 * mesh.data.vertices.size(), mesh.data.vertices.data(), 0);
    m_Device->UpdateIndexBuffer(mesh.indexBuffer, 0, 0, 2 * mesh.data.indices.size(), mesh.data.indices.data(), 0);
  }
  static uint32_t PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
  {
    // Row 0 is the bottom row, as glReadPixels returns it. On a little-endian machine red is the
    // lowest byte and alpha the highest, so opaque black reads as 0xFF000000.
    uint32_t value;
    std::memcpy(&value, pixels.data() + 4 * (y * kSize + x), 4);
    return value;
  }

  std::shared_ptr<hostos::EaglContext> m_Context;
  GLuint m_Framebuffer = 0, m_Renderbuffer = 0;
  std::unique_ptr<GLDrawingDevice> m_Device;
};

// 50 quads of 8 x 8 pixels, each placed by its world matrix (scale 8 and a
// whole-pixel translation) on a 10 x 5 grid, each a colour of its own.
TEST_F(BatchingPixelsTest, FiftyMeshesBatchedLookLikeFiftyDraws)
{
  FakeMeshServices services;
  std::vector<FakeRenderer> renderers(50);
  std::vector<MeshRenderItem> run(50);
  for (int i = 0; i < 50; ++i)
  {
    FakeMesh& mesh = services.AddMesh(*m_Device, 4, 6);
    mesh.data = FakeMeshData();
    // Red tells the column and green the row, so a swapped or misplaced quad changes the image:
    // quad 23 has 0.3 and 0.4.
    Quad(mesh.data, 0, 0, 1, float(i % 10) / 10.0f, float(i / 10) / 5.0f);
    Upload(mesh);
    renderers[i].mesh = &mesh;
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
    // Quad 23 starts at (32, 42) and, scaled to 8 pixels, ends at (40, 50). The scale acts on the
    // quad before the translation, so the grid positions are not multiplied by 8.
    run[i].worldMatrix.SetTranslate(Vector3f(float(2 + 10 * (i % 10)), float(2 + 20 * (i / 10)), 0.0f));
    run[i].worldMatrix.Scale(Vector3f(8.0f, 8.0f, 1.0f));
  }
  const std::vector<uint8_t> batched = Render(run, true);
  EXPECT_EQ(m_Device->GetFrameStats().GetDrawBuffersCalls(), 1u);
  EXPECT_EQ(m_Device->GetFrameStats().GetDynamicBatchedObjects(), 50u);
  const std::vector<uint8_t> single = Render(run, false);
  EXPECT_EQ(m_Device->GetFrameStats().GetDrawBuffersCalls(), 50u);

  EXPECT_TRUE(batched == single) << "batched and single draws differ";
  // Inside quad 23 (column 3, row 2) and between quads.
  const uint32_t background = 0xFF000000u;
  // (36, 46) is the middle of quad 23. (11, 11) lies in the gap after quad 0, which ends at 10,
  // while the next column starts at 12.
  EXPECT_NE(PixelAt(batched, 36, 46), background);
  EXPECT_EQ(PixelAt(batched, 36, 46), PixelAt(single, 36, 46));
  EXPECT_EQ(PixelAt(batched, 11, 11), background);
}

// Ten renderers of one combined mesh: one call of ten ranges, the same
// pixels as ten separate draws.
TEST_F(BatchingPixelsTest, StaticBatchOfTenIsOneCallOfTenRanges)
{
  FakeMeshServices services;
  FakeMesh& combined = services.AddMesh(*m_Device, 4, 6);
  combined.data = FakeMeshData();
  // The sub-mesh that came with the mesh is replaced by ten, one for each quad.
  combined.subMeshes.clear();
  for (int i = 0; i < 10; ++i)
  {
    Quad(combined.data, float(5 + 9 * i), float(10 + 7 * i), 6, 0.1f * float(i), 0.9f);
    DrawBuffersRange sub;
    // Offsets are in bytes, 6 indices of 2 bytes a quad, while firstVertex counts vertices. The
    // indices are already relative to the whole mesh, so no base vertex is set.
    sub.firstIndexByte = 12 * i;
    sub.indexCount = 6;
    sub.firstVertex = 4 * i;
    sub.vertexCount = 4;
    combined.subMeshes.push_back(sub);
  }
  Upload(combined);
  std::vector<FakeRenderer> renderers(10);
  std::vector<MeshRenderItem> run(10);
  for (int i = 0; i < 10; ++i)
  {
    renderers[i] = {&combined, 1, nullptr};
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
    run[i].subMeshIndex = i;
  }
  const std::vector<uint8_t> batched = Render(run, true);
  EXPECT_EQ(m_Device->GetFrameStats().GetDrawBuffersCalls(), 1u);
  EXPECT_EQ(m_Device->GetFrameStats().GetDrawCalls(), 10u);
  EXPECT_EQ(m_Device->GetFrameStats().GetStaticBatchedObjects(), 10u);

  // The items refer to these renderers, so clearing the ID is enough to take them out of the batch
  // without rebuilding the run. Dynamic batching is off as well, or the small quads could merge
  // again.
  for (FakeRenderer& renderer : renderers)
    renderer.staticBatchID = 0;
  const std::vector<uint8_t> single = Render(run, false);
  EXPECT_EQ(m_Device->GetFrameStats().GetDrawBuffersCalls(), 10u);
  EXPECT_TRUE(batched == single) << "the static batch and single draws differ";
  // Quad 4 covers x 41 to 47 and y 38 to 44; the sample at (44, 41) is its middle.
  EXPECT_NE(PixelAt(batched, 8 + 9 * 4, 13 + 7 * 4), 0xFF000000u);
}

} // namespace batching_pixels_tests
