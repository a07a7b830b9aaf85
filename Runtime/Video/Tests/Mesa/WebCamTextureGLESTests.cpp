// The camera texture on the OpenGL ES device over Mesa: the frame the host
// hands over as a GL texture is what a quad sampling the texture shows, and
// the texture's destruction leaves the host's GL texture alone.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
constexpr int kFrameSize = 8;  // pixels a side; four flat quadrants of 4 x 4

// RGBA of the quadrants, bottom rows first as GL stores them.
constexpr uint32_t kBottomLeft = Rgba(255, 0, 0), kBottomRight = Rgba(0, 255, 0);
constexpr uint32_t kTopLeft = Rgba(0, 0, 255), kTopRight = Rgba(255, 255, 255);

// The host's frame texture: made, uploaded and deleted by the host (here the test).
GLuint UploadFrame()
{
    std::vector<uint32_t> pixels(kFrameSize * kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x)
            pixels[size_t(y) * kFrameSize + x] = y < kFrameSize / 2 ? (x < kFrameSize / 2 ? kBottomLeft : kBottomRight)
                                                                    : (x < kFrameSize / 2 ? kTopLeft : kTopRight);
    ApiLayerGLES& gl = Device().GetApiLayer();
    GLuint name = 0;
    GLES_CALL(gl, glGenTextures)(1, &name);
    GLES_CALL(gl, glBindTexture)(GL_TEXTURE_2D, name);
    GLES_CALL(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, kFrameSize, kFrameSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels.data());
    gl.ResetState();
    Device().InvalidateState();
    return name;
}

// A full-target quad sampling texture unit 0 across the target.
std::string SamplingSnippet()
{
  const bool es2 = GetDeviceTestContext().level == kGfxLevelES2;
  const std::string position = es2 ? "attribute highp vec4 in_POSITION0;\n" : "in highp vec4 in_POSITION0;\n";
  const std::string body = "uniform sampler2D _MainTex;\nvoid main() { vec2 uv = gl_FragCoord.xy / 16.0; ";
  if (es2)
    return "!!GLES\n#ifdef VERTEX\n" + position + "void main() { gl_Position = in_POSITION0; }\n#endif\n"
           "#ifdef FRAGMENT\nprecision mediump float;\n" + body + "gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";
  return "!!GLES3\n#ifdef VERTEX\n#version 300 es\n" + position + "void main() { gl_Position = in_POSITION0; }\n"
         "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout lowp vec4 color;\n" + body +
         "color = texture(_MainTex, uv); }\n#endif\n";
}

TEST(WebCamTextureGLES, AQuadSamplingTheTextureShowsTheFramesColours)
{
    FakeCapture capture;
    GfxDeviceGLES& device = Device();
    device.SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
    auto* texture = static_cast<WebCamTexture*>(Object::CreateByClassID(WebCamTexture::kClassID, 0, kMemBaseObject));
    texture->ResetToDefaults();
    texture->SetDeviceName(texture->DefaultDeviceName());
    texture->Play();
    const GLuint frame = UploadFrame();
    capture.DeliverFrame(*capture.Last(), kFrameSize, kFrameSize, intptr_t(frame));

    TestProgram program(SamplingSnippet());
    ASSERT_TRUE(program.Built());
    TestMesh quad(FullQuad());
    device.BeginFrame();
    program.Apply();
    BaseVideoTexture::UpdateVideoTextures();  // binds the frame to unit 0
    ASSERT_TRUE(texture->DidUpdateThisFrame());
    quad.Draw(*program.output.channelBindings);
    device.EndFrame();
    // The middle of each quadrant, away from the edges bilinear filtering blends.
    EXPECT_EQ(ReadPixel(3, 3), kBottomLeft);
    EXPECT_EQ(ReadPixel(12, 3), kBottomRight);
    EXPECT_EQ(ReadPixel(3, 12), kTopLeft);
    EXPECT_EQ(ReadPixel(12, 12), kTopRight);

    DeleteSingleObject(texture);
    ApiLayerGLES& gl = device.GetApiLayer();
    EXPECT_TRUE(glIsTexture(frame)) << "the host's texture is the host's to delete";
    GLES_CALL(gl, glDeleteTextures)(1, &frame);
}
} // namespace
