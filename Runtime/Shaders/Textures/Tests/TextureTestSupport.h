#pragma once
// Fixtures of the texture tests: the object model with the texture classes,
// and a recording device that keeps every uploaded texture as CPU bytes,
// logs the texture calls in order and answers from a capability table the
// test chooses (NPOT support, maximum size, volume support).
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Image/Image.h"

struct RecordedUpload
{
  TextureID id;
  int kind; // 2 two-dimensional, 3 volume, 4 cube
  std::vector<uint8_t> bytes;
  int width, height, depth;
  int format;
  int mipCount;
  uint32_t flags;
  int colorSpace;
};

struct RecordedParams
{
  TextureID id;
  int dimension, filter, wrap, aniso;
  bool hasMipMaps;
  int colorSpace;
  float mipBias;
};

class RecordingTextureDevice : public TestGfxDevice
{
public:
  void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                        int colorSpace, float mipBias) override;
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                       int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int width,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                       int format, int mipCount, uint32_t uploadFlags) override;
  void DeleteTexture(TextureID texture) override;
  void ReleaseSharedTextureData(GfxThreadSharedObject* shared) override;
  // Copies from `target` (the render target the test draws) and records the call.
  bool ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

  // Runs on every 2D upload (before it is recorded), for tests that look at
  // the world while the device works.
  std::function<void(const RecordedUpload&)> onUpload;

  std::vector<RecordedUpload> uploads;
  std::vector<RecordedParams> params;
  std::vector<TextureID> deleted;
  std::vector<std::string> calls; // "upload2D", "params", "delete", ... in order
  int releasedShared = 0;

  struct Readback
  {
    int left, bottom, width, height, destX, destY;
  };
  ImageRef target;
  std::vector<Readback> readbacks;
};

struct DeviceCaps
{
  int npotSupport = 2;
  int maxTextureSize = 4096;
  bool has3DTexture = true;
};

class TextureTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
  void SetCaps(const DeviceCaps& caps);

  template<class T>
  T& New()
  {
    T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(object.GetInstanceID());
    return object;
  }
  void Destroy(Object& object);

  RecordingTextureDevice device;
  LogCapture* log = nullptr;

private:
  std::vector<int> m_Objects;
  DeviceCaps m_SavedCaps;
};

// The bytes of an RGBA32 pixel.
std::vector<uint8_t> Pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
