// The video-texture base: its classes, the pixel buffer of sources that fill
// it themselves, and the camera texture's placeholder on Metal.
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/ResourcesMetal.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// A source that fills the base's pixel buffer itself.
class FilledVideoTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    // Counts the calls only, so a test can tell which textures a broadcast asked for a frame.
    void Update() override { ++updates; }
    uint32_t* Buffer() { return m_PixelBuffer; }
    // Switches the texture to the behaviour of a source with its own frames; a buffer that already
    // exists is not freed.
    void KeepNoBuffer() { m_KeepsPixelBuffer = false; }
    int updates = 0;
};

// Adds textures of the local test class to the shared fixture and deletes them itself, since they
// are not among the objects the base fixture tracks.
class BaseVideoTextureTest : public VideoTest
{
protected:
    // The test class is not registered, so it cannot be created by class ID: the object is made
    // directly, then given its instance ID and default state by hand.
    FilledVideoTexture& NewFilled()
    {
        auto* texture = NewObject<FilledVideoTexture>(kMemBaseObject, 0);
        Object::AssignNewInstanceID(texture);
        texture->ResetToDefaults();
        m_Filled.push_back(texture);
        return *texture;
    }
    void TearDown() override
    {
        // Runs before the base TearDown, which takes the graphics device away, so the textures are
        // deleted while the recording device is still installed.
        for (FilledVideoTexture* texture : m_Filled)
            DeleteSingleObject(texture);
        VideoTest::TearDown();
    }
    std::vector<FilledVideoTexture*> m_Filled;
};

TEST_F(BaseVideoTextureTest, TheClassesAsRegistered)
{
    const ClassInfo* base = FindClassInfo(BaseVideoTexture::kClassID);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->name, "BaseVideoTexture");
    EXPECT_EQ(GetBaseClassID(237), 27);
    EXPECT_TRUE(base->isAbstract);
    // The class is registered as abstract, so creation by ID must give null rather than an object.
    EXPECT_EQ(Object::CreateByClassID(237, 0, kMemBaseObject), nullptr);
    const ClassInfo* webcam = FindClassInfo(WebCamTexture::kClassID);
    ASSERT_NE(webcam, nullptr);
    EXPECT_STREQ(webcam->name, "WebCamTexture");
    EXPECT_EQ(GetBaseClassID(158), 27) << "registered under Texture, not the video base";
    EXPECT_FALSE(webcam->isAbstract);
}

// Follows one buffer through its whole life: the initial size, allocation and first upload, a
// changed pixel sent and read back, then release and the two meanings of a missing buffer.
TEST_F(BaseVideoTextureTest, AFilledSourceKeepsItsBufferOnTheDevice)
{
    FilledVideoTexture& texture = NewFilled();
    EXPECT_EQ(texture.GetDataWidth(), 16);
    EXPECT_EQ(texture.GetDataHeight(), 16);
    EXPECT_EQ(texture.GetDimension(), 2);
    Image none(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(texture.ExtractImage(none));

    texture.InitVideoMemory(4, 2);
    const int id = int(texture.GetTextureID());
    // The full upload must come before the sampling parameters, and 4 x 2 pixels of 4 bytes make
    // the 32 bytes.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"upload " + std::to_string(id) + " 4x2 format 5 mips 1 bytes 32",
                                                      "params " + std::to_string(id)}));
    EXPECT_EQ(device.params.back().filter, 1);
    EXPECT_EQ(device.params.back().wrap, 1);
    EXPECT_FALSE(device.params.back().hasMipMaps);
    EXPECT_EQ(TextureIdMap::Query(texture.GetTextureID()), &texture);
    ASSERT_NE(texture.Buffer(), nullptr);
    EXPECT_EQ(texture.GetMemoryUsage(), 32u);

    // ARGB32 bytes in the buffer: pixel 0 is (A 255, R 10, G 20, B 30).
    const uint8_t argb[4] = {255, 10, 20, 30};
    // The bytes are copied in memory order, so alpha comes first; that is the 255 the sub-upload
    // reports as its first byte.
    std::memcpy(texture.Buffer(), argb, 4);
    device.calls.clear();
    texture.UploadTextureData();
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    EXPECT_EQ(device.calls, std::vector<std::string>{"sub-upload " + std::to_string(id) +
                                                     " mip 0 at 0,0 4x2 format 5 bytes 32 first 255"});
    Image rgba(4, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture.ExtractImage(rgba));
    // Extraction converts between formats: A, R, G, B of 255, 10, 20, 30 must arrive as R, G, B, A
    // of 10, 20, 30, 255.
    EXPECT_EQ(std::vector<int>(rgba.GetImageData(), rgba.GetImageData() + 4), (std::vector<int>{10, 20, 30, 255}));

    texture.ReleaseVideoMemory();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    texture.UploadTextureData();
    // The flag was true after the earlier upload, so this also shows that a call without a buffer
    // actively clears it.
    EXPECT_FALSE(texture.DidUpdateThisFrame()) << "no buffer while one is kept: no new frame";
    texture.KeepNoBuffer();
    texture.UploadTextureData();
    EXPECT_TRUE(texture.DidUpdateThisFrame()) << "a source without a buffer of its own";
}

TEST_F(BaseVideoTextureTest, SizesThatAreNotPowersOfTwoWarnWithoutDeviceSupport)
{
    GpuCaps& caps = GetGpuCaps();
    // The capabilities are shared by the whole process, so the old value is put back at the end
    // for the tests that follow.
    const int saved = caps.npotSupport;
    // The cases cover a bad width (6 x 4), a bad height alone (4 x 3), a good size without support
    // (8 x 4), and bad sizes that stay silent because support is 1 or 2.
    struct Case
    {
        int npotSupport, width, height;
        bool warns;
    } const cases[] = {{0, 6, 4, true}, {0, 8, 4, false}, {1, 6, 4, false}, {2, 6, 5, false}, {0, 4, 3, true}};
    for (const Case& c : cases)
    {
        caps.npotSupport = c.npotSupport;
        // The log accumulates across cases, so it is emptied to leave only the messages of this
        // size.
        log.entries.clear();
        NewFilled().InitVideoMemory(c.width, c.height);
        EXPECT_EQ(log.Texts(), c.warns ? std::vector<std::string>{"Warning! Video texture requires "
                                                                  "non-power-of-two-textures support in hardware."}
                                       : std::vector<std::string>{})
            << c.npotSupport << " " << c.width << "x" << c.height;
    }
    caps.npotSupport = saved;
}

TEST_F(BaseVideoTextureTest, OnlyPlayingTexturesFetchFramesAndCleanupLeavesTheList)
{
    FilledVideoTexture& playing = NewFilled();
    FilledVideoTexture& idle = NewFilled();
    playing.Play();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(playing.updates, 1);
    EXPECT_EQ(idle.updates, 0);
    const TextureID id = playing.GetTextureID();
    device.calls.clear();
    // Called directly rather than by destroying the texture, so the object stays alive and its
    // counter can still be read after the next broadcast.
    playing.CleanupBeforeDestroy();
    EXPECT_EQ(device.calls, std::vector<std::string>{"delete " + std::to_string(int(id))});
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(playing.updates, 1) << "no longer listed";
}

// On Metal the texture samples the device's shared 4 x 4 BGRA placeholder
// from the capture's start until the first frame names its own texture.
TEST_F(BaseVideoTextureTest, OnMetalThePlaceholderStandsInUntilTheFirstFrame)
{
    // The test brings its own Metal device and installs it in place of the fixture's recording
    // one, because it has to look into real texture records.
    auto metal = std::make_shared<mtl::Device>();
    GfxDeviceMetal metalDevice(metal);
    SetGfxDevice(&metalDevice);
    // Set before the texture is created and played, so the capture starts with Metal as the host's
    // rendering API.
    capture.hostAPI = kHostRenderingMetal;
    WebCamTexture& texture = NewWebCam();
    texture.Play();
    TextureRecordMetal* record = metalDevice.FindTextureRecord(texture.GetTextureID());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->texture, nullptr);
    EXPECT_EQ(record->texture->width(), 4);
    EXPECT_EQ(record->texture->height(), 4);
    EXPECT_EQ(record->texture->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
    EXPECT_EQ(record->filter, 1);

    mtl::TextureDescriptor frameDescriptor;
    frameDescriptor.width = 8;
    frameDescriptor.height = 8;
    mtl::TextureRef frame = metal->newTexture(frameDescriptor);
    // The host's frame travels as a plain integer holding the texture's address, the same form in
    // which it is compared below.
    capture.DeliverFrame(*capture.Last(), 8, 8, intptr_t(frame.get()));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture.DidUpdateThisFrame());
    // The texture's ID now leads to the host's own frame texture, not to a copy or the
    // placeholder.
    EXPECT_EQ(metalDevice.GetNativeTexturePointer(texture.GetTextureID()), intptr_t(frame.get()));
    // The texture goes while the Metal device is still installed; the fixture's device is then put
    // back, because the Metal one is a local that ends with this test.
    Destroy(texture);
    SetGfxDevice(&device);
}
} // namespace
