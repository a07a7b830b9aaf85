// The capabilities probe on Mesa, checked per level and switch set.
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/GfxDevice/GLES/Tests/MesaContext.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

// True for an ES3 run with neither switch, the one case where the ES3 branch below expects the
// extension formats.
bool IsES3Plain(const MesaTestContext& c) { return c.level == kGfxLevelES3 && !c.noExtensions && !c.clamped; }

// Compares the text captured while the layer was initialised with the strings the caps hold. The
// newline that ends each search makes a value printed with anything after it fail.
TEST(MesaProbe, PrintsContextAndEveryExtensionOnItsOwnLine)
{
  const MesaTestContext& c = GetMesaTestContext();
  const GpuCaps& caps = GetGpuCaps();
  const std::string& out = c.probeOutput;
  EXPECT_NE(out.find("Renderer: " + caps.rendererString + "\n"), std::string::npos);
  EXPECT_NE(out.find("Vendor:   " + caps.vendorString + "\n"), std::string::npos);
  EXPECT_NE(out.find("Version:  " + caps.versionString + "\n"), std::string::npos);
  // The same 3 is expected on each level, ES2 included, as for versionFromString in the next test:
  // it does not follow the level asked for.
  EXPECT_NE(out.find("GLES:     3\n"), std::string::npos);
  if (c.noExtensions)
    return;
  // Every extension of the context is printed whole, one a line.
  std::istringstream names(GetGLExtensionsString(*c.layer));
  int count = 0;
  // The newline on both sides keeps a name from matching inside a longer one, such as GL_EXT_foo
  // inside GL_EXT_foo_bar.
  for (std::string name; names >> name; ++count)
    EXPECT_NE(out.find("\n" + name + "\n"), std::string::npos) << name;
  // An empty list would let the loop above pass without checking anything.
  EXPECT_GT(count, 50);
}

// Checks outside the switch hold for each level and switch set; the cases hold what differs by
// level.
TEST(MesaProbe, CapabilitiesPerLevel)
{
  const MesaTestContext& c = GetMesaTestContext();
  const GpuCaps& caps = GetGpuCaps();
  const GpuCapsGL& gl = caps.gl;
  EXPECT_EQ(gl.level, c.level);
  EXPECT_TRUE(gl.isPowerVR);
  EXPECT_TRUE(gl.isPowerVROrMali);
  EXPECT_EQ(gl.maxVertexAttribs, 11);
  EXPECT_EQ(caps.maxTextureUnits, 32);
  EXPECT_EQ(gl.versionFromString, 3);
  EXPECT_FALSE(caps.supportsTextureFormat[30]);  // PVRTC
  EXPECT_FALSE(caps.supportsTextureFormat[35]);  // ATC
  EXPECT_TRUE(caps.isGLES);
  EXPECT_FALSE(caps.isDesktopGL);
  switch (c.level)
  {
    case kGfxLevelES2:
      EXPECT_EQ(caps.shaderLevel, 30);
      EXPECT_FALSE(caps.hasMultiSample);
      EXPECT_EQ(gl.maxSamples, 1);
      EXPECT_FALSE(caps.hasComputeShaders);
      EXPECT_EQ(gl.maxTransformFeedbackBuffers, 0);
      EXPECT_FALSE(caps.hasTransformFeedback);
      EXPECT_TRUE(caps.isES2);
      EXPECT_FALSE(caps.hasBlendAdvanced);  // GLSL ES 1.00 cannot declare the equations
      // These values are pinned down only when a switch holds features back. A plain ES2 run may
      // report them or not, depending on the driver's extensions.
      if (c.clamped || c.noExtensions)
      {
        EXPECT_FALSE(caps.hasInstancing);
        EXPECT_FALSE(gl.hasStencilTexturing);
        for (int format : {10, 11, 12, 30, 34, 35, 48})
          EXPECT_FALSE(caps.supportsTextureFormat[format]) << format;
        EXPECT_EQ(caps.npotSupport, 1);
      }
      break;
    case kGfxLevelES3:
      EXPECT_EQ(caps.shaderLevel, 40);
      EXPECT_FALSE(caps.hasComputeShaders);
      EXPECT_TRUE(caps.hasMultiSample);
      EXPECT_GT(gl.maxSamples, 1);
      EXPECT_EQ(gl.maxTransformFeedbackBuffers, 1);
      EXPECT_TRUE(caps.hasTransformFeedback);
      // ETC2 is part of core OpenGL ES 3.0, so it is expected even with extensions switched off;
      // DXT and ASTC are extensions there and wait for the plain run.
      EXPECT_TRUE(caps.supportsTextureFormat[45]);  // ETC2
      if (IsES3Plain(c))
      {
        EXPECT_TRUE(caps.supportsTextureFormat[10]);  // DXT1
        EXPECT_TRUE(caps.supportsTextureFormat[12]);  // DXT5
        EXPECT_TRUE(caps.supportsTextureFormat[48]);  // ASTC
      }
      break;
    case kGfxLevelES31:
      EXPECT_EQ(caps.shaderLevel, 50);
      EXPECT_TRUE(caps.hasComputeShaders);
      EXPECT_TRUE(caps.supportsRandomWriteFormat[0]);
      EXPECT_TRUE(gl.useVertexArrayObjects);
      EXPECT_TRUE(gl.hasStencilTexturing);
      break;
  }
  EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
  // Render textures: multisampled colour is resolved into the texture, depth
  // surfaces are sampled where depth textures exist, no flip is needed.
  EXPECT_FALSE(caps.msaaSurfaceIsTexture);
  // Compares two capabilities with each other instead of a constant, so the check holds whether or
  // not the driver has depth textures.
  EXPECT_EQ(caps.hasSampleableDepthSurface, caps.hasNativeDepthTexture);
  EXPECT_FALSE(caps.noSampleableDepthSurface);
  EXPECT_FALSE(caps.noCubeMipRenderTextures);
  EXPECT_FALSE(caps.noVolumeMipRenderTextures);
  EXPECT_TRUE(caps.renderTargetsNeedNoFlip);
  if (c.level != kGfxLevelES2)
  {
    EXPECT_TRUE(caps.supportsRenderTextureFormat[2]);  // ARGBHalf
    EXPECT_TRUE(caps.supportsRenderTextureFormat[16]);  // R8
  }
  // sRGB reads and writes (what the linear colour space needs) from OpenGL ES
  // 3 on; OpenGL ES 2 renders in gamma space.
  EXPECT_EQ(caps.hasSRGBReadWrite, c.level != kGfxLevelES2);
}

// Every slot that a reported capability needs is filled on Mesa.
TEST(MesaProbe, SlotsOfReportedCapabilitiesAreFilled)
{
  const MesaTestContext& c = GetMesaTestContext();
  const GpuCaps& caps = GetGpuCaps();
  const GLEntryPoints& gl = c.layer->gl;
  // Pairs a capability with an entry point it relies on. The untyped pointer lets functions of
  // different signatures share one array.
  struct Slot { bool reported; const void* slot; const char* name; };
  const Slot slots[] = {
      {true, gl.glGetString, "glGetString"},
      {true, gl.glDrawElements, "glDrawElements"},
      {caps.has3DTexture, gl.glTexImage3D, "glTexImage3D"},
      {caps.gl.hasTexStorage, gl.glTexStorage2D, "glTexStorage2D"},
      {caps.gl.hasFramebufferBlit, gl.glBlitFramebuffer, "glBlitFramebuffer"},
      {caps.gl.hasInvalidateFramebuffer, gl.glInvalidateFramebuffer, "glInvalidateFramebuffer"},
      {caps.gl.hasMapBufferRange, gl.glMapBufferRange, "glMapBufferRange"},
      {caps.gl.hasBaseVertexDraw, gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertex"},
      {caps.hasInstancing, gl.glDrawArraysInstanced, "glDrawArraysInstanced"},
      {caps.gl.hasSamplerObjects, gl.glBindSampler, "glBindSampler"},
      {caps.hasComputeShaders, gl.glDispatchCompute, "glDispatchCompute"},
      {caps.gl.hasDrawBuffers, gl.glDrawBuffers, "glDrawBuffers"},
      {caps.gl.hasDebugLabel, gl.glLabelObjectEXT, "glLabelObjectEXT"},
      {caps.gl.hasDebugLabel, gl.glGetObjectLabelEXT, "glGetObjectLabelEXT"},
  };
  // An implication: a row fails only if the capability is reported and the slot is null. A filled
  // slot without its capability passes.
  for (const Slot& slot : slots)
    EXPECT_TRUE(!slot.reported || slot.slot) << slot.name;
  // Makes sure that the two debug label rows were really tested in a plain run; with the
  // capability off they would pass with null slots.
  if (!c.noExtensions && !c.clamped)
  {
    EXPECT_TRUE(caps.gl.hasDebugLabel);
  }
}

}  // namespace
