/*
 * Runs the texture tests against a device that records into vectors what the texture code hands
 * it. The environment registers the object classes once per test program; around each test,
 * TextureTest saves the capability table, installs its own table and the recording device, and
 * puts the table back at the end. Capabilities, current device and anisotropy state are
 * process-wide, so tests stay independent only through this reset.
 */
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

#include <algorithm>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// GoogleTest takes ownership through AddGlobalTestEnvironment below, so nothing here deletes it.
// SetUp runs once before the first test.
class TextureEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
  }
  void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextureEnvironment);
} // namespace

void RecordingTextureDevice::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                              bool hasMipMaps, int colorSpace, float mipBias)
{
  params.push_back({texture, dimension, filter, wrap, anisoLevel, hasMipMaps, colorSpace, mipBias});
  calls.push_back("params");
}

void RecordingTextureDevice::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                             int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                             int colorSpace)
{
  // Copies the bytes, so the record stays valid when the caller later changes or frees its buffer.
  RecordedUpload upload{texture, dimension, std::vector<uint8_t>(data, data + dataSize), width, height, 1, format,
                        mipCount, uploadFlags, colorSpace};
  // During the callback `uploads` holds only the earlier uploads. The reference it gets must not
  // be kept, since the record is moved from right afterwards.
  if (onUpload)
    onUpload(upload);
  uploads.push_back(std::move(upload));
  calls.push_back("upload2D");
}

bool RecordingTextureDevice::ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height,
                                             int destX, int destY)
{
  readbacks.push_back({left, bottom, width, height, destX, destY});
  calls.push_back("readback");
  image.BlitSubImage(destX, destY, target.GetSubImage(left, bottom, width, height));
  return true;
}

void RecordingTextureDevice::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t,
                                               int width, int format, int mipCount, uint32_t uploadFlags,
                                               int colorSpace)
{
  // A face is square, so width stands for the height too, and the depth of 6 is the face count.
  uploads.push_back({texture, 4, std::vector<uint8_t>(data, data + dataSize), width, width, 6, format, mipCount,
                     uploadFlags, colorSpace});
  calls.push_back("uploadCube");
}

void RecordingTextureDevice::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                             int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
  uploads.push_back({texture, 3, std::vector<uint8_t>(data, data + dataSize), width, height, depth, format,
                     mipCount, uploadFlags, 0});
  calls.push_back("upload3D");
}

void RecordingTextureDevice::DeleteTexture(TextureID texture)
{
  deleted.push_back(texture);
  calls.push_back("delete");
}

void RecordingTextureDevice::ReleaseSharedTextureData(GfxThreadSharedObject*)
{
  ++releasedShared;
  calls.push_back("release");
}

void TextureTest::SetUp()
{
  GpuCaps& caps = GetGpuCaps();
  // Must come before SetCaps, which overwrites the table. The values follow the field order of
  // DeviceCaps.
  m_SavedCaps = {caps.npotSupport, caps.maxTextureSize, caps.has3DTexture};
  SetCaps(DeviceCaps());
  SetGfxDevice(&device);
  // Forced, because a test may have changed the limits through SetAnisoLimits while the mode
  // stayed 1; without force the call would return early and keep them.
  Texture::SetGlobalAnisoMode(1, true);
  Texture::SetMasterTextureLimit(0, false);
  log = new LogCapture();
}

void TextureTest::TearDown()
{
  // Objects go while the device is still current, so that their texture IDs can be given back to
  // it.
  for (int id : m_Objects)
    DestroyObjectByInstanceID(id);
  delete log;
  SetGfxDevice(nullptr);
  SetCaps(m_SavedCaps);
}

void TextureTest::SetCaps(const DeviceCaps& wanted)
{
  GpuCaps& caps = GetGpuCaps();
  caps.npotSupport = wanted.npotSupport;
  caps.maxTextureSize = wanted.maxTextureSize;
  caps.has3DTexture = wanted.has3DTexture;
}

void TextureTest::Destroy(Object& object)
{
  const int id = object.GetInstanceID();
  // Forgets the ID, so that TearDown does not destroy the object a second time.
  m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), id), m_Objects.end());
  DestroyObjectByInstanceID(id);
}

std::vector<uint8_t> Pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
