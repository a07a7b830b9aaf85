/*
 * Copies a texture to the current framebuffer with a small built-in shader program. Create builds
 * the program, the buffers of its one triangle and the state objects once; Draw binds them all and
 * issues the draw, and does nothing until Create has succeeded. DrawFull and BlitRegion only work
 * out the uv offset and scale for Draw. Draw leaves its program, texture and state objects set, so
 * whoever draws next must set their own.
 */
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"

#include <string>

#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"

namespace {
const char kVertexShader[] =
    "precision mediump float;attribute vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nvarying vec2 texCoord;\n"
    "void main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
const char kFragmentShaderStart[] =
    "precision mediump float;varying vec2 texCoord;\nuniform sampler2D tex;\nvoid main()\n{\n"
    "    vec4 c = texture2D(tex, texCoord);\n    gl_FragColor = ";
const char kFragmentShaderEnd[] = ";\n}\n";
// One triangle (x, y, u, v) covering the viewport with uv 0..1 across it.
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kIndices[3] = {0, 1, 2};
constexpr int kStageVertex = 0;
constexpr int kStageFragment = 4;
constexpr int kBufferArray = 0;
constexpr int kBufferElementArray = 1;
constexpr int kCompareAlways = 8;
}  // namespace

bool BlitProgramGLES::Create(GfxDeviceGLES& device, Mode mode)
{
  if (m_Program)
    return true;
  ApiLayerGLES& gl = device.GetApiLayer();
  // An unknown mode has no colour expression: its program does not build.
  const char* colour = mode == kOpaque ? "vec4(c.rgb, 1.0)" : mode == kWithAlpha ? "c" : "";
  const std::string fragmentSource = std::string(kFragmentShaderStart) + colour + kFragmentShaderEnd;
  GLuint vertex = gl.CreateShader(kStageVertex, kVertexShader);
  GLuint fragment = gl.CreateShader(kStageFragment, fragmentSource.c_str());
  GLuint program = gl.CreateProgram(vertex, 0, 0, 0, fragment);
  // Attribute locations take effect at link time, so this must come before LinkProgram; Draw feeds
  // the corners through attribute 0.
  GLES_CALL(gl, glBindAttribLocation)(program, 0, "vertex");
  gl.LinkProgram(program);
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  // The link result decides: glCreateProgram names even a program that
  // cannot run, and drawing with it would silently copy nothing.
  if (!CheckProgramLinkGLES(gl, program))
    return false;
  // Set only after a good link: Create, Draw and Destroy all test m_Program, and after a failed
  // link it is still 0, so a later Create tries again.
  m_Program = program;
  m_TexLocation = GLES_CALL(gl, glGetUniformLocation)(program, "tex");
  m_UVLocation = GLES_CALL(gl, glGetUniformLocation)(program, "uvOffsetAndScale");
  m_Vertices = gl.CreateBuffer(kBufferArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
  m_Indices = gl.CreateBuffer(kBufferElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
  GfxDepthState depth;
  depth.depthWrite = false;
  // Compare always with writes off: the copy neither depends on the depth buffer nor changes it.
  depth.depthFunc = kCompareAlways;
  m_Depth = device.CreateDepthState(depth);
  m_Blend = device.CreateBlendState(GfxBlendState{});
  GfxRasterState raster;
  raster.cullMode = 0;
  m_Raster = device.CreateRasterState(raster);
  m_Stencil = device.CreateStencilState(GfxStencilState{});
  return true;
}

void BlitProgramGLES::Destroy()
{
  // This also stops the temporary used for the reset below: its m_Program is 0, so its destructor
  // returns here.
  if (!m_Program)
    return;
  if (ApiLayerGLES* gl = GetCurrentApiLayerGLES())
  {
    gl->DeleteProgram(m_Program);
    gl->DeleteBuffer(m_Vertices);
    gl->DeleteBuffer(m_Indices);
  }
  *this = BlitProgramGLES{};
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
  if (!m_Program)
    return;
  ApiLayerGLES& gl = device.GetApiLayer();
  // glUniform calls write to the program in use, so this has to precede the two below.
  gl.UseProgram(m_Program, false);
  gl.SetVertexAttribute(0, m_Vertices, 0, 4, 0, 0, 0);
  gl.BindElementArrayBuffer(m_Indices);
  const TextureRecordGLES* record = FindTextureRecordGLES(texture);
  // An id without a texture record binds name 0, so the draw does not sample a texture left on the
  // unit.
  device.BindTextureToUnit(record ? record->name : 0, 2, 0, 4);
  GLES_CALL(gl, glUniform1i)(m_TexLocation, 0);
  GLES_CALL(gl, glUniform4fv)(m_UVLocation, 1, uvOffsetAndScale);
  device.SetBlendState(m_Blend);
  device.SetDepthState(m_Depth);
  device.SetStencilState(m_Stencil, 0);
  device.SetRasterState(m_Raster);
  gl.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
  gl.BindElementArrayBuffer(0);
}

void BlitProgramGLES::DrawFull(GfxDeviceGLES& device, TextureID texture)
{
  const float full[4] = {0, 0, 1, 1};
  Draw(device, texture, full);
}

void BlitProgramGLES::BlitRegion(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, int x,
                                 int y, int width, int height, const RectInt& viewport)
{
  // Both source sizes must be non-zero. Region (64, 0, 64, 32) of a 256x128 texture gives offset
  // 0.25, 0 and scale 0.25, 0.25, so u runs from 0.25 to 0.5 across the viewport.
  const float params[4] = {float(x) / float(sourceWidth), float(y) / float(sourceHeight),
                           float(width) / float(sourceWidth), float(height) / float(sourceHeight)};
  const bool scissored = device.IsScissorEnabled();
  const RectInt scissor = device.GetScissorRect();
  const RectInt previousViewport = device.GetViewport();
  device.SetViewport(viewport);
  device.DisableScissor();
  Draw(device, texture, params);
  device.SetViewport(previousViewport);
  // Only a scissor that was enabled is put back; otherwise it stays off, as it was found.
  if (scissored)
    device.SetScissorRect(scissor);
}
