#pragma once
// Fixtures of the video-texture tests: the object model with the texture
// and video classes; a recording device; a fake host capture behind the
// camera hooks whose controllers deliver frames when the test says and whose
// frames encode each pixel's column (blue), row from the top (red) and the
// frame number (green); and a recorder of the engine log.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Video/CameraCaptureHooks.h"

class WebCamTexture;

// What the fake host knows of one controller.
class CameraCaptureController
{
public:
    int deviceIndex = 0, width = 0, height = 0, fps = 0;  // as requested
    void* record = nullptr;                               // the texture's capture record
    bool running = false;
    int frameWidth = 0, frameHeight = 0;                  // 0 before the first frame
    int frameNumber = -1;
    int rotation = 90;
    bool mirrored = false;
};

// The host's capture, faked. Hooks are installed while a FakeCapture lives.
class FakeCapture
{
public:
    FakeCapture();
    ~FakeCapture();
    static FakeCapture& Current();

    // Makes the controller's next frame (size and number) and hands it, with
    // `nativeTexture`, to the texture's frame callback.
    void DeliverFrame(CameraCaptureController& controller, int width, int height, intptr_t nativeTexture = 0);
    // The controller made last, or null.
    CameraCaptureController* Last() const { return controllers.empty() ? nullptr : controllers.back().get(); }

    struct Device
    {
        std::string name;
        bool front;
    };
    std::vector<Device> devices = {{"Back Camera", false}, {"Front Camera", true}};
    bool refuseCreate = false;
    int hostAPI = 3;
    std::vector<std::unique_ptr<CameraCaptureController>> controllers;  // every one made, stopped ones too
    std::vector<int> stops;  // device index of each stopped controller, in order
    int reads = 0;
    int callsWithoutController = 0;  // a null controller given to the host
};

// Every engine log message (its first line) while alive; the console stays quiet.
class LogRecorder
{
public:
    struct Entry
    {
        std::string text;
        int mode;
        int instanceID;
    };
    LogRecorder();
    ~LogRecorder();
    std::vector<Entry> entries;
    std::vector<std::string> Texts() const;
};

class RecordingVideoDevice : public TestGfxDevice
{
public:
    struct Params
    {
        TextureID id;
        int dimension, filter, wrap, aniso;
        bool hasMipMaps;
        int colorSpace;
        float mipBias;
    };
    void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                          int colorSpace, float mipBias) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void DeleteTexture(TextureID texture) override;

    std::vector<std::string> calls;  // "bind <unit> <id>", "params <id>", "upload <id> <w>x<h> <format>", ...
    std::vector<Params> params;
};

class VideoTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A camera texture made as scripts make one (reset, awake), destroyed after the test.
    WebCamTexture& NewWebCam(const std::string& deviceName = "", int width = 0, int height = 0, float fps = 0);
    template<class T>
    T& New()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        object.ResetToDefaults();
        m_Objects.push_back(object.GetInstanceID());
        return object;
    }
    void Destroy(Object& object);

    RecordingVideoDevice device;
    FakeCapture capture;
    LogRecorder log;

private:
    std::vector<int> m_Objects;
};

// The RGBA bytes the fake's frame has at picture pixel (x, y from the top).
std::vector<int> FramePixel(int x, int y, int frameNumber);
