#pragma once
// Reads level 0 of a texture on the OpenGL ES test device back as RGBA bytes,
// rows in upload order, through a framebuffer with the texture as its colour
// attachment. The device's cached GL state is invalidated afterwards.
//
// Threading: the device's thread (the test's). Ownership: the framebuffer
// lives for the call.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Shaders/Textures/Texture.h"

inline std::vector<uint8_t> ReadBackTexels(const Texture& texture, int width, int height)
{
  GfxDeviceGLES& device = Device();
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         GLuint(device.GetNativeTexturePointer(texture.GetTextureID())), 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  device.InvalidateState();
  return pixels;
}
